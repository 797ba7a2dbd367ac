// The window opens within the screen at 1.5x and 2x scaling: two 1920 x 1080 screens, one at each
// scale, on the offscreen platform (at 2x such a screen has 960 x 540 logical pixels).

#include "app/HomePage.h"
#include "app/HomeWiring.h"
#include "app/TavrinApp.h"
#include "support/AppTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

// One case per scaled screen: the window opens on that screen and must fit its available area at
// both scales.
class TestWindowFit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Sets up the app and the home targets as a normal start would, then checks that the offscreen
    // config written in main produced two screens.
    void initTestCase() {
        loadOfflineSettings();
        TavrinApp::configure(*qApp);
        wireHomeTargets();
        QCOMPARE(QGuiApplication::screens().size(), 2);
    }

    // Each row gives a screen index and the device pixel ratio that `QT_SCREEN_SCALE_FACTORS` sets
    // for that screen.
    void opensWithinTheScreen_data() {
        QTest::addColumn<int>("screen");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("1.5x") << 0 << 1.5;
        QTest::newRow("2x") << 1 << 2.0;
    }

    void opensWithinTheScreen() {
        QFETCH(int, screen);
        QFETCH(qreal, scale);
        QScreen* on = QGuiApplication::screens().at(screen);
        // Confirms the scale factor took effect; otherwise the size checks would run at 1x and
        // prove nothing.
        QCOMPARE(on->devicePixelRatio(), scale);
        const QRect available = on->availableGeometry();

        TavrinApp window([] { return new HomePage; });
        window.setScreen(on);
        window.move(available.topLeft());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.screen(), on);
        QVERIFY(qobject_cast<HomePage*>(window.navigator()->top()));
        // The effective minimum is the larger of minimumSize and minimumSizeHint in each
        // direction. At 2x the screen offers at most 960 x 540 logical pixels, so both values must
        // fit inside that.
        const QSize minimum = window.minimumSize().expandedTo(window.minimumSizeHint());
        QVERIFY2(minimum.width() <= available.width() && minimum.height() <= available.height(),
                 qPrintable(QStringLiteral("minimum %1 x %2 on %3 x %4")
                                .arg(minimum.width())
                                .arg(minimum.height())
                                .arg(available.width())
                                .arg(available.height())));
        // frameGeometry includes the frame margins that the config turns on with
        // `windowFrameMargins`, so the decorated window must fit as well.
        const QRect frame = window.frameGeometry();
        QVERIFY2(frame.width() <= available.width() && frame.height() <= available.height(),
                 qPrintable(QStringLiteral("window %1 x %2 on %3 x %4")
                                .arg(frame.width())
                                .arg(frame.height())
                                .arg(available.width())
                                .arg(available.height())));
        // Still the comfortable size where it fits, not squeezed for nothing.
        QVERIFY(window.width() >= 360 && window.height() >= 480);
    }
};

// A hand-written main instead of QTEST_MAIN, because the platform and the scale factors have to be
// in the environment before QApplication is constructed.
int main(int argc, char* argv[]) {
    // Declared first so the config file outlives the application and the test run; the directory
    // is removed when main returns.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    // Without the config the offscreen platform cannot get the two screens, so the run ends with
    // exit code 1.
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"windowFrameMargins": true, "screens": [
        {"name": "scaled-1.5", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96},
        {"name": "scaled-2", "x": 1920, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96}]})");
    file.close();
    // Makes the offscreen platform read its screens from the file written above.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
    // Scaled by Qt, as a desktop set to 150 % or 200 % has it: the screens' logical sizes shrink.
    qputenv("QT_SCREEN_SCALE_FACTORS", "scaled-1.5=1.5;scaled-2=2");
    // Built only after both variables are set, since the platform and the screens are created
    // here.
    QApplication app(argc, argv);
    TestWindowFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_WindowFit.moc"

/*
 * Tests that restarting the app replaces the window's whole screen stack, keeps process-wide
 * settings, and sets the window icon once the window has painted. Each test builds a TavrinApp
 * from a factory lambda that returns the root screen. `AppRestarter::instance().restart()` only
 * asks for a restart: the old navigator lives until the new generation begins, and
 * `generationStarted` marks that moment. The first test watches the old objects through QPointer
 * guards, which become null once each object is deleted.
 */
#include "app/AppRestarter.h"
#include "app/TavrinApp.h"
#include "cloud/EnvVariables.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Screen.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {
// A bare Screen told apart only by its objectName, so a test can see which factory call built the
// screen on top.
class NamedScreen final : public Screen {
public:
    explicit NamedScreen(const QString& name) { setObjectName(name); }
};
} // namespace

class TestTavrinApp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void restartDiscardsTheWholeGeneration() {
        int built = 0;
        // `built` counts the factory calls, and the name records which call made the screen, so
        // after one restart the root must be "first-2".
        TavrinApp window([&] { return new NamedScreen(QStringLiteral("first-%1").arg(++built)); });
        window.show();
        QCOMPARE(built, 1);

        Navigator* oldNavigator = window.navigator();
        oldNavigator->push(new NamedScreen(QStringLiteral("deeper")));
        // Each QPointer turns null when its object is deleted, so the checks after the restart can
        // see that the old navigator, dialog and sheet are gone.
        QPointer<Dialog> dialog =
            Dialog::information(oldNavigator->top(), QStringLiteral("Title"), QStringLiteral("Body"));
        auto* sheet = new BottomSheet(oldNavigator->top(), new QLabel(QStringLiteral("sheet")));
        sheet->open();
        QPointer<BottomSheet> sheetGuard = sheet;
        QPointer<Navigator> navigatorGuard = oldNavigator;

        QSignalSpy started(&window, &TavrinApp::generationStarted);
        AppRestarter::instance().restart();
        // The second call comes before the event loop runs, so both calls must fold into a single
        // `generationStarted`.
        AppRestarter::instance().restart(); // two calls in one turn make one generation
        // The call returns at once; the caller's screen is still there.
        QVERIFY(navigatorGuard);
        QVERIFY(started.wait(2000));
        QCOMPARE(started.count(), 1);

        // The old navigator, the dialog and the bottom sheet opened over its top screen are all
        // deleted with the old generation.
        QVERIFY(!navigatorGuard);
        QVERIFY(!dialog);
        QVERIFY(!sheetGuard);
        QCOMPARE(built, 2);
        // Depth 1 shows that the pushed "deeper" screen was not carried over; only the fresh root
        // remains.
        QCOMPARE(window.navigator()->depth(), 1);
        QCOMPARE(window.navigator()->top()->objectName(), QStringLiteral("first-2"));
    }

    void restartKeepsProcessWideState() {
        // Cleared first so the value read after the restart can only be the one inserted here.
        EnvVariables::clearForTesting();
        EnvVariables::insert(QStringLiteral("GEMINI_API_KEY"), QStringLiteral("kept"));
        TavrinApp window([] { return new NamedScreen(QStringLiteral("first")); });
        QSignalSpy started(&window, &TavrinApp::generationStarted);
        AppRestarter::instance().restart();
        QVERIFY(started.wait(2000));
        QCOMPARE(EnvVariables::value(QStringLiteral("GEMINI_API_KEY")), QStringLiteral("kept"));
    }

    void windowIconArrivesOnceTheWindowHasPainted() {
        // Empties the application icon so the size check below can only see an icon set by the
        // window.
        QApplication::setWindowIcon(QIcon());
        TavrinApp window([] { return new NamedScreen(QStringLiteral("first")); });
        QSignalSpy painted(&window, &TavrinApp::firstFramePainted);
        window.show();
        QVERIFY(painted.wait(2000));
        // QTRY_COMPARE because the icon may arrive in a later event than the first painted frame.
        QTRY_COMPARE(QApplication::windowIcon().availableSizes(), QList<QSize>{QSize(512, 512)});
    }
};

QTEST_MAIN(TestTavrinApp)
#include "tst_TavrinApp.moc"

/*
 * Tests the introduction pager inside a Navigator. Skip jumps to the last page, Next moves one
 * page with an animation, and presses made while the pager moves are ignored. Get Started records
 * isFirstLaunch as false and replaces the introduction with HomePage. Preferences are cleared
 * before each test, so the flag starts unset and reads as nullopt until Get Started is pressed
 * while the pager is still.
 */
#include "app/HomePage.h"
#include "app/IntroductionScreenWrapper.h"
#include "platform/Preferences.h"
#include "platform/Settings.h"
#include "platform/ui/Navigator.h"
#include "support/AppTestSupport.h"

#include <QAbstractButton>
#include <QTest>

namespace {

struct IntroFixture {
    Navigator navigator;
    // QPointer lets the tests see that the wrapper is deleted after Get Started.
    QPointer<IntroductionScreenWrapper> intro = new IntroductionScreenWrapper;
    IntroFixture() {
        navigator.resize(800, 700);
        navigator.push(intro);
        navigator.show();
        QCoreApplication::processEvents();
    }
    QAbstractButton* button(const QString& name) const { return navigator.findChild<QAbstractButton*>(name); }
    // The named button must exist, since the click goes to whatever button() returns.
    void click(const QString& name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
};

} // namespace

class TestIntroductionScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { loadOfflineSettings(); }
    void init() { Preferences::clear(); }

    void skipThenGetStartedReachesHome() {
        IntroFixture f;
        QCOMPARE(f.intro->currentPage(), 0);
        f.click(QStringLiteral("skipButton"));
        QCOMPARE(f.intro->currentPage(), 2);
        QTRY_VERIFY(!f.intro->isMoving());
        QVERIFY(!f.button(QStringLiteral("skipButton"))->isVisible());
        QVERIFY(f.button(QStringLiteral("getStartedButton"))->isVisible());
        // Skipping alone never writes the flag.
        QCOMPARE(Preferences::getBool(QStringLiteral("isFirstLaunch")), std::nullopt);

        f.click(QStringLiteral("getStartedButton"));
        QCOMPARE(Preferences::getBool(QStringLiteral("isFirstLaunch")), std::optional<bool>(false));
        // After the wrapper is deleted the stack has depth 1 with HomePage on top, so HomePage
        // replaced the introduction rather than being pushed above it.
        QTRY_VERIFY(!f.intro);
        QCOMPARE(f.navigator.depth(), 1);
        QVERIFY(qobject_cast<HomePage*>(f.navigator.top()));
    }

    void pressesDuringAMoveAreIgnored() {
        IntroFixture f;
        // The second Next arrives while the first move is running, so it is ignored and the page
        // stays 1.
        f.click(QStringLiteral("nextButton"));
        QVERIFY(f.intro->isMoving());
        f.click(QStringLiteral("nextButton"));
        QCOMPARE(f.intro->currentPage(), 1);
        QTRY_VERIFY(!f.intro->isMoving());

        // "Get Started" shows as soon as the move to the last page begins, but waits for it to end.
        f.click(QStringLiteral("nextButton"));
        QCOMPARE(f.intro->currentPage(), 2);
        QVERIFY(f.intro->isMoving());
        f.click(QStringLiteral("getStartedButton"));
        QVERIFY(f.intro);
        QCOMPARE(Preferences::getBool(QStringLiteral("isFirstLaunch")), std::nullopt);
        QTRY_VERIFY(!f.intro->isMoving());
        f.click(QStringLiteral("getStartedButton"));
        QCOMPARE(Preferences::getBool(QStringLiteral("isFirstLaunch")), std::optional<bool>(false));
    }

    void skipKeepsItsPlaceWhenHidden() {
        IntroFixture f;
        QWidget* dots = f.navigator.findChild<QWidget*>(QStringLiteral("pageDots"));
        // The dots' position is taken relative to the navigator. Hiding the skip button must not
        // move them, so the button has to keep its space when hidden.
        const QPoint before = dots->mapTo(&f.navigator, QPoint(0, 0));
        f.click(QStringLiteral("skipButton"));
        QTRY_VERIFY(!f.intro->isMoving());
        QCoreApplication::processEvents();
        QCOMPARE(dots->mapTo(&f.navigator, QPoint(0, 0)), before);
    }

    void swipeTurnsThePage() {
        IntroFixture f;
        QWidget* pager = f.navigator.findChild<QWidget*>(QStringLiteral("introPager"));
        const int y = pager->height() / 2;
        // The drag goes from x 600 to x 400, 200 pixels to the left. The move event is built by
        // hand so that it carries LeftButton as the held button.
        QTest::mousePress(pager, Qt::LeftButton, {}, QPoint(600, y));
        QMouseEvent move(QEvent::MouseMove, QPointF(400, y), pager->mapToGlobal(QPointF(400, y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pager, &move);
        QTest::mouseRelease(pager, Qt::LeftButton, {}, QPoint(400, y));
        QCOMPARE(f.intro->currentPage(), 1);
        QTRY_VERIFY(!f.intro->isMoving());
    }
};

QTEST_MAIN(TestIntroductionScreen)
#include "tst_IntroductionScreen.moc"

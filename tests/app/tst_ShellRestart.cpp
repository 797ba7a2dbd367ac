/*
 * Checks that a restart of the app discards the whole screen stack and builds it again, from the
 * splash to a home page on its first tab. It also checks that sign-in and logout each cause
 * exactly one restart. TavrinApp emits generationStarted as each new start begins, and the tests
 * wait on and count that signal. The first test swaps the profile target for a plain screen with a
 * known object name, so the chosen tab can be identified, and resets the targets at its end.
 */
#include "accounts/AccountEvents.h"
#include "app/AppRestarter.h"
#include "app/HomePage.h"
#include "app/HomeTargets.h"
#include "app/RestartTriggers.h"
#include "app/SplashScreen.h"
#include "app/TavrinApp.h"
#include "platform/Preferences.h"
#include "platform/Settings.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Screen.h"
#include "support/AppTestSupport.h"

#include <QSignalSpy>
#include <QTest>

class TestShellRestart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        loadOfflineSettings();
        SplashScreen::setTimingForTesting({.stepMs = 10, .iconMs = 20, .fadeMs = 5});
        // Clearing the preferences and then setting the first-launch flag to false sends every
        // splash in this file on to the home page.
        Preferences::clear();
        Preferences::setBool(QStringLiteral("isFirstLaunch"), false);
    }

    void restartFromProfileLandsOnHome() {
        HomeTargets::instance().profile = [] {
            auto* profile = new Screen;
            profile->setObjectName(QStringLiteral("profile"));
            return profile;
        };
        TavrinApp window([] { return new SplashScreen; });
        window.resize(900, 700);
        window.show();
        QTRY_VERIFY(qobject_cast<HomePage*>(window.navigator()->top()));
        auto* home = qobject_cast<HomePage*>(window.navigator()->top());
        home->setSelectedIndex(3);
        QCOMPARE(home->currentDestination()->objectName(), QStringLiteral("profile"));

        // The guarded pointer turns null once the old home page is deleted, and it must already be
        // gone when generationStarted arrives.
        QPointer<HomePage> oldHome = home;
        QSignalSpy started(&window, &TavrinApp::generationStarted);
        AppRestarter::instance().restart();
        QVERIFY(started.wait(2000));
        QVERIFY(!oldHome);
        QVERIFY(qobject_cast<SplashScreen*>(window.navigator()->top()));
        QTRY_VERIFY(qobject_cast<HomePage*>(window.navigator()->top()));
        auto* fresh = qobject_cast<HomePage*>(window.navigator()->top());
        // The fresh home page starts on tab 0 with its home content, not on the profile tab
        // selected before.
        QCOMPARE(fresh->selectedIndex(), 0);
        QCOMPARE(fresh->currentDestination()->objectName(), QStringLiteral("homeContent"));
        // A depth of 1 shows that nothing from the old stack is carried over.
        QCOMPARE(window.navigator()->depth(), 1);
        HomeTargets::instance() = HomeTargets();
    }

    void signInAndLogoutStartOver() {
        restartOnAccountChanges();
        restartOnAccountChanges(); // wired once however often it is asked
        // The window is never shown; only its restarts are counted.
        TavrinApp window([] { return new Screen; });
        QSignalSpy started(&window, &TavrinApp::generationStarted);
        Q_EMIT AccountEvents::instance().signedIn();
        QVERIFY(started.wait(2000));
        Q_EMIT AccountEvents::instance().loggedOut();
        QVERIFY(started.wait(2000));
        // The 50 ms pause lets a duplicate restart from the doubled wiring arrive before the
        // count. Exactly two starts for two events means one per event.
        QTest::qWait(50);
        QCOMPARE(started.count(), 2);
    }
};

QTEST_MAIN(TestShellRestart)
#include "tst_ShellRestart.moc"

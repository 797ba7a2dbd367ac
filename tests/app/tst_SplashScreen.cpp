/*
 * Checks the splash screen's start sequence and drawing. It chooses the introduction or the home
 * page from the first-launch flag, shows no status text until the key-file download attempt ends,
 * moves on even when that download fails, and grows its icon from scale 0 to 1 in a way that
 * changes only the icon's area. Timings are shortened for the whole run and restored to defaults
 * at the end. Each test starts with cleared preferences and an empty Firebase API key, so the key
 * file fails at once unless a test sets it.
 */
#include "app/HomePage.h"
#include "app/IntroductionScreenWrapper.h"
#include "app/SplashScreen.h"
#include "cloud/EnvVariables.h"
#include "cloud/KeyFile.h"
#include "platform/Preferences.h"
#include "platform/Settings.h"
#include "platform/ui/Navigator.h"
#include "support/AppTestSupport.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

class TestSplashScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        loadOfflineSettings();
        SplashScreen::setTimingForTesting({.stepMs = 20, .iconMs = 40, .fadeMs = 10});
    }
    void init() {
        Preferences::clear();
        // No project configured: the key file fails at once.
        Settings::setForTesting(QStringLiteral("firebase.api_key"), QString());
    }
    void cleanupTestCase() { SplashScreen::setTimingForTesting({}); }

    void nextScreenFollowsTheFirstLaunchFlag_data() {
        // An absent flag and a true flag both lead to the introduction; only false leads to the
        // home page.
        QTest::addColumn<int>("stored"); // -1 absent, 0 false, 1 true
        QTest::addColumn<bool>("intro");
        QTest::newRow("absent") << -1 << true;
        QTest::newRow("true") << 1 << true;
        QTest::newRow("false") << 0 << false;
    }
    void nextScreenFollowsTheFirstLaunchFlag() {
        QFETCH(int, stored);
        QFETCH(bool, intro);
        if (stored >= 0)
            Preferences::setBool(QStringLiteral("isFirstLaunch"), stored == 1);
        Navigator navigator;
        navigator.resize(800, 600);
        QPointer<SplashScreen> splash = new SplashScreen;
        navigator.push(splash);
        navigator.show();
        // The splash replaces itself rather than staying below the next screen, so it is deleted
        // and the depth stays 1.
        QTRY_VERIFY(!splash);
        QCOMPARE(navigator.depth(), 1);
        if (intro)
            QVERIFY(qobject_cast<IntroductionScreenWrapper*>(navigator.top()));
        else
            QVERIFY(qobject_cast<HomePage*>(navigator.top()));
    }

    void statusTextsComeOnlyAfterTheKeyFileAttempt() {
        // A key-file download that takes a while: nothing may be shown before it ends.
        LoopbackServer server;
        std::atomic<bool> release = false;
        std::atomic<bool> received = false;
        // The handler holds any request for up to 400 × 5 ms, which is 2 s, while release is
        // false. It then serves a one-line key file.
        server.http().Get(".*", [&release, &received](const httplib::Request&, httplib::Response& res) {
            received = true;
            for (int i = 0; i < 400 && !release; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            res.set_content("SPLASH_TEST_KEY=one\n", "application/octet-stream");
        });
        server.start();
        Settings::setForTesting(QStringLiteral("firebase.api_key"), QStringLiteral("test-key"));
        Settings::setForTesting(QStringLiteral("firebase.project_id"), QStringLiteral("test-project"));
        Settings::setForTesting(QStringLiteral("firebase.storage_bucket"), QStringLiteral("test-bucket"));
        // Pointing the storage endpoint at the loopback server under /v0 sends the key-file
        // download there.
        Settings::setForTesting(QStringLiteral("firebase.storage_endpoint"),
                                server.url(QStringLiteral("/v0")).toString());
        Preferences::setBool(QStringLiteral("isFirstLaunch"), false);

        LogCapture log;
        Navigator navigator;
        QPointer<SplashScreen> splash = new SplashScreen;
        QSignalSpy texts(splash.data(), &SplashScreen::statusTextChanged);
        navigator.push(splash);
        navigator.show();

        QTRY_VERIFY(received);
        // After the wait the splash must still be present with no status text and no
        // statusTextChanged emitted, because the download has not ended.
        QTest::qWait(60); // longer than both status waits
        QVERIFY(splash);
        QCOMPARE(splash->statusText(), QString());
        QCOMPARE(texts.count(), 0);

        release = true;
        QTRY_VERIFY(!splash);
        QCOMPARE(server.requestCount(), 1);
        // Once the download ends, three texts follow in order: "Connecting...", "Fetching..." and
        // then an empty text.
        QCOMPARE(texts.count(), 3);
        QCOMPARE(texts.at(0).at(0).toString(), QStringLiteral("Connecting..."));
        QCOMPARE(texts.at(1).at(0).toString(), QStringLiteral("Fetching..."));
        QCOMPARE(texts.at(2).at(0).toString(), QString());
        // The served line was loaded into EnvVariables, and the log records the manual load.
        QCOMPARE(EnvVariables::value(QStringLiteral("SPLASH_TEST_KEY")), QStringLiteral("one"));
        QVERIFY(log.contains(QStringLiteral("Env file loaded manually")));
        QVERIFY(qobject_cast<HomePage*>(navigator.top()));
        // The empty API key is restored so later tests fail the key file at once again.
        Settings::setForTesting(QStringLiteral("firebase.api_key"), QString());
    }

    void failedKeyFileStillMovesOn() {
        LogCapture log;
        Navigator navigator;
        QPointer<SplashScreen> splash = new SplashScreen;
        QSignalSpy texts(splash.data(), &SplashScreen::statusTextChanged);
        navigator.push(splash);
        QTRY_VERIFY(!splash);
        QCOMPARE(texts.count(), 3);
        // The empty API key makes the download fail with a logged error, yet the same three texts
        // are shown.
        QVERIFY(!log.startingWith(QStringLiteral("Error in downloadAndLoadEnvFile: ")).isEmpty());
        // Preferences were cleared in init, so the absent first-launch flag leads to the
        // introduction.
        QVERIFY(qobject_cast<IntroductionScreenWrapper*>(navigator.top()));
    }

    void iconGrowsToFullSize() {
        Navigator navigator;
        QPointer<SplashScreen> splash = new SplashScreen;
        // A 1000 ms step keeps the splash from moving on while the 40 ms icon animation runs.
        SplashScreen::setTimingForTesting({.stepMs = 1000, .iconMs = 40, .fadeMs = 10});
        navigator.push(splash);
        QCOMPARE(splash->iconScale(), 0.0);
        QTRY_COMPARE(splash->iconScale(), 1.0);
        SplashScreen::setTimingForTesting({.stepMs = 20, .iconMs = 40, .fadeMs = 10});
    }

    void grownIconIsDrawn() {
        SplashScreen::setTimingForTesting({.stepMs = 1000, .iconMs = 40, .fadeMs = 10});
        SplashScreen splash;
        splash.resize(400, 600);
        // The splash is never shown; grab() renders it at 400 × 600 before and after the icon has
        // grown.
        const QImage before = splash.grab().toImage();
        QTRY_COMPARE(splash.iconScale(), 1.0);
        const QImage after = splash.grab().toImage();
        SplashScreen::setTimingForTesting({.stepMs = 20, .iconMs = 40, .fadeMs = 10});
        // The icon sits 24 px above the centre, 200 px high.
        const QRect icon(100, 176, 200, 200);
        QVERIFY(before.copy(icon) != after.copy(icon));
        // The top 60 rows must look the same before and after, so the growth changes only the
        // icon's area.
        QCOMPARE(before.copy(0, 0, 400, 60), after.copy(0, 0, 400, 60));
    }
};

QTEST_MAIN(TestSplashScreen)
#include "tst_SplashScreen.moc"

#include "platform/Settings.h"
#include "support/LogCapture.h"

#include <QTemporaryDir>
#include <QTest>

class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultsWithoutOverride() {
        qputenv("TAVRIN_SETTINGS", "/nonexistent/settings.ini");
        Settings::load();
        QCOMPARE(Settings::value(QStringLiteral("services.telegram_api")), QStringLiteral("https://api.telegram.org"));
        QVERIFY(Settings::value(QStringLiteral("university.website")).contains(QStringLiteral(".example")));
        QCOMPARE(Settings::value(QStringLiteral("firebase.storage_endpoint")),
                 QStringLiteral("https://firebasestorage.googleapis.com/v0"));
    }

    void overrideKeyByKey() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[university]\nwebsite=http://127.0.0.1:8080\n[firebase]\nproject_id=demo-tavrin\n"
                   "[product]\nwebsite=http://a.test/x?y=1,2\n");
        file.close();

        qputenv("TAVRIN_SETTINGS", path.toLocal8Bit());
        Settings::load();
        QCOMPARE(Settings::value(QStringLiteral("university.website")), QStringLiteral("http://127.0.0.1:8080"));
        QCOMPARE(Settings::value(QStringLiteral("firebase.project_id")), QStringLiteral("demo-tavrin"));
        // Commas survive QSettings' list splitting.
        QCOMPARE(Settings::value(QStringLiteral("product.website")), QStringLiteral("http://a.test/x?y=1,2"));
        // A key the file does not name keeps its default.
        QCOMPARE(Settings::value(QStringLiteral("services.telegram_api")), QStringLiteral("https://api.telegram.org"));
    }

    void xdgConfigFileUsedWhenNoVariable() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Tavrin")));
        QFile file(dir.filePath(QStringLiteral("Tavrin/settings.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[ads]\nbanner_unit=unit-7\n");
        file.close();

        qunsetenv("TAVRIN_SETTINGS");
        qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
        Settings::load();
        QCOMPARE(Settings::value(QStringLiteral("ads.banner_unit")), QStringLiteral("unit-7"));
    }

    void unreadableOverrideIsLoggedAndDefaultsServe() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("locked.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[university]\nwebsite=http://override.test\n");
        file.close();
        // A directory in place of the file cannot be read, even as root.
        const QString unreadable = dir.filePath(QStringLiteral("a-directory.ini"));
        QVERIFY(QDir().mkpath(unreadable));

        LogCapture log;
        qputenv("TAVRIN_SETTINGS", unreadable.toLocal8Bit());
        Settings::load();
        QVERIFY(log.contains(unreadable));
        QVERIFY(Settings::value(QStringLiteral("university.website")).contains(QStringLiteral(".example")));
    }

    // Every kind of settings address, written by a user with and without a trailing "/".
    void addressJoinsOneSlash_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        const auto both = [](const char* name, const QString& base, const QString& path, const QString& expected) {
            QTest::addRow("%s", name) << base << path << expected;
            QTest::addRow("%s, trailing /", name) << base + QLatin1Char('/') << path << expected;
        };
        both("site + /path", QStringLiteral("https://uni.test"), QStringLiteral("/darnu/studentzone/results/1"),
             QStringLiteral("https://uni.test/darnu/studentzone/results/1"));
        both("site + path", QStringLiteral("https://raw.test"), QStringLiteral("assets/tavrin_banner.png"),
             QStringLiteral("https://raw.test/assets/tavrin_banner.png"));
        both("site with a path part", QStringLiteral("http://127.0.0.1:8080/university"), QStringLiteral("/gradecard/"),
             QStringLiteral("http://127.0.0.1:8080/university/gradecard/"));
        both("site with a path part + path", QStringLiteral("https://raw.test/tavrin/main"),
             QStringLiteral("assets/front-page-assignment.pdf"),
             QStringLiteral("https://raw.test/tavrin/main/assets/front-page-assignment.pdf"));
        both("ID-card prefix", QStringLiteral("https://admission.test"), QStringLiteral("/index.php/darnu/id?id="),
             QStringLiteral("https://admission.test/index.php/darnu/id?id="));
        QTest::newRow("several trailing /")
            << QStringLiteral("https://uni.test///") << QStringLiteral("/x") << QStringLiteral("https://uni.test/x");
        QTest::newRow("no path: as written")
            << QStringLiteral("https://exam.test/") << QString() << QStringLiteral("https://exam.test/");
        QTest::newRow("no path, no slash")
            << QStringLiteral("https://exam.test") << QString() << QStringLiteral("https://exam.test");
    }

    void addressJoinsOneSlash() {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(joinAddress(base, path), expected);
        Settings::setForTesting(QStringLiteral("university.gradecard"), base);
        QCOMPARE(Settings::address(QStringLiteral("university.gradecard"), path), expected);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_Settings.moc"

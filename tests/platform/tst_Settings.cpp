/*
 * Checks how Settings::load() chooses its override file and how Settings::value() answers dotted
 * "section.key" names. Built-in defaults serve any key the file does not name. Each test sets or
 * clears the environment first, then calls load(), then reads values, because load() is where the
 * variables and the file are read. The tests share one process environment, so each one sets
 * TAVRIN_SETTINGS itself rather than relying on an earlier test.
 */
#include "platform/Settings.h"
#include "support/LogCapture.h"

#include <QTemporaryDir>
#include <QTest>

class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultsWithoutOverride() {
        // A path that does not exist must leave only defaults. Setting the variable also stops any
        // XDG config file from being consulted, since that file is used only when the variable is
        // absent.
        qputenv("TAVRIN_SETTINGS", "/nonexistent/settings.ini");
        Settings::load();
        QCOMPARE(Settings::value(QStringLiteral("services.connectivity_probe")),
                 QStringLiteral("https://www.google.com"));
        // Only the ".example" part of the default website is pinned, so the exact default can
        // change without breaking this check.
        QVERIFY(Settings::value(QStringLiteral("university.website")).contains(QStringLiteral(".example")));
        QCOMPARE(Settings::value(QStringLiteral("firebase.storage_endpoint")),
                 QStringLiteral("https://firebasestorage.googleapis.com/v0"));
    }

    void overrideKeyByKey() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Three sections override three keys. There is no services section, so the connectivity
        // probe checked below must still come from the defaults.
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
        QCOMPARE(Settings::value(QStringLiteral("services.connectivity_probe")),
                 QStringLiteral("https://www.google.com"));
    }

    void xdgConfigFileUsedWhenNoVariable() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Tavrin")));
        QFile file(dir.filePath(QStringLiteral("Tavrin/settings.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[ads]\nbanner_unit=unit-7\n");
        file.close();

        // The variable is cleared so that load() falls back to the
        // XDG_CONFIG_HOME/Tavrin/settings.ini lookup.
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

        // The capture must exist before load() so that the message load() writes about the
        // unreadable path is recorded.
        LogCapture log;
        qputenv("TAVRIN_SETTINGS", unreadable.toLocal8Bit());
        Settings::load();
        // The logged message has to name the path that could not be read.
        QVERIFY(log.contains(unreadable));
        QVERIFY(Settings::value(QStringLiteral("university.website")).contains(QStringLiteral(".example")));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_Settings.moc"

/*
 * Tests Preferences, a typed key-value store kept in an INI file at filePath, covering get, set,
 * remove and clear, and the file and folder modes it leaves. It also tests the Paths overrides for
 * the documents and temporary folders. QStandardPaths test mode sends the config and documents
 * locations to test folders. init clears the store, so every test starts with no keys.
 */
#include "platform/Paths.h"
#include "platform/Preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestPreferences final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { Preferences::clear(); }

    void missingKeysAreAbsent() {
        // Getters return std::optional, and an absent key gives nullopt, not an empty value.
        QVERIFY(!Preferences::getString(QStringLiteral("userName")).has_value());
        QVERIFY(!Preferences::getBool(QStringLiteral("isFirstLaunch")).has_value());
    }

    void valuesSurviveOnDiskWithTheirTypes() {
        // The & and = check that INI special characters survive writing and reading.
        Preferences::setString(QStringLiteral("userName"), QStringLiteral("Asha & Co = 1"));
        Preferences::setBool(QStringLiteral("isFirstLaunch"), false);
        Preferences::setBool(QStringLiteral("isEmailLogin"), true);

        // Written at once: another reader of the file sees them without any flush from us.
        QSettings other(Preferences::filePath(), QSettings::IniFormat);
        QCOMPARE(other.value(QStringLiteral("userName")).toString(), QStringLiteral("Asha & Co = 1"));

        QCOMPARE(Preferences::getString(QStringLiteral("userName")), QStringLiteral("Asha & Co = 1"));
        // Compared as optional so a stored false cannot pass for a missing key.
        QCOMPARE(Preferences::getBool(QStringLiteral("isFirstLaunch")), std::optional<bool>(false));
        QCOMPARE(Preferences::getBool(QStringLiteral("isEmailLogin")), std::optional<bool>(true));
    }

    void aStringIsNotABoolean() {
        Preferences::setString(QStringLiteral("name"), QStringLiteral("Ravi"));
        // A string is not converted: getBool on it gives nullopt.
        QVERIFY(!Preferences::getBool(QStringLiteral("name")).has_value());
    }

    void removeAndClear() {
        Preferences::setString(QStringLiteral("enrollment"), QStringLiteral("123"));
        Preferences::setString(QStringLiteral("pincode"), QStringLiteral("110001"));
        Preferences::remove(QStringLiteral("enrollment"));
        QVERIFY(!Preferences::getString(QStringLiteral("enrollment")).has_value());
        QCOMPARE(Preferences::getString(QStringLiteral("pincode")), QStringLiteral("110001"));

        Preferences::clear();
        QVERIFY(!Preferences::getString(QStringLiteral("pincode")).has_value());
        QSettings other(Preferences::filePath(), QSettings::IniFormat);
        // clear empties the file itself, not only what this process holds.
        QVERIFY(other.allKeys().isEmpty());
    }

    // The store holds the student's ID details: readable by the user alone, also when an earlier
    // version left the file or its folder open to others.
    void theStoreIsTheUsersAlone_data() {
        QTest::addColumn<bool>("leftOpen");
        QTest::addColumn<bool>("written");
        QTest::newRow("new file") << false << true;
        QTest::newRow("left readable by others, then written") << true << true;
        QTest::newRow("left readable by others, only read") << true << false;
    }
    void theStoreIsTheUsersAlone() {
        QFETCH(bool, leftOpen);
        QFETCH(bool, written);
        const QString folder = QFileInfo(Preferences::filePath()).absolutePath();
        // Removed so the "new file" row really starts without a file.
        QFile::remove(Preferences::filePath());
        if (leftOpen) {
            QVERIFY(QDir().mkpath(folder));
            ::chmod(QFile::encodeName(folder).constData(), 0755);
            QFile file(Preferences::filePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // A valid INI file with one key in the [General] section, which getString must still
            // read after the modes change.
            file.write("[General]\nname=Ravi\n");
            file.close();
            ::chmod(QFile::encodeName(Preferences::filePath()).constData(), 0644);
        }
        if (written)
            Preferences::setString(QStringLiteral("enrollment"), QStringLiteral("123456789"));
        // The planted value is read whether or not anything was written, and is absent when
        // nothing was planted.
        QCOMPARE(Preferences::getString(QStringLiteral("name")),
                 leftOpen ? std::optional<QString>(QStringLiteral("Ravi")) : std::nullopt);
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(Preferences::filePath()).constData(), &info), 0);
        // The 0777 mask drops the file type bits, so only the permission bits are compared.
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0700));
        if (written)
            QCOMPARE(Preferences::getString(QStringLiteral("enrollment")), QStringLiteral("123456789"));
    }

    void fileLivesInTheConfigLocation() {
        QVERIFY(Preferences::filePath().startsWith(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
                                                   QLatin1Char('/')));
        QVERIFY(Preferences::filePath().endsWith(QStringLiteral("/preferences.ini")));
    }

    void documentsDirIsCreatedWhenMissing() {
        QTemporaryDir root;
        const QString wanted = root.path() + QStringLiteral("/nested/Documents");
        // The override points below folders that do not exist yet, and documentsDir must create
        // the whole path.
        Paths::setDocumentsDirForTesting(wanted);
        QCOMPARE(Paths::documentsDir(), wanted);
        QVERIFY(QDir(wanted).exists());
        // An empty string removes the override.
        Paths::setDocumentsDirForTesting({});

        // Without an override the platform's folder is used (isolated by test mode).
        QCOMPARE(Paths::documentsDir(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        QVERIFY(QDir(Paths::documentsDir()).exists());
    }

    void tempDirFollowsTheOverride() {
        // With no override, the temporary folder is the one Qt reports.
        QCOMPARE(Paths::tempDir(), QDir::tempPath());
        Paths::setTempDirForTesting(QStringLiteral("/tmp/elsewhere"));
        QCOMPARE(Paths::tempDir(), QStringLiteral("/tmp/elsewhere"));
        // Reset so that later tests get the real temporary folder.
        Paths::setTempDirForTesting({});
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_Preferences.moc"

#include "assistant/DeviceKey.h"
#include "platform/Paths.h"
#include "support/KeyringStandIn.h"
#include "support/LogCapture.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// The key DeviceKey gives now, waiting for the keyring and the file.
std::optional<QString> obtainKey(QObject* context, QString* error = nullptr) {
    bool answered = false;
    std::optional<QString> key;
    DeviceKey::instance().obtain(context, [&](const std::optional<QString>& given, const QString& why) {
        answered = true;
        key = given;
        if (error)
            *error = why;
    });
    if (!QTest::qWaitFor([&] { return answered; }, 30000))
        qWarning("DeviceKey did not answer");
    return key;
}

mode_t permissions(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QRegularExpression kKeyForm(QStringLiteral("^[0-9a-f]{64}$"));

} // namespace

class TestDeviceKey : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_home;

    QString dataDir() const { return m_home->filePath(QStringLiteral("share/Tavrin")); }

private Q_SLOTS:
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        Paths::setDataDirForTesting(dataDir());
    }
    void cleanup() {
        DeviceKey::instance().resetForTesting(std::make_unique<KeyringStandIn>(KeyringStandIn::Mode::Unavailable));
        Paths::setDataDirForTesting(QString());
    }

    // A new installation makes one random key and finds the same one after every restart, in the keyring
    // where one answers and in a file of its own, 0600 in a 0700 folder, where none does.
    void aNewInstallationMakesAndKeepsOneKey_data() {
        QTest::addColumn<KeyringStandIn::Mode>("mode");
        QTest::addColumn<bool>("inFile");
        QTest::newRow("keyring") << KeyringStandIn::Mode::Working << false;
        QTest::newRow("no keyring") << KeyringStandIn::Mode::Unavailable << true;
        QTest::newRow("keyring refuses to keep it") << KeyringStandIn::Mode::RefusesWrites << true;
    }
    void aNewInstallationMakesAndKeepsOneKey() {
        QFETCH(KeyringStandIn::Mode, mode);
        QFETCH(bool, inFile);
        const auto keyring = std::make_shared<KeyringStandIn::Store>();
        DeviceKey::instance().resetForTesting(std::make_unique<KeyringStandIn>(mode, keyring));
        const std::optional<QString> key = obtainKey(this);
        QVERIFY(key);
        QVERIFY2(kKeyForm.match(*key).hasMatch(), qPrintable(*key));
        QCOMPARE(obtainKey(this), key);

        const QString file = DeviceKey::fallbackPath();
        QCOMPARE(QFile::exists(file), inFile);
        if (inFile) {
            QCOMPARE(readAll(file).trimmed(), key->toLatin1());
            QCOMPARE(permissions(file), mode_t(0600));
            QCOMPARE(permissions(dataDir()), mode_t(0700));
        } else {
            QCOMPARE(keyring->entries.value(DeviceKey::keyringName()), *key);
        }

        // A restart: nothing known but what the keyring and the folder keep.
        DeviceKey::instance().resetForTesting(std::make_unique<KeyringStandIn>(mode, keyring));
        QCOMPARE(obtainKey(this), key);
        QCOMPARE(keyring->writes, mode == KeyringStandIn::Mode::Working ? 1 : 0);

        // Another installation gets another key.
        init();
        DeviceKey::instance().resetForTesting(std::make_unique<KeyringStandIn>(mode));
        const std::optional<QString> other = obtainKey(this);
        QVERIFY(other);
        QVERIFY(*other != *key);
    }

    // The tests' session bus has no Secret Service: QtKeychain reports that, and the file serves.
    void withoutASecretServiceTheKeyringFallsBackToTheFile() {
        DeviceKey::instance().resetForTesting(std::make_unique<SecretServiceKeyring>());
        LogCapture log;
        const std::optional<QString> key = obtainKey(this);
        QVERIFY(key);
        QVERIFY(!log.startingWith(QStringLiteral("No keyring answered, the chat key is kept in a file: ")).isEmpty());
        QCOMPARE(readAll(DeviceKey::fallbackPath()).trimmed(), key->toLatin1());
        QCOMPARE(permissions(DeviceKey::fallbackPath()), mode_t(0600));
        for (const QString& message : log.messages())
            QVERIFY(!message.contains(*key));
    }

    // A key file made when no keyring answered stays the key once a keyring answers without one.
    void aKeyInTheFileIsKeptWhenAKeyringAppears() {
        const auto keyring = std::make_shared<KeyringStandIn::Store>();
        DeviceKey::instance().resetForTesting(
            std::make_unique<KeyringStandIn>(KeyringStandIn::Mode::Unavailable, keyring));
        const std::optional<QString> key = obtainKey(this);
        QVERIFY(key);
        DeviceKey::instance().resetForTesting(std::make_unique<KeyringStandIn>(KeyringStandIn::Mode::Working, keyring));
        QCOMPARE(obtainKey(this), key);
        QCOMPARE(keyring->writes, 0);
    }

    // A keyring that answers but will not give its secret may hold the key: no key is made this time and none
    // is kept in the file; once the keyring gives it, its key is the one used.
    void aRefusingKeyringGivesNoNewKey() {
        const auto keyring = std::make_shared<KeyringStandIn::Store>();
        keyring->entries.insert(DeviceKey::keyringName(), QStringLiteral("the key of this installation"));
        DeviceKey::instance().resetForTesting(
            std::make_unique<KeyringStandIn>(KeyringStandIn::Mode::RefusesReads, keyring));
        QString error;
        QCOMPARE(obtainKey(this, &error), std::nullopt);
        QVERIFY2(error.contains(QStringLiteral("the unlock prompt was dismissed")), qPrintable(error));
        QVERIFY(!QFile::exists(DeviceKey::fallbackPath()));
        QCOMPARE(keyring->writes, 0);

        DeviceKey::instance().resetForTesting(std::make_unique<KeyringStandIn>(KeyringStandIn::Mode::Working, keyring));
        QCOMPARE(obtainKey(this), std::optional<QString>(QStringLiteral("the key of this installation")));
    }

    // What sits at the key file's name and is not a key file of the user's is neither read nor replaced.
    void aPlantedLinkIsNotTakenForTheKeyFile() {
        QVERIFY(QDir().mkpath(dataDir()));
        const QString target = m_home->filePath(QStringLiteral("elsewhere"));
        QFile planted(target);
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.write("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\n");
        planted.close();
        QVERIFY(QFile::link(target, DeviceKey::fallbackPath()));

        DeviceKey::instance().resetForTesting(std::make_unique<KeyringStandIn>(KeyringStandIn::Mode::Unavailable));
        QString error;
        QCOMPARE(obtainKey(this, &error), std::nullopt);
        QVERIFY2(error.contains(DeviceKey::fallbackPath()), qPrintable(error));
        QVERIFY(QFileInfo(DeviceKey::fallbackPath()).isSymLink());
        QCOMPARE(readAll(target), QByteArray("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\n"));
    }

    // Calls made while the key is being found are answered in order, and only while their context lives.
    void waitingCallsAreAnsweredInOrder() {
        DeviceKey::instance().resetForTesting(std::make_unique<KeyringStandIn>(KeyringStandIn::Mode::Unavailable));
        QStringList order;
        auto gone = std::make_unique<QObject>();
        DeviceKey::instance().obtain(this, [&](const std::optional<QString>&, const QString&) { order << "first"; });
        DeviceKey::instance().obtain(gone.get(),
                                     [&](const std::optional<QString>&, const QString&) { order << "gone"; });
        DeviceKey::instance().obtain(this, [&](const std::optional<QString>& key, const QString&) {
            order << "second";
            // Asked again from an answer: known now, answered at once.
            DeviceKey::instance().obtain(this, [&, key](const std::optional<QString>& again, const QString&) {
                QCOMPARE(again, key);
                order << "again";
            });
        });
        gone.reset();
        QTRY_COMPARE(order, (QStringList{"first", "second", "again"}));
    }
};

QTEST_GUILESS_MAIN(TestDeviceKey)
#include "tst_DeviceKey.moc"

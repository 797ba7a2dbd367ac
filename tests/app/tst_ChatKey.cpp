// The chat store's device key, the way a student meets it: the app started on the sample backend (whose key
// file still carries the shared ENCRYPTION_PASSWORD), the chat opened from the home screen, the program
// started again. The tests' session bus has no Secret Service, so the key lives in the fallback file.

#include "app/HomePage.h"
#include "app/HomeWiring.h"
#include "app/SplashScreen.h"
#include "app/TavrinApp.h"
#include "assistant/ChatCrypto.h"
#include "assistant/ChatRecord.h"
#include "assistant/ChatScreen.h"
#include "assistant/ChatStore.h"
#include "assistant/DeviceKey.h"
#include "cloud/EnvVariables.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"
#include "platform/Settings.h"
#include "platform/ui/Navigator.h"
#include "support/AppTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t permissions(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The chats a store holds for `password`; nullopt when it does not open with it.
std::optional<QList<ChatRecord>> openStore(const QString& password) {
    const auto text = ChatCrypto::decryptData(readAll(ChatStore::defaultPath()), password, nullptr);
    if (!text)
        return std::nullopt;
    try {
        return parseChats(text->toStdString());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

class TestChatKey : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_state;
    SampleBackendProcess m_backend;
    std::unique_ptr<QTemporaryDir> m_documents;
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<TavrinApp> m_window;

    // A fresh start of the program: splash (which loads the key file), home, then the AI card.
    ChatScreen* startAndOpenChat() {
        m_window.reset();
        // Nothing of the earlier start is known but what the keyring and the folders keep.
        DeviceKey::instance().resetForTesting(std::make_unique<SecretServiceKeyring>());
        m_window = std::make_unique<TavrinApp>([] { return new SplashScreen; });
        m_window->resize(1000, 760);
        m_window->show();
        Navigator* navigator = m_window->navigator();
        if (!QTest::qWaitFor([&] { return qobject_cast<HomePage*>(navigator->top()); }, 15000))
            return nullptr;
        auto* card = m_window->findChild<QWidget*>(QStringLiteral("aiCard"));
        if (!card)
            return nullptr;
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        (void)QTest::qWaitFor([&] { return qobject_cast<ChatScreen*>(navigator->top()); }, 5000);
        return qobject_cast<ChatScreen*>(navigator->top());
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_state.isValid());
        const QString settings = m_backend.start(m_state.path());
        QVERIFY(!settings.isEmpty());
        QStandardPaths::setTestModeEnabled(true);
        qputenv("TAVRIN_SETTINGS", settings.toUtf8());
        Settings::load();
        SplashScreen::setTimingForTesting({.stepMs = 10, .iconMs = 20, .fadeMs = 5});
        wireHomeTargets();
    }

    void init() {
        m_documents = std::make_unique<QTemporaryDir>();
        m_data = std::make_unique<QTemporaryDir>();
        Paths::setDocumentsDirForTesting(m_documents->path());
        Paths::setDataDirForTesting(m_data->filePath(QStringLiteral("Tavrin")));
        Preferences::clear();
        Preferences::setBool(QStringLiteral("isFirstLaunch"), false);
        EnvVariables::clearForTesting();
    }

    void cleanup() {
        m_window.reset();
        Paths::setDocumentsDirForTesting(QString());
        Paths::setDataDirForTesting(QString());
    }

    void cleanupTestCase() { m_backend.stop(); }

    // A new installation saves its first chat with a key of its own, kept 0600, not with the key file's
    // shared password; started again, it opens that chat with the same key.
    void aNewInstallationKeepsItsChatsWithItsOwnKey() {
        ChatScreen* chat = startAndOpenChat();
        QVERIFY(chat);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ChatStore::defaultPath()), 15000);
        chat->state().store().waitForIdle();
        const QString keyFile = DeviceKey::fallbackPath();
        const QString key = QString::fromLatin1(readAll(keyFile).trimmed());
        QCOMPARE(key.size(), 64);
        QCOMPARE(permissions(keyFile), mode_t(0600));
        QCOMPARE(permissions(ChatStore::defaultPath()), mode_t(0600));
        const auto saved = openStore(key);
        QVERIFY(saved);
        QCOMPARE(saved->size(), 1);
        const auto shared = EnvVariables::value(QStringLiteral("ENCRYPTION_PASSWORD"));
        QVERIFY(shared);
        QVERIFY(!openStore(*shared));

        chat = startAndOpenChat();
        QVERIFY(chat);
        QTRY_VERIFY_WITH_TIMEOUT(!chat->state().chats().isEmpty(), 15000);
        QCOMPARE(chat->state().chats().first().id, saved->first().id);
        QCOMPARE(readAll(keyFile).trimmed(), key.toLatin1());
    }

    // A store written with the key file's shared password, before the device key, keeps its chats and is
    // saved again with the device key.
    void aStoreOfTheSharedPasswordMovesToTheDeviceKey() {
        // A first start only to learn the sample's shared password from its key file.
        QVERIFY(startAndOpenChat());
        m_window.reset();
        const auto shared = EnvVariables::value(QStringLiteral("ENCRYPTION_PASSWORD"));
        QVERIFY(shared);
        QFile::remove(ChatStore::defaultPath());
        const QList<ChatRecord> older{ChatRecord{QStringLiteral("2024-05-01T14:03:27.512"),
                                                 QStringLiteral("Revision plan"),
                                                 {ChatMessage::gemini(QStringLiteral("Hello"), QStringLiteral("x"))},
                                                 {},
                                                 QStringLiteral("2024-05-01T14:03:27.512")}};
        {
            ChatStore writer(ChatStore::defaultPath());
            writer.save(older, *shared, nullptr);
        }

        ChatScreen* chat = startAndOpenChat();
        QVERIFY(chat);
        QTRY_VERIFY_WITH_TIMEOUT(!chat->state().chats().isEmpty(), 15000);
        QCOMPARE(chat->state().chats().first().title, QStringLiteral("Revision plan"));
        chat->state().store().waitForIdle();
        const auto moved = openStore(QString::fromLatin1(readAll(DeviceKey::fallbackPath()).trimmed()));
        QVERIFY(moved);
        QCOMPARE(moved->first().title, QStringLiteral("Revision plan"));
        QVERIFY(!openStore(*shared));
    }
};

QTEST_MAIN(TestChatKey)
#include "tst_ChatKey.moc"

/*
 * Finds or makes the chat store's key and hands it to every waiting caller. obtain queues each
 * request and lets only one lookup run at a time. readKeyring asks the keyring first, and
 * useFallbackFile then reads the data folder's file through runOffThread. When neither place holds
 * a key, a new one goes to keepInKeyring or keepInFile. Each asynchronous answer checks the
 * generation it was started under, so answers begun before resetForTesting are dropped. finish
 * stores the outcome, clears the busy flag and answers the queue in order.
 */
#include "assistant/DeviceKey.h"

#include "assistant/AssistantLog.h"
#include "platform/AtomicFile.h"
#include "platform/OffThread.h"
#include "platform/Paths.h"
#include "platform/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The key's length in random bytes; written as hexadecimal it is twice as long, 64 characters.
constexpr int kKeyBytes = 32;
// A key file longer than this is not one of ours.
constexpr qsizetype kLongestKeyFile = 256;

QString newKey() {
    // Eight 32-bit words (32 / 4); kKeyBytes must stay a multiple of sizeof(quint32) or the key
    // comes out shorter than stated.
    std::array<quint32, kKeyBytes / sizeof(quint32)> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words.data()), int(sizeof(words))).toHex());
}

// What reading the file gave: `key` when it held one, or `missing` when no file exists, which is
// the only case that allows a new key. Otherwise `error` says why.
struct FileKey {
    std::optional<QString> key;
    bool missing = false;
    QString error;
};

// Reads the key file without following a link, and only when it is a plain file of the user's;
// one left readable by others is made 0600.
FileKey readKeyFile(const QString& path) {
    // O_NOFOLLOW makes open fail on a symbolic link, and O_NONBLOCK keeps open from waiting when a
    // FIFO sits in the file's place; the fstat check below then refuses anything that is not a
    // regular file.
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (handle < 0) {
        // Only a missing file counts as "no key". Any other failure is an error, so a new key
        // never replaces one that exists but could not be read.
        if (errno == ENOENT)
            return {std::nullopt, true, {}};
        return {std::nullopt, false,
                QStringLiteral("Cannot read %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)))};
    }
    struct stat info {};
    FileKey result;
    // fstat on the open handle checks the very file that will be read, not whatever the path names
    // a moment later.
    if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        result.error = QStringLiteral("%1 is not a key file of this user's").arg(path);
    } else {
        // If any group or other permission bit is set, the file drops to owner read and write;
        // fchmod's result is not checked, so the key is still read either way.
        if ((info.st_mode & 0077) != 0)
            ::fchmod(handle, S_IRUSR | S_IWUSR);
        // One byte more than the limit, so a longer file reads back 257 bytes and is refused
        // rather than cut short.
        QByteArray bytes(kLongestKeyFile + 1, Qt::Uninitialized);
        const ssize_t read = ::read(handle, bytes.data(), size_t(bytes.size()));
        // The trailing newline that writeKeyFile adds is trimmed. A file of nothing but whitespace
        // gives an empty key and an error.
        const QByteArray key = read > 0 ? bytes.left(read).trimmed() : QByteArray();
        if (read < 0 || read > kLongestKeyFile || key.isEmpty())
            result.error = QStringLiteral("%1 does not hold a chat key").arg(path);
        else
            result.key = QString::fromLatin1(key);
    }
    ::close(handle);
    return result;
}

// Returns an empty string on success, otherwise the reason; the folder is made first.
QString writeKeyFile(const QString& path, const QString& key) {
    if (!PrivateFiles::makeDir(QFileInfo(path).absolutePath()))
        return QStringLiteral("Cannot make the folder of %1").arg(path);
    // The writer's temporary file is 0600 and is renamed into place whole.
    return writeFileAtomically(path, key.toLatin1() + '\n');
}

} // namespace

DeviceKey::DeviceKey(std::unique_ptr<Keyring> keyring)
    : m_keyring(std::move(keyring)) {}

DeviceKey& DeviceKey::instance() {
    static DeviceKey key(std::make_unique<SecretServiceKeyring>());
    return key;
}

QString DeviceKey::keyringName() {
    return QStringLiteral("chat-store-key");
}

// Empty when the data folder is unknown; callers then treat the file as unusable.
QString DeviceKey::fallbackPath() {
    const QString dir = Paths::dataDir();
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/chat-key");
}

// Bumping m_generation makes every keyring or file answer still in flight return early; the
// callers that were queued are dropped without an answer.
void DeviceKey::resetForTesting(std::unique_ptr<Keyring> keyring) {
    m_keyring = std::move(keyring);
    m_key.reset();
    m_waiting.clear();
    m_working = false;
    ++m_generation;
}

void DeviceKey::obtain(QObject* context, Done done) {
    // A known key is handed over at once only when nobody is queued, so a caller never overtakes
    // an earlier one.
    if (m_key && m_waiting.isEmpty()) {
        done(m_key, {});
        return;
    }
    m_waiting.append({context, std::move(done)});
    // However many calls arrive during a lookup, m_working lets only one lookup run; they are all
    // answered by its finish.
    if (!m_working) {
        m_working = true;
        readKeyring();
    }
}

void DeviceKey::readKeyring() {
    // Captured so the callback can tell whether resetForTesting ran in the meantime.
    const int generation = m_generation;
    m_keyring->read(keyringName(), this, [this, generation](const Keyring::Answer& answer) {
        if (generation != m_generation)
            return;
        // Found with an empty secret is treated like no key and goes on to the file.
        if (answer.status == Keyring::Status::Found && !answer.secret.isEmpty()) {
            finish(answer.secret, {});
            return;
        }
        // A keyring that answered may hold the key: a key made now would leave the store it opens unreadable.
        if (answer.status == Keyring::Status::Refused) {
            finish(std::nullopt, QStringLiteral("The keyring refused the chat key: ") + answer.error);
            return;
        }
        if (answer.status == Keyring::Status::Unavailable)
            qCInfo(lcAssistant).noquote()
                << QStringLiteral("No keyring answered, the chat key is kept in a file: ") + answer.error;
        // Any status other than Found, Refused or Unavailable reaches the file with keyringWorks
        // true, so a new key is offered to the keyring first.
        useFallbackFile(answer.status != Keyring::Status::Unavailable);
    });
}

void DeviceKey::useFallbackFile(bool keyringWorks) {
    const QString path = fallbackPath();
    // With no data folder there is no file to read: a keyring that answered gets a new key,
    // otherwise nothing can hold one.
    if (path.isEmpty()) {
        if (keyringWorks)
            keepInKeyring(newKey());
        else
            finish(std::nullopt, QStringLiteral("No keyring and no data folder to keep the chat key in"));
        return;
    }
    const int generation = m_generation;
    runOffThread(
        this, [path] { return readKeyFile(path); },
        [this, generation, keyringWorks](const FileKey& file) {
            if (generation != m_generation)
                return;
            // A key in the file wins. A file that exists but fails the checks is an error, not a
            // reason to make a new key. For example, with the keyring answering and no file, a new
            // key goes to the keyring; with the keyring unavailable, it goes to the file.
            if (file.key)
                finish(file.key, {});
            else if (!file.missing)
                finish(std::nullopt, file.error);
            else if (keyringWorks)
                keepInKeyring(newKey());
            else
                keepInFile(newKey());
        });
}

// If the keyring will not take the key, the same key is written to the file, so every caller gets
// the one key made.
void DeviceKey::keepInKeyring(const QString& key) {
    const int generation = m_generation;
    m_keyring->write(keyringName(), key, this,
                     [this, generation, key](const QString& error) {
                         if (generation != m_generation)
                             return;
                         if (error.isEmpty()) {
                             finish(key, {});
                             return;
                         }
                         qCInfo(lcAssistant).noquote()
                             << QStringLiteral("The keyring did not keep the chat key, it is kept in a file: ") + error;
                         keepInFile(key);
                     });
}

void DeviceKey::keepInFile(const QString& key) {
    const QString path = fallbackPath();
    if (path.isEmpty()) {
        finish(std::nullopt, QStringLiteral("No keyring and no data folder to keep the chat key in"));
        return;
    }
    const int generation = m_generation;
    runOffThread(
        this, [path, key] { return writeKeyFile(path, key); },
        [this, generation, key](const QString& error) {
            if (generation != m_generation)
                return;
            if (error.isEmpty())
                finish(key, {});
            else
                finish(std::nullopt, error);
        });
}

void DeviceKey::finish(const std::optional<QString>& key, const QString& error) {
    // nullopt is stored on failure, so nothing bad is cached; m_working goes false, and the next
    // obtain starts over.
    m_key = key;
    m_working = false;
    // Taken whole first: an answer may ask for the key again.
    const QList<Waiting> waiting = std::exchange(m_waiting, {});
    for (const Waiting& call : waiting) {
        // A caller whose context object has been destroyed is skipped, because its QPointer reads
        // null.
        if (call.context)
            call.done(key, error);
    }
}

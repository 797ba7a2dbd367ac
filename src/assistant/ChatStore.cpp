#include "assistant/ChatStore.h"

#include "assistant/AssistantLog.h"
#include "assistant/ChatCrypto.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kSavingInfix = QStringLiteral(".saving-");

} // namespace

QString writeFileAtomically(const QString& path, const QByteArray& bytes) {
    QTemporaryFile temporary(path + kSavingInfix + QStringLiteral("XXXXXX"));
    if (!temporary.open())
        return QStringLiteral("Cannot create a temporary file beside %1: %2").arg(path, temporary.errorString());
    // Held until the file is renamed or this process dies, so that another
    // process starting up can tell a save in progress from a killed one.
    ::flock(temporary.handle(), LOCK_EX);
    if (temporary.write(bytes) != bytes.size() || !temporary.flush())
        return QStringLiteral("Cannot write %1: %2").arg(temporary.fileName(), temporary.errorString());
    if (::fsync(temporary.handle()) != 0)
        return QStringLiteral("Cannot flush %1: %2").arg(temporary.fileName(), QString::fromLocal8Bit(strerror(errno)));
    if (::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return QStringLiteral("Cannot replace %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
    temporary.setAutoRemove(false);
    // Make the rename itself durable.
    const int directory = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
    return {};
}

int removeStaleTemporaries(const QString& path) {
    const QFileInfo store(path);
    // QTemporaryFile fills XXXXXX with six letters and digits.
    static const QRegularExpression uniquePart(QStringLiteral("^[A-Za-z0-9]{6}$"));
    const QString prefix = store.fileName() + kSavingInfix;
    const QStringList candidates =
        QDir(store.absolutePath()).entryList({prefix + QStringLiteral("*")}, QDir::Files | QDir::Hidden);
    int removed = 0;
    for (const QString& name : candidates) {
        if (!uniquePart.match(name.mid(prefix.size())).hasMatch())
            continue;
        const QByteArray file = QFile::encodeName(store.absolutePath() + QLatin1Char('/') + name);
        const int handle = ::open(file.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (handle < 0)
            continue;
        // A writer still holds its lock: that save is running, not stale.
        if (::flock(handle, LOCK_EX | LOCK_NB) == 0 && ::unlink(file.constData()) == 0)
            ++removed;
        ::close(handle);
    }
    return removed;
}

ChatStore::ChatStore(const QString& filePath, QObject* parent)
    : QObject(parent)
    , m_filePath(filePath) {
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
    // Before any other operation, on the worker like every disk access.
    m_pool.start([this] {
        if (const int removed = removeStaleTemporaries(m_filePath); removed > 0)
            qCInfo(lcAssistant).noquote()
                << QStringLiteral("Removed %1 temporary file(s) of an interrupted chat save").arg(removed);
    });
}

ChatStore::~ChatStore() {
    // A write that has begun is finished, never cut off.
    m_pool.waitForDone();
}

QString ChatStore::defaultPath() {
    return Paths::documentsDir() + QStringLiteral("/previous_chats.json");
}

QString ChatStore::unreadableName(const QString& filePath, const QString& timestamp) {
    return filePath + QStringLiteral(".unreadable-") + timestamp;
}

void ChatStore::waitForIdle() {
    m_pool.waitForDone();
}

void ChatStore::load(const std::optional<QString>& password, QObject* context, LoadDone done) {
    QPointer<QObject> guard(context);
    m_pool.start([this, password, guard, done = std::move(done)] {
        QList<ChatRecord> chats;
        QString error;
        QFile file(m_filePath);
        if (file.exists()) {
            if (!file.open(QIODevice::ReadOnly)) {
                error = file.errorString();
            } else {
                const QByteArray content = file.readAll();
                if (!content.isEmpty()) {
                    try {
                        if (!password)
                            throw std::runtime_error("Encryption password not found in .env file");
                        const auto text = ChatCrypto::decryptText(content, *password, &error);
                        if (text)
                            chats = parseChats(toStdString(*text));
                    } catch (const std::exception& failure) {
                        error = QString::fromUtf8(failure.what());
                    }
                }
            }
        }
        if (!error.isEmpty())
            m_unreadable = true;
        QMetaObject::invokeMethod(
            this,
            [guard, done, chats, error] {
                if (guard && done)
                    done(chats, error);
            },
            Qt::QueuedConnection);
    });
}

void ChatStore::enqueue(std::function<QString()> job, QObject* context, WriteDone done) {
    QPointer<QObject> guard(context);
    m_pool.start([this, job = std::move(job), guard, done = std::move(done)] {
        QString error = keepUnreadableAside();
        if (error.isEmpty())
            error = job();
        QMetaObject::invokeMethod(
            this,
            [guard, done, error] {
                if (guard && done)
                    done(error);
            },
            Qt::QueuedConnection);
    });
}

QString ChatStore::keepUnreadableAside() {
    if (!m_unreadable)
        return {};
    if (QFile::exists(m_filePath)) {
        const QString aside = unreadableName(m_filePath, chatTimestampNow());
        if (::rename(QFile::encodeName(m_filePath).constData(), QFile::encodeName(aside).constData()) != 0)
            return QStringLiteral("Cannot keep the unreadable chat store: %1")
                .arg(QString::fromLocal8Bit(strerror(errno)));
        qCWarning(lcAssistant).noquote() << QStringLiteral("Unreadable chat store kept as ") + aside;
    }
    m_unreadable = false;
    return {};
}

QString ChatStore::writeStore(const QList<ChatRecord>& chats, const QString& password, bool onlyIfExists) {
    if (onlyIfExists && !QFile::exists(m_filePath))
        return {};
    try {
        const std::string json = serializeChats(chats);
        const QByteArray stored =
            ChatCrypto::encryptData(QByteArray::fromRawData(json.data(), qsizetype(json.size())), password);
        return writeFileAtomically(m_filePath, stored);
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    }
}

void ChatStore::save(const QList<ChatRecord>& chats, const QString& password, QObject* context, WriteDone done) {
    enqueue([this, chats, password] { return writeStore(chats, password, false); }, context, std::move(done));
}

void ChatStore::saveIfExists(const QList<ChatRecord>& chats, const QString& password, QObject* context,
                             WriteDone done) {
    enqueue([this, chats, password] { return writeStore(chats, password, true); }, context, std::move(done));
}

void ChatStore::remove(QObject* context, WriteDone done) {
    enqueue(
        [this] {
            QFile file(m_filePath);
            if (file.exists() && !file.remove())
                return QStringLiteral("Cannot delete %1: %2").arg(m_filePath, file.errorString());
            return QString();
        },
        context, std::move(done));
}

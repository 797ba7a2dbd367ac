/*
 * Keeps the chat list in an encrypted file and runs every disk step on a one-thread pool, so
 * loads, saves and deletes leave the UI thread and happen in the order they were asked for. Each
 * result comes back on the store object's thread through a queued call, and is dropped if the
 * caller's context object has been destroyed by then. A read failure sets a flag on the worker,
 * and the next write or removal first renames that file aside. A load that works only with the
 * former password rewrites the file with the current one at once.
 */
#include "assistant/ChatStore.h"

#include "assistant/AssistantLog.h"
#include "assistant/ChatCrypto.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>

ChatStore::ChatStore(const QString& filePath, QObject* parent)
    : QObject(parent)
    , m_filePath(filePath) {
    // With one thread the pool acts as a serial queue: operations never overlap, and a later save
    // always lands after an earlier one.
    m_pool.setMaxThreadCount(1);
    // A timeout of -1 keeps the worker thread alive between operations instead of letting it
    // expire and be recreated.
    m_pool.setExpiryTimeout(-1);
    // Before any other operation, on the worker like every disk access.
    m_pool.start([this] {
        // This job is queued first, so it runs before any load or write requested after
        // construction.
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

namespace {

// The chats of a store's content, or the error that kept them from being read.
QList<ChatRecord> readChats(const QByteArray& content, const std::optional<QString>& password, QString* error) {
    // A missing password is turned into an exception so that it reaches `error` the same way a
    // parse failure does.
    try {
        if (!password)
            throw std::runtime_error("No key to open the chat store");
        const auto text = ChatCrypto::decryptText(content, *password, error);
        if (text)
            return parseChats(toStdString(*text));
    } catch (const std::exception& failure) {
        *error = QString::fromUtf8(failure.what());
    }
    // Every failure gives an empty list, so callers must go by `error` rather than by an empty
    // result.
    return {};
}

} // namespace

void ChatStore::load(const std::optional<QString>& password, QObject* context, LoadDone done,
                     const std::optional<QString>& formerPassword) {
    // If `context` is destroyed before the reply, `guard` becomes null and the queued lambda skips
    // `done`.
    QPointer<QObject> guard(context);
    m_pool.start([this, password, formerPassword, guard, done = std::move(done)] {
        QList<ChatRecord> chats;
        QString error;
        QFile file(m_filePath);
        // A missing file skips straight to the reply, with no chats and no error.
        if (file.exists()) {
            if (!file.open(QIODevice::ReadOnly)) {
                error = file.errorString();
            } else if (const QByteArray content = file.readAll(); !content.isEmpty()) {
                chats = readChats(content, password, &error);
                // The former password is tried only when the current one failed and both are
                // given. If it fails as well, the first error stands and the former password's
                // error is discarded.
                if (!error.isEmpty() && password && formerPassword) {
                    QString formerError;
                    const QList<ChatRecord> former = readChats(content, formerPassword, &formerError);
                    if (formerError.isEmpty()) {
                        chats = former;
                        error.clear();
                        // This runs inline on the worker before the reply is queued, so the
                        // rewrite always precedes any save the caller issues after seeing the
                        // result.
                        saveWithNewPassword(chats, *password);
                    }
                }
            }
        }
        // Any read error, including the missing-password case, marks the file to be moved aside
        // before a later write or removal replaces it.
        if (!error.isEmpty())
            m_unreadable = true;
        // Invoked on the store object with queued delivery, so `done` runs on the store's thread
        // and not on the worker. `chats` and `error` are captured by value.
        QMetaObject::invokeMethod(
            this,
            [guard, done, chats, error] {
                if (guard && done)
                    done(chats, error);
            },
            Qt::QueuedConnection);
    });
}

void ChatStore::saveWithNewPassword(const QList<ChatRecord>& chats, const QString& password) {
    // A failure leaves the store as it was: it still opens with the former password, and the next save
    // writes it with the new one anyway.
    if (const QString error = writeStore(chats, password, false); !error.isEmpty())
        qCWarning(lcAssistant).noquote() << QStringLiteral("Could not save the chat store with its new key: ") + error;
    else
        qCInfo(lcAssistant).noquote() << QStringLiteral("Chat store saved again with this device's key");
}

void ChatStore::enqueue(std::function<QString()> job, QObject* context, WriteDone done) {
    QPointer<QObject> guard(context);
    m_pool.start([this, job = std::move(job), guard, done = std::move(done)] {
        // Every enqueued job, whether save or remove, first moves an unreadable store aside. If
        // that rename fails, the job is skipped and the rename error is passed to `done` instead.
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
        // `errno` is read right after the C `rename` call, so the message describes this failure.
        if (::rename(QFile::encodeName(m_filePath).constData(), QFile::encodeName(aside).constData()) != 0)
            return QStringLiteral("Cannot keep the unreadable chat store: %1")
                .arg(QString::fromLocal8Bit(strerror(errno)));
        qCWarning(lcAssistant).noquote() << QStringLiteral("Unreadable chat store kept as ") + aside;
        Q_EMIT unreadableKeptAside(aside);
    }
    // The flag is cleared even when the file has vanished in the meantime, so it never lingers
    // into later jobs.
    m_unreadable = false;
    return {};
}

QString ChatStore::writeStore(const QList<ChatRecord>& chats, const QString& password, bool onlyIfExists) {
    // This is checked on the worker when the job's turn comes. A `remove` queued earlier therefore
    // turns a later `saveIfExists` into a no-op that reports no error.
    if (onlyIfExists && !QFile::exists(m_filePath))
        return {};
    try {
        const std::string json = serializeChats(chats);
        // Encrypted bytes stream into the writer piece by piece, and the store is replaced only by
        // `commit`. An exception thrown before that point is returned as the error.
        AtomicFileWriter file(m_filePath);
        if (QString error = file.open(); !error.isEmpty())
            return error;
        // `fromRawData` wraps `json` without copying it; `json` stays alive until the call
        // returns. Each save gets a fresh random vector.
        ChatCrypto::encryptTo(QByteArray::fromRawData(json.data(), qsizetype(json.size())), password,
                              ChatCrypto::randomVector(), [&file](QByteArrayView piece) { file.write(piece); });
        return file.commit();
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
            // A file that is already missing counts as success.
            if (file.exists() && !file.remove())
                return QStringLiteral("Cannot delete %1: %2").arg(m_filePath, file.errorString());
            return QString();
        },
        context, std::move(done));
}

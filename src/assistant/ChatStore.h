#pragma once

#include "assistant/ChatRecord.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <optional>

// The encrypted chat store file. Every disk operation runs on one worker
// thread, one at a time in the order it was requested, so the file always
// ends with the newest state; each write replaces the file atomically
// (temporary file in the same folder, flushed to disk, renamed over it).
// A store that exists but could not be read is moved aside before the next
// operation would replace or delete it. Temporary files that a killed save
// left behind are removed when the store is opened.
class ChatStore final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChatStore)
public:
    // `error` empty on success.
    using LoadDone = std::function<void(const QList<ChatRecord>& chats, const QString& error)>;
    using WriteDone = std::function<void(const QString& error)>;

    explicit ChatStore(const QString& filePath, QObject* parent = nullptr);
    // Waits until every operation already requested has finished.
    ~ChatStore() override;

    // The documents directory's "/previous_chats.json".
    static QString defaultPath();
    QString filePath() const { return m_filePath; }

    // A missing or empty file gives no chats and no error. Without a password
    // an existing store cannot be read. A store that opens only with `formerPassword` (one written
    // before the password changed) is read with it and at once saved again with `password`.
    void load(const std::optional<QString>& password, QObject* context, LoadDone done,
              const std::optional<QString>& formerPassword = std::nullopt);
    // Writes {"chats": chats} as the whole store; `chats` is taken as it is now.
    void save(const QList<ChatRecord>& chats, const QString& password, QObject* context, WriteDone done = {});
    // Same, but only when the file exists by the time this write's turn comes.
    void saveIfExists(const QList<ChatRecord>& chats, const QString& password, QObject* context, WriteDone done = {});
    // Deletes the file if it exists.
    void remove(QObject* context, WriteDone done = {});

    // Blocks until the queue is empty (tests, benchmark).
    void waitForIdle();

    // The name an unreadable store is kept under: "<store>.unreadable-<timestamp>".
    static QString unreadableName(const QString& filePath, const QString& timestamp);

Q_SIGNALS:
    // An unreadable store was moved aside to `asidePath` (emitted from the worker; queued to receivers).
    void unreadableKeptAside(const QString& asidePath);

private:
    void enqueue(std::function<QString()> job, QObject* context, WriteDone done);
    QString writeStore(const QList<ChatRecord>& chats, const QString& password, bool onlyIfExists);
    QString keepUnreadableAside();
    void saveWithNewPassword(const QList<ChatRecord>& chats, const QString& password);

    QString m_filePath;
    QThreadPool m_pool;
    // Touched only on the worker thread.
    bool m_unreadable = false;
};

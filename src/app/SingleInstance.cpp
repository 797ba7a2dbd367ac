/*
 * Allows one running process per data set through a lock file and a local socket, both named from
 * a folder and a key. claim() takes the lock. The holder then calls listen(), and serve() answers
 * each one-line "activate" request by emitting activationRequested and replying "activated". A
 * later start calls askRunningToActivate or handOverToRunning instead. These connect, send the
 * request and wait for that reply, all within one deadline.
 */
#include "app/SingleInstance.h"

#include "app/AppLog.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cstdio>

namespace {

// "activate", optionally followed by a notice list and an entry's address, percent-encoded.
constexpr char kActivate[] = "activate";
// The whole reply line, newline included, is what the asking side compares against.
constexpr char kActivated[] = "activated\n";
// Longer than any line of ours: whatever sends more without a line end is not a Tavrin start.
constexpr qint64 kLongestRequest = 8192;

} // namespace

// With an empty folder, both the socket path and the lock's file name stay empty.
SingleInstance::SingleInstance(const QString& folder, const QString& key, QObject* parent)
    : QObject(parent)
    , m_socketPath(folder.isEmpty() ? QString() : folder + QStringLiteral("/tavrin-") + key)
    , m_lock(folder.isEmpty() ? QString() : m_socketPath + QStringLiteral(".lock")) {}

SingleInstance::~SingleInstance() = default;

std::unique_ptr<SingleInstance> SingleInstance::forThisUser() {
    const QString folder = Paths::runtimeDir();
    if (folder.isEmpty())
        qCWarning(lcApp) << "No private runtime folder for the instance lock, a second start will not be caught";
    const QByteArray data = (Paths::documentsDir() + QLatin1Char('\n') + Preferences::filePath()).toUtf8();
    // The key is the first 16 hex digits of a SHA-256 over the documents folder and the
    // preferences file path. Different data locations therefore get different sockets and locks.
    const QByteArray key = QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex().left(16);
    return std::make_unique<SingleInstance>(folder, QString::fromLatin1(key));
}

bool SingleInstance::claim() {
    const InstanceLock::Outcome lock = m_lock.tryLock();
    // Only a lock held by another process stops the start; a lock that failed to write still lets
    // it go on.
    if (lock == InstanceLock::Outcome::Taken)
        return false;
    if (lock == InstanceLock::Outcome::Failed)
        qCWarning(lcApp).noquote() << "Could not write the instance lock, a second start will not be caught:"
                                   << m_lock.fileName();
    return true;
}

void SingleInstance::listen() {
    // Listening needs the lock held, and a second call does nothing.
    if (m_server || !m_lock.isHeld())
        return;
    // A socket file left by a process that died would keep the server from listening.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    // UserAccessOption limits the socket to the user running the server.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        qCWarning(lcApp).noquote() << "A second start will not reach this window:" << m_server->errorString();
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::serve);
}

void SingleInstance::serve() {
    // Drains every pending connection on each signal.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Waits for a full line, leaving partial data buffered; more than kLongestRequest
            // bytes without a line end drops the connection.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kLongestRequest)
                    socket->abort();
                return;
            }
            // "activate alerts a%20b" splits into three words. value() returns an empty array for
            // a missing word, so a bare "activate" emits two empty strings.
            const QList<QByteArray> words = socket->readLine().trimmed().split(' ');
            // Any other first word, or more than three words, gets no reply.
            if (words.value(0) == kActivate && words.size() <= 3) {
                qCInfo(lcApp) << "A second start asked for the window";
                Q_EMIT activationRequested(QString::fromUtf8(QByteArray::fromPercentEncoding(words.value(1))),
                                           QString::fromUtf8(QByteArray::fromPercentEncoding(words.value(2))));
                socket->write(kActivated);
            }
            // Every request ends the connection, whether it was answered or not.
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::askRunningToActivate(std::chrono::milliseconds wait, const QString& noticeList,
                                          const QString& noticeEntry) {
    // One deadline covers connecting, writing and reading together.
    const QDeadlineTimer deadline(wait);
    QLocalSocket socket;
    // The running instance takes the lock a moment before it listens.
    for (;;) {
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return false;
        // Retries every 50 ms until the deadline, because the lock can be held before the socket
        // listens.
        QThread::msleep(50);
    }
    QByteArray request = kActivate;
    // The entry goes only with a list. Both are percent-encoded so that spaces cannot add words.
    if (!noticeList.isEmpty())
        request += ' ' + noticeList.toUtf8().toPercentEncoding() + ' ' + noticeEntry.toUtf8().toPercentEncoding();
    socket.write(request + '\n');
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    // A reply can arrive in pieces, so reading continues until a full line is there or time runs
    // out.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    // Only the exact "activated" line counts as confirmation.
    return socket.readLine() == kActivated;
}

int SingleInstance::handOverToRunning(const QString& noticeList, const QString& noticeEntry) {
    if (askRunningToActivate(std::chrono::seconds(10), noticeList, noticeEntry))
        return 0;
    // The holder's process ID is named only when the lock reports a positive one.
    const qint64 pid = m_lock.holder();
    const QString who = pid > 0 ? QStringLiteral(" (process %1)").arg(pid) : QString();
    const QByteArray message =
        QStringLiteral("tavrin: Tavrin is already running%1 but did not answer; not starting a second copy.\n")
            .arg(who)
            .toLocal8Bit();
    std::fputs(message.constData(), stderr);
    return 1;
}

#pragma once

#include "app/InstanceLock.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

class QLocalServer;

// One running Tavrin per set of user data: the chat store and the downloads are
// not safe with two writers. The running process holds a lock file and listens
// on a local socket beside it, both in a private folder of the app's own (Paths::runtimeDir()); a later start
// finds the lock taken and asks the running one, over the socket, to show its
// window. A lock left by a process that died is taken over.
class SingleInstance final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)
public:
    // `folder` holds the lock and the socket, and must be the user's alone; `key` names the data they guard.
    // With no folder nothing is locked and claim() lets the program start.
    SingleInstance(const QString& folder, const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The app's private runtime folder, and a key made from the documents and preferences
    // folders: starts with other data (a test's own XDG folders) run side by side.
    static std::unique_ptr<SingleInstance> forThisUser();

    // True when this process is now the running instance. A lock that cannot be written
    // at all does not keep the program from starting.
    bool claim();
    // Once claimed, starts answering later starts (activationRequested); further calls do
    // nothing. A later start waits for the socket, so this may follow the window's first frame.
    void listen();

    // For a start that found the lock taken: asks the running instance to show its
    // window, and on it a notice list and one of its entries when given (as on the command
    // line); true once it has confirmed within `wait`.
    bool askRunningToActivate(std::chrono::milliseconds wait, const QString& noticeList = {},
                              const QString& noticeEntry = {});

    // The whole of a second start: asks, and on failure says why on stderr. Returns the exit code.
    int handOverToRunning(const QString& noticeList = {}, const QString& noticeEntry = {});

    QString socketPath() const { return m_socketPath; }

Q_SIGNALS:
    // A later start asked for the window; the notice list and entry it asked to show, when it did.
    void activationRequested(const QString& noticeList, const QString& noticeEntry);

private:
    void serve();

    QString m_socketPath;
    InstanceLock m_lock;
    QLocalServer* m_server = nullptr;
};

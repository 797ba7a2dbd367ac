/*
 * Starts a private dbus-daemon and reads its address from its output, records Notify calls, and
 * sends the server's ActionInvoked and NotificationClosed signals on a given connection so a test
 * can act as the user.
 */
#include "support/NotificationServer.h"

#include <QDBusMessage>
#include <QStandardPaths>

PrivateBus::~PrivateBus() {
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.kill();
    m_daemon.waitForFinished();
}

bool PrivateBus::start() {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        return false;
    // --print-address=1 writes the bus address to standard output, and --nofork keeps the daemon
    // as this QProcess child, which the destructor kills.
    m_daemon.start(daemon,
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted() || !m_daemon.waitForReadyRead(5000))
        return false;
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    return !m_address.isEmpty();
}

uint RecordingNotificationServer::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                         const QString& summary, const QString& body, const QStringList& actions,
                                         const QVariantMap& hints, int expireTimeout) {
    // A replacement keeps its id. Otherwise the counter hands out 41, then 42, so replacing 41
    // answers 41 and leaves the next new one at 42.
    const uint id = replacesId != 0 ? replacesId : m_nextId++;
    calls.append({appName, appIcon, replacesId, summary, body, actions, hints, expireTimeout, id});
    Q_EMIT notified();
    return id;
}

bool RecordingNotificationServer::invokeAction(QDBusConnection& bus, uint id, const QString& key) {
    QDBusMessage signal =
        QDBusMessage::createSignal(kNotificationPath, kNotificationService, QStringLiteral("ActionInvoked"));
    signal << id << key;
    return bus.send(signal);
}

bool RecordingNotificationServer::close(QDBusConnection& bus, uint id) {
    QDBusMessage signal =
        QDBusMessage::createSignal(kNotificationPath, kNotificationService, QStringLiteral("NotificationClosed"));
    signal << id << 2u; // dismissed by the user
    return bus.send(signal);
}

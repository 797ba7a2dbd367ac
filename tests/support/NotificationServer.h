#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The freedesktop notification service's names on the bus.
inline const QString kNotificationService = QStringLiteral("org.freedesktop.Notifications");
inline const QString kNotificationPath = QStringLiteral("/org/freedesktop/Notifications");

// A D-Bus daemon of a test's own, so that tests running in parallel on the shared session bus can neither
// see its services nor talk to them. Stopped when destroyed.
class PrivateBus final {
    Q_DISABLE_COPY_MOVE(PrivateBus)
public:
    PrivateBus() = default;
    ~PrivateBus();
    // False when no dbus-daemon could be started.
    bool start();
    const QString& address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

// A stand-in notification server that records each Notify call. Real servers
// answer a replacement with the id they were given and a new notification
// with a fresh id; so does this one, starting at 41 so that server ids never
// look like our own request ids.
class RecordingNotificationServer final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString appName;
        QString appIcon;
        uint replacesId;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout;
        uint answeredId;
    };
    QList<Call> calls;

    // What the server says when the user chooses an action of the notification `id`, or when it leaves the
    // screen; sent on `bus`, where this server is registered.
    static bool invokeAction(QDBusConnection& bus, uint id, const QString& key);
    static bool close(QDBusConnection& bus, uint id);

public Q_SLOTS:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("actions")}; }

Q_SIGNALS:
    void notified();

private:
    uint m_nextId = 41;
};

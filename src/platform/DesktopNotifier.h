#pragma once

#include "platform/Notifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QSet>

// Notifications through the freedesktop org.freedesktop.Notifications service
// on the session bus. Calls are asynchronous; a request with the same id as an
// earlier one replaces the earlier notification on screen. Failures (no bus,
// no notification service, an error answer) are logged and dropped.
class DesktopNotifier final : public QObject, public Notifier {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopNotifier)
public:
    explicit DesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~DesktopNotifier() override;

    void show(const NotificationRequest& request) override;
    void setClickHandler(std::function<void(const QString& payload)> handler) override;

private Q_SLOTS:
    // QtDBus connects signals by signature only, hence a named slot.
    void onActionInvoked(uint serverId, const QString& actionKey);
    void onNotificationClosed(uint serverId, uint reason);

private:
    // What a click on a notification on screen runs.
    struct Shown {
        QString payload;
        std::function<void(const QString& key)> onAction;
        std::function<void()> onClosed;
    };

    void send(const NotificationRequest& request);
    void finished(int requestId, const Shown& shown, uint serverId);

    QDBusConnection m_bus;
    std::function<void(const QString&)> m_clickHandler;
    // Our request id -> the id the server gave the notification now on screen.
    QHash<int, uint> m_serverIds;
    QHash<uint, Shown> m_shown; // by server id, for click lookups
    // While a call for a request id is on its way, the newest follow-up waits
    // here: sending it before the answer would lose the id to replace.
    QSet<int> m_inFlight;
    QHash<int, NotificationRequest> m_waiting;
    QHash<int, bool> m_shownBefore;
};

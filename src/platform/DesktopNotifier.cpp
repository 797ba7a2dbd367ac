/*
 * Sends desktop notifications as asynchronous Notify calls on a D-Bus connection and routes the
 * server's ActionInvoked and NotificationClosed signals back to per-notification callbacks. show()
 * lets only one call per request id be outstanding. A later request for that id waits in
 * m_waiting, replacing any earlier waiting one, and finished() sends it once the answer arrives.
 * Each answer that brings a server id records it, so the next Notify for that request id replaces
 * the notification on screen. The answer also files the callbacks under the server id for the
 * slots to find.
 */
#include "platform/DesktopNotifier.h"

#include "platform/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

uchar urgencyByte(NotificationRequest::Urgency urgency) {
    switch (urgency) {
    case NotificationRequest::Urgency::Low:
        return 0;
    case NotificationRequest::Urgency::Normal:
        return 1;
    case NotificationRequest::Urgency::Critical:
        return 2;
    }
    return 1;
}
} // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus)) {
    if (!m_bus.isConnected())
        return;
    if (!m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                       SLOT(onActionInvoked(uint, QString))))
        qCWarning(lcPlatform).noquote() << QStringLiteral("Notification clicks will not arrive: ") +
                                               m_bus.lastError().message();
    m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::setClickHandler(std::function<void(const QString& payload)> handler) {
    m_clickHandler = std::move(handler);
}

void DesktopNotifier::show(const NotificationRequest& request) {
    if (!m_bus.isConnected()) {
        qCWarning(lcPlatform).noquote() << QStringLiteral("Notification not shown: no session bus");
        return;
    }
    if (m_inFlight.contains(request.id)) {
        // An earlier call for this id is unanswered; only the newest follow-up matters.
        m_waiting.insert(request.id, request);
        return;
    }
    m_inFlight.insert(request.id);
    send(request);
}

void DesktopNotifier::send(const NotificationRequest& request) {
    QVariantMap hints;
    // Sent as a uchar so it goes over D-Bus as a byte, the type the urgency hint takes.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(urgencyByte(request.urgency)));
    if (request.progress >= 0)
        hints.insert(QStringLiteral("value"), qBound(0, request.progress, 100));
    if (!request.category.isEmpty() || !request.channelId.isEmpty())
        hints.insert(QStringLiteral("category"), request.category.isEmpty() ? request.channelId : request.category);
    if (!request.channelId.isEmpty())
        hints.insert(QStringLiteral("x-tavrin-channel"), request.channelId);
    if (!request.channelName.isEmpty())
        hints.insert(QStringLiteral("x-tavrin-channel-name"), request.channelName);
    // Only a re-show of an id already answered with a server id stays silent; the first showing
    // alerts.
    if (request.alertOnce && m_shownBefore.value(request.id))
        hints.insert(QStringLiteral("suppress-sound"), true);
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("tavrin"));

    // In the arguments below, replaces_id is the server id this request id last got (0 makes a new
    // notification), and the trailing -1 leaves the expiry to the server.
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // "default" is the key the server reports for a click on the body; the actions go as one flat
    // key, label, key, label list.
    QStringList actions{QStringLiteral("default"), QStringLiteral("Open")};
    for (const NotificationRequest::Action& action : request.actions)
        actions << action.key << action.label;
    // The app's icon by its installed name, as the desktop entry names it.
    call << QStringLiteral("Tavrin") << m_serverIds.value(request.id, 0u) << QStringLiteral("tavrin") << request.title
         << request.body << actions << hints << qint32(-1);

    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    const int requestId = request.id;
    // Copied into the lambda so this answer files the callbacks of this request, even if a
    // follow-up replaces m_waiting meanwhile.
    const Shown shown{request.payload, request.onAction, request.onClosed};
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, requestId, shown](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            qCWarning(lcPlatform).noquote() << QStringLiteral("Notification failed: ") + reply.error().name() +
                                                   QStringLiteral(": ") + reply.error().message();
            // A failure still goes through finished(), so a waiting follow-up is sent and the
            // in-flight mark is cleared.
            finished(requestId, shown, 0);
            return;
        }
        finished(requestId, shown, reply.value());
    });
}

void DesktopNotifier::finished(int requestId, const Shown& shown, uint serverId) {
    // Server id 0 means the call failed: the previous mapping is kept, so a later request still
    // replaces the notification already on screen.
    if (serverId != 0) {
        const uint previous = m_serverIds.value(requestId, 0u);
        // The server may answer a replacement with a new id; without this, the old entry would
        // keep matching clicks.
        if (previous != 0 && previous != serverId)
            m_shown.remove(previous);
        m_serverIds.insert(requestId, serverId);
        m_shown.insert(serverId, shown);
        m_shownBefore.insert(requestId, true);
    }
    if (!m_waiting.contains(requestId)) {
        m_inFlight.remove(requestId);
        return;
    }
    send(m_waiting.take(requestId));
}

void DesktopNotifier::onActionInvoked(uint serverId, const QString& actionKey) {
    // Only notifications this object sent are found; a per-notification onAction takes precedence
    // over the global handler, which gets the payload, not the action key.
    const auto found = m_shown.constFind(serverId);
    if (found == m_shown.constEnd())
        return; // another program's notification
    // The callbacks may show or close notifications: run copies.
    if (const auto onAction = found->onAction)
        onAction(actionKey);
    else if (const auto clickHandler = m_clickHandler)
        clickHandler(found->payload);
}

void DesktopNotifier::onNotificationClosed(uint serverId, uint reason) {
    Q_UNUSED(reason);
    // take() removes the entry; an unknown server id yields an empty Shown whose onClosed is not
    // called.
    const Shown closed = m_shown.take(serverId);
    if (closed.onClosed)
        closed.onClosed();
}

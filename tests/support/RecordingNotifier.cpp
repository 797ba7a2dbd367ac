#include "support/RecordingNotifier.h"

void RecordingNotifier::show(const NotificationRequest& request) {
    shown.append(request);
}

void RecordingNotifier::setClickHandler(std::function<void(const QString& payload)> handler) {
    clickHandler = std::move(handler);
    ++clickHandlerSets;
}

bool RecordingNotifier::click(const QString& payload) {
    if (!clickHandler)
        return false;
    clickHandler(payload);
    return true;
}

bool RecordingNotifier::press(const QString& key) {
    if (shown.isEmpty())
        return false;
    // Copied: the button may show a notification of its own.
    const QList<NotificationAction> actions = shown.constLast().actions;
    for (const NotificationAction& action : actions) {
        if (action.key == key && action.invoked) {
            action.invoked();
            return true;
        }
    }
    return false;
}

FakeNotifications::FakeNotifications() {
    auto notifier = std::make_unique<RecordingNotifier>();
    m_notifier = notifier.get();
    Platform::setNotifier(std::move(notifier));
}

FakeNotifications::~FakeNotifications() {
    Platform::resetNotifier();
}

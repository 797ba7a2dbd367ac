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

FakeNotifications::FakeNotifications() {
    auto notifier = std::make_unique<RecordingNotifier>();
    m_notifier = notifier.get();
    Platform::setNotifier(std::move(notifier));
}

FakeNotifications::~FakeNotifications() {
    Platform::resetNotifier();
}

/*
 * Records shown requests and the current click handler, and lets a test replay a user's click or
 * button press through them. FakeNotifications gives a fresh recorder to Platform and removes it
 * when destroyed.
 */
#include "support/RecordingNotifier.h"

#include <algorithm>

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
    const NotificationRequest last = shown.constLast();
    const bool offered = std::any_of(last.actions.begin(), last.actions.end(),
                                     [&key](const NotificationRequest::Action& action) { return action.key == key; });
    // A key the last notification did not list, or a notification without an action callback,
    // triggers nothing and reports false.
    if (!offered || !last.onAction)
        return false;
    last.onAction(key);
    return true;
}

FakeNotifications::FakeNotifications() {
    auto notifier = std::make_unique<RecordingNotifier>();
    // The pointer is taken before the move, because Platform then owns the object.
    m_notifier = notifier.get();
    Platform::setNotifier(std::move(notifier));
}

FakeNotifications::~FakeNotifications() {
    Platform::resetNotifier();
}

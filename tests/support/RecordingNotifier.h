#pragma once

#include "platform/Notifier.h"

#include <QList>
#include <QString>
#include <functional>

// A notifier that records what the code under test showed. Needs no GUI.
class RecordingNotifier final : public Notifier {
public:
    void show(const NotificationRequest& request) override;
    void setClickHandler(std::function<void(const QString& payload)> handler) override;

    // Simulates the user clicking a notification with this payload; false when no handler is set.
    bool click(const QString& payload);
    // Simulates the user pressing the button `key` of the notification shown last; false when it has none.
    bool press(const QString& key);

    QList<NotificationRequest> shown; // every request, in order
    std::function<void(const QString&)> clickHandler;
    int clickHandlerSets = 0;
};

// Installs a fresh RecordingNotifier for its lifetime and puts the D-Bus one
// back afterwards, for tests that need no other facility.
class FakeNotifications final {
    Q_DISABLE_COPY_MOVE(FakeNotifications)
public:
    FakeNotifications();
    ~FakeNotifications();

    RecordingNotifier& notifier() { return *m_notifier; }

private:
    RecordingNotifier* m_notifier; // owned by Platform while installed
};

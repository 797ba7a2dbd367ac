#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

// A button on a notification; `invoked` runs on the UI thread when the user presses it.
struct NotificationAction {
    QString key; // unique within the notification; "default" is the click on the notification itself
    QString label;
    std::function<void()> invoked;
};

struct NotificationRequest {
    int id = 0;        // replaces the notification shown earlier with the same id
    QString channelId; // e.g. "download_channel"
    QString channelName;
    QString title;
    QString body;
    enum class Urgency { Low, Normal, Critical } urgency = Urgency::Normal;
    int progress = -1;      // 0..100 shows a progress bar; -1 none
    bool alertOnce = false; // only the first showing alerts
    QString payload;
    QList<NotificationAction> actions;
};

// Desktop notifications. Every failure is logged and swallowed.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void show(const NotificationRequest& request) = 0;
    // Called with the payload of a notification the user clicked.
    virtual void setClickHandler(std::function<void(const QString& payload)> handler) = 0;
};

// The notification facility of the platform registry (the desktop facilities
// that need a GUI are in platform/desktop/Facilities.h). The D-Bus notifier is
// installed by default; tests swap in a recording fake.
namespace Platform {
Notifier& notifier();
void setNotifier(std::unique_ptr<Notifier> notifier);
// Drops the installed notifier; the desktop one is created again on next use.
void resetNotifier();
} // namespace Platform

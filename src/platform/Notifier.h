#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

struct NotificationRequest {
    int id = 0;        // replaces the notification shown earlier with the same id
    QString channelId; // e.g. "download_channel"
    QString channelName;
    QString category; // the freedesktop category ("transfer.complete"); empty: the channel's identifier
    QString title;
    QString body;
    enum class Urgency { Low, Normal, Critical } urgency = Urgency::Normal;
    int progress = -1;      // 0..100 shows a progress bar; -1 none
    bool alertOnce = false; // only the first showing alerts
    QString payload;
    // Buttons shown beside the notification's own default action (a click on it), as key and label.
    struct Action {
        QString key;
        QString label;
    };
    QList<Action> actions;
    // Runs with the key of the action the user chose ("default" for a click on the notification). Without it,
    // a click goes to the notifier's click handler with the payload.
    std::function<void(const QString& key)> onAction;
    // Runs once the notification left the screen, whether the user dismissed it, chose an action or it expired.
    std::function<void()> onClosed;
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

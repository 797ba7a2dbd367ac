#pragma once

#include <QObject>
#include <QString>

class QProcess;

// A timer unit of the user's service manager (systemd --user), read and switched with systemctl. Every
// call is asynchronous; stateKnown() reports what systemctl says afterwards, so a switch that failed shows
// as the state the unit really is in.
class UserTimer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserTimer)
public:
    enum class State {
        On,         // enabled: it runs at its times
        Off,        // installed and not enabled
        Unavailable // no systemctl, no user service manager, or the unit is not installed
    };

    explicit UserTimer(QString unit, QObject* parent = nullptr);

    // Asks for the state; stateKnown follows.
    void query();
    // Enables and starts, or disables and stops, the timer; stateKnown follows.
    void switchTo(bool on);

Q_SIGNALS:
    void stateKnown(State state);

private:
    void run(const QStringList& arguments, bool thenQuery);

    QString m_unit;
};

#pragma once

#include "platform/UserTimer.h"
#include "platform/ui/Card.h"

class CheckBox;
class Label;

// The profile's "Notify me of new notices": switches the notices timer of the user's service manager on
// and off, showing the state the timer is really in, and says when there is no service manager to ask
// (notices are then checked only while Tavrin runs).
class NoticeTimerRow final : public Card {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoticeTimerRow)
public:
    explicit NoticeTimerRow(QWidget* parent = nullptr);

private:
    void show(UserTimer::State state);

    UserTimer m_timer;
    CheckBox* m_switch;
    Label* m_note;
};

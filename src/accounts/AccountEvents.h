#pragma once

#include <QObject>

// What the accounts screens announce to the rest of the program: an
// administrator signed in, or the student logged out (preferences cleared).
// The application decides what follows; this subsystem never restarts it.
class AccountEvents final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AccountEvents)
public:
    static AccountEvents& instance();

Q_SIGNALS:
    void signedIn();
    void loggedOut();

private:
    AccountEvents() = default;
};

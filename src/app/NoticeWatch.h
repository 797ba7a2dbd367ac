#pragma once

#include "notices/SeenNotices.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class Navigator;
class TavrinApp;

// New university notices while the window is open: a check every three hours (at most one an hour with
// the timer's, see NoticeCheck), its notifications answered in this window; and the lists that a
// notification or a later start asks to show (tavrin --show-notices).
class NoticeWatch final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoticeWatch)
public:
    explicit NoticeWatch(TavrinApp& window, QObject* parent = nullptr);

    // Starts the three-hourly checks.
    void start();

    // Shows `list` on top of the home screen, as soon as the home screen is up, and opens the entry at
    // `entryAddress` as the list's screen does when it is tapped (nothing when empty).
    void show(NoticeList list, const QString& entryAddress);

private:
    void check();
    void showOnHome(Navigator& navigator, NoticeList list, const QString& entryAddress);

    TavrinApp& m_window;
    QTimer m_timer;
    QPointer<QObject> m_waitingForHome;
};

/*
 * Checks for new university notices on a timer while the window is open, and turns each finished
 * check's new entries into desktop notifications whose clicks come back to show(). check() runs
 * only when NoticeCheck::isDue allows it for the shared record path, which the command-line check
 * also reads. Each NoticeCheck deletes itself once it has finished. show() pushes the list's
 * screen at once when a HomePage is the navigator's first screen. Otherwise it parks the request
 * on a helper object and waits for the home screen, including on the navigator of a later
 * generation.
 */
#include "app/NoticeWatch.h"

#include "app/HomePage.h"
#include "app/TavrinApp.h"
#include "notices/AdmitCardScreen.h"
#include "notices/AlertsScreen.h"
#include "notices/DateSheetScreen.h"
#include "notices/NoticeCheck.h"
#include "platform/Notifier.h"

#include <QDateTime>

namespace {

// The timer's interval; isDue may still refuse a tick, so this window checks at most this often.
constexpr std::chrono::hours kCheckEvery{3};

// The text after the address's last "/", as the date-sheet list titles its viewer.
QString lastSegment(const QString& address) {
    QString path = address;
    // Trailing slashes are dropped first, so "a/b/" gives "b" rather than an empty title; with no
    // "/" at all, lastIndexOf gives -1 and the whole text is kept.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

NoticeWatch::NoticeWatch(TavrinApp& window, QObject* parent)
    : QObject(parent)
    , m_window(window) {
    m_timer.setInterval(kCheckEvery);
    connect(&m_timer, &QTimer::timeout, this, &NoticeWatch::check);
}

void NoticeWatch::start() {
    // The first check comes one full interval after start(), not at once.
    m_timer.start();
}

void NoticeWatch::check() {
    const QString record = NoticeCheck::defaultRecordPath();
    // Too soon after the last recorded check, from this window or the command line, means no check
    // on this tick.
    if (!NoticeCheck::isDue(record, QDateTime::currentDateTimeUtc()))
        return;
    // Parented to the watch so it goes with it if it never finishes.
    auto* run = new NoticeCheck(record, universityNoticeSources(), this);
    connect(run, &NoticeCheck::finished, this, [this, run](const QList<NewNotice>& fresh) {
        run->deleteLater();
        // A notification can be clicked after the watch is gone; the guard turns such a click into
        // nothing.
        const QPointer<NoticeWatch> self(this);
        const NoticeOpener open = [self](NoticeList list, const std::optional<LinkEntry>& entry) {
            // Without an entry, show() gets an empty address and opens only the list.
            if (self)
                self->show(list, entry ? entry->url : QString());
        };
        for (const NotificationRequest& request : noticeNotifications(fresh, open))
            Platform::notifier().show(request);
    });
    run->run(QDateTime::currentDateTimeUtc());
}

void NoticeWatch::show(NoticeList list, const QString& entryAddress) {
    // There may be no navigator yet, and the home screen may be missing or not the first screen.
    Navigator* navigator = m_window.navigator();
    const HomePage* home = navigator ? navigator->findChild<HomePage*>() : nullptr;
    // Index 0 means the home screen is the bottom of the stack, so the list is pushed over it.
    if (home && navigator->indexOf(home) == 0) {
        showOnHome(*navigator, list, entryAddress);
        return;
    }
    // The splash screen or the introduction is up, or a restart is on its way: the list follows once the
    // home screen is up.
    delete m_waitingForHome;
    m_waitingForHome = new QObject(this);
    // Hooks one navigator's top changes. It is used for the current navigator and for each new one
    // a generation brings.
    const auto watch = [this, list, entryAddress](Navigator* current) {
        connect(current, &Navigator::topChanged, m_waitingForHome, [this, current, list, entryAddress](Screen* top) {
            // Other tops, such as the introduction pages, keep the request waiting.
            if (!qobject_cast<HomePage*>(top))
                return;
            // Removing the helper first ends the wait, so a later return to the home screen pushes
            // nothing more.
            delete m_waitingForHome;
            showOnHome(*current, list, entryAddress);
        });
    };
    if (navigator)
        watch(navigator);
    // A restart replaces the navigator, so the new one is watched too; both connections end with
    // the helper.
    connect(&m_window, &TavrinApp::generationStarted, m_waitingForHome, [this, watch] { watch(m_window.navigator()); });
}

void NoticeWatch::showOnHome(Navigator& navigator, NoticeList list, const QString& entryAddress) {
    // Each list pushes its screen, then opens the entry as a tap would. Admit cards and date
    // sheets title it by the address's last segment.
    switch (list) {
    case NoticeList::Alerts: {
        auto* screen = navigator.pushNew<AlertsScreen>();
        if (!entryAddress.isEmpty())
            screen->handleAlertTap(entryAddress);
        return;
    }
    case NoticeList::AdmitCards: {
        auto* screen = navigator.pushNew<AdmitCardScreen>();
        if (!entryAddress.isEmpty())
            screen->navigateToWebView(lastSegment(entryAddress), entryAddress);
        return;
    }
    case NoticeList::DateSheets: {
        auto* screen = navigator.pushNew<DateSheetScreen>();
        if (!entryAddress.isEmpty())
            screen->openDateSheet({lastSegment(entryAddress), entryAddress});
        return;
    }
    }
}

#include "app/NoticeCheckCommand.h"

#include "app/PackageInfo.h"
#include "notices/NoticeCheck.h"
#include "platform/Notifier.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

// How long the announcements are answered: a student away from the desk finds them in the notification
// list later, and the service the timer starts should not run for hours.
constexpr std::chrono::minutes kAnswerFor{15};

// Hands a click to Tavrin: a running window shows it, otherwise a new one starts on it.
void askTavrinToShow(NoticeList list, const std::optional<LinkEntry>& entry) {
    QStringList arguments{QStringLiteral("--show-notices"), noticeListName(list)};
    if (entry)
        arguments << QStringLiteral("--open-notice") << entry->url;
    if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments))
        std::fputs("tavrin: could not start Tavrin to show the notice\n", stderr);
}

} // namespace

int runNoticeCheckCommand(int argc, char* argv[], bool onlyWhenDue) {
    QCoreApplication app(argc, argv);
    PackageInfo::nameTheApplication();
    Settings::load();
    const QString record = NoticeCheck::defaultRecordPath();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (onlyWhenDue && !NoticeCheck::isDue(record, now))
        return 0;

    NoticeCheck check(record, universityNoticeSources());
    QObject::connect(&check, &NoticeCheck::finished, &app, [&app](const QList<NewNotice>& fresh) {
        const QList<NotificationRequest> requests =
            noticeNotifications(fresh, [&app](NoticeList list, const auto& entry) {
                askTavrinToShow(list, entry);
                app.quit();
            });
        if (requests.isEmpty()) {
            app.quit();
            return;
        }
        // Done once every announcement has left the screen, or after a while.
        auto open = std::make_shared<int>(int(requests.size()));
        for (NotificationRequest request : requests) {
            request.onClosed = [&app, open] {
                if (--*open == 0)
                    app.quit();
            };
            Platform::notifier().show(request);
        }
        QTimer::singleShot(kAnswerFor, &app, &QCoreApplication::quit);
    });
    check.run(now);
    app.exec();
    return 0;
}

#pragma once

#include "notices/NoticePage.h"
#include "notices/SeenNotices.h"
#include "platform/Notifier.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

// Where a watched list comes from, and the screen's own rules for reading it.
struct NoticeSource {
    NoticeList list;
    QUrl url;
    BodyRule rule;
    std::function<QList<LinkEntry>(const HtmlDocument&)> select;
};

// The three lists on the university's web site, read as their screens read them.
QList<NoticeSource> universityNoticeSources();

// One check of the watched notice lists: every page is fetched (conditionally, when the last answer gave
// validators), read with its screen's rules and compared with what earlier checks saw; then the record is
// saved atomically and each new entry is announced. A page that fails, or answers "not modified", leaves its
// list as it was and announces nothing.
class NoticeCheck final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoticeCheck)
public:
    NoticeCheck(QString recordPath, QList<NoticeSource> sources, QObject* parent = nullptr);

    // The record in the app's own data folder.
    static QString defaultRecordPath();
    // Whether a scheduled check is due: none ran in the hour before `now` (the university's server is asked
    // at most once an hour by the timer and the running app together).
    static bool isDue(const QString& recordPath, const QDateTime& now);

    // Starts the check; finished() follows once.
    void run(const QDateTime& now);

Q_SIGNALS:
    // The entries no earlier check had seen, and an error text when the record could not be saved.
    void finished(const QList<NewNotice>& fresh, const QString& error);

private:
    void pageRead(const NoticeSource& source, const NoticePage& page, const QList<LinkEntry>& entries,
                  const HttpResponse& response);
    void finish();

    QString m_recordPath;
    QList<NoticeSource> m_sources;
    SeenNotices m_seen;
    QList<NewNotice> m_fresh;
    int m_pending = 0;
};

// The notifications that announce new entries: one an entry, at most five; more are summed up in one.
// `open` runs for the notification's own click (open Tavrin on the list) and its "Open" button (the entry),
// with the list and, for the button, the entry.
using NoticeOpener = std::function<void(NoticeList list, const std::optional<LinkEntry>& entry)>;
QList<NotificationRequest> noticeNotifications(const QList<NewNotice>& fresh, const NoticeOpener& open);

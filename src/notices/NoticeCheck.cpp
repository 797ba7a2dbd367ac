/*
 * Runs one check of the watched notice pages and turns its result into notifications. run loads
 * the seen-notices record, stamps the check time and sends one GET per source, made conditional
 * when the record holds validators for that list. Each answer is read off the UI thread and
 * reaches pageRead, which collects unseen entries and stores new validators. A pending-page
 * counter calls finish after the last answer; finish orders the new notices by list, writes the
 * record atomically and emits finished. noticeNotifications then builds one notification per
 * entry, or a single summary when there are too many.
 */
#include "NoticeCheck.h"

#include "notices/NoticesLog.h"
#include "platform/AtomicFile.h"
#include "platform/HttpClient.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

#include <QFile>
#include <algorithm>

namespace {

// Five new notices still get one notification each; six or more are summed up in one.
constexpr int kMostAnnounced = 5;
// Notifications take consecutive ids from here: three notices get 7100, 7101 and 7102, and a
// summary gets 7100.
constexpr int kFirstNotificationId = 7100;
const QString kChannelId = QStringLiteral("notices_channel");
const QString kChannelName = QStringLiteral("University notices");

// A missing or unopenable file gives an empty record, so nothing counts as seen and no last check
// is known.
SeenNotices readRecord(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A record is a few hundred kilobytes at the most; anything larger is not ours.
    return SeenNotices::fromJson(file.read(8 * 1024 * 1024));
}

QString announcementTitle(NoticeList list) {
    switch (list) {
    case NoticeList::Alerts:
        return QStringLiteral("New DARNU alert");
    case NoticeList::AdmitCards:
        return QStringLiteral("New admit card");
    case NoticeList::DateSheets:
        return QStringLiteral("New date sheet");
    }
    // Reached only for a value outside the three lists; the title is then empty.
    return {};
}

NotificationRequest noticeRequest(int id, QString title, QString body) {
    NotificationRequest request;
    request.id = id;
    request.channelId = kChannelId;
    request.channelName = kChannelName;
    request.title = std::move(title);
    request.body = std::move(body);
    request.urgency = NotificationRequest::Urgency::Normal;
    return request;
}

} // namespace

QList<NoticeSource> universityNoticeSources() {
    // Alerts are read leniently and their relative links joined onto the base address; the other
    // two lists are decoded by charset and read by anchor selectors.
    const QString base = Settings::value(QStringLiteral("university.website"));
    return {
        {NoticeList::Alerts, QUrl(base), BodyRule::Lenient,
         [base](const HtmlDocument& document) { return parseAlerts(document, base); }},
        {NoticeList::AdmitCards, universityPage(QStringLiteral("/darnu/studentzone/results/6")), BodyRule::ByCharset,
         parseExamEntries},
        {NoticeList::DateSheets, universityPage(QStringLiteral("/darnu/aboutdarnu/division/sed/datesheet")),
         BodyRule::ByCharset, parseDateSheetEntries},
    };
}

NoticeCheck::NoticeCheck(QString recordPath, QList<NoticeSource> sources, QObject* parent)
    : QObject(parent)
    , m_recordPath(std::move(recordPath))
    , m_sources(std::move(sources)) {}

QString NoticeCheck::defaultRecordPath() {
    const QString folder = Paths::dataDir();
    // An empty path means there is nowhere to save; finish then reports this as its error instead
    // of writing.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/seen-notices.json");
}

bool NoticeCheck::isDue(const QString& recordPath, const QDateTime& now) {
    const QDateTime last = readRecord(recordPath).lastCheck();
    // A clock set back makes the last check lie in the future: check rather than wait for it.
    return !last.isValid() || last.secsTo(now) >= 3600 || last > now;
}

void NoticeCheck::run(const QDateTime& now) {
    // A check killed while it saved left its temporary file; the record itself is whole.
    if (!m_recordPath.isEmpty())
        removeStaleTemporaries(m_recordPath);
    m_seen = readRecord(m_recordPath);
    // The time is set before any page answers and saved by finish whatever the pages do, so a
    // check that fails everywhere still counts toward the hourly limit.
    m_seen.setLastCheck(now);
    // Set to the number of sources before any request is sent; each pageRead counts it down by
    // one.
    m_pending = int(m_sources.size());
    for (const NoticeSource& source : m_sources) {
        HttpOptions options;
        // Only a list already recorded can be "not modified": its entries are in the record.
        if (m_seen.knows(source.list)) {
            if (const QByteArray tag = m_seen.entityTag(source.list); !tag.isEmpty())
                options.headers.append({"If-None-Match", tag});
            if (const QByteArray modified = m_seen.lastModified(source.list); !modified.isEmpty())
                options.headers.append({"If-Modified-Since", modified});
        }
        HttpClient::shared().get(
            source.url, this,
            [this, source](const HttpResponse& response) {
                readNoticePageOffThread(
                    response, source.rule, this, source.select,
                    [this, source, response](const NoticePage& page, const QList<LinkEntry>& entries) {
                        pageRead(source, page, entries, response);
                    });
            },
            options);
    }
    // With no sources no answer ever comes, so finish has to be called here.
    if (m_pending == 0)
        finish();
}

void NoticeCheck::pageRead(const NoticeSource& source, const NoticePage& page, const QList<LinkEntry>& entries,
                           const HttpResponse& response) {
    if (page.isLoaded()) {
        // Only the entries recordEntries gives back are added as new, each tagged with its list.
        for (const LinkEntry& entry : m_seen.recordEntries(source.list, entries))
            m_fresh.append({source.list, entry});
        // A header the answer lacks is stored as empty, and run sends no conditional header for an
        // empty validator on the next check.
        m_seen.setValidators(source.list, response.header("ETag").value_or(QByteArray()),
                             response.header("Last-Modified").value_or(QByteArray()));
    } else if (page.status != 304) {
        qCWarning(lcNotices).noquote() << QStringLiteral("Could not check %1 for new notices: %2")
                                              .arg(source.url.toDisplayString(),
                                                   page.error.isEmpty() ? QStringLiteral("status %1").arg(page.status)
                                                                        : page.error);
    }
    // The count drops in every branch, so finish runs exactly once, after the last page, whether
    // it loaded or failed.
    if (--m_pending == 0)
        finish();
}

void NoticeCheck::finish() {
    // Pages answer in any order; announcements keep the order of the lists.
    std::stable_sort(m_fresh.begin(), m_fresh.end(),
                     [](const NewNotice& a, const NewNotice& b) { return int(a.list) < int(b.list); });
    QString error;
    if (m_recordPath.isEmpty())
        error = QStringLiteral("No data folder to keep the seen notices in");
    else
        error = writeFileAtomically(m_recordPath, m_seen.toJson());
    // A save error is logged here and also passed on with the signal; an empty text means the
    // record was written.
    if (!error.isEmpty())
        qCWarning(lcNotices).noquote() << QStringLiteral("Could not save the seen notices: ") + error;
    Q_EMIT finished(m_fresh, error);
}

QList<NotificationRequest> noticeNotifications(const QList<NewNotice>& fresh, const NoticeOpener& open) {
    QList<NotificationRequest> requests;
    if (fresh.isEmpty())
        return requests;
    // For example, six new notices give one summary titled "6 new notices" that opens the first
    // notice's list; five give five notifications.
    if (fresh.size() > kMostAnnounced) {
        const NoticeList first = fresh.first().list;
        NotificationRequest summary =
            noticeRequest(kFirstNotificationId, QStringLiteral("%1 new notices").arg(fresh.size()),
                          QStringLiteral("Open Tavrin to see them."));
        // The summary ignores the action key and opens only the list, with no entry.
        summary.onAction = [open, first](const QString&) { open(first, std::nullopt); };
        requests.append(summary);
        return requests;
    }
    int id = kFirstNotificationId;
    for (const NewNotice& notice : fresh) {
        NotificationRequest request = noticeRequest(id++, announcementTitle(notice.list), notice.entry.title.trimmed());
        request.actions = {{QStringLiteral("open-entry"), QStringLiteral("Open")}};
        // Only the "open-entry" key opens the entry itself; any other key opens the list.
        request.onAction = [open, notice](const QString& key) {
            if (key == QLatin1String("open-entry"))
                open(notice.list, notice.entry);
            else
                open(notice.list, std::nullopt);
        };
        requests.append(request);
    }
    return requests;
}

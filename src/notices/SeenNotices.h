#pragma once

#include "platform/Html.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The notice lists that are watched for new entries.
enum class NoticeList { Alerts, AdmitCards, DateSheets };

// Every watched list, in the order checks report them.
QList<NoticeList> watchedNoticeLists();
// The name of a list on the command line and in the record ("alerts", "admit-cards", "date-sheets").
QString noticeListName(NoticeList list);
std::optional<NoticeList> noticeListNamed(const QString& name);

// One entry that was not there at any earlier check.
struct NewNotice {
    NoticeList list;
    LinkEntry entry;

    friend bool operator==(const NewNotice&, const NewNotice&) = default;
};

// What the checks have seen of the university's notice lists, kept between runs in one small file: every
// entry ever seen of each list (so an entry that disappears and comes back is not new), the validators of
// each page's last answer for conditional requests, and when the last check ran.
class SeenNotices final {
public:
    // An unreadable or foreign record reads as empty: the next check records without announcing.
    static SeenNotices fromJson(const QByteArray& json);
    QByteArray toJson() const;

    // Whether any check has recorded this list yet.
    bool knows(NoticeList list) const { return m_lists.contains(list); }
    // Records the entries of a list that loaded and returns those seen for the first time, in page order.
    // The first record of a list announces nothing: its entries were there before anyone watched.
    QList<LinkEntry> recordEntries(NoticeList list, const QList<LinkEntry>& entries);

    // The validators the page of a list last answered with (empty when it gave none).
    QByteArray entityTag(NoticeList list) const { return m_lists.value(list).entityTag; }
    QByteArray lastModified(NoticeList list) const { return m_lists.value(list).lastModified; }
    void setValidators(NoticeList list, const QByteArray& entityTag, const QByteArray& lastModified);

    QDateTime lastCheck() const { return m_lastCheck; }
    void setLastCheck(const QDateTime& when) { m_lastCheck = when; }

    // How many entries of a list are remembered at most; the oldest are forgotten first.
    static constexpr qsizetype kRememberedPerList = 2000;

private:
    struct List {
        QStringList keys; // oldest first
        QSet<QString> known;
        QByteArray entityTag;
        QByteArray lastModified;
    };
    QHash<NoticeList, List> m_lists;
    QDateTime m_lastCheck;
};

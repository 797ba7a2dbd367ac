/*
 * Keeps, for each watched list, the keys of entries already seen and the validators of the page's
 * last answer, and reads and writes them as one JSON object. fromJson and toJson move the record
 * to and from storage. recordEntries compares a freshly loaded list against the remembered keys
 * and returns only the unseen entries. setValidators and setLastCheck update the rest.
 */
#include "SeenNotices.h"

#include "platform/BoundedJson.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// An entry is the same entry while its title and address are; white space that a page's markup moves
// around is not a new notice.
QString entryKey(const LinkEntry& entry) {
    // The URL is kept as given and only the title's white space is folded, so "A  notice" and "A
    // notice" with the same URL make one key.
    return entry.title.simplified() + QLatin1Char('\n') + entry.url;
}

std::string text(const QString& value) {
    return value.toStdString();
}

QString qtext(const Json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

} // namespace

QList<NoticeList> watchedNoticeLists() {
    return {NoticeList::Alerts, NoticeList::AdmitCards, NoticeList::DateSheets};
}

QString noticeListName(NoticeList list) {
    switch (list) {
    case NoticeList::Alerts:
        return QStringLiteral("alerts");
    case NoticeList::AdmitCards:
        return QStringLiteral("admit-cards");
    case NoticeList::DateSheets:
        return QStringLiteral("date-sheets");
    }
    // Reached only for a value outside the enum's named cases.
    return {};
}

std::optional<NoticeList> noticeListNamed(const QString& name) {
    for (NoticeList list : watchedNoticeLists()) {
        // Names match exactly and with letter case, and any other name gives no list.
        if (noticeListName(list) == name)
            return list;
    }
    return std::nullopt;
}

SeenNotices SeenNotices::fromJson(const QByteArray& json) {
    SeenNotices seen;
    std::optional<Json> parsed;
    try {
        parsed = parseBoundedJson(std::string_view(json.constData(), size_t(json.size())));
    } catch (const Json::exception&) {
        // Any JSON parse error leaves the record entirely empty rather than partly filled.
        return seen;
    }
    if (!parsed->is_object())
        return seen;
    if (const auto check = parsed->find("lastCheck"); check != parsed->end())
        seen.m_lastCheck = QDateTime::fromString(qtext(*check), Qt::ISODate);
    const auto lists = parsed->find("lists");
    if (lists == parsed->end() || !lists->is_object())
        return seen;
    for (NoticeList list : watchedNoticeLists()) {
        const auto stored = lists->find(text(noticeListName(list)));
        if (stored == lists->end() || !stored->is_object())
            continue;
        // The list's record exists from here, so knows() is true even if its seen keys are missing
        // or not an array.
        List& record = seen.m_lists[list];
        record.entityTag = qtext(stored->value("etag", Json())).toLatin1();
        record.lastModified = qtext(stored->value("lastModified", Json())).toLatin1();
        const Json keys = stored->value("seen", Json::array());
        if (!keys.is_array())
            continue;
        for (const Json& key : keys) {
            const QString value = qtext(key);
            // Empty and repeated keys are dropped, and each kept key stays in the place of its
            // first occurrence in the oldest-first order.
            if (!value.isEmpty() && !record.known.contains(value)) {
                record.keys.append(value);
                record.known.insert(value);
            }
        }
    }
    return seen;
}

QByteArray SeenNotices::toJson() const {
    Json lists = Json::object();
    for (NoticeList list : watchedNoticeLists()) {
        if (!m_lists.contains(list))
            continue;
        const List& record = m_lists[list];
        Json keys = Json::array();
        for (const QString& key : record.keys)
            keys.push_back(text(key));
        lists[text(noticeListName(list))] = {{"etag", record.entityTag.toStdString()},
                                             {"lastModified", record.lastModified.toStdString()},
                                             {"seen", std::move(keys)}};
    }
    Json root = {{"lastCheck", text(m_lastCheck.toUTC().toString(Qt::ISODate))}, {"lists", std::move(lists)}};
    return QByteArray::fromStdString(root.dump(1));
}

QList<LinkEntry> SeenNotices::recordEntries(NoticeList list, const QList<LinkEntry>& entries) {
    // Taken before operator[] below, which creates the record if it is missing.
    const bool firstRecord = !m_lists.contains(list);
    List& record = m_lists[list];
    QList<LinkEntry> fresh;
    for (const LinkEntry& entry : entries) {
        const QString key = entryKey(entry);
        if (record.known.contains(key))
            continue;
        record.keys.append(key);
        record.known.insert(key);
        if (!firstRecord)
            fresh.append(entry);
    }
    // Example: 1995 remembered keys plus 10 new ones make 2005, so the 5 oldest leave both the
    // list and the set.
    while (record.keys.size() > kRememberedPerList)
        record.known.remove(record.keys.takeFirst());
    return fresh;
}

void SeenNotices::setValidators(NoticeList list, const QByteArray& entityTag, const QByteArray& lastModified) {
    // Creates the list's record if it is absent, so a later recordEntries for that list no longer
    // counts as its first record.
    List& record = m_lists[list];
    record.entityTag = entityTag;
    record.lastModified = lastModified;
}

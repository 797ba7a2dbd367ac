/*
 * Converts chat records between their in-memory structs and the JSON text of the chat store, and
 * writes and reads the timestamps they carry. Reading goes through nlohmann ordered_json:
 * parseChats parses the whole text, then chatRecordFromJson, chatMessageFromJson,
 * conversationTurnFromJson and studySourceFromJson check each value's kind through the small
 * helpers at the top and throw std::runtime_error on a mismatch. Writing skips the document tree:
 * serializeChats appends text straight into one string, using the same keys, key order and
 * optional fields that the toJson overloads use. Timestamps are written by chatTimestamp and read
 * back by parseChatTimestamp, which tries a fast reader of that exact form before a general ISO
 * 8601 pattern; the display text and the date grouping build on that reader.
 */
#include "assistant/ChatRecord.h"

#include "platform/BoundedJson.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace {

// Every reader reports a bad value through this one exception type, naming the key or the kind of
// record, so callers catch only std::runtime_error.
[[noreturn]] void wrongKind(const char* what) {
    throw std::runtime_error(std::string("unexpected value for ") + what);
}

// A required string: a missing key throws from at() in the JSON library, and a present non-string
// throws through wrongKind. Its only caller checks contains first, so only the second case reaches
// here in practice.
QString stringAt(const OrderedJson& object, const char* key) {
    const auto& value = object.at(key);
    if (!value.is_string())
        wrongKind(key);
    return fromStdString(value.get<std::string>());
}

// Missing and JSON null both read as absent, so a key written as null and a key left out come back
// the same way; any other non-string throws.
std::optional<QString> optionalString(const OrderedJson& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        wrongKind(key);
    return fromStdString(it->get<std::string>());
}

// Unlike the optional readers, null is an error here too: a key that must hold an array throws
// when it is missing, null or of another kind.
const OrderedJson& arrayAt(const OrderedJson& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array())
        wrongKind(key);
    return *it;
}

// Same rules as optionalString, for booleans; used for useStudyUnits, whose absence means off.
std::optional<bool> optionalBool(const OrderedJson& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_boolean())
        wrongKind(key);
    return it->get<bool>();
}

// Unit and path default to empty text, page stays 0 when absent, and words stays empty when
// absent; a present words key must be an array of strings, and null there throws because arrayAt
// rejects it.
StudySource studySourceFromJson(const OrderedJson& json) {
    if (!json.is_object())
        wrongKind("source");
    StudySource source;
    source.unit = optionalString(json, "unit").value_or(QString());
    source.path = optionalString(json, "path").value_or(QString());
    if (const auto it = json.find("page"); it != json.end()) {
        // The range is checked on the 64-bit value before narrowing, so a page such as 5000000000
        // throws instead of wrapping into an int.
        if (!it->is_number_integer() || it->get<std::int64_t>() < 1 || it->get<std::int64_t>() > 1000000)
            wrongKind("page");
        source.page = int(it->get<std::int64_t>());
    }
    if (json.contains("words"))
        for (const auto& word : arrayAt(json, "words")) {
            if (!word.is_string())
                wrongKind("words");
            source.words.append(fromStdString(word.get<std::string>()));
        }
    return source;
}

} // namespace

// Both conversions pass explicit lengths, so text with embedded NUL characters keeps its full
// length in either direction.
std::string toStdString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

QString fromStdString(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Only user messages get hasImage; the other factories leave it absent so it is not written for
// them, and none of the three sets image or sources.
ChatMessage ChatMessage::user(const QString& text, bool hasImage, const QString& timestamp) {
    return {QStringLiteral("user"), text, hasImage, timestamp, std::nullopt};
}

ChatMessage ChatMessage::gemini(const QString& text, const QString& timestamp) {
    return {QStringLiteral("gemini"), text, std::nullopt, timestamp, std::nullopt};
}

ChatMessage ChatMessage::system(const QString& text, const QString& timestamp) {
    return {QStringLiteral("system"), text, std::nullopt, timestamp, std::nullopt};
}

// A turn with a single part of the form {"text": ...}, the shape appendTurn writes without going
// through the JSON library.
ConversationTurn ConversationTurn::text(const QString& role, const QString& text) {
    return {role, {OrderedJson{{"text", toStdString(text)}}}};
}

// Keys are inserted in the order appendMessage writes them, and the ordered JSON type keeps that
// order, so both writers lay out a message the same way.
OrderedJson toJson(const ChatMessage& message) {
    OrderedJson json = OrderedJson::object();
    json["type"] = toStdString(message.type);
    if (message.text)
        json["text"] = toStdString(*message.text);
    if (message.hasImage)
        json["has_image"] = *message.hasImage;
    if (message.timestamp)
        json["timestamp"] = toStdString(*message.timestamp);
    if (message.image)
        json["image"] = *message.image;
    // sources is written only when non-empty, matching the reader, which treats a missing or null
    // key as no sources.
    if (!message.sources.isEmpty()) {
        OrderedJson sources = OrderedJson::array();
        for (const StudySource& source : message.sources)
            sources.push_back(toJson(source));
        json["sources"] = std::move(sources);
    }
    return json;
}

OrderedJson toJson(const StudySource& source) {
    OrderedJson words = OrderedJson::array();
    for (const QString& word : source.words)
        words.push_back(toStdString(word));
    // Every field is written, page and words included even when 0 or empty; the reader accepts
    // both back.
    return OrderedJson{{"unit", toStdString(source.unit)},
                       {"path", toStdString(source.path)},
                       {"page", source.page},
                       {"words", std::move(words)}};
}

OrderedJson toJson(const ConversationTurn& turn) {
    OrderedJson json = OrderedJson::object();
    json["role"] = toStdString(turn.role);
    json["parts"] = OrderedJson(turn.parts);
    return json;
}

OrderedJson toJson(const ChatRecord& record) {
    OrderedJson json = OrderedJson::object();
    json["id"] = toStdString(record.id);
    if (record.title)
        json["title"] = toStdString(*record.title);
    OrderedJson messages = OrderedJson::array();
    for (const ChatMessage& message : record.chatHistory)
        messages.push_back(toJson(message));
    json["chatHistory"] = std::move(messages);
    OrderedJson turns = OrderedJson::array();
    for (const ConversationTurn& turn : record.conversationHistory)
        turns.push_back(toJson(turn));
    json["conversationHistory"] = std::move(turns);
    if (record.timestamp)
        json["timestamp"] = toStdString(*record.timestamp);
    // Only true is written; false is the reader's default for a missing key.
    if (record.useStudyUnits)
        json["useStudyUnits"] = true;
    return json;
}

ChatMessage chatMessageFromJson(const OrderedJson& json) {
    if (!json.is_object())
        wrongKind("message");
    ChatMessage message;
    message.type = optionalString(json, "type").value_or(QString());
    message.text = optionalString(json, "text");
    // has_image keeps three states: absent, true or false. Null counts as absent, so a user
    // message without it is later set to false by parseChats.
    if (const auto it = json.find("has_image"); it != json.end() && !it->is_null()) {
        if (!it->is_boolean())
            wrongKind("has_image");
        message.hasImage = it->get<bool>();
    }
    message.timestamp = optionalString(json, "timestamp");
    // Any JSON value is kept as it is, null included, so an image key found in the store is
    // written back unchanged until removeImageDataFromChatHistory drops it.
    if (const auto it = json.find("image"); it != json.end())
        message.image = *it;
    if (json.contains("sources") && !json.at("sources").is_null())
        for (const auto& source : arrayAt(json, "sources"))
            message.sources.append(studySourceFromJson(source));
    return message;
}

ConversationTurn conversationTurnFromJson(const OrderedJson& json) {
    if (!json.is_object())
        wrongKind("turn");
    ConversationTurn turn;
    turn.role = optionalString(json, "role").value_or(QString());
    // parts must be an array whose entries are all objects; what those objects hold is not
    // checked.
    for (const auto& part : arrayAt(json, "parts")) {
        if (!part.is_object())
            wrongKind("part");
        turn.parts.push_back(part);
    }
    return turn;
}

ChatRecord chatRecordFromJson(const OrderedJson& json) {
    if (!json.is_object())
        wrongKind("chat");
    ChatRecord record;
    // id may be missing, giving empty text, but when present it must be a string.
    record.id = json.contains("id") ? stringAt(json, "id") : QString();
    record.title = optionalString(json, "title");
    // Both histories are required arrays; a record lacking either one throws, and that fails the
    // whole parse.
    for (const auto& message : arrayAt(json, "chatHistory"))
        record.chatHistory.append(chatMessageFromJson(message));
    for (const auto& turn : arrayAt(json, "conversationHistory"))
        record.conversationHistory.append(conversationTurnFromJson(turn));
    record.timestamp = optionalString(json, "timestamp");
    record.useStudyUnits = optionalBool(json, "useStudyUnits").value_or(false);
    return record;
}

namespace {

// Writes JSON text straight into one buffer: the store is serialised on every
// save, and building a document tree first costs many times more.
void appendString(std::string& out, const QString& text) {
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    out += '"';
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes at or above 0x80 match no case whatever the signedness of char, and fall to the
        // default branch, where byte is at least 0x80 and so is copied as it is.
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void appendJson(std::string& out, const OrderedJson& json) {
    // Compact output with no indentation; invalid UTF-8 inside strings is replaced by U+FFFD
    // instead of throwing, so one damaged value does not stop the save.
    out += json.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

// Uses the same keys, key order and optional fields as toJson(ChatMessage), so the fast writer and
// the tree writer describe a message alike.
void appendMessage(std::string& out, const ChatMessage& message) {
    out += "{\"type\":";
    appendString(out, message.type);
    if (message.text) {
        out += ",\"text\":";
        appendString(out, *message.text);
    }
    if (message.hasImage)
        out += *message.hasImage ? ",\"has_image\":true" : ",\"has_image\":false";
    if (message.timestamp) {
        out += ",\"timestamp\":";
        appendString(out, *message.timestamp);
    }
    if (message.image) {
        out += ",\"image\":";
        appendJson(out, *message.image);
    }
    if (!message.sources.isEmpty()) {
        out += ",\"sources\":[";
        for (qsizetype i = 0; i < message.sources.size(); ++i) {
            if (i)
                out += ',';
            appendJson(out, toJson(message.sources[i]));
        }
        out += ']';
    }
    out += '}';
}

void appendTurn(std::string& out, const ConversationTurn& turn) {
    out += "{\"role\":";
    appendString(out, turn.role);
    out += ",\"parts\":[";
    // Commas go before every entry but the first; every array written in this file follows the
    // same pattern.
    for (size_t i = 0; i < turn.parts.size(); ++i) {
        if (i)
            out += ',';
        const OrderedJson& part = turn.parts[i];
        // The usual part, {"text": ...}, without a trip through the JSON library.
        if (part.size() == 1 && part.contains("text") && part["text"].is_string()) {
            out += "{\"text\":";
            // get_ref reads the string in place, which is valid because is_string was checked in
            // the condition above.
            appendString(out, fromStdString(part["text"].get_ref<const std::string&>()));
            out += '}';
        } else {
            appendJson(out, part);
        }
    }
    out += "]}";
}

// Key order is id, title, chatHistory, conversationHistory, timestamp, useStudyUnits, as in
// toJson(ChatRecord); both histories are always written, even when empty, because the reader
// requires them.
void appendRecord(std::string& out, const ChatRecord& record) {
    out += "{\"id\":";
    appendString(out, record.id);
    if (record.title) {
        out += ",\"title\":";
        appendString(out, *record.title);
    }
    out += ",\"chatHistory\":[";
    for (qsizetype i = 0; i < record.chatHistory.size(); ++i) {
        if (i)
            out += ',';
        appendMessage(out, record.chatHistory[i]);
    }
    out += "],\"conversationHistory\":[";
    for (qsizetype i = 0; i < record.conversationHistory.size(); ++i) {
        if (i)
            out += ',';
        appendTurn(out, record.conversationHistory[i]);
    }
    out += ']';
    if (record.timestamp) {
        out += ",\"timestamp\":";
        appendString(out, *record.timestamp);
    }
    if (record.useStudyUnits)
        out += ",\"useStudyUnits\":true";
    out += '}';
}

} // namespace

std::string serializeChats(const QList<ChatRecord>& chats) {
    std::string out;
    // A capacity guess of 4096 bytes per chat to cut reallocations; the string still grows beyond
    // it when needed.
    out.reserve(size_t(chats.size()) * 4096);
    out += "{\"chats\":[";
    for (qsizetype i = 0; i < chats.size(); ++i) {
        if (i)
            out += ',';
        appendRecord(out, chats[i]);
    }
    out += "]}";
    return out;
}

QList<ChatRecord> parseChats(const std::string& json) {
    OrderedJson root;
    try {
        // Errors of the JSON library's own exception type are rethrown as std::runtime_error, so
        // callers handle one type for malformed text and wrong kinds alike.
        root = parseBoundedJson(json);
    } catch (const OrderedJson::exception& error) {
        throw std::runtime_error(error.what());
    }
    if (!root.is_object())
        wrongKind("store");
    QList<ChatRecord> chats;
    const auto it = root.find("chats");
    // A store without chats, or with null there, reads as an empty list rather than an error.
    if (it == root.end() || it->is_null())
        return chats;
    if (!it->is_array())
        wrongKind("chats");
    chats.reserve(qsizetype(it->size()));
    for (const auto& entry : *it) {
        // One bad record throws out of the whole parse; no partial list is returned.
        ChatRecord record = chatRecordFromJson(entry);
        // Older stores lack "has_image" on user messages.
        for (ChatMessage& message : record.chatHistory) {
            // isUser compares the type exactly with user; messages of other types keep hasImage
            // absent.
            if (message.isUser() && !message.hasImage)
                message.hasImage = false;
        }
        chats.append(std::move(record));
    }
    return chats;
}

// The fraction always has three millisecond digits; microseconds add three more, zero-padded, only
// when above zero. Millisecond 512 with 45 microseconds gives .512045, and with 0 microseconds
// just .512.
QString chatTimestamp(const QDateTime& time, int microsecondsWithinMillisecond) {
    const QDateTime local = time.toLocalTime();
    QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (microsecondsWithinMillisecond > 0)
        text += QStringLiteral("%1").arg(microsecondsWithinMillisecond, 3, 10, QLatin1Char('0'));
    return text;
}

QString chatTimestampNow() {
    using namespace std::chrono;
    // Microseconds since the epoch are split in two: micros / 1000 gives the milliseconds
    // QDateTime takes, and micros % 1000 the leftover microseconds, so a count ending in 345
    // appends 345 after the millisecond digits.
    const auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return chatTimestamp(QDateTime::fromMSecsSinceEpoch(micros / 1000), int(micros % 1000));
}

namespace {

// The value of the decimal digits text[from, to), or -1 when one of them is not a digit.
int digitsAt(QStringView text, qsizetype from, qsizetype to) {
    // For example, "0512" gives 512, and an empty range gives 0.
    int value = 0;
    for (qsizetype i = from; i < to; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The form chatTimestamp writes, 2024-05-01T14:03:27.512 with up to nine fraction digits, read
// without the general pattern: the history drawer reads every chat's timestamp each time it opens.
// Nothing when the text has another form; the general pattern reads it the same way.
std::optional<QDateTime> parseOwnTimestamp(QStringView text) {
    const qsizetype size = text.size();
    // Accepted lengths are 19 for no fraction and 21 to 29 for a dot followed by one to nine
    // digits; length 20 would be a bare dot. The separators are checked at their fixed places
    // before any digit is read.
    if (size < 19 || size == 20 || size > 29 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' ||
        text[13] != u':' || text[16] != u':' || (size > 19 && text[19] != u'.'))
        return std::nullopt;
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 7), day = digitsAt(text, 8, 10);
    const int hour = digitsAt(text, 11, 13), minute = digitsAt(text, 14, 16), second = digitsAt(text, 17, 19);
    const int fraction = size > 19 ? digitsAt(text, 20, size) : 0;
    // digitsAt returns -1 for any non-digit, so the minimum flags every field at once. The whole
    // fraction is read only for this check, and nine digits are at most 999999999, which fits an
    // int.
    if (std::min({year, month, day, hour, minute, second, fraction}) < 0)
        return std::nullopt;
    // Milliseconds: the first three fraction digits, ".5" being 500.
    int millis = 0;
    if (size > 19) {
        // ".5" reads as 5 and is scaled twice by ten to 500; ".512345" reads only its first three
        // digits, 512, and needs no scaling.
        millis = digitsAt(text, 20, std::min<qsizetype>(size, 23));
        for (qsizetype digits = size - 20; digits < 3; ++digits)
            millis *= 10;
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millis);
    // An impossible date or time, such as month 13, gives an invalid QDateTime here rather than
    // nothing, so the general pattern is not tried for it.
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    // No zone is given, so this is local time, the kind chatTimestamp writes.
    return QDateTime(date, time);
}

} // namespace

QDateTime parseChatTimestamp(const QString& text) {
    if (const std::optional<QDateTime> own = parseOwnTimestamp(text))
        return *own;
    // Built once. The year may carry a sign and four to six digits, the date and time separators
    // are optional, time parts may be left off from the right, and the zone is Z or an hour offset
    // with optional minutes. Matching ignores case, so a lowercase t or z is accepted.
    static const QRegularExpression pattern(
        QStringLiteral(
            R"(^\s*([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d{1,9}))?)?)?)?\s*(Z|[+-]\d\d(?::?\d\d)?)?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QString fraction = match.captured(7);
    // Padding and then cutting keeps the first three digits as milliseconds: 5 becomes 500, and
    // 51234 becomes 512.
    const int millis = fraction.isEmpty() ? 0 : (fraction + QStringLiteral("00")).left(3).toInt();
    // Absent time groups capture empty text, which toInt reads as 0, so a bare date means
    // midnight.
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), millis);
    if (!date.isValid() || !time.isValid())
        return {};
    const QString zone = match.captured(8);
    if (zone.isEmpty())
        return QDateTime(date, time);
    // A zoned time is read as the UTC instant it names.
    int offsetSeconds = 0;
    if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) != 0) {
        const QString digits = QString(zone).remove(QLatin1Char(':'));
        // For example, +05:30 loses its colon to become +0530, giving 5 × 3600 + 30 × 60 = 19800
        // seconds; a leading minus then negates it.
        offsetSeconds = digits.mid(1, 2).toInt() * 3600 + digits.mid(3, 2).toInt() * 60;
        if (digits.startsWith(QLatin1Char('-')))
            offsetSeconds = -offsetSeconds;
    }
    // Zoned input comes back in UTC while unzoned input stays local, so callers can receive either
    // kind of QDateTime.
    return QDateTime(date, time, QTimeZone(offsetSeconds)).toUTC();
}

QString chatTimeText(const std::optional<QString>& timestamp) {
    if (timestamp) {
        const QDateTime time = parseChatTimestamp(*timestamp);
        // A fixed en_US locale keeps the text independent of the system's locale; 14:03 reads as
        // 2:03 PM.
        if (time.isValid())
            return QLocale(QLocale::English, QLocale::UnitedStates).toString(time, QStringLiteral("h:mm AP"));
    }
    return QStringLiteral("No timestamp");
}

QList<ChatMessage> removeImageDataFromChatHistory(const QList<ChatMessage>& chatHistory) {
    // The inputs are left unchanged; only the returned copies lose their picture data.
    QList<ChatMessage> copies = chatHistory;
    for (ChatMessage& message : copies) {
        if (message.image)
            message.image.reset();
    }
    return copies;
}

QList<ConversationTurn> removeImageDataFromConversationHistory(const QList<ConversationTurn>& turns) {
    QList<ConversationTurn> copies = turns;
    for (ConversationTurn& turn : copies) {
        // Only user turns are filtered, and model turns keep every part. Within a user turn, any
        // part without a text key, such as an image part, is removed.
        if (turn.role != QLatin1String("user"))
            continue;
        std::erase_if(turn.parts, [](const OrderedJson& part) { return !part.contains("text"); });
    }
    return copies;
}

ChatGroups groupChatsByDate(const QList<ChatRecord>& chats) {
    ChatGroups groups;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Walks from the end of the list, so the last chat in it comes first in its group and decides
    // the order of the groups. With A on day 1, B on day 2 and C on day 1, the result is day 1: C,
    // A, then day 2: B.
    for (auto it = chats.crbegin(); it != chats.crend(); ++it) {
        QString date = QStringLiteral("Unknown Date");
        if (it->timestamp) {
            // The key is the parsed time's own date: a zoned timestamp has been converted to UTC,
            // while an unzoned one stays local.
            const QDateTime time = parseChatTimestamp(*it->timestamp);
            // The ISO form is the same text for the years it covers, without the locale's formatter.
            if (time.isValid())
                date = time.date().year() >= 1 && time.date().year() <= 9999
                           ? time.date().toString(Qt::ISODate)
                           : english.toString(time, QStringLiteral("yyyy-MM-dd"));
        }
        // A linear search over the groups found so far, so a record joins the group with exactly
        // the same date text; chats with a missing or unreadable timestamp all share one Unknown
        // Date group.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& entry) { return entry.first == date; });
        if (group == groups.end())
            groups.append({date, {*it}});
        else
            group->second.append(*it);
    }
    return groups;
}

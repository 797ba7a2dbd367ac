#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>
#include <vector>

using OrderedJson = nlohmann::ordered_json;

// A page of a downloaded study unit that an answer was given from: a chip under the answer, and
// what a citation [n] in it opens.
struct StudySource {
    QString unit;      // the unit's name, "Unit 3 Functions"
    QString path;      // the document's file
    int page = 0;      // 1-based
    QStringList words; // the question's words found there, highlighted when the page is opened

    bool operator==(const StudySource&) const = default;
};

// One line of a chat as the student sees it. Fields that older stores may lack
// stay optional so that a record read back is written back the same way.
struct ChatMessage {
    QString type; // "user", "gemini" or "system"
    std::optional<QString> text;
    std::optional<bool> hasImage; // only on "user" messages
    std::optional<QString> timestamp;
    // Picture data some older stores carried; dropped whenever the message's own chat is saved.
    std::optional<OrderedJson> image;
    // On an answer from study units: its passages, in the order they were numbered ("sources", only
    // when there are any, so older stores and readers see the messages they know).
    QList<StudySource> sources;

    static ChatMessage user(const QString& text, bool hasImage, const QString& timestamp);
    static ChatMessage gemini(const QString& text, const QString& timestamp);
    static ChatMessage system(const QString& text, const QString& timestamp);

    bool isUser() const { return type == QLatin1String("user"); }
    QString textOrEmpty() const { return text.value_or(QString()); }

    bool operator==(const ChatMessage&) const = default;
};

// One turn as the Gemini API takes it: {"role": ..., "parts": [...]}. Parts stay
// raw JSON because a request's newest user turn also carries an image part.
struct ConversationTurn {
    QString role; // "user" or "model"
    std::vector<OrderedJson> parts;

    static ConversationTurn text(const QString& role, const QString& text);

    bool operator==(const ConversationTurn&) const = default;
};

struct ChatRecord {
    QString id;
    std::optional<QString> title;
    QList<ChatMessage> chatHistory;              // newest first
    QList<ConversationTurn> conversationHistory; // oldest first
    std::optional<QString> timestamp;            // last save
    // The chat's "Use my study units" switch ("useStudyUnits", written only when on).
    bool useStudyUnits = false;

    QString displayTitle() const { return title.value_or(QStringLiteral("Untitled")); }

    bool operator==(const ChatRecord&) const = default;
};

// JSON in the stored key orders. The readers throw std::runtime_error (with a
// readable message) on a value of the wrong kind.
OrderedJson toJson(const ChatMessage& message);
OrderedJson toJson(const ConversationTurn& turn);
OrderedJson toJson(const ChatRecord& record);
OrderedJson toJson(const StudySource& source);
ChatMessage chatMessageFromJson(const OrderedJson& json);
ConversationTurn conversationTurnFromJson(const OrderedJson& json);
ChatRecord chatRecordFromJson(const OrderedJson& json);

// The store's plaintext: compact JSON of {"chats": [...]} in UTF-8.
std::string serializeChats(const QList<ChatRecord>& chats);
// Parses the plaintext; throws std::runtime_error on malformed JSON or wrong kinds.
// "user" messages without "has_image" come back with it set to false.
QList<ChatRecord> parseChats(const std::string& json);

std::string toStdString(const QString& text);
QString fromStdString(const std::string& text);

// Local time as 2024-05-01T14:03:27.512, with three more digits of microseconds only when they are not zero.
QString chatTimestamp(const QDateTime& time, int microsecondsWithinMillisecond = 0);
QString chatTimestampNow();
// Any ISO 8601 date-time of that kind (optional fraction of up to six digits, optional zone); local time.
// Invalid QDateTime when it cannot be read.
QDateTime parseChatTimestamp(const QString& text);
// "h:mm a" in en_US, or "No timestamp" when missing or unreadable.
QString chatTimeText(const std::optional<QString>& timestamp);

// Copies without picture data: messages lose "image"; user turns keep only their text parts.
QList<ChatMessage> removeImageDataFromChatHistory(const QList<ChatMessage>& chatHistory);
QList<ConversationTurn> removeImageDataFromConversationHistory(const QList<ConversationTurn>& turns);

// Newest-created first, grouped under "yyyy-MM-dd" of each record's last save
// (or "Unknown Date"); groups in order of their first member.
using ChatGroups = QList<std::pair<QString, QList<ChatRecord>>>;
ChatGroups groupChatsByDate(const QList<ChatRecord>& chats);

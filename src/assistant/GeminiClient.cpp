/*
 * Builds and sends the model requests and reads their replies. generateContent takes the relay URL
 * from the model setting and serialises the turns into a {"contents": [...]} body. It then lets
 * Relay::send prepare the request options before the post goes through the shared HttpClient;
 * `done` is given both to Relay::send and to the post. readAnswer walks the parsed reply piece by
 * piece. Missing or null pieces are skipped and pieces of the wrong JSON type throw. The text
 * parts of the first candidate are joined; without text, the block and finish reasons decide
 * whether the answer was withheld.
 */
#include "assistant/GeminiClient.h"

#include "cloud/Relay.h"
#include "platform/Settings.h"

#include <stdexcept>
#include <string>

void GeminiClient::generateContent(const QList<ConversationTurn>& turns, QObject* context,
                                   const HttpClient::Done& done) {
    // URL and body are worked out once and captured by value, so the post uses exactly these even
    // if the setting changes before the relay calls back.
    const QUrl url = modelUrl();
    const QByteArray body = requestBody(turns);
    Relay::send(
        url, context,
        [url, body, context, done](HttpOptions options) {
            // The options arrive from Relay::send; only the JSON content type and the size limit
            // for a model answer are added here.
            options.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
            options.maxBodyBytes = BodyLimit::ModelAnswer;
            HttpClient::shared().postJson(url, body, context, done, options);
        },
        done);
}

QString GeminiClient::modelName() {
    // Read on every call, so a changed setting applies from the next request on.
    return Settings::value(QStringLiteral("services.gemini_model"));
}

QUrl GeminiClient::modelUrl() {
    // Example: a model setting of "m" gives the path /v1beta/models/m:generateContent under the
    // relay's URL.
    return Relay::url(QStringLiteral("services.gemini_relay"), QStringLiteral("gemini"),
                      QStringLiteral("/v1beta/models/") + modelName() + QStringLiteral(":generateContent"));
}

QByteArray GeminiClient::requestBody(const QList<ConversationTurn>& turns) {
    OrderedJson contents = OrderedJson::array();
    // Turns keep their order as array elements; an empty list gives {"contents":[]}.
    for (const ConversationTurn& turn : turns)
        contents.push_back(toJson(turn));
    OrderedJson body = OrderedJson::object();
    body["contents"] = std::move(contents);
    // dump(-1) writes compact JSON, and error_handler_t::replace puts U+FFFD in place of invalid
    // UTF-8 instead of throwing.
    return QByteArray::fromStdString(body.dump(-1, ' ', false, OrderedJson::error_handler_t::replace));
}

namespace {

// The piece `key` of `parent`, or null when it is missing or null; a piece of another kind throws.
const OrderedJson* piece(const OrderedJson& parent, const char* key, OrderedJson::value_t kind, const char* kindName) {
    const auto found = parent.find(key);
    // Null counts as absent, so {"candidates": null} reads as having no candidates.
    if (found == parent.end() || found->is_null())
        return nullptr;
    if (found->type() != kind)
        throw std::runtime_error(std::string("\"") + key + "\" is " + found->type_name() + ", not " + kindName);
    return &*found;
}

const OrderedJson* stringPiece(const OrderedJson& parent, const char* key) {
    return piece(parent, key, OrderedJson::value_t::string, "a string");
}

// Element `index` of a list, or null when it is null; an element of another kind throws.
const OrderedJson* objectAt(const OrderedJson& list, size_t index, const char* listName) {
    // The index must be below list.size(); readAnswer checks that before each call.
    const OrderedJson& element = list[index];
    if (element.is_null())
        return nullptr;
    if (!element.is_object())
        throw std::runtime_error(std::string(index == 0 ? "the first" : "an element") + " of \"" + listName + "\" is " +
                                 element.type_name() + ", not an object");
    return &element;
}

// The finish reasons of a candidate that the safety filter stopped.
bool isSafetyReason(const std::string& reason) {
    // Any other reason, such as STOP or MAX_TOKENS, leaves a textless answer as None.
    return reason == "SAFETY" || reason == "PROHIBITED_CONTENT" || reason == "BLOCKLIST" || reason == "SPII" ||
           reason == "IMAGE_SAFETY";
}

} // namespace

GeminiClient::Answer GeminiClient::readAnswer(const OrderedJson& reply) {
    if (!reply.is_object())
        throw std::runtime_error(std::string("the reply is ") + reply.type_name() + ", not an object");
    Answer answer;
    std::string finishReason;
    const OrderedJson* candidates = piece(reply, "candidates", OrderedJson::value_t::array, "an array");
    const OrderedJson* candidate =
        candidates && !candidates->empty() ? objectAt(*candidates, 0, "candidates") : nullptr;
    if (candidate) {
        if (const OrderedJson* reason = stringPiece(*candidate, "finishReason"))
            finishReason = reason->get<std::string>();
        const OrderedJson* content = piece(*candidate, "content", OrderedJson::value_t::object, "an object");
        const OrderedJson* parts =
            content ? piece(*content, "parts", OrderedJson::value_t::array, "an array") : nullptr;
        for (size_t i = 0; parts && i < parts->size(); ++i) {
            const OrderedJson* part = objectAt(*parts, i, "parts");
            // A null part is skipped, while a part of another non-object type throws in objectAt.
            if (!part)
                continue;
            // A thinking model's own reasoning, not part of the answer.
            const auto thought = part->find("thought");
            // Only a boolean true marks a thought. "thought": false, or a non-boolean value, keeps
            // the part's text.
            if (thought != part->end() && thought->is_boolean() && thought->get<bool>())
                continue;
            if (const OrderedJson* text = stringPiece(*part, "text"))
                answer.text += fromStdString(text->get<std::string>());
        }
    }
    // Any text makes the answer Text, even when the finish reason was a safety one; cut is set
    // only for MAX_TOKENS.
    if (!answer.text.isEmpty()) {
        answer.kind = Answer::Kind::Text;
        answer.cut = finishReason == "MAX_TOKENS";
        return answer;
    }
    // A prompt the filter blocked has no candidates, only the reason.
    std::string blockReason;
    if (const OrderedJson* feedback = piece(reply, "promptFeedback", OrderedJson::value_t::object, "an object"))
        if (const OrderedJson* reason = stringPiece(*feedback, "blockReason"))
            blockReason = reason->get<std::string>();
    // Example: blockReason "SAFETY" with no candidates gives Withheld. A blockReason of
    // "BLOCK_REASON_UNSPECIFIED" with no finish reason gives None.
    if ((!blockReason.empty() && blockReason != "BLOCK_REASON_UNSPECIFIED") || isSafetyReason(finishReason))
        answer.kind = Answer::Kind::Withheld;
    return answer;
}

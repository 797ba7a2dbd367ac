#include "assistant/GeminiClient.h"

#include "cloud/Relay.h"

#include <stdexcept>
#include <string>

void GeminiClient::generateContent(const QList<ConversationTurn>& turns, QObject* context,
                                   const HttpClient::Done& done) {
    const QUrl url = modelUrl();
    const QByteArray body = requestBody(turns);
    Relay::send(
        url, context,
        [url, body, context, done](HttpOptions options) {
            options.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
            HttpClient::shared().postJson(url, body, context, done, options);
        },
        done);
}

QUrl GeminiClient::modelUrl() {
    return Relay::url(QStringLiteral("services.gemini_relay"), QStringLiteral("gemini"),
                      QStringLiteral("/v1beta/models/gemini-1.5-flash-latest:generateContent"));
}

QByteArray GeminiClient::requestBody(const QList<ConversationTurn>& turns) {
    OrderedJson contents = OrderedJson::array();
    for (const ConversationTurn& turn : turns)
        contents.push_back(toJson(turn));
    OrderedJson body = OrderedJson::object();
    body["contents"] = std::move(contents);
    return QByteArray::fromStdString(body.dump(-1, ' ', false, OrderedJson::error_handler_t::replace));
}

std::optional<QString> GeminiClient::answerText(const OrderedJson& reply) {
    // Yields the piece `key` of `parent`, or null when it is missing or null; a piece of another kind throws.
    const auto piece = [](const OrderedJson& parent, const char* key, OrderedJson::value_t kind,
                          const char* kindName) -> const OrderedJson* {
        const auto found = parent.find(key);
        if (found == parent.end() || found->is_null())
            return nullptr;
        if (found->type() != kind)
            throw std::runtime_error(std::string("\"") + key + "\" is " + found->type_name() + ", not " + kindName);
        return &*found;
    };
    // Element 0 of a list, or null when the list is empty or the element null; an element of another kind throws.
    const auto first = [](const OrderedJson& list, const char* listName) -> const OrderedJson* {
        if (list.empty() || list[0].is_null())
            return nullptr;
        if (!list[0].is_object())
            throw std::runtime_error(std::string("the first of \"") + listName + "\" is " + list[0].type_name() +
                                     ", not an object");
        return &list[0];
    };
    if (!reply.is_object())
        throw std::runtime_error(std::string("the reply is ") + reply.type_name() + ", not an object");
    const OrderedJson* candidates = piece(reply, "candidates", OrderedJson::value_t::array, "an array");
    const OrderedJson* candidate = candidates ? first(*candidates, "candidates") : nullptr;
    const OrderedJson* content =
        candidate ? piece(*candidate, "content", OrderedJson::value_t::object, "an object") : nullptr;
    const OrderedJson* parts = content ? piece(*content, "parts", OrderedJson::value_t::array, "an array") : nullptr;
    const OrderedJson* part = parts ? first(*parts, "parts") : nullptr;
    const OrderedJson* text = part ? piece(*part, "text", OrderedJson::value_t::string, "a string") : nullptr;
    if (!text)
        return std::nullopt;
    return fromStdString(text->get<std::string>());
}

#include "assistant/GeminiClient.h"

#include "platform/Settings.h"

GeminiClient::GeminiClient(QString apiKey)
    : m_apiKey(std::move(apiKey)) {}

QNetworkReply* GeminiClient::generateContent(const QList<ConversationTurn>& turns, QObject* context,
                                             HttpClient::Done done) const {
    HttpOptions options;
    options.headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")},
                       {QByteArrayLiteral("x-goog-api-key"), m_apiKey.toUtf8()}};
    return HttpClient::shared().postJson(modelUrl(), requestBody(turns), context, std::move(done), options);
}

QUrl GeminiClient::modelUrl() {
    return QUrl(Settings::address(QStringLiteral("services.gemini_api"),
                                  QStringLiteral("/v1beta/models/gemini-1.5-flash-latest:generateContent")));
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
    if (!reply.is_object())
        return std::nullopt;
    const auto candidates = reply.find("candidates");
    if (candidates == reply.end() || !candidates->is_array() || candidates->empty())
        return std::nullopt;
    const auto& first = (*candidates)[0];
    if (!first.is_object())
        return std::nullopt;
    const auto content = first.find("content");
    if (content == first.end() || !content->is_object())
        return std::nullopt;
    const auto parts = content->find("parts");
    if (parts == content->end() || !parts->is_array() || parts->empty())
        return std::nullopt;
    const auto& part = (*parts)[0];
    if (!part.is_object())
        return std::nullopt;
    const auto text = part.find("text");
    if (text == part.end() || !text->is_string())
        return std::nullopt;
    return fromStdString(text->get<std::string>());
}

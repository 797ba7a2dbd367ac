#pragma once

#include "assistant/ChatRecord.h"
#include "platform/HttpClient.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkReply;

// The study assistant's model: Gemini's generateContent method. The key travels in the
// "x-goog-api-key" header, so it never shows in an address that could be logged.
class GeminiClient final {
public:
    explicit GeminiClient(QString apiKey);

    // Posts the conversation; `done` gets the answer as it came (the caller reads it with answerText).
    QNetworkReply* generateContent(const QList<ConversationTurn>& turns, QObject* context, HttpClient::Done done) const;

    static QUrl modelUrl();
    // The request body {"contents": [...]} for these turns.
    static QByteArray requestBody(const QList<ConversationTurn>& turns);
    // candidates[0].content.parts[0].text, or nullopt when any piece is missing, null or empty. A piece of
    // the wrong kind (candidates not an array, text a number) is no answer shape at all: std::runtime_error.
    static std::optional<QString> answerText(const OrderedJson& reply);

private:
    QString m_apiKey;
};

#pragma once

#include "assistant/ChatRecord.h"
#include "platform/HttpClient.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The study assistant's model: Gemini's generateContent method, through the project's model relay, which adds
// the API key; the request carries the session's ID token instead (cloud/Relay.h).
class GeminiClient final {
public:
    // Posts the conversation; `done` gets the answer as it came (the caller reads it with answerText), or an
    // answer-less response when the request could not be sent.
    static void generateContent(const QList<ConversationTurn>& turns, QObject* context, const HttpClient::Done& done);

    static QUrl modelUrl();
    // The request body {"contents": [...]} for these turns.
    static QByteArray requestBody(const QList<ConversationTurn>& turns);
    // candidates[0].content.parts[0].text, or nullopt when any piece is missing, null or empty. A piece of
    // the wrong kind (candidates not an array, text a number) is no answer shape at all: std::runtime_error.
    static std::optional<QString> answerText(const OrderedJson& reply);
};

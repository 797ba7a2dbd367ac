#pragma once

#include "assistant/ChatRecord.h"
#include "platform/HttpClient.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// The study assistant's model: Gemini's generateContent method, through the project's model relay, which adds
// the API key; the request carries the session's ID token instead (cloud/Relay.h).
class GeminiClient final {
public:
    // Posts the conversation; `done` gets the answer as it came (the caller reads it with readAnswer), or an
    // answer-less response when the request could not be sent.
    static void generateContent(const QList<ConversationTurn>& turns, QObject* context, const HttpClient::Done& done);

    // The model named by the setting services.gemini_model (model names change; the default serves now).
    static QString modelName();
    static QUrl modelUrl();
    // The request body {"contents": [...]} for these turns.
    static QByteArray requestBody(const QList<ConversationTurn>& turns);

    // What a reply says. A piece of the wrong kind (candidates not an array, a text a number) is no
    // answer shape at all: std::runtime_error.
    struct Answer {
        enum class Kind {
            Text,     // `text` holds it
            Withheld, // blocked by the safety filter, no text
            None,     // no text and no reason given
        };
        Kind kind = Kind::None;
        // Every text part of candidates[0] joined in order; thought parts ("thought": true) left out.
        QString text;
        // The model stopped at its length limit (finishReason MAX_TOKENS): the text is cut off.
        bool cut = false;
    };
    static Answer readAnswer(const OrderedJson& reply);
};

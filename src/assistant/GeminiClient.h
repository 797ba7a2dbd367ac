#pragma once

#include "assistant/ChatRecord.h"
#include "platform/HttpClient.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

class QNetworkReply;

// The study assistant's model: Gemini's generateContent method. The key travels in the
// "x-goog-api-key" header, so it never shows in an address that could be logged.
class GeminiClient final {
public:
    explicit GeminiClient(QString apiKey);

    // Posts the conversation; `done` gets the answer as it came (the caller reads it with answerText).
    QNetworkReply* generateContent(const QList<ConversationTurn>& turns, QObject* context, HttpClient::Done done) const;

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

private:
    QString m_apiKey;
};

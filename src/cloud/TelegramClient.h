#pragma once

#include "platform/HttpClient.h"

#include <QString>
#include <QUrl>

// The two Telegram Bot API methods the app uses, through the project's Telegram relay, which adds the bot token
// and the one chat that receives everything; the request carries the session's ID token instead (cloud/Relay.h).
// Request bodies and answers are the Bot API's own.
class TelegramClient final {
public:
    // sendMessage: `text`, form-encoded.
    static void sendMessage(const QString& text, QObject* context, const HttpClient::Done& done);
    // sendDocument: the file at `filePath`, as a multipart upload under its own name.
    static void sendDocument(const QString& filePath, QObject* context, const HttpClient::Done& done);

    // The relay's address for the method: its base followed by "/" + method.
    static QUrl methodUrl(const QString& method);
};

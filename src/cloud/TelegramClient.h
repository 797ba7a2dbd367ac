#pragma once

#include "platform/HttpClient.h"

#include <QString>
#include <QUrl>

class QNetworkReply;

// The Telegram Bot API, for one bot and one chat. The bot token is part of every request
// address and transport errors quote that address, so whatever reaches a log line goes
// through maskToken() first.
class TelegramClient final {
public:
    TelegramClient(QString token, QString chatId);

    // sendMessage: `text` to the chat, form-encoded.
    QNetworkReply* sendMessage(const QString& text, QObject* context, HttpClient::Done done) const;
    // sendDocument: the file at `filePath` to the chat, as a multipart upload under its own name.
    QNetworkReply* sendDocument(const QString& filePath, QObject* context, HttpClient::Done done) const;

    // `text` with the token, as written and percent-encoded, replaced by "<hidden>".
    QString maskToken(const QString& text) const;

    // The method's address: base + "/bot" + token + "/" + method, the token percent-encoded
    // as one path segment so no character of it can change the address.
    static QUrl methodUrl(const QString& base, const QString& token, const QString& method);

private:
    QUrl methodUrl(const QString& method) const;

    QString m_token;
    QString m_chatId;
};

/*
 * Makes the two Bot API calls by building relay method URLs and letting Relay::send attach the
 * session's authorization. Each method captures its URL and payload in a Send callback that posts
 * through HttpClient::shared. The same `done` receives the HTTP answer or Relay's failure
 * response.
 */
#include "cloud/TelegramClient.h"

#include "cloud/Relay.h"

#include <QFileInfo>

QUrl TelegramClient::methodUrl(const QString& method) {
    // Example: "sendMessage" gives the relay address followed by "/sendMessage"; an unset relay
    // yields an invalid URL, which Relay::send reports.
    return Relay::url(QStringLiteral("services.telegram_relay"), QStringLiteral("telegram"), QLatin1Char('/') + method);
}

void TelegramClient::sendMessage(const QString& text, QObject* context, const HttpClient::Done& done) {
    const QUrl url = methodUrl(QStringLiteral("sendMessage"));
    Relay::send(
        url, context,
        [url, text, context, done](const HttpOptions& options) {
            HttpClient::shared().postForm(url, {{QStringLiteral("text"), text}}, context, done, options);
        },
        done);
}

void TelegramClient::sendDocument(const QString& filePath, QObject* context, const HttpClient::Done& done) {
    const QUrl url = methodUrl(QStringLiteral("sendDocument"));
    // Only the file's own name goes into the form; the path is passed for the upload to read the
    // contents.
    const QList<MultipartField> fields{
        {.name = "document",
         .fileName = QFileInfo(filePath).fileName(),
         .filePath = filePath,
         .contentType = "application/octet-stream"},
    };
    Relay::send(
        url, context,
        [url, fields, context, done](const HttpOptions& options) {
            HttpClient::shared().postMultipart(url, fields, context, done, options);
        },
        done);
}

#include "cloud/TelegramClient.h"

#include "platform/Address.h"
#include "platform/Settings.h"

#include <QFileInfo>

TelegramClient::TelegramClient(QString token, QString chatId)
    : m_token(std::move(token))
    , m_chatId(std::move(chatId)) {}

QUrl TelegramClient::methodUrl(const QString& base, const QString& token, const QString& method) {
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(token, ":"));
    return QUrl(joinAddress(base, QStringLiteral("/bot") + segment + QLatin1Char('/') + method), QUrl::StrictMode);
}

QUrl TelegramClient::methodUrl(const QString& method) const {
    return methodUrl(Settings::value(QStringLiteral("services.telegram_api")), m_token, method);
}

QNetworkReply* TelegramClient::sendMessage(const QString& text, QObject* context, HttpClient::Done done) const {
    return HttpClient::shared().postForm(methodUrl(QStringLiteral("sendMessage")),
                                         {{QStringLiteral("chat_id"), m_chatId}, {QStringLiteral("text"), text}},
                                         context, std::move(done));
}

QNetworkReply* TelegramClient::sendDocument(const QString& filePath, QObject* context, HttpClient::Done done) const {
    const QList<MultipartField> fields{
        {.name = "chat_id", .value = m_chatId.toUtf8()},
        {.name = "document",
         .fileName = QFileInfo(filePath).fileName(),
         .filePath = filePath,
         .contentType = "application/octet-stream"},
    };
    return HttpClient::shared().postMultipart(methodUrl(QStringLiteral("sendDocument")), fields, context,
                                              std::move(done));
}

QString TelegramClient::maskToken(const QString& text) const {
    if (m_token.isEmpty())
        return text;
    QString masked = text;
    const QString mask = QStringLiteral("<hidden>");
    // The address carries the token with ":" kept; other encoders escape it too.
    for (const QString& form : {m_token, QString::fromLatin1(QUrl::toPercentEncoding(m_token)),
                                QString::fromLatin1(QUrl::toPercentEncoding(m_token, ":"))})
        masked.replace(form, mask);
    return masked;
}

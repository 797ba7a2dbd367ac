#include "CourseRequest.h"

QString courseRequestMessage(const QString& courseName, const QString& studentName, const QString& email) {
    const QString mail = email.trimmed();
    return QStringLiteral("New course request:\nCourse Name: ") + courseName.trimmed() +
           QStringLiteral("\nRequested by: ") + studentName.trimmed() + QStringLiteral("\nEmail: ") +
           (mail.isEmpty() ? QStringLiteral("Not provided") : mail) + QStringLiteral("\n");
}

QUrl telegramMethodUrl(const QString& base, const QString& token, const QString& method) {
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(token, ":"));
    return QUrl(base + QStringLiteral("/bot") + segment + QLatin1Char('/') + method, QUrl::StrictMode);
}

QString maskSecret(QString text, const QString& secret) {
    if (secret.isEmpty())
        return text;
    const QString mask = QStringLiteral("<hidden>");
    for (const QString& form : {secret, QString::fromLatin1(QUrl::toPercentEncoding(secret)),
                                QString::fromLatin1(QUrl::toPercentEncoding(secret, ":"))})
        text.replace(form, mask);
    return text;
}

/*
 * Turns backend failures into CloudError values: fixed codes for a missing project and a lost
 * connection, plus helpers that pull the error object out of a Google JSON body and spell its
 * codes the SDK way.
 */
#include "cloud/CloudError.h"

#include "platform/HttpClient.h"

#include <QJsonArray>
#include <QJsonDocument>

CloudError CloudError::notConfigured() {
    return {QStringLiteral("not-configured"), QStringLiteral("No Firebase project is configured")};
}

CloudError CloudError::transport(const HttpResponse& response) {
    return {QStringLiteral("network-request-failed"), response.errorText};
}

QJsonObject googleErrorEnvelope(const QByteArray& body) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject())
        return doc.object().value(QStringLiteral("error")).toObject();
    if (doc.isArray()) {
        const QJsonArray array = doc.array();
        // Any other body, including one that is not JSON, gives an empty object.
        for (const QJsonValue entry : array) {
            QJsonObject error = entry.toObject().value(QStringLiteral("error")).toObject();
            if (!error.isEmpty())
                return error;
        }
    }
    return {};
}

QString kebabCode(const QString& code) {
    return code.trimmed().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
}

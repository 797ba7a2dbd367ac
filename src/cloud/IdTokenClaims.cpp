#include "cloud/IdTokenClaims.h"

#include <QByteArray>
#include <QJsonDocument>

namespace {

// ID tokens are about a kilobyte; a payload far beyond that is not one.
constexpr qsizetype MaxTokenBytes = 16 * 1024;

} // namespace

QJsonObject idTokenClaims(const QString& idToken) {
    if (idToken.size() > MaxTokenBytes || idToken.count(QLatin1Char('.')) != 2)
        return {};
    const QByteArray payload = idToken.section(QLatin1Char('.'), 1, 1).toLatin1();
    const auto decoded =
        QByteArray::fromBase64Encoding(payload, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals |
                                                    QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(*decoded);
    return doc.isObject() ? doc.object() : QJsonObject();
}

bool claimsNameAnAdministrator(const QJsonObject& claims) {
    // Only the boolean: a string "true" is not what scripts/make-admin sets, and the rules ask for the boolean too.
    return claims.value(QStringLiteral("admin")) == QJsonValue(true);
}

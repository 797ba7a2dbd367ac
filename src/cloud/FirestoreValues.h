#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// Firestore's typed values (REST form) both ways. Decoded, a string is a
// QString, a timestamp a QDateTime in UTC, an integer a qint64, a map a
// QVariantMap, an array a QVariantList and null (or a kind this program never
// stores) a null QVariant.

QJsonObject encodeFirestoreValue(const QVariant& value);
QJsonObject encodeFirestoreFields(const QVariantMap& fields);
QVariant decodeFirestoreValue(const QJsonObject& value);
QVariantMap decodeFirestoreFields(const QJsonObject& fields);

// RFC 3339 with up to nine fraction digits and "Z" or an offset; nullopt when malformed.
std::optional<QDateTime> parseFirestoreTimestamp(const QString& text);
// UTC with milliseconds: "2025-01-05T14:07:00.042Z".
QString formatFirestoreTimestamp(const QDateTime& time);

/*
 * Converts between Qt variants and Firestore's REST value objects, each a JSON object with one key
 * naming the kind, such as stringValue or mapValue. Encoding picks the kind from the variant's
 * type and recurses through lists and maps; decoding tests the keys in a fixed order and recurses
 * the same way. Timestamps are written as UTC text with milliseconds, while parsing accepts
 * offsets and up to nine fraction digits.
 */
#include "cloud/FirestoreValues.h"

#include <QJsonArray>
#include <QRegularExpression>

QJsonObject encodeFirestoreValue(const QVariant& value) {
    // An invalid variant and a null pointer both become nullValue, which decodes back to an
    // invalid QVariant.
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr)
        return {{QStringLiteral("nullValue"), QJsonValue::Null}};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return {{QStringLiteral("booleanValue"), value.toBool()}};
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        // Each listed integer type goes through toLongLong and is sent as decimal text, so 42
        // becomes "42".
        return {{QStringLiteral("integerValue"), QString::number(value.toLongLong())}};
    case QMetaType::Double:
    case QMetaType::Float:
        return {{QStringLiteral("doubleValue"), value.toDouble()}};
    case QMetaType::QDateTime:
        // Converted to UTC with millisecond precision by formatFirestoreTimestamp.
        return {{QStringLiteral("timestampValue"), formatFirestoreTimestamp(value.toDateTime())}};
    case QMetaType::QByteArray:
        // Base64 text of the raw bytes, which decodeFirestoreValue turns back into bytes.
        return {{QStringLiteral("bytesValue"), QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QJsonArray values;
        // A QStringList becomes a list of string variants, each encoded as a stringValue.
        const QVariantList list = value.toList();
        for (const QVariant& item : list)
            values.append(encodeFirestoreValue(item));
        return {{QStringLiteral("arrayValue"), QJsonObject{{QStringLiteral("values"), values}}}};
    }
    case QMetaType::QVariantMap:
        return {{QStringLiteral("mapValue"),
                 QJsonObject{{QStringLiteral("fields"), encodeFirestoreFields(value.toMap())}}}};
    default:
        // Any type not listed, QString included, goes as the text toString gives.
        return {{QStringLiteral("stringValue"), value.toString()}};
    }
}

QJsonObject encodeFirestoreFields(const QVariantMap& fields) {
    QJsonObject encoded;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        encoded.insert(it.key(), encodeFirestoreValue(it.value()));
    return encoded;
}

QVariant decodeFirestoreValue(const QJsonObject& value) {
    // Keys are tested in this order and the first present wins.
    if (value.contains(QStringLiteral("stringValue")))
        return value.value(QStringLiteral("stringValue")).toString();
    if (value.contains(QStringLiteral("timestampValue"))) {
        const auto time = parseFirestoreTimestamp(value.value(QStringLiteral("timestampValue")).toString());
        // An unparseable timestamp decodes to an invalid QVariant instead of failing the whole
        // document.
        return time ? QVariant(*time) : QVariant();
    }
    if (value.contains(QStringLiteral("booleanValue")))
        return value.value(QStringLiteral("booleanValue")).toBool();
    if (value.contains(QStringLiteral("integerValue"))) {
        // int64 travels as a string; accept a bare number too.
        const QJsonValue raw = value.value(QStringLiteral("integerValue"));
        // A string that is not a number gives 0 through toLongLong.
        return raw.isString() ? raw.toString().toLongLong() : qint64(raw.toDouble());
    }
    if (value.contains(QStringLiteral("doubleValue"))) {
        const QJsonValue raw = value.value(QStringLiteral("doubleValue"));
        // NaN and the infinities arrive as strings.
        return raw.isString() ? raw.toString().toDouble() : raw.toDouble();
    }
    if (value.contains(QStringLiteral("bytesValue")))
        return QByteArray::fromBase64(value.value(QStringLiteral("bytesValue")).toString().toLatin1());
    if (value.contains(QStringLiteral("referenceValue")))
        return value.value(QStringLiteral("referenceValue")).toString();
    if (value.contains(QStringLiteral("geoPointValue"))) {
        const QJsonObject point = value.value(QStringLiteral("geoPointValue")).toObject();
        // A geo point becomes a map with latitude and longitude; encoding that map again gives a
        // mapValue, not a geoPointValue.
        return QVariantMap{{QStringLiteral("latitude"), point.value(QStringLiteral("latitude")).toDouble()},
                           {QStringLiteral("longitude"), point.value(QStringLiteral("longitude")).toDouble()}};
    }
    if (value.contains(QStringLiteral("arrayValue"))) {
        QVariantList list;
        // A missing values member, as an empty array may have, gives an empty list.
        const QJsonArray values =
            value.value(QStringLiteral("arrayValue")).toObject().value(QStringLiteral("values")).toArray();
        for (const QJsonValue item : values)
            list.append(decodeFirestoreValue(item.toObject()));
        return list;
    }
    if (value.contains(QStringLiteral("mapValue")))
        return decodeFirestoreFields(
            value.value(QStringLiteral("mapValue")).toObject().value(QStringLiteral("fields")).toObject());
    return {}; // nullValue, or a kind this program never stores
}

QVariantMap decodeFirestoreFields(const QJsonObject& fields) {
    QVariantMap decoded;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        decoded.insert(it.key(), decodeFirestoreValue(it.value().toObject()));
    return decoded;
}

std::optional<QDateTime> parseFirestoreTimestamp(const QString& text) {
    // RFC 3339: the server sends 0, 3, 6 or 9 fraction digits and may receive an offset.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})[Tt](\\d{2}):(\\d{2}):(\\d{2})(?"
                                                           ":\\.(\\d{1,9}))?(?:([Zz])|([+-])(\\d{2}):(\\d{2}))$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // Fields out of range, such as month 13 or hour 24, make the date or time invalid and the text
    // is refused.
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // Fractions are cut or padded to milliseconds: ".5" gives 500, ".123456789" gives 123, and no
    // fraction gives 0.
    const int msecs = match.captured(7).leftJustified(3, QLatin1Char('0')).left(3).toInt();
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), msecs);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSecs = 0;
    // Group 8 holds Z; only an explicit offset is computed, so "+02:00" gives 7200 seconds and
    // "-05:30" gives -19800.
    if (match.captured(8).isEmpty()) {
        offsetSecs = match.captured(10).toInt() * 3600 + match.captured(11).toInt() * 60;
        if (match.captured(9) == QLatin1String("-"))
            offsetSecs = -offsetSecs;
    }
    // The clock time is read as UTC and the offset subtracted, so 10:00+02:00 becomes 08:00 UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSecs);
}

QString formatFirestoreTimestamp(const QDateTime& time) {
    // Always UTC with exactly three fraction digits and a Z, which parseFirestoreTimestamp reads
    // back to the same millisecond.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

/*
 * Talks to a Firebase project over its REST endpoints: password sign-in with token refresh, reads
 * and writes of documents in the "updates" and "reported" collections, and object download and
 * upload in Cloud Storage. The sign-in, sign-out, update and storage calls check the configuration
 * first and, when they fail before any request, answer through failSoon. Authenticated calls go
 * through withFreshToken, which renews the ID token close to its expiry, and then attach it with
 * bearer. The session (user, ID and refresh tokens, expiry) is shared by the singleton's calls and
 * is changed by sign-in, refresh and clearSession. Replies become CloudError codes through
 * authError, firestoreError or storageError, and document fields travel in Firestore's typed-value
 * form through the encode and decode helpers.
 */
#include "app/core/CloudBackend.h"

#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/Settings.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

namespace {

// The ID token is renewed this long before it runs out, so a request never leaves with a stale one.
constexpr qint64 RefreshMarginSecs = 5 * 60;

// The error the entry points give when isConfigured is false.
CloudError notConfigured() {
    return {QStringLiteral("not-configured"), QStringLiteral("No Firebase project is configured")};
}

// Encodes everything but the unreserved characters, "/" included, so one value always stays one
// path segment.
QByteArray encodeSegment(const QString& text) {
    return QUrl::toPercentEncoding(text);
}

// Endpoints come from the settings without a trailing slash; tolerate one.
QByteArray endpoint(const QString& key) {
    // Every trailing slash goes, not just one: "a//" becomes "a".
    QByteArray base = Settings::value(key).toUtf8();
    while (base.endsWith('/'))
        base.chop(1);
    return base;
}

// StrictMode turns malformed encoded input into an invalid QUrl instead of a silently repaired
// one.
QUrl encodedUrl(const QByteArray& encoded) {
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

HttpHeaders apiKeyHeader() {
    // The key travels in a header rather than the query, so it never shows up in a logged address.
    return {{QByteArrayLiteral("x-goog-api-key"), Settings::value(QStringLiteral("firebase.api_key")).toUtf8()}};
}

// An empty, broken or non-object body gives an empty object, so later value() lookups give empty
// strings and fail the callers' emptiness checks.
QJsonObject parseObject(const QByteArray& body) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    return doc.isObject() ? doc.object() : QJsonObject();
}

// The Google error envelope, as an object or as the first element of a streamed array.
QJsonObject errorEnvelope(const QByteArray& body) {
    // Parsed here on its own, so callers can pass any raw body without checking it first.
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject())
        return doc.object().value(QStringLiteral("error")).toObject();
    if (doc.isArray()) {
        const QJsonArray array = doc.array();
        // The first entry with a non-empty "error" wins; entries without one are skipped.
        for (const QJsonValue& entry : array) {
            const QJsonObject error = entry.toObject().value(QStringLiteral("error")).toObject();
            if (!error.isEmpty())
                return error;
        }
    }
    return {};
}

// "PERMISSION_DENIED" becomes "permission-denied".
QString kebab(QString code) {
    return code.trimmed().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
}

// No HTTP answer at all: the transport's text is the message and the code is always
// "network-request-failed".
CloudError transportError(const HttpResponse& response) {
    return {QStringLiteral("network-request-failed"), response.errorText};
}

// Identity Toolkit and Secure Token put their code in error.message, optionally followed by " : detail".
CloudError authError(const HttpResponse& response) {
    // Without an answer there is no body worth reading.
    if (!response.hasAnswer())
        return transportError(response);
    const QString message = errorEnvelope(response.body).value(QStringLiteral("message")).toString();
    if (message.isEmpty())
        return {QStringLiteral("internal-error"), QStringLiteral("HTTP %1").arg(response.status)};
    // "TOO_MANY_ATTEMPTS_TRY_LATER : detail" gives "TOO_MANY_ATTEMPTS_TRY_LATER", which the table
    // maps to "too-many-requests".
    const QString serverCode = message.section(QStringLiteral(" : "), 0, 0).trimmed();
    static const QHash<QString, QString> known = {
        {QStringLiteral("EMAIL_NOT_FOUND"), QStringLiteral("user-not-found")},
        {QStringLiteral("INVALID_PASSWORD"), QStringLiteral("wrong-password")},
        {QStringLiteral("INVALID_LOGIN_CREDENTIALS"), QStringLiteral("invalid-credential")},
        {QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER"), QStringLiteral("too-many-requests")},
        {QStringLiteral("TOKEN_EXPIRED"), QStringLiteral("user-token-expired")},
        {QStringLiteral("USER_NOT_FOUND"), QStringLiteral("user-token-expired")},
    };
    // API-key complaints are sentences, not codes.
    const bool isCode = !serverCode.contains(QLatin1Char(' '));
    // An unlisted code is kebabbed ("INVALID_REFRESH_TOKEN" gives "invalid-refresh-token", which
    // withFreshToken treats as a finished session); text with a space becomes "invalid-api-key".
    // The whole message stays as the error text.
    const QString code = known.value(serverCode, isCode ? kebab(serverCode) : QStringLiteral("invalid-api-key"));
    return {code, message};
}

CloudError firestoreError(const HttpResponse& response) {
    if (!response.hasAnswer())
        return transportError(response);
    // The gRPC-style "status" name is preferred over the HTTP status: "NOT_FOUND" gives
    // "not-found".
    const QJsonObject error = errorEnvelope(response.body);
    const QString status = error.value(QStringLiteral("status")).toString();
    QString message = error.value(QStringLiteral("message")).toString();
    if (message.isEmpty())
        message = QStringLiteral("HTTP %1").arg(response.status);
    if (!status.isEmpty())
        return {kebab(status), message};
    // Only used when the envelope has no status; an unlisted HTTP status gives "unknown".
    static const QHash<int, QString> byStatus = {
        {400, QStringLiteral("invalid-argument")},  {401, QStringLiteral("unauthenticated")},
        {403, QStringLiteral("permission-denied")}, {404, QStringLiteral("not-found")},
        {409, QStringLiteral("already-exists")},    {429, QStringLiteral("resource-exhausted")},
        {500, QStringLiteral("internal")},          {503, QStringLiteral("unavailable")},
        {504, QStringLiteral("deadline-exceeded")},
    };
    return {byStatus.value(response.status, QStringLiteral("unknown")), message};
}

CloudError storageError(const HttpResponse& response) {
    if (!response.hasAnswer())
        return transportError(response);
    // Storage errors take only their message from the envelope; the code always comes from the
    // HTTP status.
    QString message = errorEnvelope(response.body).value(QStringLiteral("message")).toString();
    if (message.isEmpty())
        message = QStringLiteral("HTTP %1").arg(response.status);
    static const QHash<int, QString> byStatus = {
        {401, QStringLiteral("unauthenticated")},
        {402, QStringLiteral("quota-exceeded")},
        {403, QStringLiteral("unauthorized")},
        {404, QStringLiteral("object-not-found")},
    };
    return {byStatus.value(response.status, QStringLiteral("unknown")), message};
}

// Document ids come back from the store, but they end up in a request path: refuse anything
// that could step out of the collection.
bool isPlainDocumentId(const QString& id) {
    return !id.isEmpty() && !id.contains(QLatin1Char('/')) && id != QLatin1String(".") && id != QLatin1String("..");
}

QString fieldPathOf(const QString& name) {
    // A plain identifier goes as it is; anything else is backquoted.
    static const QRegularExpression simple(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (simple.match(name).hasMatch())
        return name;
    QString quoted = name;
    // Backslashes are doubled before backticks are escaped, so the escapes added for backticks are
    // not doubled again: "a`b" becomes "`a\`b`".
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('`'), QStringLiteral("\\`"));
    return QLatin1Char('`') + quoted + QLatin1Char('`');
}

// Asks the service to set "timestamp" to the request's own time; the writers strip any "timestamp"
// from their fields so the two never clash.
QJsonObject serverTimeTransform() {
    return {{QStringLiteral("fieldPath"), QStringLiteral("timestamp")},
            {QStringLiteral("setToServerValue"), QStringLiteral("REQUEST_TIME")}};
}

} // namespace

CloudBackend& CloudBackend::instance() {
    // One backend for the whole process, and with it one session.
    static CloudBackend backend;
    return backend;
}

// Only these three settings are checked; the endpoint settings are read as they are when a request
// is built.
bool CloudBackend::isConfigured() const {
    return !Settings::value(QStringLiteral("firebase.api_key")).isEmpty() &&
           !Settings::value(QStringLiteral("firebase.project_id")).isEmpty() &&
           !Settings::value(QStringLiteral("firebase.storage_bucket")).isEmpty();
}

void CloudBackend::failSoon(QObject* context, std::function<void()> deliver) {
    // Delivered on the next turn, like every other answer, and only while the caller lives.
    QMetaObject::invokeMethod(context ? context : this, std::move(deliver), Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// Firestore typed values

QJsonObject CloudBackend::encodeValue(const QVariant& value) {
    // An invalid or null variant is stored as nullValue, and decodeValue gives an invalid QVariant
    // back for it.
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr)
        return {{QStringLiteral("nullValue"), QJsonValue::Null}};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return {{QStringLiteral("booleanValue"), value.toBool()}};
    // Integers travel as decimal strings, as decodeValue expects: 42 goes as "42".
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return {{QStringLiteral("integerValue"), QString::number(value.toLongLong())}};
    case QMetaType::Double:
    case QMetaType::Float:
        return {{QStringLiteral("doubleValue"), value.toDouble()}};
    // Sent in UTC with milliseconds, through formatTimestamp.
    case QMetaType::QDateTime:
        return {{QStringLiteral("timestampValue"), formatTimestamp(value.toDateTime())}};
    case QMetaType::QByteArray:
        // Base64 text, read back by decodeValue with fromBase64.
        return {{QStringLiteral("bytesValue"), QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QVariantList:
    // A string list becomes an array of stringValue entries, each element taking the default
    // branch.
    case QMetaType::QStringList: {
        QJsonArray values;
        const QVariantList list = value.toList();
        for (const QVariant& item : list)
            values.append(encodeValue(item));
        return {{QStringLiteral("arrayValue"), QJsonObject{{QStringLiteral("values"), values}}}};
    }
    case QMetaType::QVariantMap:
        // Maps recurse through encodeFields, so nested maps and lists keep their typed form.
        return {{QStringLiteral("mapValue"), QJsonObject{{QStringLiteral("fields"), encodeFields(value.toMap())}}}};
    default:
        // Every other type goes as its string form.
        return {{QStringLiteral("stringValue"), value.toString()}};
    }
}

QJsonObject CloudBackend::encodeFields(const QVariantMap& fields) {
    // Each key is a field name as it is; nesting happens only through mapValue.
    QJsonObject encoded;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        encoded.insert(it.key(), encodeValue(it.value()));
    return encoded;
}

QVariant CloudBackend::decodeValue(const QJsonObject& value) {
    // The first kind present wins, tested in this order; a Firestore value carries just one.
    if (value.contains(QStringLiteral("stringValue")))
        return value.value(QStringLiteral("stringValue")).toString();
    if (value.contains(QStringLiteral("timestampValue"))) {
        const auto time = parseTimestamp(value.value(QStringLiteral("timestampValue")).toString());
        return time ? QVariant(*time) : QVariant();
    }
    if (value.contains(QStringLiteral("booleanValue")))
        return value.value(QStringLiteral("booleanValue")).toBool();
    if (value.contains(QStringLiteral("integerValue"))) {
        // int64 travels as a string; accept a bare number too.
        const QJsonValue raw = value.value(QStringLiteral("integerValue"));
        // "42" and 42 both give 42; an unparsable string gives 0.
        return raw.isString() ? raw.toString().toLongLong() : qint64(raw.toDouble());
    }
    if (value.contains(QStringLiteral("doubleValue"))) {
        const QJsonValue raw = value.value(QStringLiteral("doubleValue"));
        // NaN and the infinities arrive as strings.
        return raw.isString() ? raw.toString().toDouble() : raw.toDouble();
    }
    if (value.contains(QStringLiteral("bytesValue")))
        return QByteArray::fromBase64(value.value(QStringLiteral("bytesValue")).toString().toLatin1());
    // A reference comes back as its resource-name string, so a reader cannot tell it from a plain
    // string.
    if (value.contains(QStringLiteral("referenceValue")))
        return value.value(QStringLiteral("referenceValue")).toString();
    if (value.contains(QStringLiteral("geoPointValue"))) {
        const QJsonObject point = value.value(QStringLiteral("geoPointValue")).toObject();
        // A geo point becomes a map with "latitude" and "longitude" doubles.
        return QVariantMap{{QStringLiteral("latitude"), point.value(QStringLiteral("latitude")).toDouble()},
                           {QStringLiteral("longitude"), point.value(QStringLiteral("longitude")).toDouble()}};
    }
    if (value.contains(QStringLiteral("arrayValue"))) {
        QVariantList list;
        // A missing "values" array, which is how an empty array arrives, gives an empty list.
        const QJsonArray values =
            value.value(QStringLiteral("arrayValue")).toObject().value(QStringLiteral("values")).toArray();
        for (const QJsonValue& item : values)
            list.append(decodeValue(item.toObject()));
        return list;
    }
    if (value.contains(QStringLiteral("mapValue")))
        return decodeFields(
            value.value(QStringLiteral("mapValue")).toObject().value(QStringLiteral("fields")).toObject());
    return {}; // nullValue, or a kind this program never stores
}

QVariantMap CloudBackend::decodeFields(const QJsonObject& fields) {
    QVariantMap decoded;
    // Each value must be a typed-value object; anything else decodes as an invalid QVariant.
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        decoded.insert(it.key(), decodeValue(it.value().toObject()));
    return decoded;
}

std::optional<QDateTime> CloudBackend::parseTimestamp(const QString& text) {
    // RFC 3339: the server sends 0, 3, 6 or 9 fraction digits and may receive an offset.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})[Tt](\\d{2}):(\\d{2}):(\\d{2})(?"
                                                           ":\\.(\\d{1,9}))?(?:([Zz])|([+-])(\\d{2}):(\\d{2}))$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // The fraction is cut or padded to milliseconds: ".5" gives 500, ".123456789" gives 123, no
    // fraction gives 0.
    const int msecs = match.captured(7).leftJustified(3, QLatin1Char('0')).left(3).toInt();
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), msecs);
    // A date or time that matches the pattern but does not exist, such as month 13 or hour 25, is
    // refused.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSecs = 0;
    // Group 8 holds "Z"; empty means the numeric offset form, where "+02:00" gives 7200 seconds
    // and "-02:00" gives -7200.
    if (match.captured(8).isEmpty()) {
        offsetSecs = match.captured(10).toInt() * 3600 + match.captured(11).toInt() * 60;
        if (match.captured(9) == QLatin1String("-"))
            offsetSecs = -offsetSecs;
    }
    // The offset is taken away to reach UTC: 10:00:00+02:00 gives 08:00:00 UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSecs);
}

QString CloudBackend::formatTimestamp(const QDateTime& time) {
    // Always UTC with three fraction digits and a "Z", a form parseTimestamp reads back.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// ---------------------------------------------------------------------------------------------
// Addresses

QString CloudBackend::newDocumentId() {
    // Like the SDKs: 20 characters from 62, bytes of 248 and above dropped so no character is favoured.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Dropped bytes are simply drawn again until 20 characters are kept. 248 is 4 times 62, so
    // each character gets exactly four of the kept byte values.
    QString id;
    while (id.size() < 20) {
        const quint32 byte = QRandomGenerator::system()->generate() & 0xFF;
        if (byte < 248)
            id.append(QLatin1Char(alphabet[byte % 62]));
    }
    return id;
}

// A resource name for the JSON body of a commit, not an address, so nothing here is
// percent-encoded; callers have to give a plain id.
QString CloudBackend::documentName(const QString& collection, const QString& id) {
    return QStringLiteral("projects/%1/databases/(default)/documents/%2/%3")
        .arg(Settings::value(QStringLiteral("firebase.project_id")), collection, id);
}

// The project id is one encoded segment; "(default)" names the project's default database.
QByteArray CloudBackend::documentsUrl() {
    return endpoint(QStringLiteral("firebase.firestore_endpoint")) + "/projects/" +
           encodeSegment(Settings::value(QStringLiteral("firebase.project_id"))) + "/databases/(default)/documents";
}

// The bucket name is one encoded segment; object paths go after "/o".
QByteArray CloudBackend::bucketUrl() {
    return endpoint(QStringLiteral("firebase.storage_endpoint")) + "/b/" +
           encodeSegment(Settings::value(QStringLiteral("firebase.storage_bucket"))) + "/o";
}

QUrl CloudBackend::storageObjectUrl(const QString& objectPath, const QByteArray& query) {
    // The whole object path is one segment: "/" must travel as %2F.
    return encodedUrl(bucketUrl() + '/' + encodeSegment(objectPath) + (query.isEmpty() ? QByteArray() : '?' + query));
}

// ---------------------------------------------------------------------------------------------
// Authentication

void CloudBackend::signIn(const QString& email, const QString& password, QObject* context, Done done) {
    // Answered on the next turn, like a real reply.
    if (!isConfigured())
        return failSoon(context, [done] { done(notConfigured()); });

    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("email"), email},
                                                      {QStringLiteral("password"), password},
                                                      {QStringLiteral("returnSecureToken"), true}})
                                .toJson(QJsonDocument::Compact);
    HttpOptions options;
    options.headers = apiKeyHeader();
    // The key goes in its header here too, never in the address.
    const QUrl url = encodedUrl(endpoint(QStringLiteral("firebase.auth_endpoint")) + "/accounts:signInWithPassword");
    HttpClient::shared().postJson(
        url, body, context,
        [this, context, done](const HttpResponse& response) {
            // A failed status or no answer becomes an auth error and nothing in the session
            // changes.
            if (!response.isSuccess())
                return done(authError(response));
            const QJsonObject answer = parseObject(response.body);
            // A second factor is required: this backend stops here and stores no session.
            if (answer.contains(QStringLiteral("mfaPendingCredential")))
                return done(CloudError{QStringLiteral("multi-factor-auth-required"),
                                       QStringLiteral("Multi-factor sign-in is not supported")});
            const QString uid = answer.value(QStringLiteral("localId")).toString();
            const QString idToken = answer.value(QStringLiteral("idToken")).toString();
            // Without a user id and an ID token the answer cannot start a session.
            if (uid.isEmpty() || idToken.isEmpty())
                return done(CloudError{QStringLiteral("internal-error"), QStringLiteral("Incomplete sign-in answer")});

            CloudUser user;
            user.uid = uid;
            if (answer.contains(QStringLiteral("email")))
                user.email = answer.value(QStringLiteral("email")).toString();
            if (answer.contains(QStringLiteral("displayName")))
                user.displayName = answer.value(QStringLiteral("displayName")).toString();
            // "expiresIn" is a string of seconds ("3600" gives 3600); missing or non-positive
            // falls back to 3600 in adopt.
            const qint64 lifetime = answer.value(QStringLiteral("expiresIn")).toString().toLongLong();
            const QString refreshToken = answer.value(QStringLiteral("refreshToken")).toString();
            // The session is replaced only here, once the whole chain has succeeded, so the
            // previous session stays until then.
            auto adopt = [this, idToken, refreshToken, lifetime, done](const CloudUser& signedIn) {
                m_user = signedIn;
                m_idToken = idToken;
                m_refreshToken = refreshToken;
                // The expiry is counted from when the answer was handled, so the request's travel
                // time is not counted against the token.
                m_tokenExpiry = QDateTime::currentDateTimeUtc().addSecs(lifetime > 0 ? lifetime : 3600);
                done(std::nullopt);
            };
            // With a name already present the lookup is skipped and done runs straight away.
            if (user.displayName)
                return adopt(user);

            // The sign-in answer may leave the name out; the account lookup has it when there is one.
            HttpOptions lookupOptions;
            lookupOptions.headers = apiKeyHeader();
            const QByteArray lookup =
                QJsonDocument(QJsonObject{{QStringLiteral("idToken"), idToken}}).toJson(QJsonDocument::Compact);
            // Tied to the same context, so the lookup's answer arrives only while the caller is
            // alive.
            HttpClient::shared().postJson(
                encodedUrl(endpoint(QStringLiteral("firebase.auth_endpoint")) + "/accounts:lookup"), lookup, context,
                [user, adopt](const HttpResponse& response) mutable {
                    if (response.isSuccess()) {
                        const QJsonObject account =
                            parseObject(response.body).value(QStringLiteral("users")).toArray().first().toObject();
                        if (account.contains(QStringLiteral("displayName")))
                            user.displayName = account.value(QStringLiteral("displayName")).toString();
                        // The lookup's email only fills a gap; the one from sign-in is kept.
                        if (!user.email && account.contains(QStringLiteral("email")))
                            user.email = account.value(QStringLiteral("email")).toString();
                    } else {
                        // The account is signed in all the same; it just shows no name.
                        qCWarning(lcApp).noquote()
                            << QStringLiteral("Account lookup failed: ") + authError(response).toString();
                    }
                    // Success and failure of the lookup both end in adopt.
                    adopt(user);
                },
                lookupOptions);
        },
        options);
}

// Filled by a completed sign-in and emptied by clearSession.
std::optional<CloudUser> CloudBackend::currentUser() const {
    return m_user;
}

void CloudBackend::signOut(QObject* context, Done done) {
    if (!isConfigured())
        return failSoon(context, [done] { done(notConfigured()); });
    // The REST session has no server side to end: forgetting the tokens is the sign-out.
    clearSession();
    // Answered on the next turn, although the tokens are already gone when signOut returns.
    failSoon(context, [done] { done(std::nullopt); });
}

void CloudBackend::clearSession() {
    m_user.reset();
    m_idToken.clear();
    m_refreshToken.clear();
    // An invalid expiry, next to an absent user, makes withFreshToken skip any refresh.
    m_tokenExpiry = {};
}

void CloudBackend::withFreshToken(QObject* context, TokenReady ready) {
    // With nobody signed in, or more than five minutes left, ready runs at once inside this call;
    // only a refresh answers later. A token with 301 seconds left is kept; one with 300 is
    // renewed.
    if (!m_user || QDateTime::currentDateTimeUtc().secsTo(m_tokenExpiry) > RefreshMarginSecs)
        return ready(std::nullopt);

    HttpOptions options;
    options.headers = apiKeyHeader();
    const QUrl url = encodedUrl(endpoint(QStringLiteral("firebase.token_endpoint")) + "/token");
    // The user id is kept to check, when the answer arrives, that the same session still stands.
    const QString uid = m_user->uid;
    HttpClient::shared().postForm(
        url,
        {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
         {QStringLiteral("refresh_token"), m_refreshToken}},
        context,
        [this, uid, ready](const HttpResponse& response) {
            // A sign-out or a different sign-in while the request travelled: the answer is dropped
            // so it cannot overwrite the newer session.
            if (!m_user || m_user->uid != uid)
                return ready(CloudError{QStringLiteral("user-token-expired"), QStringLiteral("Signed out meanwhile")});
            if (!response.isSuccess()) {
                const CloudError error = authError(response);
                static const QStringList sessionOver = {
                    QStringLiteral("user-token-expired"), QStringLiteral("user-disabled"),
                    QStringLiteral("invalid-refresh-token"), QStringLiteral("user-not-found")};
                // These codes mean the refresh token will not work again, so the session is ended;
                // other errors, such as a network failure, keep it for a later try.
                if (sessionOver.contains(error.code))
                    clearSession();
                return ready(error);
            }
            const QJsonObject answer = parseObject(response.body);
            const QString idToken = answer.value(QStringLiteral("id_token")).toString();
            if (idToken.isEmpty())
                return ready(CloudError{QStringLiteral("internal-error"), QStringLiteral("Incomplete token answer")});
            m_idToken = idToken;
            const QString refreshToken = answer.value(QStringLiteral("refresh_token")).toString();
            // The service may leave out a new refresh token; the old one is kept then.
            if (!refreshToken.isEmpty())
                m_refreshToken = refreshToken;
            const qint64 lifetime = answer.value(QStringLiteral("expires_in")).toString().toLongLong();
            // Same counting and 3600-second fallback as at sign-in.
            m_tokenExpiry = QDateTime::currentDateTimeUtc().addSecs(lifetime > 0 ? lifetime : 3600);
            ready(std::nullopt);
        },
        options);
}

HttpHeaders CloudBackend::bearer(const QByteArray& scheme) const {
    // No token, no header: the request goes out without credentials.
    if (m_idToken.isEmpty())
        return {};
    // The scheme differs: "Bearer" for Firestore, "Firebase" for Storage.
    return {{QByteArrayLiteral("Authorization"), scheme + ' ' + m_idToken.toUtf8()}};
}

// ---------------------------------------------------------------------------------------------
// Cloud Firestore

void CloudBackend::fetchUpdates(QObject* context, DocumentsDone done) {
    // The answer is always deferred here, even for the error.
    if (!isConfigured())
        return failSoon(context, [done] { done(std::nullopt, notConfigured()); });

    const QJsonObject query{
        {QStringLiteral("structuredQuery"),
         QJsonObject{{QStringLiteral("from"),
                      QJsonArray{QJsonObject{{QStringLiteral("collectionId"), QStringLiteral("updates")}}}},
                     {QStringLiteral("orderBy"),
                      QJsonArray{QJsonObject{{QStringLiteral("field"),
                                              QJsonObject{{QStringLiteral("fieldPath"), QStringLiteral("timestamp")}}},
                                             {QStringLiteral("direction"), QStringLiteral("DESCENDING")}}}}}}};
    // The feed is public: reads go without a token.
    HttpClient::shared().postJson(
        encodedUrl(documentsUrl() + ":runQuery"), QJsonDocument(query).toJson(QJsonDocument::Compact), context,
        [done](const HttpResponse& response) {
            const QJsonDocument doc = QJsonDocument::fromJson(response.body);
            // Three ways to fail: a failed status, a body that is not an array, or an array
            // carrying an error envelope.
            if (!response.isSuccess() || !doc.isArray() || !errorEnvelope(response.body).isEmpty()) {
                CloudError error = firestoreError(response);
                // Success with an unreadable body and no envelope would otherwise come out of
                // firestoreError as "unknown"; it is named explicitly instead.
                if (response.isSuccess() && !doc.isArray() && errorEnvelope(response.body).isEmpty())
                    error = {QStringLiteral("internal"), QStringLiteral("Unreadable query answer")};
                return done(std::nullopt, error);
            }
            QList<CloudDocument> documents;
            const QJsonArray entries = doc.array();
            for (const QJsonValue& entry : entries) {
                // Entries without a document only report progress (or an empty result).
                const QJsonObject document = entry.toObject().value(QStringLiteral("document")).toObject();
                if (document.isEmpty())
                    continue;
                CloudDocument parsed;
                // The id is the last segment of the resource name: ".../documents/updates/abc"
                // gives "abc".
                parsed.id = document.value(QStringLiteral("name")).toString().section(QLatin1Char('/'), -1);
                parsed.fields = decodeFields(document.value(QStringLiteral("fields")).toObject());
                documents.append(parsed);
            }
            // Documents keep the query's order, newest "timestamp" first.
            done(documents, {});
        });
}

void CloudBackend::commitWrite(const QJsonObject& write, QObject* context, Done done) {
    // The token is checked or renewed before every commit, and a refresh error ends the write
    // unsent.
    withFreshToken(context, [this, write, context, done](const std::optional<CloudError>& tokenError) {
        if (tokenError)
            return done(tokenError);
        HttpOptions options;
        // Read after the refresh, so the header carries the renewed token.
        options.headers = bearer(QByteArrayLiteral("Bearer"));
        const QByteArray body =
            QJsonDocument(QJsonObject{{QStringLiteral("writes"), QJsonArray{write}}}).toJson(QJsonDocument::Compact);
        HttpClient::shared().postJson(
            encodedUrl(documentsUrl() + ":commit"), body, context,
            [done](const HttpResponse& response) {
                if (!response.isSuccess())
                    return done(firestoreError(response));
                done(std::nullopt);
            },
            options);
    });
}

void CloudBackend::addDocument(const QString& collection, QVariantMap fields, QObject* context, Done done) {
    fields.remove(QStringLiteral("timestamp")); // the service sets it
    // The id is random on the client, and "exists: false" makes the commit fail rather than
    // overwrite a document that already has it.
    const QJsonObject write{
        {QStringLiteral("update"), QJsonObject{{QStringLiteral("name"), documentName(collection, newDocumentId())},
                                               {QStringLiteral("fields"), encodeFields(fields)}}},
        {QStringLiteral("updateTransforms"), QJsonArray{serverTimeTransform()}},
        {QStringLiteral("currentDocument"), QJsonObject{{QStringLiteral("exists"), false}}}};
    commitWrite(write, context, std::move(done));
}

// Callers' fields are copied by value into addDocument, which removes "timestamp" on its copy.
void CloudBackend::addUpdate(const QVariantMap& fields, QObject* context, Done done) {
    if (!isConfigured())
        return failSoon(context, [done] { done(notConfigured()); });
    addDocument(QStringLiteral("updates"), fields, context, std::move(done));
}

void CloudBackend::updateUpdate(const QString& id, const QVariantMap& fields, QObject* context, Done done) {
    if (!isConfigured())
        return failSoon(context, [done] { done(notConfigured()); });
    // The id goes into the resource name unencoded, so it has to be plain.
    if (!isPlainDocumentId(id))
        return failSoon(context, [done] {
            done(CloudError{QStringLiteral("invalid-argument"), QStringLiteral("Not a document id")});
        });
    QVariantMap changed = fields;
    changed.remove(QStringLiteral("timestamp"));
    // Only the fields passed change: the mask names exactly them, so a stored imageUrl stays.
    QJsonArray mask;
    // An empty map gives an empty mask, and then only the server timestamp is written.
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        mask.append(fieldPathOf(it.key()));
    // "exists: true" makes the commit fail if the document is gone, instead of creating it again;
    // every update also renews the server timestamp.
    const QJsonObject write{
        {QStringLiteral("update"), QJsonObject{{QStringLiteral("name"), documentName(QStringLiteral("updates"), id)},
                                               {QStringLiteral("fields"), encodeFields(changed)}}},
        {QStringLiteral("updateMask"), QJsonObject{{QStringLiteral("fieldPaths"), mask}}},
        {QStringLiteral("updateTransforms"), QJsonArray{serverTimeTransform()}},
        {QStringLiteral("currentDocument"), QJsonObject{{QStringLiteral("exists"), true}}}};
    commitWrite(write, context, std::move(done));
}

// A direct DELETE on the document's address rather than a commit.
void CloudBackend::deleteUpdate(const QString& id, QObject* context, Done done) {
    if (!isConfigured())
        return failSoon(context, [done] { done(notConfigured()); });
    if (!isPlainDocumentId(id))
        return failSoon(context, [done] {
            done(CloudError{QStringLiteral("invalid-argument"), QStringLiteral("Not a document id")});
        });
    withFreshToken(context, [this, id, context, done](const std::optional<CloudError>& tokenError) {
        if (tokenError)
            return done(tokenError);
        HttpOptions options;
        options.headers = bearer(QByteArrayLiteral("Bearer"));
        HttpClient::shared().deleteResource(
            encodedUrl(documentsUrl() + "/updates/" + encodeSegment(id)), context,
            [done](const HttpResponse& response) {
                if (!response.isSuccess())
                    return done(firestoreError(response));
                done(std::nullopt);
            },
            options);
    });
}

void CloudBackend::reportUpdate(const QString& postId, QObject* context, Done done) {
    if (!isConfigured())
        return failSoon(context, [done] { done(notConfigured()); });
    // Each report is a new document holding the post id and a server timestamp.
    addDocument(QStringLiteral("reported"), {{QStringLiteral("postId"), postId}}, context, std::move(done));
}

// ---------------------------------------------------------------------------------------------
// Cloud Storage

void CloudBackend::downloadObject(const QString& objectPath, QObject* context, BytesDone done) {
    if (!isConfigured())
        return failSoon(context, [done] { done(std::nullopt, notConfigured()); });

    // No token is sent; the object is read through the public media address, capped at
    // MaxDownloadBytes.
    HttpClient::shared().getLimited(
        storageObjectUrl(objectPath, QByteArrayLiteral("alt=media")), MaxDownloadBytes, context,
        [done](const HttpResponse& response) {
            // The server answered with an error status: a storage error, not a transport one.
            if (response.hasAnswer() && !response.isSuccess())
                return done(std::nullopt, storageError(response));
            // An error text with a success status means the transfer was cut; anything else is a
            // transport failure.
            if (!response.errorText.isEmpty()) {
                // A success status whose body was cut short by the limit is an object that is too large.
                const qint64 announced = response.header("Content-Length").value_or(QByteArray()).toLongLong();
                // Any of three signs counts as too large: an announced length over the cap, a body
                // over the cap, or the client's own limit message.
                if (response.isSuccess() && (announced > MaxDownloadBytes || response.body.size() > MaxDownloadBytes ||
                                             response.errorText.contains(QLatin1String("larger than"))))
                    return done(std::nullopt,
                                CloudError{QStringLiteral("too-large"),
                                           QStringLiteral("The object is larger than %1 bytes").arg(MaxDownloadBytes)});
                return done(std::nullopt, transportError(response));
            }
            // A successful but empty body is treated as a failure too.
            if (response.body.isEmpty())
                return done(std::nullopt, CloudError{QStringLiteral("no-data"), QStringLiteral("The object is empty")});
            done(response.body, {});
        });
}

void CloudBackend::uploadFile(const QString& objectPath, const QString& localPath, QObject* context,
                              UploadProgress progress, UrlDone done) {
    if (!isConfigured())
        return failSoon(context, [done] { done(std::nullopt, notConfigured()); });
    const QFileInfo file(localPath);
    // Checked before any token refresh or upload, so a bad path fails at once and on the next
    // turn.
    if (objectPath.isEmpty() || !file.isFile() || !file.isReadable())
        return failSoon(context, [done, localPath] {
            done(std::nullopt, CloudError{QStringLiteral("invalid-argument"),
                                          QStringLiteral("Cannot read the file to upload: ") + localPath});
        });

    withFreshToken(context,
                   [this, objectPath, localPath, context, progress, done](const std::optional<CloudError>& tokenError) {
                       if (tokenError)
                           return done(std::nullopt, *tokenError);
                       HttpOptions options;
                       // Storage takes the ID token under the "Firebase" scheme.
                       options.headers = bearer(QByteArrayLiteral("Firebase"));
                       // The content type is guessed from the file's name and contents.
                       const QByteArray contentType = QMimeDatabase().mimeTypeForFile(localPath).name().toUtf8();
                       // The object path travels in the "name" query, encoded so "/" inside it
                       // becomes %2F.
                       const QUrl url = encodedUrl(bucketUrl() + "?name=" + encodeSegment(objectPath));
                       HttpClient::shared().postData(
                           url, contentType, {}, localPath, context,
                           [this, objectPath, context, done](const HttpResponse& response) {
                               if (!response.isSuccess())
                                   return done(std::nullopt, storageError(response));
                               // The metadata may list several tokens separated by commas; the
                               // first is used: "t1,t2" gives "t1".
                               const QString token = parseObject(response.body)
                                                         .value(QStringLiteral("downloadTokens"))
                                                         .toString()
                                                         .section(QLatin1Char(','), 0, 0);
                               if (!token.isEmpty())
                                   return done(downloadAddress(objectPath, token), {});
                               // No token in the upload answer: the object's metadata is fetched
                               // to find one.
                               fetchDownloadUrl(objectPath, context, done);
                           },
                           options,
                           [progress](qint64 sent, qint64 total) {
                               // An empty progress callback is allowed and simply skipped.
                               if (progress)
                                   progress(sent, total);
                           });
                   });
}

QString CloudBackend::downloadAddress(const QString& objectPath, const QString& token) {
    // Anyone holding this address can fetch the object, which is what a post's picture needs.
    return QString::fromUtf8(storageObjectUrl(objectPath, "alt=media&token=" + encodeSegment(token)).toEncoded());
}

// Without "alt=media" the answer is read as the object's metadata, which carries the download
// tokens.
void CloudBackend::fetchDownloadUrl(const QString& objectPath, QObject* context, UrlDone done) {
    HttpOptions options;
    // The current token is used as it stands, without a refresh.
    options.headers = bearer(QByteArrayLiteral("Firebase"));
    HttpClient::shared().get(
        storageObjectUrl(objectPath, {}), context,
        [objectPath, done](const HttpResponse& response) {
            if (!response.isSuccess())
                return done(std::nullopt, storageError(response));
            const QString token = parseObject(response.body)
                                      .value(QStringLiteral("downloadTokens"))
                                      .toString()
                                      .section(QLatin1Char(','), 0, 0);
            // An object without a token has no public address, which is reported as its own error.
            if (token.isEmpty())
                return done(std::nullopt, CloudError{QStringLiteral("no-download-url"),
                                                     QStringLiteral("The object has no download token")});
            done(downloadAddress(objectPath, token), {});
        },
        options);
}

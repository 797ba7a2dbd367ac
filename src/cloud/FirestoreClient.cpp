/*
 * Talks to Cloud Firestore over its REST interface: each operation first checks that a project is
 * configured, then either runs a query without a token or commits a single write after
 * FirebaseAuth has renewed the ID token. Writes are JSON write objects whose name, field values
 * and server-time transforms come from the helpers here and from FirestoreValues. Failures are
 * folded into a CloudError by firestoreError, whose code comes from the error envelope's status
 * or, lacking one, from the HTTP status. Query answers are parsed off the UI thread before the
 * callback sees them.
 */
#include "cloud/FirestoreClient.h"

#include "cloud/FirebaseAuth.h"
#include "cloud/FirebaseProject.h"
#include "cloud/FirestoreValues.h"
#include "platform/OffThread.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

// The service base with no trailing slash, then the percent-encoded project id; ":runQuery",
// ":commit" or "/collection/id" get appended to this.
QByteArray documentsUrl() {
    return FirebaseProject::endpoint(QStringLiteral("firebase.firestore_endpoint")) + "/projects/" +
           encodePathSegment(FirebaseProject::projectId()) + "/databases/(default)/documents";
}

// The resource name placed inside a write's JSON body, not in the URL, so its parts are joined
// unencoded.
QString documentName(const QString& collection, const QString& id) {
    return QStringLiteral("projects/%1/databases/(default)/documents/%2/%3")
        .arg(FirebaseProject::projectId(), collection, id);
}

CloudError firestoreError(const HttpResponse& response) {
    // A body refused midway (too large, cut short) comes with its status: the text says why.
    if (!response.errorText.isEmpty())
        return CloudError::transport(response);
    const QJsonObject error = googleErrorEnvelope(response.body);
    const QString status = error.value(QStringLiteral("status")).toString();
    QString message = error.value(QStringLiteral("message")).toString();
    if (message.isEmpty())
        message = QStringLiteral("HTTP %1").arg(response.status);
    // A status in the envelope takes precedence over the HTTP status and goes through kebabCode.
    if (!status.isEmpty())
        return {kebabCode(status), message};
    // Only used when the envelope has no status; any status missing from the table, such as a 502
    // with an empty body, yields code "unknown" with message "HTTP 502".
    static const QHash<int, QString> byStatus = {
        {400, QStringLiteral("invalid-argument")},  {401, QStringLiteral("unauthenticated")},
        {403, QStringLiteral("permission-denied")}, {404, QStringLiteral("not-found")},
        {409, QStringLiteral("already-exists")},    {429, QStringLiteral("resource-exhausted")},
        {500, QStringLiteral("internal")},          {503, QStringLiteral("unavailable")},
        {504, QStringLiteral("deadline-exceeded")},
    };
    return {byStatus.value(response.status, QStringLiteral("unknown")), message};
}

// Document ids come back from the store, but they end up in a request path: refuse anything
// that could step out of the collection.
bool isPlainDocumentId(const QString& id) {
    return !id.isEmpty() && !id.contains(QLatin1Char('/')) && id != QLatin1String(".") && id != QLatin1String("..");
}

CloudError notADocumentId() {
    return {QStringLiteral("invalid-argument"), QStringLiteral("Not a document id")};
}

// Names matching the simple identifier pattern go as they are; any other, such as "a.b" or "first
// name", is wrapped in backquotes so it is read as one field rather than a nested path.
QString fieldPathOf(const QString& name) {
    static const QRegularExpression simple(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (simple.match(name).hasMatch())
        return name;
    QString quoted = name;
    // Backslashes are doubled before backquotes are escaped, so the backslash added for a
    // backquote is not doubled again: "x`y" becomes `x\`y`.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('`'), QStringLiteral("\\`"));
    return QLatin1Char('`') + quoted + QLatin1Char('`');
}

// One REQUEST_TIME transform per name, so the service writes its own clock at commit; an empty
// list gives an empty array.
QJsonArray serverTimeTransforms(const QStringList& fields) {
    QJsonArray transforms;
    for (const QString& field : fields)
        transforms.append(QJsonObject{{QStringLiteral("fieldPath"), fieldPathOf(field)},
                                      {QStringLiteral("setToServerValue"), QStringLiteral("REQUEST_TIME")}});
    return transforms;
}

// A query's answer as a worker reads it: the documents, or why there are none.
struct QueryAnswer {
    std::optional<QList<CloudDocument>> documents;
    CloudError error;
};

QueryAnswer readQueryAnswer(const HttpResponse& response) {
    // A transport failure (refused or cut body) takes precedence over anything in the body.
    if (!response.errorText.isEmpty())
        return {std::nullopt, firestoreError(response)};
    const QJsonDocument doc = QJsonDocument::fromJson(response.body);
    // A body holding an error envelope counts as a failure even with a 2xx status.
    const bool refused = !googleErrorEnvelope(response.body).isEmpty();
    if (!response.isSuccess() || !doc.isArray() || refused) {
        CloudError error = firestoreError(response);
        // Only a 2xx answer that is neither an array nor an envelope is reported as "internal";
        // every other failure keeps the code firestoreError derives.
        if (response.isSuccess() && !doc.isArray() && !refused)
            error = {QStringLiteral("internal"), QStringLiteral("Unreadable query answer")};
        return {std::nullopt, error};
    }
    QList<CloudDocument> documents;
    const QJsonArray entries = doc.array();
    for (const QJsonValue entry : entries) {
        // Entries without a document only report progress (or an empty result).
        const QJsonObject document = entry.toObject().value(QStringLiteral("document")).toObject();
        if (document.isEmpty())
            continue;
        CloudDocument parsed;
        // The id is the name's last path segment, so ".../documents/c/abc" gives "abc".
        parsed.id = document.value(QStringLiteral("name")).toString().section(QLatin1Char('/'), -1);
        parsed.fields = decodeFirestoreFields(document.value(QStringLiteral("fields")).toObject());
        documents.append(parsed);
    }
    // An array with no document entries gives an empty list rather than absent documents, so
    // callers can tell no match from a failure.
    return {documents, {}};
}

} // namespace

FirestoreClient& FirestoreClient::instance() {
    static FirestoreClient client;
    return client;
}

void FirestoreClient::runQuery(const QJsonObject& structuredQuery, QObject* context, const DocumentsDone& done) {
    // Checked before anything is sent; the failure still arrives on a later turn through
    // answerSoon, like a network answer.
    if (!FirebaseProject::isConfigured())
        return FirebaseProject::answerSoon(context, [done] { done(std::nullopt, CloudError::notConfigured()); });

    // The caller's object becomes the body's structuredQuery member; no Authorization header is
    // set.
    const QJsonObject query{{QStringLiteral("structuredQuery"), structuredQuery}};
    HttpClient::shared().postJson(encodedUrl(documentsUrl() + ":runQuery"),
                                  QJsonDocument(query).toJson(QJsonDocument::Compact), context,
                                  [context, done](const HttpResponse& response) {
                                      // Parsing and decoding run in readQueryAnswer handed to
                                      // runOffThread, and the result reaches done under the same
                                      // context.
                                      runOffThread(
                                          context, [response] { return readQueryAnswer(response); },
                                          [done](const QueryAnswer& answer) { done(answer.documents, answer.error); });
                                  });
}

void FirestoreClient::commit(const QJsonObject& write, QObject* context, const Done& done) {
    // The token is renewed before the header is read, so the Bearer header carries the fresh
    // token; a renewal error goes straight to done and nothing is posted.
    FirebaseAuth::instance().withFreshToken(context, [write, context, done](const std::optional<CloudError>& error) {
        if (error)
            return done(error);
        HttpOptions options;
        options.headers = FirebaseAuth::instance().authorization(QByteArrayLiteral("Bearer"));
        // Each commit carries exactly one write, so separate calls never succeed or fail together.
        const QByteArray body =
            QJsonDocument(QJsonObject{{QStringLiteral("writes"), QJsonArray{write}}}).toJson(QJsonDocument::Compact);
        HttpClient::shared().postJson(
            encodedUrl(documentsUrl() + ":commit"), body, context,
            [done](const HttpResponse& response) {
                // Any non-2xx answer or transport failure becomes a CloudError; a success body is
                // not read.
                if (!response.isSuccess())
                    return done(firestoreError(response));
                done(std::nullopt);
            },
            options);
    });
}

void FirestoreClient::createDocument(const QString& collection, QVariantMap fields, const QStringList& serverTimeFields,
                                     QObject* context, const Done& done) {
    // The id is generated locally, so this takes the same path and checks as a create with a given
    // id.
    createDocumentWithId(collection, newDocumentId(), std::move(fields), serverTimeFields, context, done);
}

void FirestoreClient::createDocumentWithId(const QString& collection, const QString& id, QVariantMap fields,
                                           const QStringList& serverTimeFields, QObject* context, const Done& done) {
    // The configuration check comes before the id check, so an unconfigured project reports
    // "not-configured" even for a bad id.
    if (!FirebaseProject::isConfigured())
        return FirebaseProject::answerSoon(context, [done] { done(CloudError::notConfigured()); });
    if (!isPlainDocumentId(id))
        return FirebaseProject::answerSoon(context, [done] { done(notADocumentId()); });
    // Server-time fields are dropped from the values so each is set only by its transform, not
    // also written as a plain value.
    for (const QString& field : serverTimeFields)
        fields.remove(field);
    // No updateMask, so the fields given form the whole document; the precondition exists:false
    // makes the commit fail when the id is already taken.
    const QJsonObject write{
        {QStringLiteral("update"), QJsonObject{{QStringLiteral("name"), documentName(collection, id)},
                                               {QStringLiteral("fields"), encodeFirestoreFields(fields)}}},
        {QStringLiteral("updateTransforms"), serverTimeTransforms(serverTimeFields)},
        {QStringLiteral("currentDocument"), QJsonObject{{QStringLiteral("exists"), false}}}};
    commit(write, context, std::move(done));
}

void FirestoreClient::updateDocument(const QString& collection, const QString& id, QVariantMap fields,
                                     const QStringList& serverTimeFields, QObject* context, const Done& done) {
    if (!FirebaseProject::isConfigured())
        return FirebaseProject::answerSoon(context, [done] { done(CloudError::notConfigured()); });
    if (!isPlainDocumentId(id))
        return FirebaseProject::answerSoon(context, [done] { done(notADocumentId()); });
    // Removed before the mask is built, so a server-time field is set by its transform and never
    // masked as a plain value.
    for (const QString& field : serverTimeFields)
        fields.remove(field);
    // The mask names exactly the fields passed, so every other stored field stays.
    QJsonArray mask;
    // With fields {score, note} the mask is ["score", "note"], and any other stored field keeps
    // its value.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        mask.append(fieldPathOf(it.key()));
    // The precondition exists:true makes the commit fail rather than create the document when the
    // id is absent.
    const QJsonObject write{
        {QStringLiteral("update"), QJsonObject{{QStringLiteral("name"), documentName(collection, id)},
                                               {QStringLiteral("fields"), encodeFirestoreFields(fields)}}},
        {QStringLiteral("updateMask"), QJsonObject{{QStringLiteral("fieldPaths"), mask}}},
        {QStringLiteral("updateTransforms"), serverTimeTransforms(serverTimeFields)},
        {QStringLiteral("currentDocument"), QJsonObject{{QStringLiteral("exists"), true}}}};
    commit(write, context, std::move(done));
}

void FirestoreClient::deleteDocument(const QString& collection, const QString& id, QObject* context, const Done& done) {
    if (!FirebaseProject::isConfigured())
        return FirebaseProject::answerSoon(context, [done] { done(CloudError::notConfigured()); });
    if (!isPlainDocumentId(id))
        return FirebaseProject::answerSoon(context, [done] { done(notADocumentId()); });
    // Both segments are percent-encoded, "/" included, so the collection and id cannot add path
    // segments; the address is built before token renewal starts.
    const QUrl url = encodedUrl(documentsUrl() + '/' + encodePathSegment(collection) + '/' + encodePathSegment(id));
    // Unlike commit this sends a DELETE to the document's own address, with the same renewal and
    // Bearer header.
    FirebaseAuth::instance().withFreshToken(context, [url, context, done](const std::optional<CloudError>& error) {
        if (error)
            return done(error);
        HttpOptions options;
        options.headers = FirebaseAuth::instance().authorization(QByteArrayLiteral("Bearer"));
        HttpClient::shared().deleteResource(
            url, context,
            [done](const HttpResponse& response) {
                if (!response.isSuccess())
                    return done(firestoreError(response));
                done(std::nullopt);
            },
            options);
    });
}

QString FirestoreClient::newDocumentId() {
    // Bytes of 248 and above are dropped so that no character is favoured (248 = 4 * 62).
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString id;
    while (id.size() < 20) {
        // Only the low byte of each 32-bit draw is used; rejected bytes are redrawn, so a call
        // takes on average about 20 * 256 / 248, roughly 20.6, draws.
        const quint32 byte = QRandomGenerator::system()->generate() & 0xFF;
        if (byte < 248)
            id.append(QLatin1Char(alphabet[byte % 62]));
    }
    return id;
}

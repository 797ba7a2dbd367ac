/*
 * Tests the cloud backend's requests and replies against a local HTTP server that takes the place
 * of each remote endpoint. `configure` points every endpoint setting at that server, and each test
 * registers handlers, calls one backend operation and waits on the event loop for its callback. It
 * then checks the recorded requests: path, headers, JSON body, and the raw target kept by
 * `TargetLog`. `CloudBackendTestAccess` reaches the backend singleton's session fields and value
 * codec directly. Because that singleton's session outlives each test, `init` clears it before
 * every one.
 */
#include "app/core/CloudBackend.h"
#include "platform/Settings.h"
#include "support/CloudOutcome.h"
#include "support/LoopbackServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <mutex>

// Reaches the backend's private state and wire helpers.
class CloudBackendTestAccess {
public:
    // Every test shares this one instance, so session fields set by `signInAs` or a real sign-in
    // carry over until `reset` runs.
    static CloudBackend& backend() { return CloudBackend::instance(); }
    static void reset() { backend().clearSession(); }
    // Plants a session with no request to the auth endpoint. `expiresInSecs` is measured from now,
    // so 240 puts the token near its end and -10 makes it already expired, which is how the
    // renewal tests start.
    static void signInAs(const QString& uid, const QString& idToken, qint64 expiresInSecs) {
        backend().m_user = CloudUser{uid, QStringLiteral("admin@example.com"), std::nullopt};
        backend().m_idToken = idToken;
        backend().m_refreshToken = QStringLiteral("refresh-1");
        backend().m_tokenExpiry = QDateTime::currentDateTimeUtc().addSecs(expiresInSecs);
    }
    static QString idToken() { return backend().m_idToken; }
    // `encode` and `decode` work with single typed value objects such as {"stringValue":"x"}, not
    // whole documents.
    static QJsonObject encode(const QVariant& value) { return CloudBackend::encodeValue(value); }
    static QVariant decode(const QJsonObject& value) { return CloudBackend::decodeValue(value); }
    // Calls the backend's own document-id generator, which `addUpdate` also uses to name new
    // documents.
    static QString newId() { return CloudBackend::newDocumentId(); }
};

namespace {

const QString ProjectId = QStringLiteral("demo-tavrin");
const QString Bucket = QStringLiteral("demo-tavrin.appspot.com");

void configure(const LoopbackServer& server) {
    // The server's root URL, used as the base for every endpoint. Auth, token, document and
    // storage calls then all reach this one local server and never the network.
    const QString base = server.url(QString()).toString();
    Settings::setForTesting(QStringLiteral("firebase.api_key"), QStringLiteral("test-api-key"));
    Settings::setForTesting(QStringLiteral("firebase.project_id"), ProjectId);
    Settings::setForTesting(QStringLiteral("firebase.storage_bucket"), Bucket);
    Settings::setForTesting(QStringLiteral("firebase.auth_endpoint"), base + QStringLiteral("/identitytoolkit/v1"));
    Settings::setForTesting(QStringLiteral("firebase.token_endpoint"), base + QStringLiteral("/securetoken/v1"));
    Settings::setForTesting(QStringLiteral("firebase.firestore_endpoint"), base + QStringLiteral("/v1"));
    Settings::setForTesting(QStringLiteral("firebase.storage_endpoint"), base + QStringLiteral("/v0"));
}

// Clears only these three keys and leaves the endpoint URLs set. The test that calls it therefore
// shows that these keys alone decide whether the backend is configured.
void unconfigure() {
    for (const char* key : {"firebase.api_key", "firebase.project_id", "firebase.storage_bucket"})
        Settings::setForTesting(QString::fromLatin1(key), QString());
}

QJsonObject json(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object();
}

// The document root the backend builds from `ProjectId` under the "(default)" database. Query,
// commit and delete paths are checked against it.
const QString DocumentsPath = QStringLiteral("/v1/projects/demo-tavrin/databases/(default)/documents");

// Raw request targets as they came over the wire (httplib decodes `path`).
struct TargetLog {
    // The server's handlers fill the list while the test reads it through `all`, so both sides
    // take this lock.
    std::mutex mutex;
    QList<QByteArray> targets;
    void add(const httplib::Request& request) {
        std::lock_guard lock(mutex);
        targets.append(QByteArray::fromStdString(request.target));
    }
    QList<QByteArray> all() {
        std::lock_guard lock(mutex);
        // Returns a copy, so the caller can iterate it while further requests arrive.
        return targets;
    }
};

} // namespace

class TestCloudBackend : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Starts each test signed out. Session state left by the previous test would otherwise add or
    // drop Authorization headers and token refreshes.
    void init() { CloudBackendTestAccess::reset(); }

    void everyOperationFailsWhenNotConfigured();

    void downloadKeepsTheSlashEncoded();
    void downloadFailures_data();
    void downloadFailures();
    void downloadWithoutNetworkFails();

    void typedValuesDecode_data();
    void typedValuesDecode();
    void typedValuesEncode();
    void generatedIdsLookLikeTheSdks();

    void queryAsksForUpdatesNewestFirst();
    void queryErrorsCarryTheStatus();
    void addCreatesWithServerTime();
    void reportWritesOnlyPostIdAndServerTime();
    void updateMasksExactlyThePassedFields();
    void deleteAddressesTheDocument();
    void foreignIdsNeverReachThePath();

    void tokenIsRenewedBeforeItRunsOut();
    void endedSessionSignsOut();
    void signInErrorCodes_data();
    void signInErrorCodes();
    void signInKeepsTheKeyOutOfTheAddress();

    void uploadSendsTheFileWithProgress();
    void uploadReadsTheTokenFromMetadataWhenMissing();
};

// All nine public operations report "not-configured" once the key settings are empty, and none of
// them sends a request.
void TestCloudBackend::everyOperationFailsWhenNotConfigured() {
    LoopbackServer server;
    server.start();
    configure(server);
    unconfigure();
    auto& backend = CloudBackendTestAccess::backend();
    QVERIFY(!backend.isConfigured());

    QStringList codes;
    int calls = 0;
    // Each callback goes through `note`, so `calls` counts the answers and `codes` keeps them in
    // arrival order for the single comparison at the end.
    auto note = [&](const CloudError& error) {
        codes.append(error.code);
        ++calls;
    };
    QObject context;
    backend.signIn(QStringLiteral("a@b.c"), QStringLiteral("pw"), &context, [&](auto e) { note(*e); });
    backend.signOut(&context, [&](auto e) { note(*e); });
    backend.fetchUpdates(&context, [&](auto docs, auto e) {
        QVERIFY(!docs);
        note(e);
    });
    backend.addUpdate({}, &context, [&](auto e) { note(*e); });
    backend.updateUpdate(QStringLiteral("x"), {}, &context, [&](auto e) { note(*e); });
    backend.deleteUpdate(QStringLiteral("x"), &context, [&](auto e) { note(*e); });
    backend.reportUpdate(QStringLiteral("x"), &context, [&](auto e) { note(*e); });
    backend.downloadObject(QStringLiteral("data/keys.env"), &context, [&](auto bytes, auto e) {
        QVERIFY(!bytes);
        note(e);
    });
    backend.uploadFile(QStringLiteral("updates/1"), QStringLiteral(__FILE__), &context, {}, [&](auto url, auto e) {
        QVERIFY(!url);
        note(e);
    });
    // Answers arrive on the next turn, never inside the call.
    QCOMPARE(calls, 0);
    // Spins the event loop until all nine deferred answers have come in.
    QTRY_COMPARE(calls, 9);
    QCOMPARE(codes, QStringList(9, QStringLiteral("not-configured")));
    // Zero requests proves the check runs before any request is built, including the token-refresh
    // step of the write calls.
    QCOMPARE(server.requestCount(), 0);
    // The failed `signIn` must leave no user behind.
    QVERIFY(!backend.currentUser());
}

void TestCloudBackend::downloadKeepsTheSlashEncoded() {
    LoopbackServer server;
    TargetLog log;
    // The handler answers every GET with the same small key file, so only the logged target tells
    // whether the address was built right.
    server.http().Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
        log.add(request);
        response.set_content("GEMINI_API_KEY=abc\n", "application/octet-stream");
    });
    server.start();
    configure(server);

    std::optional<QByteArray> received;
    bool finished = false;
    QObject context;
    CloudBackendTestAccess::backend().downloadObject(QStringLiteral("data/keys.env"), &context, [&](auto bytes, auto) {
        received = bytes;
        finished = true;
    });
    QTRY_VERIFY(finished);
    QCOMPARE(received.value_or(QByteArray()), QByteArrayLiteral("GEMINI_API_KEY=abc\n"));
    // The object name's slash must reach the wire as %2F inside a single path segment. httplib's
    // decoded `path` would show "/", which is why the raw target is compared.
    QCOMPARE(log.all(), QList<QByteArray>{"/v0/b/demo-tavrin.appspot.com/o/data%2Fkeys.env?alt=media"});
}

void TestCloudBackend::downloadFailures_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("code");
    // Exactly `MaxDownloadBytes` succeeds and one byte more fails with "too-large", so the limit
    // is inclusive.
    QTest::newRow("exactly the limit") << 200 << CloudBackend::MaxDownloadBytes << QString();
    QTest::newRow("one byte over the limit") << 200 << CloudBackend::MaxDownloadBytes + 1 << "too-large";
    // An empty `code` marks the one row expected to succeed. Any other row names the error code
    // the download must report.
    QTest::newRow("missing object") << 404 << qint64(0) << "object-not-found";
    QTest::newRow("refused by the rules") << 403 << qint64(30) << "unauthorized";
    // A 200 reply with an empty body still fails, with "no-data", so empty bytes never count as a
    // download.
    QTest::newRow("empty object") << 200 << qint64(0) << "no-data";
}

void TestCloudBackend::downloadFailures() {
    QFETCH(int, status);
    QFETCH(qint64, size);
    QFETCH(QString, code);

    LoopbackServer server;
    // The body is built once, outside the handler, and captured by reference. The limit rows make
    // it as large as `MaxDownloadBytes`.
    const std::string body(size_t(size), 'k');
    server.http().Get(".*", [&](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        response.set_content(body, "application/octet-stream");
    });
    server.start();
    configure(server);

    bool finished = false;
    std::optional<QByteArray> bytes;
    CloudError error;
    QObject context;
    CloudBackendTestAccess::backend().downloadObject(QStringLiteral("data/training.txt"), &context,
                                                     [&](auto b, auto e) {
                                                         bytes = b;
                                                         error = e;
                                                         finished = true;
                                                     });
    // The longer timeout leaves room to transfer the limit-sized bodies.
    QTRY_VERIFY_WITH_TIMEOUT(finished, 20000);
    if (code.isEmpty()) {
        QVERIFY(bytes);
        // On success the whole body must arrive, byte count equal to the served size.
        QCOMPARE(bytes->size(), size);
    } else {
        QVERIFY(!bytes);
        QCOMPARE(error.code, code);
    }
}

// A refused connection surfaces as "network-request-failed" with no bytes.
void TestCloudBackend::downloadWithoutNetworkFails() {
    // Port 1 on the loopback address: nothing listens there, the connection is refused.
    const QUrl closed(QStringLiteral("http://127.0.0.1:1"));
    Settings::setForTesting(QStringLiteral("firebase.api_key"), QStringLiteral("k"));
    Settings::setForTesting(QStringLiteral("firebase.project_id"), ProjectId);
    Settings::setForTesting(QStringLiteral("firebase.storage_bucket"), Bucket);
    // Only the storage endpoint and the three key settings are set, since a download needs nothing
    // else.
    Settings::setForTesting(QStringLiteral("firebase.storage_endpoint"), closed.toString() + QStringLiteral("/v0"));

    bool finished = false;
    std::optional<QByteArray> bytes;
    CloudError error;
    QObject context;
    CloudBackendTestAccess::backend().downloadObject(QStringLiteral("data/keys.env"), &context, [&](auto b, auto e) {
        bytes = b;
        error = e;
        finished = true;
    });
    QTRY_VERIFY(finished);
    QVERIFY(!bytes);
    QCOMPARE(error.code, QStringLiteral("network-request-failed"));
}

void TestCloudBackend::typedValuesDecode_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QVariant>("expected");
    // Every timestamp row is an offset from this UTC instant, so each row's expected value shows
    // what the parser keeps.
    const QDateTime base(QDate(2026, 12, 15), QTime(1, 57, 6), Qt::UTC);
    QTest::newRow("string") << QByteArray(R"({"stringValue":"héllo"})") << QVariant(QStringLiteral("héllo"));
    QTest::newRow("null") << QByteArray(R"({"nullValue":null})") << QVariant();
    QTest::newRow("timestamp, no fraction")
        << QByteArray(R"({"timestampValue":"2026-12-15T01:57:06Z"})") << QVariant(base);
    QTest::newRow("timestamp, 3 digits") << QByteArray(R"({"timestampValue":"2026-12-15T01:57:06.123Z"})")
                                         << QVariant(base.addMSecs(123));
    // Fraction digits past milliseconds are cut off, not rounded. ".123456" gives 123 ms, and row
    // ".987654321" below gives 987 ms.
    QTest::newRow("timestamp, 6 digits") << QByteArray(R"({"timestampValue":"2026-12-15T01:57:06.123456Z"})")
                                         << QVariant(base.addMSecs(123));
    QTest::newRow("timestamp, 9 digits") << QByteArray(R"({"timestampValue":"2026-12-15T01:57:06.987654321Z"})")
                                         << QVariant(base.addMSecs(987));
    // A single fraction digit is read as tenths, so ".5" is 500 ms and not 5 ms.
    QTest::newRow("timestamp, 1 digit") << QByteArray(R"({"timestampValue":"2026-12-15T01:57:06.5Z"})")
                                        << QVariant(base.addMSecs(500));
    // 07:27:06 at +05:30 is 01:57:06 UTC, the same instant as `base`.
    QTest::newRow("timestamp with offset")
        << QByteArray(R"({"timestampValue":"2026-12-15T07:27:06+05:30"})") << QVariant(base);
    // Unparseable text decodes to a null QVariant rather than failing the whole document.
    QTest::newRow("malformed timestamp") << QByteArray(R"({"timestampValue":"yesterday"})") << QVariant();
    // The integer arrives as a JSON string. 9007199254740993 is one past 2^53, which a double
    // cannot hold exactly, so the row fails if the value passes through a double.
    QTest::newRow("integer as string") << QByteArray(R"({"integerValue":"9007199254740993"})")
                                       << QVariant(qint64(9007199254740993LL));
    QTest::newRow("boolean") << QByteArray(R"({"booleanValue":true})") << QVariant(true);
    // An array value with no "values" key still decodes to an empty list, not to null.
    QTest::newRow("empty array") << QByteArray(R"({"arrayValue":{}})") << QVariant(QVariantList());
    QTest::newRow("map") << QByteArray(R"({"mapValue":{"fields":{"a":{"stringValue":"b"}}}})")
                         << QVariant(QVariantMap{{QStringLiteral("a"), QStringLiteral("b")}});
}

void TestCloudBackend::typedValuesDecode() {
    QFETCH(QByteArray, value);
    QFETCH(QVariant, expected);
    const QVariant decoded = CloudBackendTestAccess::decode(json(value));
    QCOMPARE(decoded, expected);
    // QDateTime equality compares instants, so an offset result would still pass the first check.
    // This second check pins the spec to UTC.
    if (expected.typeId() == QMetaType::QDateTime)
        QCOMPARE(decoded.toDateTime().timeSpec(), Qt::UTC);
}

void TestCloudBackend::typedValuesEncode() {
    // 15:07:00.042 at one hour ahead of UTC is 14:07:00.042Z, the value the next line expects.
    const QDateTime local(QDate(2025, 1, 5), QTime(15, 7, 0, 42), Qt::OffsetFromUTC, 3600);
    const QJsonObject time = CloudBackendTestAccess::encode(local);
    QCOMPARE(time.value(QStringLiteral("timestampValue")).toString(), QStringLiteral("2025-01-05T14:07:00.042Z"));
    // Decoding gives back a UTC value for the same instant, and that compares equal to the offset
    // original.
    QCOMPARE(CloudBackendTestAccess::decode(time).toDateTime(), local);

    QCOMPARE(CloudBackendTestAccess::encode(QStringLiteral("x")), json(R"({"stringValue":"x"})"));
    // A null QString is written as an empty string, not as nullValue. Only an invalid QVariant
    // becomes nullValue.
    QCOMPARE(CloudBackendTestAccess::encode(QString()), json(R"({"stringValue":""})"));
    QCOMPARE(CloudBackendTestAccess::encode(QVariant()), json(R"({"nullValue":null})"));
    // Integers go out as decimal strings, matching the decode side.
    QCOMPARE(CloudBackendTestAccess::encode(qint64(7)), json(R"({"integerValue":"7"})"));
}

void TestCloudBackend::generatedIdsLookLikeTheSdks() {
    // Twenty characters from the 62 letters and digits. The set must end with 200 distinct ids, so
    // no duplicates show up in this many draws.
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9]{20}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = CloudBackendTestAccess::newId();
        QVERIFY2(shape.match(id).hasMatch(), qPrintable(id));
        seen.insert(id);
    }
    QCOMPARE(seen.size(), 200);
}

void TestCloudBackend::queryAsksForUpdatesNewestFirst() {
    LoopbackServer server;
    server.http().Post(".*", [](const httplib::Request&, httplib::Response& response) {
        // Mimics a streamed query reply: a lone readTime entry, two documents and a closing done
        // entry. Only the elements that hold a "document" become results.
        response.set_content(R"([
            {"readTime":"2026-12-15T01:00:00Z"},
            {"document":{"name":"projects/demo-tavrin/databases/(default)/documents/updates/NEWER",
                         "fields":{"title":{"stringValue":"Exam dates"},
                                   "timestamp":{"timestampValue":"2026-12-15T01:57:06.123456Z"}}},
             "readTime":"2026-12-15T01:00:00Z"},
            {"document":{"name":"projects/demo-tavrin/databases/(default)/documents/updates/OLDER"}},
            {"done":true}
        ])",
                             "application/json");
    });
    server.start();
    configure(server);
    // A session is planted to show that even a signed-in user reads the feed with no token.
    CloudBackendTestAccess::signInAs(QStringLiteral("uid-1"), QStringLiteral("token-1"), 3600);

    std::optional<QList<CloudDocument>> docs;
    bool finished = false;
    QObject context;
    CloudBackendTestAccess::backend().fetchUpdates(&context, [&](auto d, auto) {
        docs = d;
        finished = true;
    });
    QTRY_VERIFY(finished);
    QVERIFY(docs);
    // The readTime-only and done entries are skipped, leaving the two documents in the order the
    // server sent them.
    QCOMPARE(docs->size(), 2);
    // The id is the last segment of the document's full resource name.
    QCOMPARE(docs->at(0).id, QStringLiteral("NEWER"));
    QCOMPARE(docs->at(0).fields.value(QStringLiteral("title")).toString(), QStringLiteral("Exam dates"));
    // The six-digit fraction is cut to 123 ms, as in the decode rows.
    QCOMPARE(docs->at(0).fields.value(QStringLiteral("timestamp")).toDateTime(),
             QDateTime(QDate(2026, 12, 15), QTime(1, 57, 6, 123), Qt::UTC));
    QCOMPARE(docs->at(1).id, QStringLiteral("OLDER"));
    // A document without "fields" gives an empty map rather than an error.
    QVERIFY(docs->at(1).fields.isEmpty());

    const auto request = server.lastRequest();
    QVERIFY(request);
    QCOMPARE(request->path, (DocumentsPath + QStringLiteral(":runQuery")).toUtf8());
    QVERIFY2(request->header("Authorization").isEmpty(), "reads of the public feed go without a token");
    // The newest-first order is asked of the server through orderBy on timestamp, DESCENDING. The
    // client does not sort the results.
    QCOMPARE(json(request->body), json(R"({"structuredQuery":{"from":[{"collectionId":"updates"}],
        "orderBy":[{"field":{"fieldPath":"timestamp"},"direction":"DESCENDING"}]}})"));
}

void TestCloudBackend::queryErrorsCarryTheStatus() {
    LoopbackServer server;
    server.http().Post(".*", [](const httplib::Request&, httplib::Response& response) {
        // The error comes wrapped in a one-element array, the form of a streamed query error,
        // along with a non-200 status.
        response.status = 403;
        response.set_content(
            R"([{"error":{"code":403,"message":"Missing or insufficient permissions.","status":"PERMISSION_DENIED"}}])",
            "application/json");
    });
    server.start();
    configure(server);

    std::optional<QList<CloudDocument>> docs;
    CloudError error;
    bool finished = false;
    QObject context;
    CloudBackendTestAccess::backend().fetchUpdates(&context, [&](auto d, auto e) {
        docs = d;
        error = e;
        finished = true;
    });
    QTRY_VERIFY(finished);
    QVERIFY(!docs);
    // The body's status PERMISSION_DENIED is reported as "permission-denied", and the server's
    // message is passed through unchanged.
    QCOMPARE(error.code, QStringLiteral("permission-denied"));
    QCOMPARE(error.message, QStringLiteral("Missing or insufficient permissions."));
}

namespace {

// A Firestore stand-in that accepts every commit and delete, started, with the
// backend pointed at it. Routes added before this stay ahead of its catch-alls.
void serveWrites(LoopbackServer& server) {
    server.http().Post(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"writeResults":[{"updateTime":"2026-12-15T01:00:00Z"}],
                                 "commitTime":"2026-12-15T01:00:00Z"})",
                             "application/json");
    });
    server.http().Delete(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{}", "application/json");
    });
    server.start();
    configure(server);
}

QJsonObject onlyWrite(const LoopbackServer::Request& request) {
    const QJsonArray writes = json(request.body).value(QStringLiteral("writes")).toArray();
    // Returns an empty object unless the commit holds exactly one write. Any extra write then
    // fails the field checks that follow.
    return writes.size() == 1 ? writes.first().toObject() : QJsonObject();
}

// The transform that sets "timestamp" to the server's request time. The add, report and update
// writes must all carry it.
const QJsonArray ServerTimeTransform =
    QJsonDocument::fromJson(R"([{"fieldPath":"timestamp","setToServerValue":"REQUEST_TIME"}])").array();

} // namespace

void TestCloudBackend::addCreatesWithServerTime() {
    LoopbackServer server;
    serveWrites(server);
    // Writes need a session, and this token must come back as the Bearer header.
    CloudBackendTestAccess::signInAs(QStringLiteral("uid-1"), QStringLiteral("token-1"), 3600);

    Outcome outcome;
    QObject context;
    CloudBackendTestAccess::backend().addUpdate({{QStringLiteral("title"), QStringLiteral("Hello")},
                                                 {QStringLiteral("description"), QStringLiteral("World")},
                                                 {QStringLiteral("url"), QString()},
                                                 {QStringLiteral("authorId"), QStringLiteral("uid-1")}},
                                                &context, recordInto(outcome));
    QTRY_VERIFY(outcome.finished);
    QVERIFY(!outcome.error);

    const auto request = server.lastRequest();
    QVERIFY(request);
    QCOMPARE(request->path, (DocumentsPath + QStringLiteral(":commit")).toUtf8());
    QCOMPARE(request->header("Authorization"), QByteArrayLiteral("Bearer token-1"));
    const QJsonObject write = onlyWrite(*request);
    const QJsonObject update = write.value(QStringLiteral("update")).toObject();
    // The new document's id is generated on the client and sent in the name. The shape matches
    // `newDocumentId`'s 20 characters.
    static const QRegularExpression name(
        QStringLiteral("^projects/demo-tavrin/databases/\\(default\\)/documents/updates/[A-Za-z0-9]{20}$"));
    QVERIFY2(name.match(update.value(QStringLiteral("name")).toString()).hasMatch(),
             qPrintable(update.value(QStringLiteral("name")).toString()));
    // The fields go out exactly as passed, with no timestamp among them. An empty url is sent as
    // an empty string.
    QCOMPARE(update.value(QStringLiteral("fields")).toObject(), json(R"({"title":{"stringValue":"Hello"},
        "description":{"stringValue":"World"},"url":{"stringValue":""},"authorId":{"stringValue":"uid-1"}})"));
    QCOMPARE(write.value(QStringLiteral("updateTransforms")).toArray(), ServerTimeTransform);
    // exists:false turns the write into a create only, so a clashing generated id fails instead of
    // overwriting a document.
    QCOMPARE(write.value(QStringLiteral("currentDocument")).toObject(), json(R"({"exists":false})"));
    // An add replaces nothing, so it carries no mask.
    QVERIFY(!write.contains(QStringLiteral("updateMask")));
}

void TestCloudBackend::reportWritesOnlyPostIdAndServerTime() {
    LoopbackServer server;
    serveWrites(server);

    // Anyone may report: nobody is signed in here.
    Outcome outcome;
    QObject context;
    // No session is planted here, and `init` has cleared any earlier one.
    CloudBackendTestAccess::backend().reportUpdate(QStringLiteral("POST123"), &context, recordInto(outcome));
    QTRY_VERIFY(outcome.finished);
    QVERIFY(!outcome.error);

    const auto request = server.lastRequest();
    QVERIFY(request);
    // The report goes out with no token, which matches anyone being allowed to report.
    QVERIFY(request->header("Authorization").isEmpty());
    const QJsonObject write = onlyWrite(*request);
    const QJsonObject update = write.value(QStringLiteral("update")).toObject();
    QVERIFY(update.value(QStringLiteral("name"))
                .toString()
                .startsWith(QStringLiteral("projects/demo-tavrin/databases/(default)/documents/reported/")));
    // Only the post id is stored, and the report time comes from the transform.
    QCOMPARE(update.value(QStringLiteral("fields")).toObject(), json(R"({"postId":{"stringValue":"POST123"}})"));
    QCOMPARE(write.value(QStringLiteral("updateTransforms")).toArray(), ServerTimeTransform);
    QCOMPARE(write.value(QStringLiteral("currentDocument")).toObject(), json(R"({"exists":false})"));
}

void TestCloudBackend::updateMasksExactlyThePassedFields() {
    LoopbackServer server;
    serveWrites(server);
    CloudBackendTestAccess::signInAs(QStringLiteral("uid-1"), QStringLiteral("token-1"), 3600);

    Outcome outcome;
    QObject context;
    CloudBackendTestAccess::backend().updateUpdate(QStringLiteral("DOC1"),
                                                   {{QStringLiteral("title"), QStringLiteral("T")},
                                                    {QStringLiteral("description"), QStringLiteral("D")},
                                                    {QStringLiteral("url"), QString()},
                                                    {QStringLiteral("authorId"), QStringLiteral("uid-1")},
                                                    {QStringLiteral("timestamp"), QDateTime::currentDateTimeUtc()}},
                                                   &context, recordInto(outcome));
    QTRY_VERIFY(outcome.finished);
    QVERIFY(!outcome.error);

    const auto request = server.lastRequest();
    QVERIFY(request);
    const QJsonObject write = onlyWrite(*request);
    QCOMPARE(write.value(QStringLiteral("update")).toObject().value(QStringLiteral("name")).toString(),
             QStringLiteral("projects/demo-tavrin/databases/(default)/documents/updates/DOC1"));
    // No imageUrl in the mask: a stored picture stays. The timestamp is the server's, never the client's.
    QStringList mask;
    // The order of the mask is not fixed, so the paths are sorted before comparing.
    for (const QJsonValue& path :
         write.value(QStringLiteral("updateMask")).toObject().value(QStringLiteral("fieldPaths")).toArray())
        mask.append(path.toString());
    mask.sort();
    QCOMPARE(mask, (QStringList{QStringLiteral("authorId"), QStringLiteral("description"), QStringLiteral("title"),
                                QStringLiteral("url")}));
    QVERIFY(!write.value(QStringLiteral("update"))
                 .toObject()
                 .value(QStringLiteral("fields"))
                 .toObject()
                 .contains(QStringLiteral("timestamp")));
    QCOMPARE(write.value(QStringLiteral("updateTransforms")).toArray(), ServerTimeTransform);
    // exists:true makes the update fail on a missing document rather than creating one.
    QCOMPARE(write.value(QStringLiteral("currentDocument")).toObject(), json(R"({"exists":true})"));
}

void TestCloudBackend::deleteAddressesTheDocument() {
    LoopbackServer server;
    serveWrites(server);
    CloudBackendTestAccess::signInAs(QStringLiteral("uid-1"), QStringLiteral("token-1"), 3600);

    Outcome outcome;
    QObject context;
    CloudBackendTestAccess::backend().deleteUpdate(QStringLiteral("DOC1"), &context, recordInto(outcome));
    QTRY_VERIFY(outcome.finished);
    QVERIFY(!outcome.error);
    const auto request = server.lastRequest();
    QVERIFY(request);
    // A delete is a plain HTTP DELETE on the document's path, not a commit.
    QCOMPARE(request->method, QByteArrayLiteral("DELETE"));
    QCOMPARE(request->path, (DocumentsPath + QStringLiteral("/updates/DOC1")).toUtf8());
    QCOMPARE(request->header("Authorization"), QByteArrayLiteral("Bearer token-1"));
}

// Ids that would move the request path to another collection are refused before any request.
void TestCloudBackend::foreignIdsNeverReachThePath() {
    LoopbackServer server;
    serveWrites(server);

    QObject context;
    Outcome removed, updated;
    // No session is planted, yet both calls fail with "invalid-argument", so the id check comes
    // before any token handling.
    CloudBackendTestAccess::backend().deleteUpdate(QStringLiteral("../reported/X"), &context, recordInto(removed));
    CloudBackendTestAccess::backend().updateUpdate(QStringLiteral(".."), {}, &context, recordInto(updated));
    QTRY_VERIFY(removed.finished && updated.finished);
    QCOMPARE(removed.error->code, QStringLiteral("invalid-argument"));
    QCOMPARE(updated.error->code, QStringLiteral("invalid-argument"));
    // Zero requests shows that neither a refresh nor a write was attempted.
    QCOMPARE(server.requestCount(), 0);
}

void TestCloudBackend::tokenIsRenewedBeforeItRunsOut() {
    LoopbackServer server;
    // Registered first: httplib takes the first route that matches.
    server.http().Post("/securetoken/v1/token", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"id_token":"token-2","access_token":"token-2","expires_in":"3600",
                                 "refresh_token":"refresh-2","token_type":"Bearer","user_id":"uid-1"})",
                             "application/json");
    });
    serveWrites(server);
    // Four minutes left: inside the renewal margin.
    CloudBackendTestAccess::signInAs(QStringLiteral("uid-1"), QStringLiteral("token-1"), 240);

    Outcome outcome;
    QObject context;
    // The delete must first renew the token, then go out with the new one.
    CloudBackendTestAccess::backend().deleteUpdate(QStringLiteral("DOC1"), &context, recordInto(outcome));
    QTRY_VERIFY(outcome.finished);
    QVERIFY(!outcome.error);

    const auto requests = server.requests();
    // Exactly two requests: one refresh, then the delete. The write is not tried with the old
    // token first.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].path, QByteArrayLiteral("/securetoken/v1/token"));
    // The refresh is a form post with grant_type and the stored refresh token, and the API key
    // goes in a header.
    QCOMPARE(requests[0].param(QStringLiteral("grant_type")), QStringLiteral("refresh_token"));
    QCOMPARE(requests[0].param(QStringLiteral("refresh_token")), QStringLiteral("refresh-1"));
    QCOMPARE(requests[0].header("x-goog-api-key"), QByteArrayLiteral("test-api-key"));
    QCOMPARE(requests[1].header("Authorization"), QByteArrayLiteral("Bearer token-2"));

    // A fresh token is not renewed again.
    server.clearRequests();
    Outcome again;
    CloudBackendTestAccess::backend().deleteUpdate(QStringLiteral("DOC1"), &context, recordInto(again));
    QTRY_VERIFY(again.finished);
    // The renewed token expires in 3600 s, well outside the margin, so only the delete goes out.
    QCOMPARE(server.requestCount(), 1);
}

void TestCloudBackend::endedSessionSignsOut() {
    LoopbackServer server;
    // Registered first: httplib takes the first route that matches.
    server.http().Post("/securetoken/v1/token", [](const httplib::Request&, httplib::Response& response) {
        response.status = 400;
        response.set_content(R"({"error":{"code":400,"message":"TOKEN_EXPIRED"}})", "application/json");
    });
    serveWrites(server);
    // The token already expired ten seconds ago, so a refresh is needed before any write.
    CloudBackendTestAccess::signInAs(QStringLiteral("uid-1"), QStringLiteral("token-1"), -10);

    Outcome outcome;
    QObject context;
    CloudBackendTestAccess::backend().addUpdate({{QStringLiteral("title"), QStringLiteral("T")}}, &context,
                                                recordInto(outcome));
    QTRY_VERIFY(outcome.finished);
    QVERIFY(outcome.error);
    // TOKEN_EXPIRED from the refresh becomes "user-token-expired", and the session is cleared as
    // well.
    QCOMPARE(outcome.error->code, QStringLiteral("user-token-expired"));
    QVERIFY(!CloudBackendTestAccess::backend().currentUser());
    QCOMPARE(server.requestCount(), 1); // the write never left with the dead token
}

void TestCloudBackend::signInErrorCodes_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("code");
    // The code comes from the message, including when detail follows after " : ".
    QTest::newRow("unknown e-mail") << QByteArray("EMAIL_NOT_FOUND") << "user-not-found";
    QTest::newRow("wrong password") << QByteArray("INVALID_PASSWORD") << "wrong-password";
    QTest::newRow("enumeration protection") << QByteArray("INVALID_LOGIN_CREDENTIALS") << "invalid-credential";
    QTest::newRow("throttled, with detail")
        << QByteArray("TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled")
        << "too-many-requests";
    QTest::newRow("disabled") << QByteArray("USER_DISABLED") << "user-disabled";
    // This code has no row of its own and still comes out lowercase with dashes, as WEAK_PASSWORD
    // becomes weak-password.
    QTest::newRow("other code, with detail")
        << QByteArray("WEAK_PASSWORD : Password should be at least 6 characters") << "weak-password";
}

void TestCloudBackend::signInErrorCodes() {
    QFETCH(QByteArray, message);
    QFETCH(QString, code);
    LoopbackServer server;
    server.http().Post(".*", [&](const httplib::Request&, httplib::Response& response) {
        response.status = 400;
        // The message is spliced into the JSON body as it stands, so each row's text becomes
        // error.message.
        response.set_content(R"({"error":{"code":400,"message":")" + message.toStdString() + R"("}})",
                             "application/json");
    });
    server.start();
    configure(server);

    Outcome outcome;
    QObject context;
    CloudBackendTestAccess::backend().signIn(QStringLiteral("a@example.com"), QStringLiteral("pw"), &context,
                                             recordInto(outcome));
    QTRY_VERIFY(outcome.finished);
    QVERIFY(outcome.error);
    QCOMPARE(outcome.error->code, code);
    // A failed sign-in leaves no user.
    QVERIFY(!CloudBackendTestAccess::backend().currentUser());
}

void TestCloudBackend::signInKeepsTheKeyOutOfTheAddress() {
    LoopbackServer server;
    TargetLog log;
    // One handler serves both steps of sign-in and logs each raw target, so the API key can be
    // looked for anywhere in the request line.
    server.http().Post(".*", [&](const httplib::Request& request, httplib::Response& response) {
        log.add(request);
        // The second step looks the user up to get a display name, which the password reply lacks.
        if (request.path.ends_with(":lookup")) {
            response.set_content(R"({"users":[{"localId":"uid-9","email":"a@example.com","displayName":"Asha"}]})",
                                 "application/json");
            return;
        }
        response.set_content(R"({"localId":"uid-9","email":"a@example.com","idToken":"id-9",
                                 "refreshToken":"r-9","expiresIn":"3600","registered":true})",
                             "application/json");
    });
    server.start();
    configure(server);

    Outcome outcome;
    QObject context;
    // The leading and trailing spaces are there to show that the input is not trimmed.
    CloudBackendTestAccess::backend().signIn(QStringLiteral(" a@example.com"), QStringLiteral(" secret "), &context,
                                             recordInto(outcome));
    QTRY_VERIFY(outcome.finished);
    QVERIFY(!outcome.error);
    const auto user = CloudBackendTestAccess::backend().currentUser();
    QVERIFY(user);
    QCOMPARE(user->uid, QStringLiteral("uid-9"));
    // The display name comes from the lookup reply, so both requests must succeed before the
    // callback runs.
    QCOMPARE(user->displayName, std::optional<QString>(QStringLiteral("Asha")));

    const auto requests = server.requests();
    QCOMPARE(requests.size(), 2);
    // Sent exactly as typed, not trimmed.
    QCOMPARE(json(requests[0].body),
             json(R"({"email":" a@example.com","password":" secret ","returnSecureToken":true})"));
    // The lookup is made with the idToken returned by the first step.
    QCOMPARE(json(requests[1].body), json(R"({"idToken":"id-9"})"));
    for (const auto& request : requests)
        QCOMPARE(request.header("x-goog-api-key"), QByteArrayLiteral("test-api-key"));
    // The key travels only in the x-goog-api-key header, never in a target's path or query.
    for (const QByteArray& target : log.all())
        QVERIFY2(!target.contains("test-api-key"), target.constData());
    QCOMPARE(log.all().first(), QByteArrayLiteral("/identitytoolkit/v1/accounts:signInWithPassword"));
}

void TestCloudBackend::uploadSendsTheFileWithProgress() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.png"));
    // 300 KiB (307200 bytes), filled with a repeating pattern so that a dropped or reordered byte
    // changes the body. The first eight bytes are then overwritten with the header bytes shown,
    // and the request must be sent as image/png.
    QByteArray content(300 * 1024, '\0');
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    content.replace(0, 8, QByteArray("\x89PNG\r\n\x1a\n", 8));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    LoopbackServer server;
    TargetLog log;
    server.http().Post(".*", [&](const httplib::Request& request, httplib::Response& response) {
        log.add(request);
        // downloadTokens holds two comma-separated tokens. The returned URL must use only the
        // first.
        response.set_content(R"({"name":"updates/1734000000000","bucket":"demo-tavrin.appspot.com",
                                 "size":"307200","downloadTokens":"tok-1,tok-2"})",
                             "application/json");
    });
    server.start();
    configure(server);
    CloudBackendTestAccess::signInAs(QStringLiteral("uid-1"), QStringLiteral("token-1"), 3600);

    QList<QPair<qint64, qint64>> progress;
    std::optional<QString> url;
    bool finished = false;
    QObject context;
    CloudBackendTestAccess::backend().uploadFile(
        QStringLiteral("updates/1734000000000"), path, &context,
        [&](qint64 sent, qint64 total) {
            progress.append({sent, total});
        },
        [&](auto u, auto) {
            url = u;
            finished = true;
        });
    QTRY_VERIFY(finished);
    QVERIFY(url);
    // The download URL uses the encoded object name, alt=media and the first token, tok-1.
    QCOMPARE(*url, server.url(QStringLiteral("/v0/b/demo-tavrin.appspot.com/o/updates%2F1734000000000")).toString() +
                       QStringLiteral("?alt=media&token=tok-1"));

    const auto request = server.lastRequest();
    QVERIFY(request);
    // The upload is one POST to the bucket's object list, with the object name in the query and
    // its slash encoded.
    QCOMPARE(log.all(), QList<QByteArray>{"/v0/b/demo-tavrin.appspot.com/o?name=updates%2F1734000000000"});
    // Storage takes the token under the "Firebase" scheme, not "Bearer" as the document calls do.
    QCOMPARE(request->header("Authorization"), QByteArrayLiteral("Firebase token-1"));
    QCOMPARE(request->header("Content-Type"), QByteArrayLiteral("image/png"));
    QCOMPARE(request->body, content);
    QVERIFY(!progress.isEmpty());
    // Progress must finish at the full size, here (307200, 307200).
    QCOMPARE(progress.constLast(), (QPair<qint64, qint64>(content.size(), content.size())));
}

void TestCloudBackend::uploadReadsTheTokenFromMetadataWhenMissing() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.jpg"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("jpeg bytes");
    }
    LoopbackServer server;
    server.http().Post(".*", [](const httplib::Request&, httplib::Response& response) {
        // The upload reply has no downloadTokens, so the backend must fetch the object's metadata
        // with the GET below.
        response.set_content(R"({"name":"updates/5"})", "application/json");
    });
    server.http().Get(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"name":"updates/5","downloadTokens":"meta-token"})", "application/json");
    });
    server.start();
    configure(server);
    CloudBackendTestAccess::signInAs(QStringLiteral("uid-1"), QStringLiteral("token-1"), 3600);

    std::optional<QString> url;
    bool finished = false;
    QObject context;
    CloudBackendTestAccess::backend().uploadFile(QStringLiteral("updates/5"), path, &context, {}, [&](auto u, auto) {
        url = u;
        finished = true;
    });
    QTRY_VERIFY(finished);
    QVERIFY(url);
    QVERIFY2(url->endsWith(QStringLiteral("/o/updates%2F5?alt=media&token=meta-token")), qPrintable(*url));
    // The metadata GET is the last request, which shows the token was fetched after the upload and
    // not guessed.
    QCOMPARE(server.lastRequest()->method, QByteArrayLiteral("GET"));
}

QTEST_MAIN(TestCloudBackend)
#include "tst_CloudBackend.moc"

/*
 * Exercises the Firebase singletons FirebaseAuth, FirestoreClient and CloudStorage, plus the
 * Firestore value codec, against a LoopbackServer whose httplib routes each test installs. Most
 * tests start the server and point the clients at it with pointFirebaseAt. Each then issues one
 * asynchronous call with a QObject context and a callback, and waits with QTRY_* until the
 * callback sets a flag. Finally it inspects the callback's result and the requests the server
 * recorded. Sign-in state is global, so init resets it before every test, and
 * FirebaseAuthTestAccess injects a signed-in user with a chosen token lifetime.
 */
#include "cloud/CloudStorage.h"
#include "cloud/FirebaseAuth.h"
#include "cloud/FirebaseProject.h"
#include "cloud/FirestoreClient.h"
#include "cloud/FirestoreValues.h"
#include "platform/Settings.h"
#include "support/CloudOutcome.h"
#include "support/FirebaseTestSupport.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

// The generic Firebase clients: sign-in and tokens, Firestore values and
// requests, Cloud Storage downloads and uploads, all against loopback servers.

class TestFirebase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Sign-in state lives in a singleton, so without this reset one test's session would carry
    // into the next.
    void init() { FirebaseAuthTestAccess::reset(); }

    void everyOperationFailsWhenNotConfigured();
    void downloadKeepsTheSlashEncoded();
    void downloadFailures_data();
    void downloadFailures();
    void downloadWithoutNetworkFails();
    void typedValuesDecode_data();
    void typedValuesDecode();
    void typedValuesEncode();
    void generatedIdsLookLikeTheSdks();
    void queryErrorsCarryTheStatus();
    void foreignIdsNeverReachThePath();
    void tokenIsRenewedBeforeItRunsOut();
    void endedSessionSignsOut();
    void signInErrorCodes_data();
    void signInErrorCodes();
    void signInKeepsTheKeyOutOfTheAddress();
    void uploadSendsTheFileWithProgress();
    void uploadReadsTheTokenFromMetadataWhenMissing();
    void anAdministratorWhoSignsInDuringTheAnonymousSignUpStays();
    void aFailedAnonymousSignUpIsLoggedAndTriedAgain();
};

// With the project settings forgotten, all nine operations must fail asynchronously with
// not-configured: three auth, four Firestore and two Storage calls. None of them may contact the
// server, even though one is running.
void TestFirebase::everyOperationFailsWhenNotConfigured() {
    LoopbackServer server;
    server.start();
    pointFirebaseAt(server);
    // The settings are forgotten after pointing at the server, so a client that skipped the
    // configuration check would reach it; requestCount must therefore stay 0.
    forgetFirebaseProject();
    QVERIFY(!FirebaseProject::isConfigured());

    QStringList codes;
    int calls = 0;
    // Collects the code from every callback, whether the operation hands its error over as an
    // optional or directly.
    auto note = [&](const CloudError& error) {
        codes.append(error.code);
        ++calls;
    };
    QObject context;
    auto& auth = FirebaseAuth::instance();
    auto& firestore = FirestoreClient::instance();
    auto& storage = CloudStorage::instance();
    auth.signIn(QStringLiteral("a@b.c"), QStringLiteral("pw"), &context, [&](auto e) { note(*e); });
    auth.signOut(&context, [&](auto e) { note(*e); });
    auth.signInAnonymously(&context, [&](auto e) { note(*e); });
    firestore.runQuery({}, &context, [&](auto docs, auto e) {
        QVERIFY(!docs);
        note(e);
    });
    firestore.createDocument(QStringLiteral("updates"), {}, {}, &context, [&](auto e) { note(*e); });
    firestore.updateDocument(QStringLiteral("updates"), QStringLiteral("x"), {}, {}, &context,
                             [&](auto e) { note(*e); });
    firestore.deleteDocument(QStringLiteral("updates"), QStringLiteral("x"), &context, [&](auto e) { note(*e); });
    storage.downloadObject(QStringLiteral("data/keys.env"), &context, [&](auto bytes, auto e) {
        QVERIFY(!bytes);
        note(e);
    });
    // The test's own source file serves as an existing local file; its content is irrelevant
    // because the call must fail before anything is sent.
    storage.uploadFile(QStringLiteral("updates/1"), QStringLiteral(__FILE__), &context, {}, [&](auto url, auto e) {
        QVERIFY(!url);
        note(e);
    });
    // Answers arrive on the next turn, never inside the call.
    QCOMPARE(calls, 0);
    // Nine is every call above; QTRY runs the event loop until all of them have answered.
    QTRY_COMPARE(calls, 9);
    QCOMPARE(codes, QStringList(9, QStringLiteral("not-configured")));
    QCOMPARE(server.requestCount(), 0);
    QVERIFY(!auth.currentUser());
}

// The object path holds a '/' that must reach the server as %2F inside one path segment, not as a
// segment break. The logged raw target shows the bytes exactly as sent.
void TestFirebase::downloadKeepsTheSlashEncoded() {
    LoopbackServer server;
    TargetLog log;
    // Records the raw request target of every GET so that the encoding can be compared byte for
    // byte.
    server.http().Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
        log.add(request);
        response.set_content("GEMINI_API_KEY=abc\n", "application/octet-stream");
    });
    server.start();
    pointFirebaseAt(server);

    std::optional<QByteArray> received;
    bool finished = false;
    QObject context;
    CloudStorage::instance().downloadObject(QStringLiteral("data/keys.env"), &context, [&](auto bytes, auto) {
        received = bytes;
        finished = true;
    });
    QTRY_VERIFY(finished);
    QCOMPARE(received.value_or(QByteArray()), QByteArrayLiteral("GEMINI_API_KEY=abc\n"));
    QCOMPARE(log.all(), QList<QByteArray>{"/v0/b/demo-tavrin.appspot.com/o/data%2Fkeys.env?alt=media"});
}

void TestFirebase::downloadFailures_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("code");
    // MaxDownloadBytes is an inclusive cap: a body of exactly that size succeeds, and one byte
    // more fails with too-large. An empty code column means success is expected.
    QTest::newRow("exactly the limit") << 200 << CloudStorage::MaxDownloadBytes << QString();
    QTest::newRow("one byte over the limit") << 200 << CloudStorage::MaxDownloadBytes + 1 << "too-large";
    QTest::newRow("missing object") << 404 << qint64(0) << "object-not-found";
    // The 403 row carries a 30-byte body that must not be handed back as data; the status alone
    // decides on unauthorized.
    QTest::newRow("refused by the rules") << 403 << qint64(30) << "unauthorized";
    // An empty object is an object: its zero bytes are the data.
    QTest::newRow("empty object") << 200 << qint64(0) << QString();
}

void TestFirebase::downloadFailures() {
    QFETCH(int, status);
    QFETCH(qint64, size);
    QFETCH(QString, code);

    LoopbackServer server;
    // The body is size bytes of 'k'; in the over-limit row that is MaxDownloadBytes + 1 bytes.
    const std::string body(size_t(size), 'k');
    server.http().Get(".*", [&](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        response.set_content(body, "application/octet-stream");
    });
    server.start();
    pointFirebaseAt(server);

    bool finished = false;
    std::optional<QByteArray> bytes;
    CloudError error;
    QObject context;
    CloudStorage::instance().downloadObject(QStringLiteral("data/training.txt"), &context, [&](auto b, auto e) {
        bytes = b;
        error = e;
        finished = true;
    });
    // Twenty seconds instead of the default timeout leaves room for the limit-sized bodies to
    // transfer.
    QTRY_VERIFY_WITH_TIMEOUT(finished, 20000);
    // Success rows must deliver exactly size bytes, including zero for the empty object; failure
    // rows deliver no byte array at all.
    if (code.isEmpty()) {
        QVERIFY(bytes);
        QCOMPARE(bytes->size(), size);
    } else {
        QVERIFY(!bytes);
        QCOMPARE(error.code, code);
    }
}

void TestFirebase::downloadWithoutNetworkFails() {
    // Port 1 on the loopback address: nothing listens there, the connection is refused.
    const QUrl closed(QStringLiteral("http://127.0.0.1:1"));
    // The settings are set by hand instead of through a server, so that the storage endpoint
    // targets a closed port and the call fails when connecting.
    Settings::setForTesting(QStringLiteral("firebase.api_key"), QStringLiteral("k"));
    Settings::setForTesting(QStringLiteral("firebase.project_id"), TestProjectId);
    Settings::setForTesting(QStringLiteral("firebase.storage_bucket"), TestBucket);
    Settings::setForTesting(QStringLiteral("firebase.storage_endpoint"), closed.toString() + QStringLiteral("/v0"));

    bool finished = false;
    std::optional<QByteArray> bytes;
    CloudError error;
    QObject context;
    CloudStorage::instance().downloadObject(QStringLiteral("data/keys.env"), &context, [&](auto b, auto e) {
        bytes = b;
        error = e;
        finished = true;
    });
    QTRY_VERIFY(finished);
    QVERIFY(!bytes);
    // A refused connection is reported as network-request-failed, distinct from any HTTP-status
    // code.
    QCOMPARE(error.code, QStringLiteral("network-request-failed"));
}

void TestFirebase::typedValuesDecode_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QVariant>("expected");
    // All timestamp rows name this same UTC instant, differing only in fraction digits or offset.
    const QDateTime base(QDate(2026, 12, 15), QTime(1, 57, 6), Qt::UTC);
    QTest::newRow("string") << QByteArray(R"({"stringValue":"héllo"})") << QVariant(QStringLiteral("héllo"));
    QTest::newRow("null") << QByteArray(R"({"nullValue":null})") << QVariant();
    QTest::newRow("timestamp, no fraction")
        << QByteArray(R"({"timestampValue":"2026-12-15T01:57:06Z"})") << QVariant(base);
    QTest::newRow("timestamp, 3 digits") << QByteArray(R"({"timestampValue":"2026-12-15T01:57:06.123Z"})")
                                         << QVariant(base.addMSecs(123));
    // Fractions are cut to milliseconds, not rounded: .123456 gives 123 ms and .987654321 gives
    // 987 ms, while the single digit .5 is read as 500 ms.
    QTest::newRow("timestamp, 6 digits") << QByteArray(R"({"timestampValue":"2026-12-15T01:57:06.123456Z"})")
                                         << QVariant(base.addMSecs(123));
    QTest::newRow("timestamp, 9 digits") << QByteArray(R"({"timestampValue":"2026-12-15T01:57:06.987654321Z"})")
                                         << QVariant(base.addMSecs(987));
    QTest::newRow("timestamp, 1 digit") << QByteArray(R"({"timestampValue":"2026-12-15T01:57:06.5Z"})")
                                        << QVariant(base.addMSecs(500));
    // 07:27:06 at +05:30 is 01:57:06 UTC, the same instant as base; the timeSpec check in
    // typedValuesDecode also requires the result to be in UTC.
    QTest::newRow("timestamp with offset")
        << QByteArray(R"({"timestampValue":"2026-12-15T07:27:06+05:30"})") << QVariant(base);
    // An unparseable timestamp decodes to a null QVariant, the same as nullValue.
    QTest::newRow("malformed timestamp") << QByteArray(R"({"timestampValue":"yesterday"})") << QVariant();
    // The integer arrives as a string. 9007199254740993 is 2^53 + 1, which a double cannot hold,
    // so a decode through double would come back one lower.
    QTest::newRow("integer as string") << QByteArray(R"({"integerValue":"9007199254740993"})")
                                       << QVariant(qint64(9007199254740993LL));
    QTest::newRow("boolean") << QByteArray(R"({"booleanValue":true})") << QVariant(true);
    // An arrayValue without a values key still decodes to an empty list, not to null.
    QTest::newRow("empty array") << QByteArray(R"({"arrayValue":{}})") << QVariant(QVariantList());
    QTest::newRow("map") << QByteArray(R"({"mapValue":{"fields":{"a":{"stringValue":"b"}}}})")
                         << QVariant(QVariantMap{{QStringLiteral("a"), QStringLiteral("b")}});
}

void TestFirebase::typedValuesDecode() {
    QFETCH(QByteArray, value);
    QFETCH(QVariant, expected);
    const QVariant decoded = decodeFirestoreValue(jsonObject(value));
    QCOMPARE(decoded, expected);
    // QDateTime equality compares instants only, so the time spec is checked on its own to require
    // UTC.
    if (expected.typeId() == QMetaType::QDateTime)
        QCOMPARE(decoded.toDateTime().timeSpec(), Qt::UTC);
}

void TestFirebase::typedValuesEncode() {
    // 15:07:00.042 at +01:00 must be encoded in UTC as 14:07:00.042Z, with the milliseconds kept.
    const QDateTime local(QDate(2025, 1, 5), QTime(15, 7, 0, 42), Qt::OffsetFromUTC, 3600);
    const QJsonObject time = encodeFirestoreValue(local);
    QCOMPARE(time.value(QStringLiteral("timestampValue")).toString(), QStringLiteral("2025-01-05T14:07:00.042Z"));
    // The round trip compares instants, so the UTC value that comes back equals the offset
    // original.
    QCOMPARE(decodeFirestoreValue(time).toDateTime(), local);

    QCOMPARE(encodeFirestoreValue(QStringLiteral("x")), jsonObject(R"({"stringValue":"x"})"));
    // A null QString still encodes as an empty stringValue, while an invalid QVariant becomes
    // nullValue.
    QCOMPARE(encodeFirestoreValue(QString()), jsonObject(R"({"stringValue":""})"));
    QCOMPARE(encodeFirestoreValue(QVariant()), jsonObject(R"({"nullValue":null})"));
    // Integers are sent as strings, matching the decode side.
    QCOMPARE(encodeFirestoreValue(qint64(7)), jsonObject(R"({"integerValue":"7"})"));
}

void TestFirebase::generatedIdsLookLikeTheSdks() {
    // Every id must be exactly 20 ASCII letters or digits, and 200 draws must all differ; a repeat
    // would shrink the set below 200.
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9]{20}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = FirestoreClient::newDocumentId();
        QVERIFY2(shape.match(id).hasMatch(), qPrintable(id));
        seen.insert(id);
    }
    QCOMPARE(seen.size(), 200);
}

void TestFirebase::queryErrorsCarryTheStatus() {
    LoopbackServer server;
    // The error body is a JSON array holding one error object, so the client must unwrap the array
    // to reach the status and message.
    server.http().Post(".*", [](const httplib::Request&, httplib::Response& response) {
        response.status = 403;
        response.set_content(
            R"([{"error":{"code":403,"message":"Missing or insufficient permissions.","status":"PERMISSION_DENIED"}}])",
            "application/json");
    });
    server.start();
    pointFirebaseAt(server);

    std::optional<QList<CloudDocument>> docs;
    CloudError error;
    bool finished = false;
    QObject context;
    FirestoreClient::instance().runQuery({}, &context, [&](auto d, auto e) {
        docs = d;
        error = e;
        finished = true;
    });
    QTRY_VERIFY(finished);
    QVERIFY(!docs);
    // The upper-case status PERMISSION_DENIED becomes the lower-case dashed code, while the
    // message passes through unchanged.
    QCOMPARE(error.code, QStringLiteral("permission-denied"));
    QCOMPARE(error.message, QStringLiteral("Missing or insufficient permissions."));
}

// An id holding '/' or equal to '..' would change the request path, so both calls must be refused
// with invalid-argument before any request leaves.
void TestFirebase::foreignIdsNeverReachThePath() {
    LoopbackServer server;
    serveWrites(server);

    QObject context;
    Outcome removed, updated;
    FirestoreClient::instance().deleteDocument(QStringLiteral("updates"), QStringLiteral("../reported/X"), &context,
                                               recordInto(removed));
    FirestoreClient::instance().updateDocument(QStringLiteral("updates"), QStringLiteral(".."), {}, {}, &context,
                                               recordInto(updated));
    // Both calls are in flight at once; the checks start only after both callbacks have run.
    QTRY_VERIFY(removed.finished && updated.finished);
    QCOMPARE(removed.error->code, QStringLiteral("invalid-argument"));
    QCOMPARE(updated.error->code, QStringLiteral("invalid-argument"));
    QCOMPARE(server.requestCount(), 0);
}

void TestFirebase::tokenIsRenewedBeforeItRunsOut() {
    LoopbackServer server;
    // Registered first: httplib takes the first route that matches.
    server.http().Post("/securetoken/v1/token", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"id_token":"token-2","access_token":"token-2","expires_in":"3600",
                                 "refresh_token":"refresh-2","token_type":"Bearer","user_id":"uid-1"})",
                             "application/json");
    });
    serveWrites(server);
    // Four minutes left: inside the renewal margin.
    FirebaseAuthTestAccess::signInAs(QStringLiteral("uid-1"), QStringLiteral("token-1"), 240);

    Outcome outcome;
    QObject context;
    // The delete needs a token, and 240 seconds left is too few: the client posts to the token
    // endpoint first, then sends the delete.
    FirestoreClient::instance().deleteDocument(QStringLiteral("updates"), QStringLiteral("DOC1"), &context,
                                               recordInto(outcome));
    QTRY_VERIFY(outcome.finished);
    QVERIFY(!outcome.error);

    const auto requests = server.requests();
    // Two requests arrive in this order: the refresh, then the write. The refresh uses the
    // refresh_token grant with refresh-1 and sends the API key as a header.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].path, QByteArrayLiteral("/securetoken/v1/token"));
    QCOMPARE(requests[0].param(QStringLiteral("grant_type")), QStringLiteral("refresh_token"));
    QCOMPARE(requests[0].param(QStringLiteral("refresh_token")), QStringLiteral("refresh-1"));
    QCOMPARE(requests[0].header("x-goog-api-key"), QByteArrayLiteral("test-api-key"));
    // The write carries token-2 from the refresh answer, not the stale token-1.
    QCOMPARE(requests[1].header("Authorization"), QByteArrayLiteral("Bearer token-2"));

    // A fresh token is not renewed again.
    server.clearRequests();
    Outcome again;
    FirestoreClient::instance().deleteDocument(QStringLiteral("updates"), QStringLiteral("DOC1"), &context,
                                               recordInto(again));
    QTRY_VERIFY(again.finished);
    // token-2 came with expires_in 3600, far outside the margin, so the second delete is the only
    // request.
    QCOMPARE(server.requestCount(), 1);
}

void TestFirebase::endedSessionSignsOut() {
    LoopbackServer server;
    // Registered first: httplib takes the first route that matches.
    server.http().Post("/securetoken/v1/token", [](const httplib::Request&, httplib::Response& response) {
        response.status = 400;
        response.set_content(R"({"error":{"code":400,"message":"TOKEN_EXPIRED"}})", "application/json");
    });
    serveWrites(server);
    // A lifetime of -10 means the token has already expired, so a refresh must come before the
    // write.
    FirebaseAuthTestAccess::signInAs(QStringLiteral("uid-1"), QStringLiteral("token-1"), -10);

    Outcome outcome;
    QObject context;
    FirestoreClient::instance().createDocument(
        QStringLiteral("updates"), {{QStringLiteral("title"), QStringLiteral("T")}}, {}, &context, recordInto(outcome));
    QTRY_VERIFY(outcome.finished);
    QVERIFY(outcome.error);
    // A 400 TOKEN_EXPIRED from the token endpoint ends the session: the call fails with
    // user-token-expired and the current user is cleared.
    QCOMPARE(outcome.error->code, QStringLiteral("user-token-expired"));
    QVERIFY(!FirebaseAuth::instance().currentUser());
    QCOMPARE(server.requestCount(), 1); // the write never left with the dead token
}

void TestFirebase::signInErrorCodes_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("code");
    // The upper-case code at the start of the REST message picks the error code, and any text
    // after ' : ' is ignored.
    QTest::newRow("unknown e-mail") << QByteArray("EMAIL_NOT_FOUND") << "user-not-found";
    QTest::newRow("wrong password") << QByteArray("INVALID_PASSWORD") << "wrong-password";
    QTest::newRow("enumeration protection") << QByteArray("INVALID_LOGIN_CREDENTIALS") << "invalid-credential";
    QTest::newRow("throttled, with detail")
        << QByteArray("TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled")
        << "too-many-requests";
    QTest::newRow("disabled") << QByteArray("USER_DISABLED") << "user-disabled";
    // WEAK_PASSWORD has no special mapping: it is lower-cased with underscores turned into dashes,
    // giving weak-password.
    QTest::newRow("other code, with detail")
        << QByteArray("WEAK_PASSWORD : Password should be at least 6 characters") << "weak-password";
}

void TestFirebase::signInErrorCodes() {
    QFETCH(QByteArray, message);
    QFETCH(QString, code);
    LoopbackServer server;
    server.http().Post(".*", [&](const httplib::Request&, httplib::Response& response) {
        response.status = 400;
        // The message is spliced into the JSON as is; no row holds a quote or backslash, so the
        // body stays valid JSON.
        response.set_content(R"({"error":{"code":400,"message":")" + message.toStdString() + R"("}})",
                             "application/json");
    });
    server.start();
    pointFirebaseAt(server);

    Outcome outcome;
    QObject context;
    FirebaseAuth::instance().signIn(QStringLiteral("a@example.com"), QStringLiteral("pw"), &context,
                                    recordInto(outcome));
    QTRY_VERIFY(outcome.finished);
    QVERIFY(outcome.error);
    QCOMPARE(outcome.error->code, code);
    // A failed sign-in leaves no current user behind.
    QVERIFY(!FirebaseAuth::instance().currentUser());
}

void TestFirebase::signInKeepsTheKeyOutOfTheAddress() {
    LoopbackServer server;
    TargetLog log;
    server.http().Post(".*", [&](const httplib::Request& request, httplib::Response& response) {
        log.add(request);
        // Sign-in takes two POSTs: signInWithPassword, then a lookup with the new idToken. Only
        // the lookup answer carries displayName.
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
    pointFirebaseAt(server);

    Outcome outcome;
    QObject context;
    FirebaseAuth::instance().signIn(QStringLiteral(" a@example.com"), QStringLiteral(" secret "), &context,
                                    recordInto(outcome));
    QTRY_VERIFY(outcome.finished);
    QVERIFY(!outcome.error);
    const auto user = FirebaseAuth::instance().currentUser();
    QVERIFY(user);
    QCOMPARE(user->uid, QStringLiteral("uid-9"));
    // The sign-in answer has no displayName, so this value can only come from the lookup.
    QCOMPARE(user->displayName, std::optional<QString>(QStringLiteral("Asha")));

    const auto requests = server.requests();
    QCOMPARE(requests.size(), 2);
    // Sent exactly as typed, not trimmed.
    QCOMPARE(jsonObject(requests[0].body),
             jsonObject(R"({"email":" a@example.com","password":" secret ","returnSecureToken":true})"));
    QCOMPARE(jsonObject(requests[1].body), jsonObject(R"({"idToken":"id-9"})"));
    // The API key may travel only in the x-goog-api-key header; the next loop checks that no
    // logged target holds it in the query.
    for (const auto& request : requests)
        QCOMPARE(request.header("x-goog-api-key"), QByteArrayLiteral("test-api-key"));
    for (const QByteArray& target : log.all())
        QVERIFY2(!target.contains("test-api-key"), target.constData());
    // The sign-in target carries no query string at all.
    QCOMPARE(log.all().first(), QByteArrayLiteral("/identitytoolkit/v1/accounts:signInWithPassword"));
}

void TestFirebase::uploadSendsTheFileWithProgress() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.png"));
    // Holds 300 KiB, or 307200 bytes, of a repeating pattern, so a truncated or reordered body
    // fails the byte comparison.
    QByteArray content(300LL * 1024, '\0');
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    // Overwrites the first eight bytes with a fixed header; the upload request must later carry
    // Content-Type image/png.
    content.replace(0, 8, QByteArray("\x89PNG\r\n\x1a\n", 8));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    LoopbackServer server;
    TargetLog log;
    // Answers every POST with object metadata whose downloadTokens lists two tokens separated by a
    // comma.
    server.http().Post(".*", [&](const httplib::Request& request, httplib::Response& response) {
        log.add(request);
        response.set_content(R"({"name":"updates/1734000000000","bucket":"demo-tavrin.appspot.com",
                                 "size":"307200","downloadTokens":"tok-1,tok-2"})",
                             "application/json");
    });
    server.start();
    pointFirebaseAt(server);
    FirebaseAuthTestAccess::signInAs(QStringLiteral("uid-1"), QStringLiteral("token-1"), 3600);

    QList<QPair<qint64, qint64>> progress;
    std::optional<QString> url;
    bool finished = false;
    QObject context;
    CloudStorage::instance().uploadFile(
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
    // The URL is built from the server base, the percent-encoded object path and only the first
    // token: 'tok-1,tok-2' gives token=tok-1.
    QCOMPARE(*url, server.url(QStringLiteral("/v0/b/demo-tavrin.appspot.com/o/updates%2F1734000000000")).toString() +
                       QStringLiteral("?alt=media&token=tok-1"));

    const auto request = server.lastRequest();
    QVERIFY(request);
    // The upload is a single POST with the object name percent-encoded in the query; no other
    // request goes out.
    QCOMPARE(log.all(), QList<QByteArray>{"/v0/b/demo-tavrin.appspot.com/o?name=updates%2F1734000000000"});
    // Storage sends the token with the Firebase scheme, while the Firestore write in the renewal
    // test used Bearer.
    QCOMPARE(request->header("Authorization"), QByteArrayLiteral("Firebase token-1"));
    QCOMPARE(request->header("Content-Type"), QByteArrayLiteral("image/png"));
    QCOMPARE(request->body, content);
    QVERIFY(!progress.isEmpty());
    // The last progress report must show the full size as both sent and total.
    QCOMPARE(progress.constLast(), (QPair<qint64, qint64>(content.size(), content.size())));
}

void TestFirebase::uploadReadsTheTokenFromMetadataWhenMissing() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.jpg"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("jpeg bytes");
    }
    LoopbackServer server;
    server.http().Post(".*", [](const httplib::Request&, httplib::Response& response) {
        // The upload answer has no downloadTokens, so the client must fetch the object's metadata
        // with a GET to get a token.
        response.set_content(R"({"name":"updates/5"})", "application/json");
    });
    server.http().Get(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"name":"updates/5","downloadTokens":"meta-token"})", "application/json");
    });
    server.start();
    pointFirebaseAt(server);
    FirebaseAuthTestAccess::signInAs(QStringLiteral("uid-1"), QStringLiteral("token-1"), 3600);

    std::optional<QString> url;
    bool finished = false;
    QObject context;
    CloudStorage::instance().uploadFile(QStringLiteral("updates/5"), path, &context, {}, [&](auto u, auto) {
        url = u;
        finished = true;
    });
    QTRY_VERIFY(finished);
    QVERIFY(url);
    QVERIFY2(url->endsWith(QStringLiteral("/o/updates%2F5?alt=media&token=meta-token")), qPrintable(*url));
    // That metadata GET comes after the upload POST and is the last request.
    QCOMPARE(server.lastRequest()->method, QByteArrayLiteral("GET"));
}

void TestFirebase::anAdministratorWhoSignsInDuringTheAnonymousSignUpStays() {
    LoopbackServer server;
    std::atomic<bool> arrived = false;
    std::atomic<bool> release = false;
    // The handler runs on the server's thread and holds its answer until release is set, for up to
    // about five seconds (1000 × 5 ms). That leaves a window for another sign-in to land.
    server.http().Post("/identitytoolkit/v1/accounts:signUp", [&](const httplib::Request&,
                                                                  httplib::Response& response) {
        arrived = true;
        for (int i = 0; i < 1000 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        response.set_content(R"({"localId":"anon","idToken":"anonymous-token","refreshToken":"r","expiresIn":"3600"})",
                             "application/json");
    });
    server.start();
    pointFirebaseAt(server);
    Outcome outcome;
    QObject context;
    FirebaseAuth::instance().signInAnonymously(&context, recordInto(outcome));
    QTRY_VERIFY(arrived);
    // An administrator session is installed while the anonymous sign-up is still in flight.
    FirebaseAuthTestAccess::signInAs(QStringLiteral("admin-uid"), QStringLiteral("admin-token"), 3600);
    release = true;
    QTRY_VERIFY(outcome.finished);
    QVERIFY(!outcome.error);
    // The late anonymous answer must not replace the newer session: uid and token stay the
    // administrator's, yet the anonymous call still reports success.
    QCOMPARE(FirebaseAuth::instance().currentUser().value_or(CloudUser{}).uid, QStringLiteral("admin-uid"));
    QCOMPARE(FirebaseAuthTestAccess::idToken(), QStringLiteral("admin-token"));
}

void TestFirebase::aFailedAnonymousSignUpIsLoggedAndTriedAgain() {
    LoopbackServer server;
    std::atomic<int> signUps = 0;
    server.http().Post("/identitytoolkit/v1/accounts:signUp", [&](const httplib::Request&,
                                                                  httplib::Response& response) {
        // Only the first sign-up fails, with ADMIN_ONLY_OPERATION; every later one succeeds.
        if (++signUps == 1) {
            response.status = 400;
            response.set_content(R"({"error":{"code":400,"message":"ADMIN_ONLY_OPERATION"}})", "application/json");
            return;
        }
        response.set_content(R"({"localId":"anon","idToken":"anonymous-token","refreshToken":"r","expiresIn":"3600"})",
                             "application/json");
    });
    server.start();
    pointFirebaseAt(server);
    QObject context;
    LogCapture log;
    Outcome failed;
    // With no session present, withSession starts an anonymous sign-up and passes its failure to
    // the caller as admin-only-operation.
    FirebaseAuth::instance().withSession(&context, recordInto(failed));
    QTRY_VERIFY(failed.finished);
    QCOMPARE(failed.error ? failed.error->code : QString(), QStringLiteral("admin-only-operation"));
    // The failure is logged exactly once, with its code at the start of the message.
    QCOMPARE(log.startingWith(QStringLiteral("Anonymous sign-in failed: admin-only-operation")).size(), 1);
    // The failed attempt leaves no token, so the next withSession signs up again instead of
    // reusing the failure.
    QVERIFY(FirebaseAuthTestAccess::idToken().isEmpty());

    Outcome retried;
    FirebaseAuth::instance().withSession(&context, recordInto(retried));
    QTRY_VERIFY(retried.finished);
    QVERIFY(!retried.error);
    QCOMPARE(FirebaseAuthTestAccess::idToken(), QStringLiteral("anonymous-token"));
    // The anonymous session supplies a token but no currentUser.
    QVERIFY(!FirebaseAuth::instance().currentUser());
}

QTEST_GUILESS_MAIN(TestFirebase)
#include "tst_Firebase.moc"

// The project's Firestore rules (firebase/firestore.rules) judged by the official Cloud Firestore
// emulator, with accounts of the official Auth emulator; the CTest fixture in extra.cmake starts both
// (scripts/firebase-emulator) and fails without them. Administrators are named by scripts/make-admin,
// as in a real project. Attacks go over plain REST, as anyone holding the app's public API key can send
// them; the app's own writes go through its FirebaseAuth, FirestoreClient and UpdatesCollections.
#include "cloud/FirebaseAuth.h"
#include "cloud/FirestoreClient.h"
#include "platform/HttpClient.h"
#include "platform/Settings.h"
#include "support/CloudOutcome.h"
#include "support/FirebaseTestSupport.h"
#include "updates/UpdatesCollections.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString Project = QStringLiteral("demo-tavrin");
const QString DocumentsPrefix = QStringLiteral("projects/demo-tavrin/databases/(default)/documents/");
// A download address of a picture the app uploaded to the project's bucket.
const QString OwnPicture =
    QStringLiteral("https://firebasestorage.googleapis.com/v0/b/demo-tavrin.appspot.com/o/"
                   "updates%2F1734480000000?alt=media&token=6f1c2a9e-0d1b-4e5a-9c3f-2b7d8e4a1c00");

struct Answer {
    int status = 0;
    QJsonObject json;
    QByteArray body;
};

// Who sends a request: a session's uid and ID token, or nobody.
struct Session {
    QString uid;
    QString idToken;
};

QJsonObject text(const QString& value) {
    return {{QStringLiteral("stringValue"), value}};
}

// A post's fields as the app writes them, before the server sets "timestamp".
QJsonObject postFields(const QString& authorId) {
    return {{QStringLiteral("title"), text(QStringLiteral("Exam forms are open"))},
            {QStringLiteral("description"), text(QStringLiteral("Fill them in before the last date."))},
            {QStringLiteral("url"), text(QStringLiteral("https://exam.darnu.example/forms"))},
            {QStringLiteral("authorId"), text(authorId)}};
}

QJsonObject with(QJsonObject fields, const QString& name, const QJsonObject& value) {
    fields.insert(name, value);
    return fields;
}

QJsonArray serverTime() {
    return {QJsonObject{{QStringLiteral("fieldPath"), QStringLiteral("timestamp")},
                        {QStringLiteral("setToServerValue"), QStringLiteral("REQUEST_TIME")}}};
}

// A commit write of `fields` to `path`; a new document, or with an update mask of its fields an existing one.
QJsonObject write(const QString& path, const QJsonObject& fields, bool existing, bool stampedByServer = true) {
    QJsonObject write{{QStringLiteral("update"), QJsonObject{{QStringLiteral("name"), DocumentsPrefix + path},
                                                             {QStringLiteral("fields"), fields}}},
                      {QStringLiteral("currentDocument"), QJsonObject{{QStringLiteral("exists"), existing}}}};
    if (stampedByServer)
        write.insert(QStringLiteral("updateTransforms"), serverTime());
    if (existing)
        write.insert(QStringLiteral("updateMask"),
                     QJsonObject{{QStringLiteral("fieldPaths"), QJsonArray::fromStringList(fields.keys())}});
    return write;
}

QJsonObject reportFields(const QString& postId) {
    return {{QStringLiteral("postId"), text(postId)}};
}

} // namespace

class TestUpdatesRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void attacksAreRefused_data();
    void attacksAreRefused();
    void writesWithinTheRulesAreAllowed_data();
    void writesWithinTheRulesAreAllowed();
    void theAppsOwnWritesAreAllowed();
    void aReaderReportsAPostOnce();
    void theClaimFollowsTheAccount();

private:
    Answer call(const QByteArray& verb, const QString& url, const QJsonObject& body, const QByteArray& bearer);
    Answer firestore(const QByteArray& verb, const QString& path, const QJsonObject& body, const QString& who);
    Session signUp(const QJsonObject& account);
    Session signInRaw(const QString& email, const QString& password);
    void makeAdmin(const QStringList& arguments);
    void seed(const QString& path, const QJsonObject& fields);
    std::optional<QJsonObject> stored(const QString& path);
    void signInThroughTheApp(const QString& email, const QString& password);

    QString m_auth;
    QString m_firestore;
    QMap<QString, Session> m_sessions; // "admin", "other admin", "self-made", "anonymous"; "nobody" has none
};

// Runs once before every test function. The port files sit in the directory named by
// TAVRIN_RULES_EMULATOR_STATE, and the test fails here when that variable is unset or either file
// cannot be opened, so no case ever runs against a default address.
void TestUpdatesRules::initTestCase() {
    const QString state = qEnvironmentVariable("TAVRIN_RULES_EMULATOR_STATE");
    QFile authPort(state + QStringLiteral("/auth.port"));
    QFile firestorePort(state + QStringLiteral("/firestore.port"));
    // The isEmpty check comes first because an unset variable would otherwise turn the paths into
    // "/auth.port" and "/firestore.port" at the filesystem root.
    if (state.isEmpty() || !authPort.open(QIODevice::ReadOnly) || !firestorePort.open(QIODevice::ReadOnly))
        QFAIL("The Auth and Firestore emulators are not running (see the updates/rules-emulators-start output)");
    m_auth = QStringLiteral("http://127.0.0.1:%1").arg(QString::fromLatin1(authPort.readAll()).trimmed());
    m_firestore = QStringLiteral("http://127.0.0.1:%1").arg(QString::fromLatin1(firestorePort.readAll()).trimmed());

    // These settings point the app's own FirebaseAuth and FirestoreClient at the two emulators.
    // They must be set before any app call, because theAppsOwnWritesAreAllowed and the sign-ins
    // through the app read them.
    Settings::setForTesting(QStringLiteral("firebase.api_key"), QStringLiteral("demo-api-key"));
    Settings::setForTesting(QStringLiteral("firebase.project_id"), Project);
    Settings::setForTesting(QStringLiteral("firebase.storage_bucket"), Project + QStringLiteral(".appspot.com"));
    Settings::setForTesting(QStringLiteral("firebase.auth_endpoint"),
                            m_auth + QStringLiteral("/identitytoolkit.googleapis.com/v1"));
    Settings::setForTesting(QStringLiteral("firebase.token_endpoint"),
                            m_auth + QStringLiteral("/securetoken.googleapis.com/v1"));
    Settings::setForTesting(QStringLiteral("firebase.firestore_endpoint"), m_firestore + QStringLiteral("/v1"));

    // Clears every account left from an earlier run. Without this, signing up the same emails
    // again would be refused as duplicates, and signUp would abort the whole run with qFatal.
    call("DELETE", m_auth + QStringLiteral("/emulator/v1/projects/%1/accounts").arg(Project), {}, "owner");
    // Accounts as a real project gets them: administrators named by scripts/make-admin, and what anyone
    // can make with the public API key (an account of their own, an anonymous session).
    for (const QString& email : {QStringLiteral("admin@tavrin.test"), QStringLiteral("second@tavrin.test")})
        signUp({{QStringLiteral("email"), email}, {QStringLiteral("password"), QStringLiteral("admin-pass")}});
    // makeAdmin runs before signInRaw, so the tokens kept for "admin" and "other admin" are issued
    // after the claim is set; theClaimFollowsTheAccount relies on a claim only reaching tokens
    // issued after it changes.
    makeAdmin({QStringLiteral("admin@tavrin.test")});
    makeAdmin({QStringLiteral("second@tavrin.test")});
    m_sessions.insert(QStringLiteral("admin"),
                      signInRaw(QStringLiteral("admin@tavrin.test"), QStringLiteral("admin-pass")));
    m_sessions.insert(QStringLiteral("other admin"),
                      signInRaw(QStringLiteral("second@tavrin.test"), QStringLiteral("admin-pass")));
    m_sessions.insert(QStringLiteral("self-made"),
                      signUp({{QStringLiteral("email"), QStringLiteral("mallory@example.com")},
                              {QStringLiteral("password"), QStringLiteral("mallory1")}}));
    // An empty account object sends only returnSecureToken, which gives a session with a uid but
    // no email or password.
    m_sessions.insert(QStringLiteral("anonymous"), signUp({}));
}

// QtTest calls this before every test function and before every data row, so each row starts from
// the same three seeded documents and no write from one row is seen by the next.
void TestUpdatesRules::init() {
    // Drops any session the app's FirebaseAuth holds, so a sign-in made by one test cannot carry
    // its token into the next.
    FirebaseAuthTestAccess::reset();
    call("DELETE", m_firestore + QStringLiteral("/emulator/v1/projects/%1/databases/(default)/documents").arg(Project),
         {}, "owner");
    // A post of the administrator, one of the other administrator, and the anonymous reader's report of the first.
    seed(QStringLiteral("updates/mine"), postFields(m_sessions[QStringLiteral("admin")].uid));
    seed(QStringLiteral("updates/theirs"), postFields(m_sessions[QStringLiteral("other admin")].uid));
    // Report ids take the form "<postId>_<uid>", so this document stands for the anonymous
    // session's report of "mine"; aReaderReportsAPostOnce and the overwrite row depend on it being
    // there.
    seed(QStringLiteral("reported/mine_") + m_sessions[QStringLiteral("anonymous")].uid, reportFields("mine"));
}

void TestUpdatesRules::cleanup() {
    FirebaseAuthTestAccess::reset();
}

// Sends one request and blocks until it finishes, so every check that follows sees the emulator's
// answer. The body is sent as compact JSON, and the request carries the API key and, when a bearer
// is given, an Authorization header.
Answer TestUpdatesRules::call(const QByteArray& verb, const QString& url, const QJsonObject& body,
                              const QByteArray& bearer) {
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("x-goog-api-key", "demo-api-key");
    // An empty bearer sends no Authorization header. This is how sign-up, sign-in and every
    // "nobody" request reach the emulator unauthenticated.
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer);
    QNetworkReply* reply = HttpClient::shared().manager().sendCustomRequest(
        request, verb, body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // The wait is skipped if the reply has already finished. After 30 seconds qFatal ends the
    // whole run instead of failing one case, since every later case would hang the same way.
    if (!reply->isFinished() && !finished.wait(30000))
        qFatal("The emulator did not answer %s", qPrintable(url));
    Answer answer;
    // The status is 0 when no HTTP status came back, and the json field is an empty object when
    // the body is not a JSON object, so callers test the status first.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.json = QJsonDocument::fromJson(answer.body).object();
    reply->deleteLater();
    return answer;
}

// The path is appended to the documents base as given. For example, ":commit" gives
// ".../documents:commit" and "/updates/mine" gives that document's URL.
Answer TestUpdatesRules::firestore(const QByteArray& verb, const QString& path, const QJsonObject& body,
                                   const QString& who) {
    const QString base = m_firestore + QStringLiteral("/v1/projects/%1/databases/(default)/documents").arg(Project);
    // value() returns an empty Session for a name that is not in the map, such as "nobody". Its
    // empty idToken then makes call send no Authorization header.
    return call(verb, base + path, body, m_sessions.value(who).idToken.toUtf8());
}

// Returns the new account's localId and ID token. Any status other than 200 aborts the run,
// because every later case depends on these sessions.
Session TestUpdatesRules::signUp(const QJsonObject& account) {
    QJsonObject request = account;
    request.insert(QStringLiteral("returnSecureToken"), true);
    const Answer answer =
        call("POST", m_auth + QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:signUp"), request, {});
    if (answer.status != 200)
        qFatal("Sign-up failed: %s", answer.body.constData());
    return {answer.json.value(QStringLiteral("localId")).toString(),
            answer.json.value(QStringLiteral("idToken")).toString()};
}

// Each sign-in gets a fresh ID token, which carries the custom claims the account has at that
// moment. That is why initTestCase signs in only after makeAdmin.
Session TestUpdatesRules::signInRaw(const QString& email, const QString& password) {
    const Answer answer =
        call("POST", m_auth + QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword"),
             {{QStringLiteral("email"), email},
              {QStringLiteral("password"), password},
              {QStringLiteral("returnSecureToken"), true}},
             {});
    if (answer.status != 200)
        qFatal("Sign-in failed: %s", answer.body.constData());
    return {answer.json.value(QStringLiteral("localId")).toString(),
            answer.json.value(QStringLiteral("idToken")).toString()};
}

void TestUpdatesRules::makeAdmin(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FIREBASE_AUTH_EMULATOR_HOST"), QUrl(m_auth).authority());
    environment.insert(QStringLiteral("TAVRIN_FIREBASE_PROJECT"), Project);
    process.setProcessEnvironment(environment);
    process.start(qEnvironmentVariable("TAVRIN_MAKE_ADMIN"), arguments);
    // QVERIFY2 returns only from makeAdmin. The caller goes on after the failure is recorded, so a
    // failed run of the program shows up as this check failing and not as a later one.
    QVERIFY2(process.waitForFinished(60000), "scripts/make-admin did not finish");
    // The program's standard error becomes the failure message, so its own explanation is shown.
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             process.readAllStandardError().constData());
}

// Writes a document as the "owner" bearer with a fixed client timestamp and no server transform,
// so seeded posts look like finished posts. The exists=false precondition would fail on a path
// that already exists, which the clearing in init rules out.
void TestUpdatesRules::seed(const QString& path, const QJsonObject& fields) {
    // The emulator's owner token passes by the rules: the state each case starts from.
    QJsonObject stamped = fields;
    stamped.insert(QStringLiteral("timestamp"),
                   QJsonObject{{QStringLiteral("timestampValue"), QStringLiteral("2026-12-01T10:00:00Z")}});
    const Answer answer =
        call("POST", m_firestore + QStringLiteral("/v1/projects/%1/databases/(default)/documents:commit").arg(Project),
             {{QStringLiteral("writes"), QJsonArray{write(path, stamped, false, false)}}}, "owner");
    if (answer.status != 200)
        qFatal("Seeding %s failed: %s", qPrintable(path), answer.body.constData());
}

// Reads a document as the "owner" bearer, so the rules never hide what is actually stored. Any
// status other than 200, such as a missing document, gives nullopt, and otherwise the document's
// typed "fields" object comes back.
std::optional<QJsonObject> TestUpdatesRules::stored(const QString& path) {
    const Answer answer = call("GET", m_firestore + QStringLiteral("/v1/") + DocumentsPrefix + path, {}, "owner");
    if (answer.status != 200)
        return std::nullopt;
    return answer.json.value(QStringLiteral("fields")).toObject();
}

// Signs in through the app's FirebaseAuth, which is the path whose token sets isAdministrator().
// QTRY_VERIFY_WITH_TIMEOUT spins the event loop until recordInto marks the outcome finished.
void TestUpdatesRules::signInThroughTheApp(const QString& email, const QString& password) {
    Outcome outcome;
    QObject context;
    FirebaseAuth::instance().signIn(email, password, &context, recordInto(outcome));
    QTRY_VERIFY_WITH_TIMEOUT(outcome.finished, 30000);
    QVERIFY2(!outcome.error, qPrintable(outcome.error ? outcome.error->toString() : QString()));
}

// Each row holds a session name, an HTTP verb, a path relative to the documents base and a body.
// Every row is expected to be refused by the rules. The data function runs after initTestCase, so
// the session uids are already known.
void TestUpdatesRules::attacksAreRefused_data() {
    QTest::addColumn<QString>("who");
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("body");

    const QString admin = m_sessions[QStringLiteral("admin")].uid;
    const QString selfMade = m_sessions[QStringLiteral("self-made")].uid;
    const QString anonymous = m_sessions[QStringLiteral("anonymous")].uid;
    // Wraps a single write in the body a ":commit" request takes.
    const auto commit = [](const QJsonObject& write) {
        return QJsonObject{{QStringLiteral("writes"), QJsonArray{write}}};
    };
    // Creates "updates/n3w" with the server timestamp. attacksAreRefused checks afterwards that
    // this document still does not exist.
    const auto newPost = [&](const QJsonObject& fields) {
        return commit(write(QStringLiteral("updates/n3w"), fields, false));
    };
    // Edits the seeded "updates/mine" with an update mask of exactly the fields given, under an
    // exists=true precondition.
    const auto editMine = [&](const QJsonObject& fields) {
        return commit(write(QStringLiteral("updates/mine"), fields, true));
    };
    // Creates "reported/<id>" with exists=false and the server timestamp, the same shape of write
    // the allowed report rows use.
    const auto report = [&](const QString& id, const QJsonObject& fields) {
        return commit(write(QStringLiteral("reported/") + id, fields, false));
    };

    QTest::newRow("a self-made account creates a post")
        << "self-made" << QByteArray("POST") << ":commit" << newPost(postFields(selfMade));
    QTest::newRow("a self-made account edits a post")
        << "self-made" << QByteArray("POST") << ":commit" << editMine(postFields(selfMade));
    // This row keeps the administrator as authorId, so it is refused for who sends it and not for
    // what it writes.
    QTest::newRow("a self-made account edits a post, keeping its author")
        << "self-made" << QByteArray("POST") << ":commit" << editMine(postFields(admin));
    QTest::newRow("a self-made account deletes a post")
        << "self-made" << QByteArray("DELETE") << "/updates/mine" << QJsonObject();
    QTest::newRow("an anonymous session creates a post")
        << "anonymous" << QByteArray("POST") << ":commit" << newPost(postFields(anonymous));
    // "nobody" has no session, so the post's authorId is an empty string and the request carries
    // no token.
    QTest::newRow("nobody creates a post")
        << "nobody" << QByteArray("POST") << ":commit" << newPost(postFields(QString()));
    QTest::newRow("nobody deletes a post") << "nobody" << QByteArray("DELETE") << "/updates/mine" << QJsonObject();

    // These administrator rows pair a claimed session with a write to another author's post, or a
    // post naming a different author. Each is expected to be refused, like the rows of accounts
    // without the claim.
    QTest::newRow("an administrator forges the author")
        << "admin" << QByteArray("POST") << ":commit" << newPost(postFields(selfMade));
    QTest::newRow("an administrator hands a post to another author")
        << "admin" << QByteArray("POST") << ":commit" << editMine(postFields(selfMade));
    QTest::newRow("an administrator edits another's post")
        << "admin" << QByteArray("POST") << ":commit"
        << commit(write(QStringLiteral("updates/theirs"), postFields(admin), true));
    QTest::newRow("an administrator deletes another's post")
        << "admin" << QByteArray("DELETE") << "/updates/theirs" << QJsonObject();
    QTest::newRow("an extra field") << "admin" << QByteArray("POST") << ":commit"
                                    << newPost(with(postFields(admin), QStringLiteral("pinned"),
                                                    {{QStringLiteral("booleanValue"), true}}));
    // Both flags are false, so no server transform is sent and the timestamp comes from the
    // client. The server-stamped rows of writesWithinTheRulesAreAllowed are the allowed
    // counterpart.
    QTest::newRow("a client timestamp") << "admin" << QByteArray("POST") << ":commit"
                                        << commit(write(QStringLiteral("updates/n3w"),
                                                        with(postFields(admin), QStringLiteral("timestamp"),
                                                             {{QStringLiteral("timestampValue"),
                                                               QStringLiteral("2030-01-01T00:00:00Z")}}),
                                                        false, false));
    // The rows for 201 and 5,001 characters sit one above the 200 and 5,000 of the allowed row in
    // writesWithinTheRulesAreAllowed_data, which marks the boundaries from both sides.
    QTest::newRow("a title of 201 characters")
        << "admin" << QByteArray("POST") << ":commit"
        << newPost(with(postFields(admin), QStringLiteral("title"), text(QString(201, QLatin1Char('T')))));
    QTest::newRow("a title of a million characters")
        << "admin" << QByteArray("POST") << ":commit"
        << newPost(with(postFields(admin), QStringLiteral("title"), text(QString(1000000, QLatin1Char('T')))));
    QTest::newRow("a description of 5,001 characters")
        << "admin" << QByteArray("POST") << ":commit"
        << newPost(with(postFields(admin), QStringLiteral("description"), text(QString(5001, QLatin1Char('D')))));
    QTest::newRow("an empty title") << "admin" << QByteArray("POST") << ":commit"
                                    << newPost(with(postFields(admin), QStringLiteral("title"), text(QString())));
    QTest::newRow("a title that is not text") << "admin" << QByteArray("POST") << ":commit"
                                              << newPost(with(postFields(admin), QStringLiteral("title"),
                                                              {{QStringLiteral("integerValue"), QStringLiteral("7")}}));
    // An https link is allowed, and so is an empty "url" (the "no link" row). A plain http link
    // and a javascript: link must both be refused.
    QTest::newRow("a plain http link") << "admin" << QByteArray("POST") << ":commit"
                                       << newPost(with(postFields(admin), QStringLiteral("url"),
                                                       text(QStringLiteral("http://exam.darnu.example/forms"))));
    QTest::newRow("a script link") << "admin" << QByteArray("POST") << ":commit"
                                   << newPost(with(postFields(admin), QStringLiteral("url"),
                                                   text(QStringLiteral("javascript:alert(1)"))));
    QTest::newRow("a picture from anywhere")
        << "admin" << QByteArray("POST") << ":commit"
        << newPost(with(postFields(admin), QStringLiteral("imageUrl"),
                        text(QStringLiteral("https://tracker.example/pixel.png"))));
    // Each picture row changes one part of OwnPicture: the bucket, a bucket name whose dots are
    // replaced, or the "updates%2F" object prefix, where %2F is an encoded slash. Only the
    // unchanged address is allowed, in the row "a picture of the project's bucket".
    QTest::newRow("a picture of another project's bucket")
        << "admin" << QByteArray("POST") << ":commit"
        << newPost(with(
               postFields(admin), QStringLiteral("imageUrl"),
               text(QString(OwnPicture)
                        .replace(QStringLiteral("demo-tavrin.appspot.com"), QStringLiteral("other.appspot.com")))));
    QTest::newRow("a picture of a look-alike bucket")
        << "admin" << QByteArray("POST") << ":commit"
        << newPost(with(postFields(admin), QStringLiteral("imageUrl"),
                        text(QString(OwnPicture)
                                 .replace(QStringLiteral("demo-tavrin.appspot.com"),
                                          QStringLiteral("demo-tavrinXappspotXcom")))));
    QTest::newRow("a picture outside updates/")
        << "admin" << QByteArray("POST") << ":commit"
        << newPost(with(postFields(admin), QStringLiteral("imageUrl"),
                        text(QString(OwnPicture).replace(QStringLiteral("updates%2F"), QStringLiteral("data%2F")))));
    // With an update mask of only imageUrl and authorId, the stored title, description and url
    // stay as they are. So this row checks a partial edit that swaps only the picture.
    QTest::newRow("an edit to a foreign picture")
        << "admin" << QByteArray("POST") << ":commit"
        << commit(write(QStringLiteral("updates/mine"),
                        {{QStringLiteral("imageUrl"), text(QStringLiteral("https://tracker.example/pixel.png"))},
                         {QStringLiteral("authorId"), text(admin)}},
                        true));

    // A report can be written by readers, but these rows expect even an administrator to be
    // refused reading, listing, querying and deleting reports.
    QTest::newRow("reading a report") << "admin" << QByteArray("GET") << "/reported/mine_" + anonymous << QJsonObject();
    QTest::newRow("listing the reports") << "admin" << QByteArray("GET") << "/reported" << QJsonObject();
    QTest::newRow("querying the reports")
        << "admin" << QByteArray("POST") << ":runQuery"
        << QJsonObject{{QStringLiteral("structuredQuery"),
                        QJsonObject{{QStringLiteral("from"), QJsonArray{QJsonObject{{QStringLiteral("collectionId"),
                                                                                     QStringLiteral("reported")}}}}}}};
    QTest::newRow("deleting a report") << "admin" << QByteArray("DELETE") << "/reported/mine_" + anonymous
                                       << QJsonObject();
    QTest::newRow("a report of a missing post")
        << "anonymous" << QByteArray("POST") << ":commit" << report("gone_" + anonymous, reportFields("gone"));
    // The refused ids here break the "<postId>_<uid>" form: a random id, another reader's uid, or
    // a suffix without a session. For "nobody", the allowed form is the bare post id, as the
    // "reported/mine" row of the allowed writes shows.
    QTest::newRow("a report under an id of its own")
        << "anonymous" << QByteArray("POST") << ":commit"
        << report(QStringLiteral("x7Gq2RandomId0000001"), reportFields("mine"));
    QTest::newRow("a report under another reader's id")
        << "self-made" << QByteArray("POST") << ":commit" << report("theirs_" + anonymous, reportFields("theirs"));
    QTest::newRow("a sessionless report under an id of its own")
        << "nobody" << QByteArray("POST") << ":commit" << report(QStringLiteral("mine_1"), reportFields("mine"));
    QTest::newRow("a report with an extra field")
        << "self-made" << QByteArray("POST") << ":commit"
        << report("mine_" + selfMade,
                  with(reportFields("mine"), QStringLiteral("reason"), text(QStringLiteral("spam"))));
    QTest::newRow("a report with a client timestamp")
        << "self-made" << QByteArray("POST") << ":commit"
        << commit(write("reported/mine_" + selfMade,
                        with(reportFields("mine"), QStringLiteral("timestamp"),
                             {{QStringLiteral("timestampValue"), QStringLiteral("2030-01-01T00:00:00Z")}}),
                        false, false));
    // exists=true with a mask on the seeded report is an overwrite of an existing report, and it
    // must be refused even though it is sent by the same reader.
    QTest::newRow("a second report by the same reader, overwriting the first")
        << "anonymous" << QByteArray("POST") << ":commit"
        << commit(write("reported/mine_" + anonymous, reportFields("mine"), true));
}

// Snapshots "updates/mine" first, so the check at the end proves a refused request changed
// nothing. This covers the partial edit too, which would otherwise leave most fields equal.
void TestUpdatesRules::attacksAreRefused() {
    QFETCH(QString, who);
    QFETCH(QByteArray, verb);
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    const auto before = stored(QStringLiteral("updates/mine"));

    const Answer answer = firestore(verb, path, body, who);
    // On a status other than 403, the message shows the status and the first 300 bytes of the
    // body, which keeps the output of the million-character case short.
    QVERIFY2(
        answer.status == 403,
        qPrintable(QStringLiteral("HTTP %1: %2").arg(answer.status).arg(QString::fromUtf8(answer.body.left(300)))));
    // The envelope's status is also compared, so a 403 for some other reason does not count as a
    // rules denial.
    QCOMPARE(googleErrorEnvelope(answer.body).value(QStringLiteral("status")).toString(),
             QStringLiteral("PERMISSION_DENIED"));
    QCOMPARE(stored(QStringLiteral("updates/mine")), before);
    QVERIFY(!stored(QStringLiteral("updates/n3w")));
}

// Counterparts of the refused rows, at or just inside each limit. Each row is sent as one create
// with a server timestamp.
void TestUpdatesRules::writesWithinTheRulesAreAllowed_data() {
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("fields");

    const QString admin = m_sessions[QStringLiteral("admin")].uid;
    QTest::newRow("a title of 200 and a description of 5,000 characters")
        << "admin"
        << "updates/n3w"
        << with(with(postFields(admin), QStringLiteral("title"), text(QString(200, QLatin1Char('T')))),
                QStringLiteral("description"), text(QString(5000, QLatin1Char('D'))));
    QTest::newRow("no link") << "admin"
                             << "updates/n3w" << with(postFields(admin), QStringLiteral("url"), text(QString()));
    QTest::newRow("a picture of the project's bucket")
        << "admin"
        << "updates/n3w" << with(postFields(admin), QStringLiteral("imageUrl"), text(OwnPicture));
    QTest::newRow("a report by a signed-in reader")
        << "self-made"
        << "reported/mine_" + m_sessions[QStringLiteral("self-made")].uid << reportFields("mine");
    // Without a session, a report goes under the post's own id, here "reported/mine". The report
    // test "a sessionless report under an id of its own" is refused for using "mine_1" instead.
    QTest::newRow("a report by a reader without any session") << "nobody"
                                                              << "reported/mine" << reportFields("mine");
}

// The write carries exists=false and the server timestamp from write(), so each row is the exact
// shape the app sends for a new document. Status 200 alone is not taken as success: the document
// must also be readable afterwards.
void TestUpdatesRules::writesWithinTheRulesAreAllowed() {
    QFETCH(QString, who);
    QFETCH(QString, path);
    QFETCH(QJsonObject, fields);
    const Answer answer = firestore("POST", QStringLiteral(":commit"),
                                    {{QStringLiteral("writes"), QJsonArray{write(path, fields, false)}}}, who);
    QVERIFY2(answer.status == 200, answer.body.left(300).constData());
    QVERIFY(stored(path));
}

// Drives the app's own create, read, edit, report and delete in that order, each step through
// UpdatesCollections and each waited on before the next. Later steps use the id the read returns.
void TestUpdatesRules::theAppsOwnWritesAreAllowed() {
    signInThroughTheApp(QStringLiteral("admin@tavrin.test"), QStringLiteral("admin-pass"));
    // The claim comes from makeAdmin in initTestCase, and the app's sign-in issues a fresh token
    // that carries it.
    QVERIFY(FirebaseAuth::instance().isAdministrator());
    const QString uid = FirebaseAuth::instance().currentUser()->uid;
    QObject context;

    Outcome created;
    UpdatesCollections::addPost({{QStringLiteral("title"), QStringLiteral("New hall")},
                                 {QStringLiteral("description"), QStringLiteral("Opens on Monday")},
                                 {QStringLiteral("url"), QString()},
                                 {QStringLiteral("authorId"), uid},
                                 {QStringLiteral("imageUrl"), OwnPicture}},
                                &context, recordInto(created));
    QTRY_VERIFY_WITH_TIMEOUT(created.finished, 30000);
    QVERIFY2(!created.error, qPrintable(created.error ? created.error->toString() : QString()));

    std::optional<QList<Post>> posts;
    UpdatesCollections::fetchPosts(&context,
                                   [&](const std::optional<QList<Post>>& read, const CloudError&) { posts = read; });
    QTRY_VERIFY_WITH_TIMEOUT(posts, 30000);
    // Three posts means the two seeded in init plus the one just added. The test takes the first
    // of them as the new post and checks its title.
    QCOMPARE(posts->size(), 3);
    const Post fresh = posts->first();
    QCOMPARE(fresh.text(QStringLiteral("title")), QStringLiteral("New hall"));

    Outcome edited;
    UpdatesCollections::updatePost(fresh.id,
                                   {{QStringLiteral("title"), QStringLiteral("New hall (moved)")},
                                    {QStringLiteral("description"), QStringLiteral("Opens on Tuesday")},
                                    {QStringLiteral("url"), QStringLiteral("https://darnu.example/hall")},
                                    {QStringLiteral("authorId"), uid}},
                                   &context, recordInto(edited));
    QTRY_VERIFY_WITH_TIMEOUT(edited.finished, 30000);
    QVERIFY2(!edited.error, qPrintable(edited.error ? edited.error->toString() : QString()));
    const auto afterEdit = stored(QStringLiteral("updates/") + fresh.id);
    QVERIFY(afterEdit);
    QCOMPARE(afterEdit->value(QStringLiteral("title")).toObject().value(QStringLiteral("stringValue")).toString(),
             QStringLiteral("New hall (moved)"));
    // An edit without a picture keeps the stored one.
    QCOMPARE(afterEdit->value(QStringLiteral("imageUrl")).toObject().value(QStringLiteral("stringValue")).toString(),
             OwnPicture);

    Outcome reported;
    // A signed-in reader's report lands under "<postId>_<uid>", which the check below reads back.
    UpdatesCollections::reportPost(fresh.id, &context, recordInto(reported));
    QTRY_VERIFY_WITH_TIMEOUT(reported.finished, 30000);
    QVERIFY2(!reported.error, qPrintable(reported.error ? reported.error->toString() : QString()));
    QVERIFY(stored(QStringLiteral("reported/%1_%2").arg(fresh.id, uid)));

    Outcome deleted;
    UpdatesCollections::deletePost(fresh.id, &context, recordInto(deleted));
    QTRY_VERIFY_WITH_TIMEOUT(deleted.finished, 30000);
    QVERIFY2(!deleted.error, qPrintable(deleted.error ? deleted.error->toString() : QString()));
    QVERIFY(!stored(QStringLiteral("updates/") + fresh.id));
}

// Shows that reporting is idempotent for the caller. A repeated report, whether seeded earlier or
// made in the same loop, must finish without an error, even though the rules refuse overwriting a
// report.
void TestUpdatesRules::aReaderReportsAPostOnce() {
    QObject context;
    const Session anonymous = m_sessions[QStringLiteral("anonymous")];
    // The anonymous reader reported "mine" before (seeded); reporting it again is done, and adds nothing.
    FirebaseAuthTestAccess::signInAs(anonymous.uid, anonymous.idToken, 3600);
    // "mine" was already reported in the seed, and "theirs" is reported twice, so two of the three
    // calls repeat an existing report.
    for (const QString& post : {QStringLiteral("mine"), QStringLiteral("theirs"), QStringLiteral("theirs")}) {
        Outcome outcome;
        UpdatesCollections::reportPost(post, &context, recordInto(outcome));
        QTRY_VERIFY_WITH_TIMEOUT(outcome.finished, 30000);
        QVERIFY2(!outcome.error,
                 qPrintable(post + QStringLiteral(": ") + (outcome.error ? outcome.error->toString() : QString())));
    }
    QVERIFY(stored(QStringLiteral("reported/theirs_") + anonymous.uid));

    // Without any session the report goes under the post's own id, once.
    FirebaseAuthTestAccess::reset();
    for (int time = 0; time < 2; ++time) {
        Outcome outcome;
        UpdatesCollections::reportPost(QStringLiteral("theirs"), &context, recordInto(outcome));
        QTRY_VERIFY_WITH_TIMEOUT(outcome.finished, 30000);
        QVERIFY(!outcome.error);
    }
    QVERIFY(stored(QStringLiteral("reported/theirs")));

    // A report of a post that does not exist is refused, and says so.
    Outcome missing;
    UpdatesCollections::reportPost(QStringLiteral("gone"), &context, recordInto(missing));
    QTRY_VERIFY_WITH_TIMEOUT(missing.finished, 30000);
    QVERIFY(missing.error);
    QCOMPARE(missing.error->code, QStringLiteral("permission-denied"));
}

// First checks that an ordinary sign-up carries no claim. Then it grants, checks and revokes the
// claim on a new account, signing in again after each change so the app holds a token that shows
// the current claim.
void TestUpdatesRules::theClaimFollowsTheAccount() {
    signInThroughTheApp(QStringLiteral("mallory@example.com"), QStringLiteral("mallory1"));
    QVERIFY(FirebaseAuth::instance().currentUser());
    QVERIFY(!FirebaseAuth::instance().isAdministrator());

    // A claim taken away is gone from the next token on; the account's earlier token keeps it until it runs out.
    signUp({{QStringLiteral("email"), QStringLiteral("former@tavrin.test")},
            {QStringLiteral("password"), QStringLiteral("former1")}});
    makeAdmin({QStringLiteral("former@tavrin.test")});
    signInThroughTheApp(QStringLiteral("former@tavrin.test"), QStringLiteral("former1"));
    QVERIFY(FirebaseAuth::instance().isAdministrator());
    makeAdmin({QStringLiteral("--revoke"), QStringLiteral("former@tavrin.test")});
    signInThroughTheApp(QStringLiteral("former@tavrin.test"), QStringLiteral("former1"));
    QVERIFY(FirebaseAuth::instance().currentUser());
    QVERIFY(!FirebaseAuth::instance().isAdministrator());
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, which gives the network replies and
// the QTRY waits an event loop without any GUI.
QTEST_GUILESS_MAIN(TestUpdatesRules)
#include "tst_UpdatesRules.moc"

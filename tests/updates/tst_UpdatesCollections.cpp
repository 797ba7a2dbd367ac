/*
 * Tests how UpdatesCollections talks to the Firestore REST endpoint, by pointing the settings at a
 * loopback server and inspecting either the request it records or the outcome the callback
 * receives. Reads go as a runQuery stream and fall back to an offline copy kept in the data
 * folder, but only when the server cannot be reached at all. Writes go as a single commit write
 * carrying the fields, a server-time transform and an existence precondition, and deletion is a
 * DELETE on the document path. Each test starts signed out with its own temporary data folder and
 * signs in only where a bearer token is expected.
 */
#include "platform/Paths.h"
#include "support/CloudOutcome.h"
#include "support/FirebaseTestSupport.h"
#include "support/LoopbackServer.h"
#include "updates/UpdatesCollections.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

// What the updates feed sends to the "updates" and "reported" collections.

namespace {

// Returns the commit's write only when there is exactly one, else an empty object, so a request
// carrying extra writes fails the comparisons that follow.
QJsonObject onlyWrite(const LoopbackServer::Request& request) {
    const QJsonArray writes = jsonObject(request.body).value(QStringLiteral("writes")).toArray();
    return writes.size() == 1 ? writes.first().toObject() : QJsonObject();
}

// The posts the server answers with, newest first, with every kind of value a post holds.
constexpr auto ThreePosts = R"([
    {"document":{"name":"projects/demo-tavrin/databases/(default)/documents/updates/C",
                 "fields":{"title":{"stringValue":"Newest"},"timestamp":{"timestampValue":"2026-12-15T03:00:00.250Z"},
                           "likes":{"integerValue":"7"},"pinned":{"booleanValue":true},
                           "extra":{"mapValue":{"fields":{"tags":{"arrayValue":{"values":[{"stringValue":"exam"}]}}}}}}}},
    {"document":{"name":"projects/demo-tavrin/databases/(default)/documents/updates/A",
                 "fields":{"title":{"stringValue":"Middle"},"timestamp":{"timestampValue":"2026-12-15T02:00:00Z"},
                           "imageUrl":{"nullValue":null}}}},
    {"document":{"name":"projects/demo-tavrin/databases/(default)/documents/updates/B",
                 "fields":{"title":{"stringValue":"Oldest"},"timestamp":{"timestampValue":"2026-12-15T01:00:00Z"}}}},
    {"done":true}
])";

// posts is empty when the read failed, and error then says why.
struct PostsOutcome {
    std::optional<QList<Post>> posts;
    CloudError error;
};

// Runs one fetch and spins the event loop for up to ten seconds until the callback fires; on a
// timeout the outcome keeps its defaults, with no posts, so the test fails at its next check.
PostsOutcome fetchPostsAndWait() {
    PostsOutcome outcome;
    bool finished = false;
    QObject context;
    UpdatesCollections::fetchPosts(&context, [&](auto posts, auto error) {
        outcome = {posts, error};
        finished = true;
    });
    [[maybe_unused]] const bool done = QTest::qWaitFor([&] { return finished; }, 10000);
    return outcome;
}

void pointFirestoreAtNothing() {
    // Port 1 on the loopback address: nothing listens there, the connection is refused.
    Settings::setForTesting(QStringLiteral("firebase.firestore_endpoint"), QStringLiteral("http://127.0.0.1:1/v1"));
}

// What every create, report and update is expected to send: the timestamp field is set by the
// server to the request's time, never taken from the client.
const QJsonArray ServerTimeTransform =
    QJsonDocument::fromJson(R"([{"fieldPath":"timestamp","setToServerValue":"REQUEST_TIME"}])").array();

} // namespace

class TestUpdatesCollections : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Signs out whatever the previous test signed in, so each test decides itself whether its
    // requests carry a token.
    void init() {
        FirebaseAuthTestAccess::reset();
        // Every read keeps its offline copy in the data folder: a fresh one for each test.
        m_data = std::make_unique<QTemporaryDir>();
        Paths::setDataDirForTesting(m_data->path());
    }

    void queryAsksForUpdatesNewestFirst();
    void addCreatesWithServerTime();
    void reportWritesOnlyPostIdAndServerTime();
    void updateMasksExactlyThePassedFields();
    void deleteAddressesTheDocument();
    void unreachableServerAnswersFromTheOfflineCopy();
    void offlineCopyServesOnlyWhenTheServerCannotBeReached_data();
    void offlineCopyServesOnlyWhenTheServerCannotBeReached();

private:
    std::unique_ptr<QTemporaryDir> m_data;
};

void TestUpdatesCollections::queryAsksForUpdatesNewestFirst() {
    LoopbackServer server;
    // Every POST gets the same runQuery stream: a first element with only a read time and no
    // document, two documents, and the end marker.
    server.http().Post(".*", [](const httplib::Request&, httplib::Response& response) {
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
    pointFirebaseAt(server);
    FirebaseAuthTestAccess::signInAs(QStringLiteral("uid-1"), QStringLiteral("token-1"), 3600);

    std::optional<QList<Post>> docs;
    bool finished = false;
    QObject context;
    UpdatesCollections::fetchPosts(&context, [&](auto d, auto) {
        docs = d;
        finished = true;
    });
    QTRY_VERIFY(finished);
    QVERIFY(docs);
    // Elements without a document, the leading read time and the done marker, are skipped, leaving
    // two posts in the order the server sent them.
    QCOMPARE(docs->size(), 2);
    QCOMPARE(docs->at(0).id, QStringLiteral("NEWER"));
    QCOMPARE(docs->at(0).fields.value(QStringLiteral("title")).toString(), QStringLiteral("Exam dates"));
    // QDateTime keeps milliseconds, so the sent .123456 seconds reach the post as 123 ms.
    QCOMPARE(docs->at(0).fields.value(QStringLiteral("timestamp")).toDateTime(),
             QDateTime(QDate(2026, 12, 15), QTime(1, 57, 6, 123), Qt::UTC));
    QCOMPARE(docs->at(1).id, QStringLiteral("OLDER"));
    // A document with no fields still becomes a post, with its id from the last segment of its
    // name and an empty field map.
    QVERIFY(docs->at(1).fields.isEmpty());

    const auto request = server.lastRequest();
    QVERIFY(request);
    // The query is posted to the documents root with the :runQuery suffix, not to the collection
    // path.
    QCOMPARE(request->path, (TestDocumentsPath + QStringLiteral(":runQuery")).toUtf8());
    // Even with a user signed in, the feed read goes without a token.
    QVERIFY2(request->header("Authorization").isEmpty(), "reads of the public feed go without a token");
    // The query names only the collection and a descending timestamp order; no limit or filter is
    // sent.
    QCOMPARE(jsonObject(request->body), jsonObject(R"({"structuredQuery":{"from":[{"collectionId":"updates"}],
        "orderBy":[{"field":{"fieldPath":"timestamp"},"direction":"DESCENDING"}]}})"));
}

void TestUpdatesCollections::unreachableServerAnswersFromTheOfflineCopy() {
    const QTemporaryDir& data = *m_data;
    // The handler reads this flag on the server's side while the test writes it, hence atomic.
    std::atomic<bool> onePost = false;
    LoopbackServer server;
    server.http().Post(".*", [&onePost](const httplib::Request&, httplib::Response& response) {
        if (onePost)
            response.set_content(R"([{"document":{"name":"projects/demo-tavrin/databases/(default)/documents/updates/Z",
                "fields":{"title":{"stringValue":"Only"}}}}])",
                                 "application/json");
        else
            response.set_content(ThreePosts, "application/json");
    });
    server.start();
    pointFirebaseAt(server);

    // A successful read of the three posts also writes the offline copy.
    const PostsOutcome online = fetchPostsAndWait();
    QVERIFY(online.posts);
    QCOMPARE(online.posts->size(), 3);

    pointFirestoreAtNothing();
    // With the endpoint refused, the same posts come back from the copy in the same order and with
    // identical fields, nested maps, arrays, booleans, integers and the null picture included.
    const PostsOutcome offline = fetchPostsAndWait();
    QVERIFY2(offline.posts, qPrintable(offline.error.toString()));
    QCOMPARE(offline.posts->size(), 3);
    for (qsizetype i = 0; i < 3; ++i) {
        QCOMPARE(offline.posts->at(i).id, online.posts->at(i).id);
        QCOMPARE(offline.posts->at(i).fields, online.posts->at(i).fields);
    }
    // The timestamp's 250 ms survive the trip through the file.
    QCOMPARE(offline.posts->at(0).fields.value(QStringLiteral("timestamp")).toDateTime(),
             QDateTime(QDate(2026, 12, 15), QTime(3, 0, 0, 250), Qt::UTC));

    // The copy is one file of the data folder, written whole: no temporary is left beside it.
    QCOMPARE(QDir(data.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("updates-offline-copy.json")});
    // Readable by the user alone.
    QCOMPARE(QFile::permissions(data.filePath(QStringLiteral("updates-offline-copy.json"))),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

    // A later successful read replaces the copy.
    pointFirebaseAt(server);
    // Pointing back at the live server and switching it to a single post makes the next read
    // replace the copy, which the following offline read then shows.
    onePost = true;
    QVERIFY(fetchPostsAndWait().posts);
    pointFirestoreAtNothing();
    const PostsOutcome later = fetchPostsAndWait();
    QVERIFY(later.posts);
    QCOMPARE(later.posts->size(), 1);
    QCOMPARE(later.posts->at(0).id, QStringLiteral("Z"));
}

// The copy stands in only for a server that cannot be reached; a server's refusal is its answer, and without a
// readable copy the read fails as it would have.
void TestUpdatesCollections::offlineCopyServesOnlyWhenTheServerCannotBeReached_data() {
    // Each row gives the copy's bytes to place before the read, or empty for none; the status the
    // server answers with; and the error code expected, or empty when the kept copy must be
    // served.
    QTest::addColumn<QByteArray>("copy");
    QTest::addColumn<int>("status"); // 0: nothing listens
    QTest::addColumn<QString>("code");
    const QByteArray kept = R"({"documents":[{"id":"K","fields":{"title":{"stringValue":"Kept"}}}]})";
    QTest::newRow("unreachable, copy kept") << kept << 0 << QString();
    QTest::newRow("unreachable, no copy") << QByteArray() << 0 << QStringLiteral("network-request-failed");
    // A truncated copy that cannot be parsed counts as no copy: the read fails with the same
    // network error.
    QTest::newRow("unreachable, copy unreadable")
        << QByteArray("{\"documents\":[") << 0 << QStringLiteral("network-request-failed");
    // A reachable server's refusal is final even with a valid copy present: 503 maps to
    // unavailable and 403 to permission-denied.
    QTest::newRow("refused with 503") << kept << 503 << QStringLiteral("unavailable");
    QTest::newRow("refused with 403") << kept << 403 << QStringLiteral("permission-denied");
}

void TestUpdatesCollections::offlineCopyServesOnlyWhenTheServerCannotBeReached() {
    QFETCH(QByteArray, copy);
    QFETCH(int, status);
    QFETCH(QString, code);
    const QTemporaryDir& data = *m_data;
    // The copy is written straight into the data folder under the name the feed reads from, before
    // any fetch.
    if (!copy.isEmpty()) {
        QFile file(data.filePath(QStringLiteral("updates-offline-copy.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(copy);
    }
    LoopbackServer server;
    // The server answers every query with the row's status and an empty JSON object; with status 0
    // it is never asked, because the endpoint is moved to the refused port.
    server.http().Post(".*", [status](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        response.set_content("{}", "application/json");
    });
    server.start();
    pointFirebaseAt(server);
    if (status == 0)
        pointFirestoreAtNothing();

    const PostsOutcome outcome = fetchPostsAndWait();
    // An empty expected code means the kept copy's one post must come back.
    if (code.isEmpty()) {
        QVERIFY(outcome.posts);
        QCOMPARE(outcome.posts->size(), 1);
        QCOMPARE(outcome.posts->at(0).id, QStringLiteral("K"));
        QCOMPARE(outcome.posts->at(0).fields.value(QStringLiteral("title")).toString(), QStringLiteral("Kept"));
    } else {
        QVERIFY(!outcome.posts);
        QCOMPARE(outcome.error.code, code);
    }
    // A failed read leaves the copy as it was.
    if (!copy.isEmpty()) {
        QFile file(data.filePath(QStringLiteral("updates-offline-copy.json")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), copy);
    }
}

void TestUpdatesCollections::addCreatesWithServerTime() {
    LoopbackServer server;
    serveWrites(server);
    FirebaseAuthTestAccess::signInAs(QStringLiteral("uid-1"), QStringLiteral("token-1"), 3600);

    Outcome outcome;
    QObject context;
    // Every passed field goes into the new document, the empty url included as an empty string.
    UpdatesCollections::addPost({{QStringLiteral("title"), QStringLiteral("Hello")},
                                 {QStringLiteral("description"), QStringLiteral("World")},
                                 {QStringLiteral("url"), QString()},
                                 {QStringLiteral("authorId"), QStringLiteral("uid-1")}},
                                &context, recordInto(outcome));
    QTRY_VERIFY(outcome.finished);
    QVERIFY(!outcome.error);

    const auto request = server.lastRequest();
    QVERIFY(request);
    QCOMPARE(request->path, (TestDocumentsPath + QStringLiteral(":commit")).toUtf8());
    QCOMPARE(request->header("Authorization"), QByteArrayLiteral("Bearer token-1"));
    const QJsonObject write = onlyWrite(*request);
    const QJsonObject update = write.value(QStringLiteral("update")).toObject();
    // The new document's id is made on the client: twenty letters or digits under updates.
    static const QRegularExpression name(
        QStringLiteral("^projects/demo-tavrin/databases/\\(default\\)/documents/updates/[A-Za-z0-9]{20}$"));
    QVERIFY2(name.match(update.value(QStringLiteral("name")).toString()).hasMatch(),
             qPrintable(update.value(QStringLiteral("name")).toString()));
    QCOMPARE(update.value(QStringLiteral("fields")).toObject(), jsonObject(R"({"title":{"stringValue":"Hello"},
        "description":{"stringValue":"World"},"url":{"stringValue":""},"authorId":{"stringValue":"uid-1"}})"));
    QCOMPARE(write.value(QStringLiteral("updateTransforms")).toArray(), ServerTimeTransform);
    // The precondition that the document does not exist yet stops a create from overwriting a
    // post, and with no update mask the whole document is written.
    QCOMPARE(write.value(QStringLiteral("currentDocument")).toObject(), jsonObject(R"({"exists":false})"));
    QVERIFY(!write.contains(QStringLiteral("updateMask")));
}

void TestUpdatesCollections::reportWritesOnlyPostIdAndServerTime() {
    LoopbackServer server;
    serveWrites(server);

    // Anyone may report: nobody is signed in here.
    Outcome outcome;
    QObject context;
    // Only the post id is given; the report document gets its own id under reported.
    UpdatesCollections::reportPost(QStringLiteral("POST123"), &context, recordInto(outcome));
    QTRY_VERIFY(outcome.finished);
    QVERIFY(!outcome.error);

    const auto request = server.lastRequest();
    QVERIFY(request);
    // Nobody signed in means no Authorization header at all, not an empty bearer.
    QVERIFY(request->header("Authorization").isEmpty());
    const QJsonObject write = onlyWrite(*request);
    const QJsonObject update = write.value(QStringLiteral("update")).toObject();
    QVERIFY(update.value(QStringLiteral("name"))
                .toString()
                .startsWith(QStringLiteral("projects/demo-tavrin/databases/(default)/documents/reported/")));
    // The report holds only the post id; its time comes from the same server transform as a new
    // post.
    QCOMPARE(update.value(QStringLiteral("fields")).toObject(), jsonObject(R"({"postId":{"stringValue":"POST123"}})"));
    QCOMPARE(write.value(QStringLiteral("updateTransforms")).toArray(), ServerTimeTransform);
    QCOMPARE(write.value(QStringLiteral("currentDocument")).toObject(), jsonObject(R"({"exists":false})"));
}

void TestUpdatesCollections::updateMasksExactlyThePassedFields() {
    LoopbackServer server;
    serveWrites(server);
    FirebaseAuthTestAccess::signInAs(QStringLiteral("uid-1"), QStringLiteral("token-1"), 3600);

    Outcome outcome;
    QObject context;
    // The timestamp passed among the fields is expected to be left out of both the written fields
    // and the mask.
    UpdatesCollections::updatePost(QStringLiteral("DOC1"),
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
    for (const QJsonValue path :
         write.value(QStringLiteral("updateMask")).toObject().value(QStringLiteral("fieldPaths")).toArray())
        mask.append(path.toString());
    // Sorted so that the order in which the mask lists its paths does not matter.
    mask.sort();
    QCOMPARE(mask, (QStringList{QStringLiteral("authorId"), QStringLiteral("description"), QStringLiteral("title"),
                                QStringLiteral("url")}));
    QVERIFY(!write.value(QStringLiteral("update"))
                 .toObject()
                 .value(QStringLiteral("fields"))
                 .toObject()
                 .contains(QStringLiteral("timestamp")));
    QCOMPARE(write.value(QStringLiteral("updateTransforms")).toArray(), ServerTimeTransform);
    // The document must already exist, so updating a deleted post fails instead of recreating it.
    QCOMPARE(write.value(QStringLiteral("currentDocument")).toObject(), jsonObject(R"({"exists":true})"));
}

void TestUpdatesCollections::deleteAddressesTheDocument() {
    LoopbackServer server;
    serveWrites(server);
    FirebaseAuthTestAccess::signInAs(QStringLiteral("uid-1"), QStringLiteral("token-1"), 3600);

    Outcome outcome;
    QObject context;
    UpdatesCollections::deletePost(QStringLiteral("DOC1"), &context, recordInto(outcome));
    QTRY_VERIFY(outcome.finished);
    QVERIFY(!outcome.error);
    const auto request = server.lastRequest();
    QVERIFY(request);
    // Deletion goes as an HTTP DELETE on the document's own path, not as a commit, and carries the
    // signed-in token.
    QCOMPARE(request->method, QByteArrayLiteral("DELETE"));
    QCOMPARE(request->path, (TestDocumentsPath + QStringLiteral("/updates/DOC1")).toUtf8());
    QCOMPARE(request->header("Authorization"), QByteArrayLiteral("Bearer token-1"));
}

// No widgets are involved, so a GUI-less application with an event loop is enough.
QTEST_GUILESS_MAIN(TestUpdatesCollections)
#include "tst_UpdatesCollections.moc"

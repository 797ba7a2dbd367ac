#include "support/CloudOutcome.h"
#include "support/FirebaseTestSupport.h"
#include "support/LoopbackServer.h"
#include "updates/UpdatesCollections.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

// What the updates feed sends to the "updates" and "reported" collections.

namespace {

QJsonObject onlyWrite(const LoopbackServer::Request& request) {
    const QJsonArray writes = jsonObject(request.body).value(QStringLiteral("writes")).toArray();
    return writes.size() == 1 ? writes.first().toObject() : QJsonObject();
}

const QJsonArray ServerTimeTransform =
    QJsonDocument::fromJson(R"([{"fieldPath":"timestamp","setToServerValue":"REQUEST_TIME"}])").array();

} // namespace

class TestUpdatesCollections : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { FirebaseAuthTestAccess::reset(); }

    void queryAsksForUpdatesNewestFirst();
    void addCreatesWithServerTime();
    void reportWritesOnlyPostIdAndServerTime();
    void updateMasksExactlyThePassedFields();
    void deleteAddressesTheDocument();
};

void TestUpdatesCollections::queryAsksForUpdatesNewestFirst() {
    LoopbackServer server;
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
    QCOMPARE(docs->size(), 2);
    QCOMPARE(docs->at(0).id, QStringLiteral("NEWER"));
    QCOMPARE(docs->at(0).fields.value(QStringLiteral("title")).toString(), QStringLiteral("Exam dates"));
    QCOMPARE(docs->at(0).fields.value(QStringLiteral("timestamp")).toDateTime(),
             QDateTime(QDate(2026, 12, 15), QTime(1, 57, 6, 123), Qt::UTC));
    QCOMPARE(docs->at(1).id, QStringLiteral("OLDER"));
    QVERIFY(docs->at(1).fields.isEmpty());

    const auto request = server.lastRequest();
    QVERIFY(request);
    QCOMPARE(request->path, (TestDocumentsPath + QStringLiteral(":runQuery")).toUtf8());
    QVERIFY2(request->header("Authorization").isEmpty(), "reads of the public feed go without a token");
    QCOMPARE(jsonObject(request->body), jsonObject(R"({"structuredQuery":{"from":[{"collectionId":"updates"}],
        "orderBy":[{"field":{"fieldPath":"timestamp"},"direction":"DESCENDING"}]}})"));
}

void TestUpdatesCollections::addCreatesWithServerTime() {
    LoopbackServer server;
    serveWrites(server);
    FirebaseAuthTestAccess::signInAs(QStringLiteral("uid-1"), QStringLiteral("token-1"), 3600);

    Outcome outcome;
    QObject context;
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
    static const QRegularExpression name(
        QStringLiteral("^projects/demo-tavrin/databases/\\(default\\)/documents/updates/[A-Za-z0-9]{20}$"));
    QVERIFY2(name.match(update.value(QStringLiteral("name")).toString()).hasMatch(),
             qPrintable(update.value(QStringLiteral("name")).toString()));
    QCOMPARE(update.value(QStringLiteral("fields")).toObject(), jsonObject(R"({"title":{"stringValue":"Hello"},
        "description":{"stringValue":"World"},"url":{"stringValue":""},"authorId":{"stringValue":"uid-1"}})"));
    QCOMPARE(write.value(QStringLiteral("updateTransforms")).toArray(), ServerTimeTransform);
    QCOMPARE(write.value(QStringLiteral("currentDocument")).toObject(), jsonObject(R"({"exists":false})"));
    QVERIFY(!write.contains(QStringLiteral("updateMask")));
}

void TestUpdatesCollections::reportWritesOnlyPostIdAndServerTime() {
    LoopbackServer server;
    serveWrites(server);

    // Anyone may report: nobody is signed in here.
    Outcome outcome;
    QObject context;
    UpdatesCollections::reportPost(QStringLiteral("POST123"), &context, recordInto(outcome));
    QTRY_VERIFY(outcome.finished);
    QVERIFY(!outcome.error);

    const auto request = server.lastRequest();
    QVERIFY(request);
    QVERIFY(request->header("Authorization").isEmpty());
    const QJsonObject write = onlyWrite(*request);
    const QJsonObject update = write.value(QStringLiteral("update")).toObject();
    QVERIFY(update.value(QStringLiteral("name"))
                .toString()
                .startsWith(QStringLiteral("projects/demo-tavrin/databases/(default)/documents/reported/")));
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
    mask.sort();
    QCOMPARE(mask, (QStringList{QStringLiteral("authorId"), QStringLiteral("description"), QStringLiteral("title"),
                                QStringLiteral("url")}));
    QVERIFY(!write.value(QStringLiteral("update"))
                 .toObject()
                 .value(QStringLiteral("fields"))
                 .toObject()
                 .contains(QStringLiteral("timestamp")));
    QCOMPARE(write.value(QStringLiteral("updateTransforms")).toArray(), ServerTimeTransform);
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
    QCOMPARE(request->method, QByteArrayLiteral("DELETE"));
    QCOMPARE(request->path, (TestDocumentsPath + QStringLiteral("/updates/DOC1")).toUtf8());
    QCOMPARE(request->header("Authorization"), QByteArrayLiteral("Bearer token-1"));
}

QTEST_GUILESS_MAIN(TestUpdatesCollections)
#include "tst_UpdatesCollections.moc"

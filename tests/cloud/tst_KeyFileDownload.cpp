/*
 * Checks downloadAndLoadEnvFile against a LoopbackServer that answers the storage download route.
 * init clears EnvVariables and points the firebase.* settings at that server. Each test then runs
 * loadKeys and inspects the variables, the captured log and the recorded requests. The route
 * handler reads m_missing and m_content when each request arrives, and init resets both, so a test
 * changes them before loadKeys to choose between a 404 and a given body. The cases are a normal
 * load that keeps its values out of the log, files with no entries, a missing object, an empty
 * project id and an endpoint with no server.
 */
#include "cloud/EnvVariables.h"
#include "cloud/KeyFile.h"
#include "platform/HttpClient.h"
#include "platform/Settings.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"

#include <QTest>

namespace {
// Two KEY=VALUE lines ending in CRLF. Both values start with "secret-", which the first test
// searches the log for to show that neither value was written there.
constexpr auto keyFile = "GEMINI_API_KEY=secret-gemini-value\r\nENCRYPTION_PASSWORD=secret-password\r\n";

// Runs the loader to completion and says whether it completed.
bool loadKeys() {
    // The context handed to the loader is local, so it is destroyed when loadKeys returns, whether
    // or not the callback has run.
    QObject context;
    bool done = false;
    downloadAndLoadEnvFile(&context, [&] { done = true; });
    // qWaitFor runs the event loop so the download can progress. It gives false after 5000 ms if
    // the completion callback never set done, and callers turn that into a failure with QVERIFY.
    return QTest::qWaitFor([&] { return done; }, 5000);
}
} // namespace

class TestKeyFileDownload : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // The pattern captures the bucket and the object path. The handler ignores both captures
        // and serves any object, so the path is checked only through lastRequest in the first
        // test.
        m_server.http().Get(
            R"(/v0/b/([^/]+)/o/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
                // A request without alt=media, or any request while m_missing is set, gets the 404
                // JSON error. Only an alt=media request for a present object receives the body.
                if (m_missing || request.get_param_value("alt") != "media") {
                    response.status = 404;
                    response.set_content(R"({"error":{"code":404,"message":"Not Found."}})", "application/json");
                    return;
                }
                // Serves whatever m_content holds as raw bytes; an empty string gives a zero-byte
                // body.
                response.set_content(m_content, "application/octet-stream");
            });
        // Started once for the whole case. Because the handler reads the fields at request time,
        // each test's changes to them still take effect.
        m_server.start();
    }

    void init() {
        // Every test starts from an empty variable map and the same settings, so entries from one
        // test cannot reach the next.
        EnvVariables::clearForTesting();
        Settings::setForTesting(QStringLiteral("firebase.api_key"), QStringLiteral("sample-key"));
        Settings::setForTesting(QStringLiteral("firebase.project_id"), QStringLiteral("demo-tavrin"));
        Settings::setForTesting(QStringLiteral("firebase.storage_bucket"), QStringLiteral("demo-tavrin.appspot.com"));
        // The endpoint is the server's /v0 prefix; with the bucket setting it gives the
        // /v0/b/demo-tavrin.appspot.com/o/... path checked in the first test.
        Settings::setForTesting(QStringLiteral("firebase.storage_endpoint"),
                                m_server.url(QStringLiteral("/v0")).toString());
        m_missing = false;
        // Restores the two-entry file after a test replaced it.
        m_content = keyFile;
    }

    void loadsTheKeyFileWithoutLoggingItsValues() {
        LogCapture log;
        QVERIFY(loadKeys());
        QCOMPARE(EnvVariables::value(QStringLiteral("GEMINI_API_KEY")), QStringLiteral("secret-gemini-value"));
        QCOMPARE(EnvVariables::value(QStringLiteral("ENCRYPTION_PASSWORD")), QStringLiteral("secret-password"));
        QVERIFY(log.contains(QStringLiteral("Env file loaded manually")));
        // No captured message may contain the "secret-" prefix that both values share.
        QVERIFY(!log.contains(QStringLiteral("secret-")));

        const auto request = m_server.lastRequest();
        QVERIFY(request.has_value());
        // The object requested is data/keys.env in the bucket named by firebase.storage_bucket.
        QCOMPARE(request->path, QByteArray("/v0/b/demo-tavrin.appspot.com/o/data/keys.env"));
    }

    // A file with no valid line, the zero-byte file among them, is still a loaded file: the map stays as it was.
    void fileWithoutEntriesIsLoaded_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("zero bytes") << QByteArray();
        // LF, CRLF, spaces and a tab, with nothing else on any line.
        QTest::newRow("blank lines") << QByteArray("\n  \r\n\t\n");
        // A key without '=' and a comment line, neither of which becomes an entry.
        QTest::newRow("no equals sign") << QByteArray("GEMINI_API_KEY\n# comment\n");
    }
    void fileWithoutEntriesIsLoaded() {
        QFETCH(QByteArray, content);
        m_content = content.toStdString();
        // A pre-existing entry shows that an empty file neither clears the map nor overwrites the
        // entry.
        EnvVariables::insert(QStringLiteral("GEMINI_API_KEY"), QStringLiteral("from-before"));
        LogCapture log;
        QVERIFY(loadKeys());
        // The success line is the only message: skipped lines produce no warning.
        QCOMPARE(log.messages(), QStringList{QStringLiteral("Env file loaded manually")});
        // One entry, the one inserted above, so nothing was added.
        QCOMPARE(EnvVariables::count(), 1);
        QCOMPARE(EnvVariables::value(QStringLiteral("GEMINI_API_KEY")), QStringLiteral("from-before"));
    }

    void missingObjectIsLoggedAndLoadingCompletes() {
        EnvVariables::insert(QStringLiteral("GEMINI_API_KEY"), QStringLiteral("from-before"));
        // Makes the handler answer 404 for this test only; init clears the flag again.
        m_missing = true;
        LogCapture log;
        QVERIFY(loadKeys());
        // Exactly one error line with this prefix. loadKeys returning true shows that the
        // completion callback still ran after the failure.
        QCOMPARE(log.startingWith(QStringLiteral("Error downloading file: ")).size(), 1);
        QVERIFY(!log.contains(QStringLiteral("Env file loaded manually")));
        // What an earlier load put there stays.
        QCOMPARE(EnvVariables::value(QStringLiteral("GEMINI_API_KEY")), QStringLiteral("from-before"));
    }

    void noProjectConfiguredFailsAtOnce() {
        // With an empty project id the loader fails before sending anything. Its error names the
        // function rather than the download, and the request count stays zero.
        Settings::setForTesting(QStringLiteral("firebase.project_id"), QString());
        LogCapture log;
        // Drops requests from earlier tests so that the count below covers this load only.
        m_server.clearRequests();
        QVERIFY(loadKeys());
        QCOMPARE(log.startingWith(QStringLiteral("Error in downloadAndLoadEnvFile: ")).size(), 1);
        QCOMPARE(m_server.requestCount(), 0);
    }

    void noServerIsLoggedAndLoadingCompletes() {
        // Nothing is expected to listen on port 1 of the loopback address. The download therefore
        // fails at the connection and is logged with the same prefix as a 404.
        Settings::setForTesting(QStringLiteral("firebase.storage_endpoint"), QStringLiteral("http://127.0.0.1:1/v0"));
        LogCapture log;
        QVERIFY(loadKeys());
        QCOMPARE(log.startingWith(QStringLiteral("Error downloading file: ")).size(), 1);
        // Nothing was inserted into the map that init emptied.
        QCOMPARE(EnvVariables::count(), 0);
    }

private:
    LoopbackServer m_server;
    // Atomic because the test thread sets it while the server thread reads it in the handler.
    std::atomic<bool> m_missing = false;
    std::string m_content; // set before each request, read by the server thread during it
};

QTEST_GUILESS_MAIN(TestKeyFileDownload)
#include "tst_KeyFileDownload.moc"

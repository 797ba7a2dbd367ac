/*
 * Exercises TelegramClient against a new LoopbackServer for each test, which answers both relay
 * methods and the anonymous signUp route. init registers the routes, starts the server and points
 * the Firebase settings and services.telegram_relay at it. cleanup drops cached connections before
 * destroying the server, then clears the session. The tests cover how methodUrl chooses an
 * address, what sendMessage and sendDocument put on the wire, one anonymous sign-up shared by
 * concurrent sends, a send that gets no session, and a redirect that the token must not follow.
 */
#include "cloud/TelegramClient.h"
#include "platform/HttpClient.h"
#include "platform/Settings.h"
#include "support/FirebaseTestSupport.h"
#include "support/LoopbackServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// Runs the event loop until the callback has stored an answer, for up to 5 s. On timeout it
// returns a default-constructed HttpResponse instead of blocking.
HttpResponse waitFor(std::optional<HttpResponse>& answer) {
    if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 5000))
        return {};
    return *answer;
}

} // namespace

// The client against a loopback stand-in of the Telegram relay, with the Auth endpoints on the same server.
class TestTelegramClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        FirebaseAuthTestAccess::reset();
        // A new server per test, so requests() and lastRequest() see only that test's traffic.
        m_server = std::make_unique<LoopbackServer>();
        // Both relay methods answer {"ok":true} whatever the request holds.
        for (const char* method : {"sendMessage", "sendDocument"}) {
            m_server->http().Post(std::string("/relay/telegram/") + method,
                                  [](const httplib::Request&, httplib::Response& response) {
                                      response.set_content(R"({"ok":true})", "application/json");
                                  });
        }
        // Anonymous sign-up always returns the idToken "anonymous-token" with 3600 s of validity.
        // Sends made without a prior session must therefore carry that token.
        m_server->http().Post("/identitytoolkit/v1/accounts:signUp",
                              [](const httplib::Request&, httplib::Response& response) {
                                  response.set_content(
                                      R"({"localId":"anon-1","idToken":"anonymous-token","refreshToken":"r",
                                          "expiresIn":"3600"})",
                                      "application/json");
                              });
        m_server->start();
        // Sends the client's Firebase traffic to this same server, so the signUp route above
        // serves its anonymous sign-in.
        pointFirebaseAt(*m_server);
        Settings::setForTesting(QStringLiteral("services.telegram_relay"),
                                m_server->url(QStringLiteral("/relay/telegram")).toString());
    }

    void cleanup() {
        // Cached keep-alive connections to the server being destroyed are dropped first, so the
        // next test does not reuse a closed socket.
        HttpClient::shared().manager().clearConnectionCache();
        m_server.reset();
        FirebaseAuthTestAccess::reset();
    }

    void methodAddress_data() {
        QTest::addColumn<QString>("relay");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("address");
        QTest::newRow("the setting") << QStringLiteral("https://relay.test/tg/") << QStringLiteral("demo-tavrin")
                                     << QStringLiteral("https://relay.test/tg/sendMessage");
        // Without the setting, the address is built from the project id as the project's telegram
        // function in us-central1.
        QTest::newRow("the project's function")
            << QString() << QStringLiteral("demo-tavrin")
            << QStringLiteral("https://us-central1-demo-tavrin.cloudfunctions.net/telegram/sendMessage");
        // With neither value set, methodUrl gives a URL whose string is empty.
        QTest::newRow("neither") << QString() << QString() << QString();
    }

    void methodAddress() {
        QFETCH(QString, relay);
        QFETCH(QString, project);
        QFETCH(QString, address);
        // An empty value in a row counts as no setting, as the second and third rows rely on.
        Settings::setForTesting(QStringLiteral("services.telegram_relay"), relay);
        Settings::setForTesting(QStringLiteral("firebase.project_id"), project);
        QCOMPARE(TelegramClient::methodUrl(QStringLiteral("sendMessage")).toString(), address);
    }

    void sendMessagePostsTheTextWithTheSessionToken() {
        // A signed-in session whose token should go out unchanged as the bearer token.
        FirebaseAuthTestAccess::signInAs(QStringLiteral("uid-1"), QStringLiteral("admin-token"), 3600);
        std::optional<HttpResponse> answer;
        // '+', '&', '=' and a newline would all be altered by careless form encoding. The server's
        // parsed value must equal the text exactly.
        TelegramClient::sendMessage(QStringLiteral("a+b & c=d\nnext"), this,
                                    [&answer](const HttpResponse& response) { answer = response; });
        QCOMPARE(waitFor(answer).status, 200);
        const auto request = m_server->lastRequest();
        QVERIFY(request);
        QCOMPARE(request->path, QByteArray("/relay/telegram/sendMessage"));
        QCOMPARE(request->header("Authorization"), QByteArray("Bearer admin-token"));
        // The relay names the chat: the app knows none.
        QCOMPARE(request->params.keys(), QList<QString>{QStringLiteral("text")});
        QCOMPARE(request->param(QStringLiteral("text")), QStringLiteral("a+b & c=d\nnext"));
    }

    void sendDocumentUploadsTheFile() {
        FirebaseAuthTestAccess::signInAs(QStringLiteral("uid-1"), QStringLiteral("admin-token"), 3600);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("MCA_1_2024.zip"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PK archive bytes");
        file.close();

        std::optional<HttpResponse> answer;
        // The temporary directory still exists here, so the path stays valid until the upload has
        // finished.
        TelegramClient::sendDocument(path, this, [&answer](const HttpResponse& response) { answer = response; });
        QCOMPARE(waitFor(answer).status, 200);
        const auto request = m_server->lastRequest();
        QVERIFY(request);
        QCOMPARE(request->path, QByteArray("/relay/telegram/sendDocument"));
        QCOMPARE(request->header("Authorization"), QByteArray("Bearer admin-token"));
        // The upload has a single multipart part, named document, and its file name is the base
        // name rather than the temporary path.
        QCOMPARE(request->parts.keys(), QList<QString>{QStringLiteral("document")});
        const LoopbackServer::Part document = request->parts.value(QStringLiteral("document"));
        QCOMPARE(document.fileName, QStringLiteral("MCA_1_2024.zip"));
        // Sent as generic binary, whatever the .zip extension suggests.
        QCOMPARE(document.contentType, QByteArray("application/octet-stream"));
        QCOMPARE(document.content, QByteArray("PK archive bytes"));
    }

    void withoutASessionOneAnonymousSignInServesEverySend() {
        std::optional<HttpResponse> first;
        std::optional<HttpResponse> second;
        // The second send starts before the first has a session, so both must wait on a single
        // sign-up rather than each starting one.
        TelegramClient::sendMessage(QStringLiteral("one"), this, [&first](const HttpResponse& r) { first = r; });
        TelegramClient::sendMessage(QStringLiteral("two"), this, [&second](const HttpResponse& r) { second = r; });
        QCOMPARE(waitFor(first).status, 200);
        QCOMPARE(waitFor(second).status, 200);
        qsizetype signUps = 0;
        // Every request other than the sign-up must carry the anonymous token.
        for (const LoopbackServer::Request& request : m_server->requests()) {
            if (request.path.endsWith("accounts:signUp"))
                ++signUps;
            else
                QCOMPARE(request.header("Authorization"), QByteArray("Bearer anonymous-token"));
        }
        // One sign-up for two sends.
        QCOMPARE(signUps, 1);
        // The anonymous session is nobody signed in, wherever sign-in is asked about.
        QVERIFY(!FirebaseAuth::instance().currentUser());
    }

    void aSendThatGetsNoSessionNeverLeaves() {
        // The auth endpoint moves to a path with no route on the server, so the anonymous sign-up
        // fails and no session results.
        Settings::setForTesting(QStringLiteral("firebase.auth_endpoint"),
                                m_server->url(QStringLiteral("/no-auth-here")).toString());
        std::optional<HttpResponse> answer;
        TelegramClient::sendMessage(QStringLiteral("x"), this, [&answer](const HttpResponse& r) { answer = r; });
        const HttpResponse response = waitFor(answer);
        // waitFor returns a default response on timeout, so answer itself is checked to show that
        // the callback really ran.
        QVERIFY(answer);
        // The failure is reported without any HTTP answer and carries an errorText explaining why.
        QVERIFY(!response.hasAnswer());
        QVERIFY2(response.errorText.startsWith(QStringLiteral("No session for the relay")),
                 qPrintable(response.errorText));
        // None of the recorded requests reached the relay routes.
        for (const LoopbackServer::Request& request : m_server->requests())
            QVERIFY(!request.path.startsWith("/relay/"));
    }

    void theTokenFollowsNoRedirect() {
        // The redirect target. It is started only so that its request count can show nothing
        // arrived.
        LoopbackServer elsewhere;
        elsewhere.start();
        LoopbackServer relay;
        relay.http().Post("/sendMessage", [&elsewhere](const httplib::Request&, httplib::Response& response) {
            // 307 keeps the method and body, so following it would repeat the POST at the other
            // server.
            response.set_redirect(elsewhere.url(QStringLiteral("/sendMessage")).toString().toStdString(), 307);
        });
        relay.start();
        // The relay setting is the server's root, so sendMessage lands on the /sendMessage route
        // registered above.
        Settings::setForTesting(QStringLiteral("services.telegram_relay"), relay.url(QString()).toString());
        FirebaseAuthTestAccess::signInAs(QStringLiteral("uid-1"), QStringLiteral("admin-token"), 3600);
        std::optional<HttpResponse> answer;
        TelegramClient::sendMessage(QStringLiteral("x"), this, [&answer](const HttpResponse& r) { answer = r; });
        // The redirect itself reaches the callback as its status, and the other server saw
        // nothing.
        QCOMPARE(waitFor(answer).status, 307);
        QCOMPARE(elsewhere.requestCount(), 0);
    }

private:
    // Held by pointer so that cleanup can destroy each server and init can create the next.
    std::unique_ptr<LoopbackServer> m_server;
};

QTEST_GUILESS_MAIN(TestTelegramClient)
#include "tst_TelegramClient.moc"

/*
 * Tests HttpClient::shared() against LoopbackServer instances, which serve httplib route handlers
 * and record every request they receive. Each test goes through answer(), which hands the request
 * a throwaway context QObject and a done callback, then spins the event loop until the callback
 * has stored the response. Handlers that must hold back their answer wait on a Gate, which the
 * test opens once the client has given up. The tests cover redirect policy, refusal of anything
 * but web addresses, status codes, request headers and each kind of POST body, downloads with
 * progress, body size limits, dropped connections, timeouts, destroying the context mid-request,
 * and body text decoding.
 */
#include "platform/HttpClient.h"
#include "support/HostileAddresses.h"
#include "support/LoopbackServer.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A handler that must hold its answer back until the test lets it go; it
// gives up by itself after a few seconds so a failing test cannot hang the
// server's shutdown.
class Gate {
public:
    // Polls every 10 ms for at most 500 rounds, so a handler waits about five seconds at most and
    // then goes on even if the gate was never opened.
    void waitOpen() const {
        for (int i = 0; i < 500 && !m_open; ++i)
            std::this_thread::sleep_for(10ms);
    }
    void open() { m_open = true; }
    // A handler sets this so the test can wait until its request has actually reached the server.
    std::atomic<bool> arrived = false;

private:
    // Atomic because the test writes it while a handler reads it.
    std::atomic<bool> m_open = false;
};

// Deterministic bytes for bodies and uploads. The i / 251 term shifts the cycle of i * 7, so the
// content does not simply repeat every 256 bytes. For example, i = 1 gives 7, and i = 251 gives
// (1757 + 1) & 0xFF = 222.
QByteArray pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

std::string toStd(const QByteArray& bytes) {
    return bytes.toStdString();
}

// 3 MB and a bit, compressible when `mode` is "compressed".
QByteArray bigContent(const QByteArray& mode) {
    // 3145745 bytes is not a multiple of the 100 KiB chunk, so the last chunk is a partial one.
    const qsizetype size = 3 * 1024 * 1024 + 17;
    return mode == "compressed" ? QByteArray(size, 'a') : pattern(size);
}

// Serves `content` at /big.pdf with its length, in chunks of unknown total, or compressed (httplib compresses
// text for a client that accepts compression, as Qt does).
void serveBig(LoopbackServer& server, const QByteArray& content, const QByteArray& mode) {
    // The lambdas capture content and mode by value, so they stay valid for the server after
    // serveBig has returned.
    server.http().Get("/big.pdf", [content, mode](const httplib::Request&, httplib::Response& res) {
        if (mode == "chunked") {
            // The provider is called with the number of bytes already sent. It writes up to 100
            // KiB per call and calls done() once the offset reaches the end. No total length is
            // announced, which is why the download rows expect -1 as the total.
            res.set_chunked_content_provider("application/pdf", [content](size_t offset, httplib::DataSink& sink) {
                if (offset >= size_t(content.size())) {
                    sink.done();
                    return true;
                }
                const size_t n = std::min<size_t>(size_t{100} * 1024, content.size() - offset);
                return sink.write(content.constData() + offset, n);
            });
        } else {
            // Compressed mode sends an all-'a' body as text/plain, so that httplib compresses it.
            res.set_content(toStd(content), mode == "compressed" ? "text/plain" : "application/pdf");
        }
    });
}

} // namespace

class TestHttpClient : public QObject {
    Q_OBJECT

private:
    // Issues one request through `start` and waits for its answer.
    template <typename Start> HttpResponse answer(Start start) {
        // The context lives only for this call. The wait sits in a void lambda because
        // QTRY_VERIFY_WITH_TIMEOUT returns from the enclosing function when it fails, and this
        // function returns an HttpResponse. After 10 s without an answer, the test fails and an
        // empty HttpResponse is returned.
        std::optional<HttpResponse> result;
        QObject context;
        start(&context, [&result](const HttpResponse& response) { result = response; });
        [&] { QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000); }();
        return result.value_or(HttpResponse{});
    }

    // Every test goes through the one shared client.
    HttpClient& client() { return HttpClient::shared(); }

private Q_SLOTS:
    void redirects_data();
    void redirects();
    void redirectLoopIsAFailure();
    void redirectRules_data();
    void redirectRules();
    void onlyWebAddressesAreAsked_data();
    void onlyWebAddressesAreAsked();
    void errorStatusesAreAnswers_data();
    void errorStatusesAreAnswers();
    void headReadsHeadersOnly();
    void requestHeaders_data();
    void requestHeaders();
    void postForm();
    void postJson();
    void postMultipart();
    void postMultipartMissingFileSendsNothing();
    void postDataFromFile();
    void deleteResource();
    void download_data();
    void download();
    void getLargeBody_data();
    void getLargeBody();
    void downloadKeepsErrorPages();
    void downloadWriteFailure();
    void droppedConnection_data();
    void droppedConnection();
    void connectionRefused();
    void getLimited_data();
    void getLimited();
    void endlessBodyStopsAtTheLimit_data();
    void endlessBodyStopsAtTheLimit();
    void announcedLengthOverTheLimit_data();
    void announcedLengthOverTheLimit();
    void timeout_data();
    void timeout();
    void contextDestroyedBeforeAnswer_data();
    void contextDestroyedBeforeAnswer();
    void decoding_data();
    void decoding();
};

void TestHttpClient::redirects_data() {
    QTest::addColumn<bool>("follow");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("finalPath");
    QTest::addColumn<int>("requests");

    // When followed, the client reports /to's 200 response after two requests. When not followed,
    // the 302 itself comes back, with its own body and the Location header.
    QTest::newRow("followed") << true << 200 << QByteArray("arrived") << QStringLiteral("/to") << 2;
    QTest::newRow("not followed") << false << 302 << QByteArray("moved") << QStringLiteral("/from") << 1;
}

void TestHttpClient::redirects() {
    QFETCH(bool, follow);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, finalPath);
    QFETCH(int, requests);

    LoopbackServer server;
    server.http().Get("/from", [](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", "/to");
        res.set_content("moved", "text/plain");
    });
    server.http().Get("/to", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("arrived", "application/octet-stream");
    });
    server.start();

    HttpOptions options;
    options.followRedirects = follow;
    const HttpResponse response = answer([&](QObject* context, const HttpClient::Done& done) {
        client().get(server.url(QStringLiteral("/from")), context, done, options);
    });

    QCOMPARE(response.errorText, QString());
    QCOMPARE(response.status, status);
    QCOMPARE(response.body, body);
    QCOMPARE(response.url.path(), finalPath);
    QCOMPARE(server.requestCount(), requests);
    if (!follow)
        QCOMPARE(response.header("LOCATION"), QByteArray("/to"));
}

void TestHttpClient::redirectLoopIsAFailure() {
    LoopbackServer server;
    // /loop redirects to itself forever, so the client has to give up and report an error.
    server.http().Get("/loop", [](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", "/loop");
    });
    server.start();

    const HttpResponse response = answer([&](QObject* context, const HttpClient::Done& done) {
        client().get(server.url(QStringLiteral("/loop")), context, done);
    });
    QVERIFY(!response.errorText.isEmpty());
}

void TestHttpClient::redirectRules_data() {
    QTest::addColumn<QByteArray>("kind");   // get, post (answered with 307), download
    QTest::addColumn<QString>("path");      // asked on the first server
    QTest::addColumn<QByteArray>("header"); // sent with the request, empty for none
    QTest::addColumn<QString>("location");  // "OTHER" stands for the second server's address
    QTest::addColumn<bool>("followed");

    // For each kind of request: a relative Location is resolved against /dir/from, giving /dir/to.
    // A redirect to another site is followed when no credential goes with the request. A
    // credential header may follow a redirect on the same site but not to another one, and a token
    // carried in the path blocks a move to another site. Of the hostileAddresses() entries, only
    // absolute ones are used, because relative ones would resolve on the first server.
    for (const QByteArray kind : {"get", "post", "download"}) {
        const char* k = kind.constData();
        QTest::addRow("%s, relative to the path", k) << kind << "/dir/from" << QByteArray() << "to" << true;
        QTest::addRow("%s, to another site", k) << kind << "/from" << QByteArray() << "OTHER/to" << true;
        QTest::addRow("%s, key, same site", k) << kind << "/from" << QByteArray("x-goog-api-key") << "/dir/to" << true;
        QTest::addRow("%s, key, another site", k)
            << kind << "/from" << QByteArray("x-goog-api-key") << "OTHER/to" << false;
        QTest::addRow("%s, bearer token, another site", k)
            << kind << "/from" << QByteArray("Authorization") << "OTHER/to" << false;
        QTest::addRow("%s, bot token in the path, another site", k)
            << kind << "/bot123:secret/sendMessage" << QByteArray() << "OTHER/to" << false;
        for (const HostileAddress& hostile : hostileAddresses())
            if (!QUrl(hostile.address).isRelative())
                QTest::addRow("%s, %s", k, hostile.name) << kind << "/from" << QByteArray() << hostile.address << false;
    }
}

void TestHttpClient::redirectRules() {
    QFETCH(QByteArray, kind);
    QFETCH(QString, path);
    QFETCH(QByteArray, header);
    QFETCH(QString, location);
    QFETCH(bool, followed);

    LoopbackServer first;
    LoopbackServer other;
    // url({}) gives the other server's base address, which replaces the OTHER placeholder, so
    // "OTHER/to" becomes a full URL to its /to route.
    const QString target = QString(location).replace(QStringLiteral("OTHER"), other.url({}).toString());
    // A POST is answered with 307, which keeps the method and the body, so the redirected request
    // is still a POST and reaches the Post route.
    const int status = kind == "post" ? 307 : 302;
    const auto moved = [target, status](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        res.set_header("Location", target.toStdString());
    };
    const auto arrived = [](const httplib::Request&, httplib::Response& res) {
        res.set_content("arrived", "application/octet-stream");
    };
    // The routes are regular expressions, so /dir/from, /from and the token path all reach
    // `moved`.
    first.http().Get(".*/(from|sendMessage)", moved);
    first.http().Post(".*/(from|sendMessage)", moved);
    for (LoopbackServer* server : {&first, &other}) {
        server->http().Get(".*/to", arrived);
        server->http().Post(".*/to", arrived);
        server->start();
    }

    HttpOptions options;
    if (!header.isEmpty())
        options.headers = {{header, "secret"}};
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("saved"));
    const QUrl url = first.url(path);
    const HttpResponse response = answer([&](QObject* context, const HttpClient::Done& done) {
        if (kind == "download")
            client().download(url, saved, context, {}, done, options);
        else if (kind == "post")
            client().postJson(url, "{\"prompt\":\"private\"}", context, done, options);
        else
            client().get(url, context, done, options);
    });

    QList<LoopbackServer::Request> arrivals = first.requests() + other.requests();
    // Only requests that reached a /to path count as a followed redirect.
    arrivals.removeIf([](const LoopbackServer::Request& request) { return !request.path.endsWith("/to"); });
    if (followed) {
        QCOMPARE(response.errorText, QString());
        QCOMPARE(response.status, 200);
        // 7 is the length of "arrived". For a download, that body is in the file instead of in the
        // response.
        QCOMPARE(kind == "download" ? QFile(saved).size() : response.body.size(), qint64(7));
        QCOMPARE(arrivals.size(), 1);
        // After a followed redirect on the same site, the credential header arrives unchanged.
        // Without a header, the lookup of X-None must come back empty.
        QCOMPARE(arrivals.first().header(header.isEmpty() ? QByteArray("X-None") : header),
                 header.isEmpty() ? QByteArray() : QByteArray("secret"));
    } else {
        QVERIFY(!response.errorText.isEmpty());
        QVERIFY(response.body.isEmpty());
        QCOMPARE(arrivals.size(), 0);
        if (kind == "download")
            QCOMPARE(QFile(saved).size(), qint64(0));
    }
}

void TestHttpClient::onlyWebAddressesAreAsked_data() {
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("address"); // "LOCAL" stands for a local file that holds a secret
    for (const QByteArray kind : {"get", "limited", "download", "post"}) {
        QTest::addRow("%s, a local file", kind.constData()) << kind << QStringLiteral("LOCAL");
        for (const HostileAddress& hostile : hostileAddresses())
            QTest::addRow("%s, %s", kind.constData(), hostile.name) << kind << hostile.address;
    }
}

void TestHttpClient::onlyWebAddressesAreAsked() {
    QFETCH(QByteArray, kind);
    QFETCH(QString, address);
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("secret"));
    const QString saved = dir.filePath(QStringLiteral("saved"));
    for (const QString& path : {secret, saved}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(path == secret ? "secret" : "kept");
    }
    const QUrl url = address == QLatin1String("LOCAL") ? QUrl::fromLocalFile(secret) : QUrl(address);

    const HttpResponse response = answer([&](QObject* context, const HttpClient::Done& done) {
        if (kind == "download")
            client().download(url, saved, context, {}, done);
        else if (kind == "limited")
            client().getLimited(url, 1000, context, done);
        else if (kind == "post")
            client().postJson(url, "{}", context, done);
        else
            client().get(url, context, done);
    });
    // Each kind is refused with exactly this text, before any request is made. The download target
    // still holds "kept", so a refused download must not open or truncate its file.
    QCOMPARE(response.errorText, QStringLiteral("Not a web address"));
    QCOMPARE(response.status, 0);
    QVERIFY(response.body.isEmpty());
    QFile kept(saved);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("kept"));
}

void TestHttpClient::errorStatusesAreAnswers_data() {
    QTest::addColumn<int>("status");
    // Codes in the 2xx range and error codes alike are answers, not failures. isSuccess is true
    // only below 300, and a 204 carries no body.
    for (int status : {201, 204, 400, 401, 403, 404, 405, 409, 410, 418, 422, 500, 501, 502, 503})
        QTest::addRow("%d", status) << status;
}

void TestHttpClient::errorStatusesAreAnswers() {
    QFETCH(int, status);

    LoopbackServer server;
    server.http().Get("/page", [status](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        if (status != 204)
            res.set_content("the server's own page", "application/octet-stream");
    });
    server.start();

    const HttpResponse response = answer([&](QObject* context, const HttpClient::Done& done) {
        client().get(server.url(QStringLiteral("/page")), context, done);
    });
    QCOMPARE(response.errorText, QString());
    QCOMPARE(response.status, status);
    QVERIFY(response.hasAnswer());
    QCOMPARE(response.isSuccess(), status < 300);
    QCOMPARE(response.body, status == 204 ? QByteArray() : QByteArray("the server's own page"));
}

// The server has only a GET route. It answers the HEAD request with the full headers but no body,
// so the announced length of 4321 arrives with an empty body.
void TestHttpClient::headReadsHeadersOnly() {
    LoopbackServer server;
    server.http().Get("/file.pdf", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Thing", "value");
        res.set_content(std::string(4321, 'x'), "application/pdf");
    });
    server.start();

    const HttpResponse response = answer([&](QObject* context, const HttpClient::Done& done) {
        client().head(server.url(QStringLiteral("/file.pdf")), context, done);
    });
    QCOMPARE(response.errorText, QString());
    QCOMPARE(response.status, 200);
    QVERIFY(response.body.isEmpty());
    QCOMPARE(response.header("content-length"), QByteArray("4321"));
    QCOMPARE(response.header("CONTENT-TYPE"), QByteArray("application/pdf"));
    // headerValues returns every value for a name, also looked up regardless of case; a missing
    // name gives nullopt from header().
    QCOMPARE(response.headerValues("x-THING"), QList<QByteArray>{"value"});
    QCOMPARE(response.header("x-absent"), std::nullopt);
    QCOMPARE(server.lastRequest()->method, QByteArray("HEAD"));
}

void TestHttpClient::requestHeaders_data() {
    QTest::addColumn<HttpHeaders>("headers");
    QTest::addColumn<QByteArray>("userAgent");
    QTest::addColumn<QByteArray>("accept");

    // By default, the user agent is built from the version macro, and Accept is not checked. In
    // the second row, the caller's own headers replace both.
    QTest::newRow("defaults") << HttpHeaders{} << QByteArray("Tavrin/" TAVRIN_VERSION) << QByteArray();
    QTest::newRow("caller's own") << HttpHeaders{{"User-Agent", "Mozilla/5.0 Test"}, {"Accept", "application/pdf"}}
                                  << QByteArray("Mozilla/5.0 Test") << QByteArray("application/pdf");
}

void TestHttpClient::requestHeaders() {
    QFETCH(HttpHeaders, headers);
    QFETCH(QByteArray, userAgent);
    QFETCH(QByteArray, accept);

    LoopbackServer server;
    server.start();
    HttpOptions options;
    options.headers = headers;
    answer([&](QObject* context, const HttpClient::Done& done) {
        client().get(server.url(QStringLiteral("/")), context, done, options);
    });
    const auto request = server.lastRequest();
    QVERIFY(request);
    QCOMPARE(request->header("user-agent"), userAgent);
    if (!accept.isEmpty())
        QCOMPARE(request->header("accept"), accept);
}

void TestHttpClient::postForm() {
    LoopbackServer server;
    server.http().Post("/form", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
    server.start();

    // Expected encoding: "1+1=2" becomes "1%2B1%3D2", + included, so that it is not read as a
    // space. Non-ASCII text is UTF-8 percent-encoded, and space becomes %20. The empty value keeps
    // its "=", and a + in a key is encoded as well.
    const QList<QPair<QString, QString>> fields{
        {QStringLiteral("sum"), QStringLiteral("1+1=2")},
        {QStringLiteral("pair"), QStringLiteral("a&b")},
        {QStringLiteral("text"), QStringLiteral("caf\u00e9 \u20ac")},
        {QStringLiteral("key+name"), QStringLiteral("")},
    };
    const HttpResponse response = answer([&](QObject* context, const HttpClient::Done& done) {
        client().postForm(server.url(QStringLiteral("/form")), fields, context, done);
    });
    QCOMPARE(response.status, 200);

    const auto request = server.lastRequest();
    QVERIFY(request);
    QCOMPARE(request->header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(request->body, QByteArray("sum=1%2B1%3D2&pair=a%26b&text=caf%C3%A9%20%E2%82%AC&key%2Bname="));
    QCOMPARE(request->param(QStringLiteral("sum")), QStringLiteral("1+1=2"));
    QCOMPARE(request->param(QStringLiteral("pair")), QStringLiteral("a&b"));
    QCOMPARE(request->param(QStringLiteral("text")), QStringLiteral("caf\u00e9 \u20ac"));
    QVERIFY(request->params.contains(QStringLiteral("key+name")));
}

void TestHttpClient::postJson() {
    LoopbackServer server;
    server.http().Post("/json", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.body, "application/json");
    });
    server.start();

    const QByteArray json = R"({"contents":[{"text":"h\u00e9"}]})";
    const HttpResponse response = answer([&](QObject* context, const HttpClient::Done& done) {
        client().postJson(server.url(QStringLiteral("/json")), json, context, done);
    });
    QCOMPARE(response.status, 200);
    QCOMPARE(response.body, json);
    QCOMPARE(server.lastRequest()->header("Content-Type"), QByteArray("application/json"));
}

void TestHttpClient::postMultipart() {
    LoopbackServer server;
    server.http().Post("/upload", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
    server.start();

    QTemporaryDir dir;
    const QByteArray archive = pattern(300LL * 1024);
    QFile file(dir.filePath(QStringLiteral("upload.zip")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(archive);
    file.close();

    // The first field is sent inline as "12345". The second is read from the file and sent with
    // the given file name and content type, as the checks on the server's parts show.
    const QList<MultipartField> fields{
        {"chat_id", "12345", {}, {}, {}},
        {"document", {}, QStringLiteral("Unit \u00e9 1.zip"), file.fileName(), "application/zip"},
    };
    qint64 lastSent = -1;
    qint64 lastTotal = -1;
    const HttpResponse response = answer([&](QObject* context, const HttpClient::Done& done) {
        client().postMultipart(server.url(QStringLiteral("/upload")), fields, context, done, {},
                               [&](qint64 sent, qint64 total) {
                                   // Upload progress must never go backwards. The final total
                                   // exceeds the 300 KiB file because boundaries and part headers
                                   // count too, and the last report equals that total.
                                   QVERIFY(sent >= lastSent);
                                   lastSent = sent;
                                   lastTotal = total;
                               });
    });
    QCOMPARE(response.errorText, QString());
    QCOMPARE(response.status, 200);

    const auto request = server.lastRequest();
    QVERIFY(request);
    QVERIFY(request->header("content-type").startsWith("multipart/form-data; boundary="));
    QCOMPARE(request->parts.size(), 2);
    const LoopbackServer::Part chat = request->parts.value(QStringLiteral("chat_id"));
    QCOMPARE(chat.content, QByteArray("12345"));
    QCOMPARE(chat.fileName, QString());
    const LoopbackServer::Part document = request->parts.value(QStringLiteral("document"));
    QCOMPARE(document.fileName, QStringLiteral("Unit \u00e9 1.zip"));
    QCOMPARE(document.contentType, QByteArray("application/zip"));
    QVERIFY(document.content == archive);
    QVERIFY(lastTotal > archive.size());
    QCOMPARE(lastSent, lastTotal);
}

void TestHttpClient::postMultipartMissingFileSendsNothing() {
    LoopbackServer server;
    server.start();
    QTemporaryDir dir;

    const QList<MultipartField> fields{
        {"document", {}, QStringLiteral("a.zip"), dir.filePath(QStringLiteral("missing.zip")), {}},
    };
    const HttpResponse response = answer([&](QObject* context, const HttpClient::Done& done) {
        // postMultipart still returns a reply for a missing file. The failure arrives through
        // done, with an error naming the file, and the server sees no request.
        QVERIFY(client().postMultipart(server.url(QStringLiteral("/upload")), fields, context, done));
    });
    QVERIFY(response.errorText.contains(QStringLiteral("missing.zip")));
    QCOMPARE(response.status, 0);
    QCOMPARE(server.requestCount(), 0);
}

void TestHttpClient::postDataFromFile() {
    LoopbackServer server;
    server.http().Post("/o", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"name":"x"})", "application/json");
    });
    server.start();

    QTemporaryDir dir;
    const QByteArray picture = pattern(200LL * 1024);
    QFile file(dir.filePath(QStringLiteral("picture.jpg")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(picture);
    file.close();

    qint64 lastSent = -1;
    const HttpResponse response = answer([&](QObject* context, const HttpClient::Done& done) {
        // The body is read from the file, and the query that is already in the URL must reach the
        // server as the name parameter.
        client().postData(server.url(QStringLiteral("/o?name=updates%2Fx.jpg")), "image/jpeg", {}, file.fileName(),
                          context, done, {}, [&](qint64 sent, qint64) { lastSent = sent; });
    });
    QCOMPARE(response.status, 200);
    const auto request = server.lastRequest();
    QCOMPARE(request->header("content-type"), QByteArray("image/jpeg"));
    // The announced length equals the file's size, 200 KiB.
    QCOMPARE(request->header("content-length"), QByteArray::number(picture.size()));
    QVERIFY(request->body == picture);
    QCOMPARE(request->param(QStringLiteral("name")), QStringLiteral("updates/x.jpg"));
    QCOMPARE(lastSent, picture.size());
}

void TestHttpClient::deleteResource() {
    LoopbackServer server;
    server.http().Delete("/doc/1", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    server.start();

    const HttpResponse response = answer([&](QObject* context, const HttpClient::Done& done) {
        client().deleteResource(server.url(QStringLiteral("/doc/1")), context, done);
    });
    QCOMPARE(response.status, 204);
    QCOMPARE(server.lastRequest()->method, QByteArray("DELETE"));
}

void TestHttpClient::download_data() {
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<qint64>("expectedTotal");

    const qint64 size = 3 * 1024 * 1024 + 17;
    // The expected total reported by progress: the content length when it is announced, and -1
    // when the total is unknown (chunked or compressed).
    QTest::newRow("content-length") << QByteArray("length") << size;
    QTest::newRow("chunked") << QByteArray("chunked") << qint64(-1);
    // httplib compresses text for a client that accepts compression, as Qt does.
    QTest::newRow("compressed") << QByteArray("compressed") << qint64(-1);
}

void TestHttpClient::download() {
    QFETCH(QByteArray, mode);
    QFETCH(qint64, expectedTotal);

    const QByteArray content = bigContent(mode);
    LoopbackServer server;
    serveBig(server, content, mode);
    server.start();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.pdf"));
    QList<QPair<qint64, qint64>> progress;
    const HttpResponse response = answer([&](QObject* context, const HttpClient::Done& done) {
        client().download(
            server.url(QStringLiteral("/big.pdf")), path, context,
            [&progress](qint64 received, qint64 total) {
                progress.append({received, total});
            },
            done);
    });

    QCOMPARE(response.errorText, QString());
    QCOMPARE(response.status, 200);
    QVERIFY(response.body.isEmpty());
    // In compressed mode, the headers show the encoding, yet the file must hold the decoded bytes,
    // identical to the content.
    if (mode == "compressed")
        QVERIFY(!response.header("content-encoding").value_or(QByteArray()).isEmpty());

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.size(), content.size());
    QVERIFY(file.readAll() == content);

    QVERIFY(!progress.isEmpty());
    // Every report carries the expected total, received grows strictly with each report, and the
    // last one equals the full size.
    for (qsizetype i = 0; i < progress.size(); ++i) {
        QCOMPARE(progress.at(i).second, expectedTotal);
        if (i > 0)
            QVERIFY(progress.at(i).first > progress.at(i - 1).first);
    }
    QCOMPARE(progress.constLast().first, content.size());
}

void TestHttpClient::getLargeBody_data() {
    // getLargeBody uses the same three modes and reads only the mode column.
    download_data();
}

// A body kept in memory is taken in a piece at a time; it arrives whole, however it is sent.
void TestHttpClient::getLargeBody() {
    QFETCH(QByteArray, mode);
    const QByteArray content = bigContent(mode);
    LoopbackServer server;
    serveBig(server, content, mode);
    server.start();

    const HttpResponse response = answer([&](QObject* context, const HttpClient::Done& done) {
        client().get(server.url(QStringLiteral("/big.pdf")), context, done);
    });
    QCOMPARE(response.errorText, QString());
    QCOMPARE(response.status, 200);
    QCOMPARE(response.body.size(), content.size());
    QVERIFY(response.body == content);
}

void TestHttpClient::downloadKeepsErrorPages() {
    LoopbackServer server;
    server.start();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing.pdf"));
    // The server has no routes, so it answers 404. An error status still counts as an answer, with
    // no errorText, and the download still creates the file.
    const HttpResponse response = answer([&](QObject* context, const HttpClient::Done& done) {
        client().download(server.url(QStringLiteral("/missing.pdf")), path, context, {}, done);
    });
    QCOMPARE(response.errorText, QString());
    QCOMPARE(response.status, 404);
    QVERIFY(QFile::exists(path));
}

void TestHttpClient::downloadWriteFailure() {
    LoopbackServer server;
    server.http().Get("/f.pdf", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(size_t{256} * 1024, 'p'), "application/pdf");
    });
    server.start();

    // A device that refuses every write (no space left) and a folder that isn't there.
    for (const QString& path : {QStringLiteral("/dev/full"), QStringLiteral("/nonexistent-dir/f.pdf")}) {
        const HttpResponse response = answer([&](QObject* context, const HttpClient::Done& done) {
            QVERIFY(client().download(server.url(QStringLiteral("/f.pdf")), path, context, {}, done));
        });
        // Both failures report "Could not write " followed by the path, through done, while
        // download() itself still returned a reply.
        QVERIFY2(response.errorText.startsWith(QStringLiteral("Could not write ") + path), qPrintable(path));
    }
}

void TestHttpClient::droppedConnection_data() {
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<int>("status");

    QTest::newRow("get") << QByteArray("get") << 200;
    QTest::newRow("get, error page") << QByteArray("get") << 404;
    QTest::newRow("download") << QByteArray("download") << 200;
    QTest::newRow("limited") << QByteArray("limited") << 200;
}

void TestHttpClient::droppedConnection() {
    QFETCH(QByteArray, kind);
    QFETCH(int, status);

    LoopbackServer server;
    server.http().Get("/cut", [status](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        // Promises 1 MB, sends 64 KB, then hangs up.
        res.set_content_provider(size_t{1000} * 1000, "application/octet-stream",
                                 [](size_t offset, size_t, httplib::DataSink& sink) {
                                     // The provider fails on its second call, so the connection
                                     // closes after the first 64 KiB of the promised 1,000,000
                                     // bytes.
                                     if (offset > 0)
                                         return false;
                                     const std::string part(size_t{64} * 1024, 'c');
                                     return sink.write(part.data(), part.size());
                                 });
    });
    server.start();

    QTemporaryDir dir;
    const QUrl url = server.url(QStringLiteral("/cut"));
    const HttpResponse response = answer([&](QObject* context, const HttpClient::Done& done) {
        if (kind == "download")
            client().download(url, dir.filePath(QStringLiteral("cut")), context, {}, done);
        else if (kind == "limited")
            client().getLimited(url, 10LL * 1000 * 1000, context, done);
        else
            client().get(url, context, done);
    });
    // The status from the headers is kept even though the body was cut short; the partial body is
    // dropped and an error is set.
    QVERIFY(!response.errorText.isEmpty());
    QCOMPARE(response.status, status);
    QVERIFY(response.body.isEmpty());
}

void TestHttpClient::connectionRefused() {
    QUrl url;
    {
        // The server is destroyed when the block ends, so its address refuses connections. The
        // result is status 0, and hasAnswer is false, unlike for any error status.
        LoopbackServer gone;
        url = gone.url(QStringLiteral("/"));
    }
    const HttpResponse response =
        answer([&](QObject* context, const HttpClient::Done& done) { client().get(url, context, done); });
    QVERIFY(!response.errorText.isEmpty());
    QCOMPARE(response.status, 0);
    QVERIFY(!response.hasAnswer());
}

void TestHttpClient::getLimited_data() {
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<bool>("fits");

    // The limit is inclusive: 100000 bytes fit a limit of 100000 but not 99999. Over the limit,
    // the status stays 200, the body is dropped, and the message names the limit.
    QTest::newRow("exactly the limit") << qint64(100000) << true;
    QTest::newRow("one byte over") << qint64(99999) << false;
}

void TestHttpClient::getLimited() {
    QFETCH(qint64, maxBytes);
    QFETCH(bool, fits);

    const QByteArray content = pattern(100000);
    LoopbackServer server;
    server.http().Get("/o", [&content](const httplib::Request&, httplib::Response& res) {
        res.set_content(toStd(content), "application/octet-stream");
    });
    server.start();

    const HttpResponse response = answer([&](QObject* context, const HttpClient::Done& done) {
        client().getLimited(server.url(QStringLiteral("/o")), maxBytes, context, done);
    });
    QCOMPARE(response.status, 200);
    if (fits) {
        QCOMPARE(response.errorText, QString());
        QVERIFY(response.body == content);
    } else {
        QCOMPARE(response.errorText, QStringLiteral("Response larger than 99999 bytes"));
        QVERIFY(response.body.isEmpty());
    }
}

void TestHttpClient::endlessBodyStopsAtTheLimit_data() {
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<qint64>("limit");

    // BodyLimit::Page is the default for get and for every POST and DELETE. A get with another
    // limit sets maxBodyBytes, getLimited takes its own argument, and the download gets 3 MiB
    // through its options.
    QTest::newRow("get, a page's limit by default") << QByteArray("get") << BodyLimit::Page;
    QTest::newRow("get, a named limit") << QByteArray("get") << BodyLimit::ModelAnswer;
    QTest::newRow("getLimited") << QByteArray("limited") << qint64(1024 * 1024);
    QTest::newRow("postJson") << QByteArray("json") << BodyLimit::Page;
    QTest::newRow("postForm") << QByteArray("form") << BodyLimit::Page;
    QTest::newRow("postMultipart") << QByteArray("multipart") << BodyLimit::Page;
    QTest::newRow("postData") << QByteArray("data") << BodyLimit::Page;
    QTest::newRow("deleteResource") << QByteArray("delete") << BodyLimit::Page;
    QTest::newRow("download to a file") << QByteArray("download") << qint64(3 * 1024 * 1024);
}

// An endless body: only stopping while receiving can end these requests.
void TestHttpClient::endlessBodyStopsAtTheLimit() {
    QFETCH(QByteArray, kind);
    QFETCH(qint64, limit);

    // The server stops by itself after 1 GiB, in case the client never does.
    constexpr qint64 serverCap = 1024LL * 1024 * 1024;
    std::atomic<qint64> sent = 0;
    std::atomic<bool> stopped = false;
    LoopbackServer server;
    const auto endless = [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(
            "application/octet-stream",
            [&](size_t, httplib::DataSink& sink) {
                const std::string chunk(size_t{64} * 1024, 'e');
                // sent grows only after a write succeeds, so it counts bytes the client was
                // actually given.
                if (sent > serverCap || !sink.write(chunk.data(), chunk.size()))
                    return false;
                sent += qint64(chunk.size());
                return true;
            },
            [&](bool) { stopped = true; });
    };
    server.http().Get("/endless", endless);
    server.http().Post("/endless", endless);
    server.http().Delete("/endless", endless);
    server.start();

    QTemporaryDir dir;
    const QUrl url = server.url(QStringLiteral("/endless"));
    HttpOptions options;
    // Only get with a limit other than the default, and download, pass options. Every other kind
    // relies on its own default limit, which the limit column gives for the error text.
    if (kind == "get" && limit != BodyLimit::Page)
        options.maxBodyBytes = limit;
    if (kind == "download")
        options.maxBodyBytes = limit;
    const QString file = dir.filePath(QStringLiteral("endless"));
    const HttpResponse response = answer([&](QObject* context, const HttpClient::Done& done) {
        if (kind == "get")
            client().get(url, context, done, options);
        else if (kind == "limited")
            client().getLimited(url, limit, context, done);
        else if (kind == "json")
            client().postJson(url, "{}", context, done);
        else if (kind == "form")
            client().postForm(url, {{QStringLiteral("a"), QStringLiteral("b")}}, context, done);
        else if (kind == "multipart")
            client().postMultipart(url, {MultipartField{"a", "b", {}, {}, {}}}, context, done);
        else if (kind == "data")
            client().postData(url, "text/plain", "data", {}, context, done);
        else if (kind == "delete")
            client().deleteResource(url, context, done);
        else
            client().download(url, file, context, {}, done, options);
    });
    QCOMPARE(response.errorText, QStringLiteral("Response larger than %1 bytes").arg(limit));
    QVERIFY(response.body.isEmpty());
    QTRY_VERIFY(stopped);
    // Read no faster than it is taken in: a POST's answer too (hundreds of MB passed the limit on
    // loopback when Qt's network thread never heard of the read buffer).
    QVERIFY2(sent < limit + 64LL * 1024 * 1024, qPrintable(QString::number(sent)));
    if (kind == "download")
        QVERIFY(QFileInfo(file).size() <= limit);
}

// The announced length is enough to refuse a body; a HEAD answer announces one it does not send.
void TestHttpClient::announcedLengthOverTheLimit_data() {
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("errorText");
    QTest::newRow("get") << QByteArray("get") << QStringLiteral("Response larger than 1000 bytes");
    QTest::newRow("download") << QByteArray("download") << QStringLiteral("Response larger than 1000 bytes");
    QTest::newRow("head") << QByteArray("head") << QString();
}

void TestHttpClient::announcedLengthOverTheLimit() {
    QFETCH(QByteArray, kind);
    QFETCH(QString, errorText);

    Gate gate;
    LoopbackServer server;
    // The handler announces 1 << 30 bytes, then blocks until the gate opens and sends nothing.
    // With maxBodyBytes at 1000, get and download must fail on the announced length alone. HEAD
    // expects no body, so it gets no error.
    const auto promise = [&gate](const httplib::Request&, httplib::Response& res) {
        // Announces 1 GB and holds the body back: only the headers can end this in time.
        res.set_content_provider(size_t{1} << 30, "application/pdf", [&gate](size_t, size_t, httplib::DataSink&) {
            gate.waitOpen();
            return false;
        });
    };
    server.http().Get("/big", promise);
    server.start();

    QTemporaryDir dir;
    HttpOptions options;
    options.maxBodyBytes = 1000;
    const QUrl url = server.url(QStringLiteral("/big"));
    const HttpResponse response = answer([&](QObject* context, const HttpClient::Done& done) {
        if (kind == "get")
            client().get(url, context, done, options);
        else if (kind == "head")
            client().head(url, context, done, options);
        else
            client().download(url, dir.filePath(QStringLiteral("big")), context, {}, done, options);
    });
    // Opened only after the answer, so the blocked handler can return and the server can shut
    // down.
    gate.open();
    QCOMPARE(response.errorText, errorText);
    QCOMPARE(response.status, 200);
}

void TestHttpClient::timeout_data() {
    QTest::addColumn<bool>("headersFirst");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<int>("status");

    // "no answer": the handler waits before sending anything, so 150 ms pass with status 0.
    // "stalls in the body": the headers and "start" arrive, then the handler blocks, so status 200
    // is kept alongside the timeout error.
    QTest::newRow("no answer") << false << 150 << 0;
    // Long enough for the headers to arrive on a busy machine.
    QTest::newRow("answer stalls in the body") << true << 1000 << 200;
}

void TestHttpClient::timeout() {
    QFETCH(bool, headersFirst);
    QFETCH(int, timeoutMs);
    QFETCH(int, status);

    Gate gate;
    LoopbackServer server;
    server.http().Get("/slow", [&gate, headersFirst](const httplib::Request&, httplib::Response& res) {
        if (!headersFirst) {
            gate.waitOpen();
            res.set_content("late", "text/plain");
            return;
        }
        res.set_chunked_content_provider("application/octet-stream", [&gate](size_t offset, httplib::DataSink& sink) {
            if (offset == 0)
                return sink.write("start", 5);
            gate.waitOpen();
            return false;
        });
    });
    server.start();

    HttpOptions options;
    options.timeoutMs = timeoutMs;
    const HttpResponse response = answer([&](QObject* context, const HttpClient::Done& done) {
        client().get(server.url(QStringLiteral("/slow")), context, done, options);
    });
    gate.open();
    QCOMPARE(response.errorText, QStringLiteral("Timed out after %1 ms").arg(timeoutMs));
    QCOMPARE(response.status, status);
}

void TestHttpClient::contextDestroyedBeforeAnswer_data() {
    QTest::addColumn<QByteArray>("kind");
    QTest::newRow("get") << QByteArray("get");
    QTest::newRow("download") << QByteArray("download");
    QTest::newRow("limited") << QByteArray("limited");
}

void TestHttpClient::contextDestroyedBeforeAnswer() {
    QFETCH(QByteArray, kind);

    Gate gate;
    LoopbackServer server;
    server.http().Get("/slow", [&gate](const httplib::Request&, httplib::Response& res) {
        gate.arrived = true;
        gate.waitOpen();
        res.set_content("late", "text/plain");
    });
    server.start();

    QTemporaryDir dir;
    bool called = false;
    bool progressed = false;
    // Allocated on the heap because the test deletes it while the request is still open.
    auto* context = new QObject;
    const QUrl url = server.url(QStringLiteral("/slow"));
    auto done = [&called](const HttpResponse&) { called = true; };
    QPointer<QNetworkReply> reply;
    if (kind == "download")
        reply = client().download(
            url, dir.filePath(QStringLiteral("x")), context, [&](qint64, qint64) { progressed = true; }, done);
    else if (kind == "limited")
        reply = client().getLimited(url, 1000, context, done);
    else
        reply = client().get(url, context, done);
    QVERIFY(reply);

    // Waiting for arrived makes sure the request reached the server before the context goes away.
    QTRY_VERIFY(gate.arrived);
    delete context;
    gate.open();
    // The reply is aborted and then deleted; nothing may be called on the way.
    QTRY_VERIFY(reply.isNull());
    QVERIFY(!called);
    QVERIFY(!progressed);
}

void TestHttpClient::decoding_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("lenient");
    QTest::addColumn<std::optional<QString>>("byCharset");

    const QString cafe = QStringLiteral("caf\u00e9");
    const QString cafeReplaced = QStringLiteral("caf\ufffd");
    using Opt = std::optional<QString>;

    // lenient decodes as UTF-8 whatever the type, so the Latin-1 byte 0xE9 becomes U+FFFD.
    // byCharset reads as UTF-8 only when UTF-8 is declared (in any case, quoted or not). Otherwise
    // it reads Latin-1, even for other charsets or no type at all, and gives back "café".
    QTest::newRow("Latin-1, no charset") << QByteArray("caf\xe9") << QByteArray("text/html") << cafeReplaced
                                         << Opt(cafe);
    QTest::newRow("Latin-1 declared") << QByteArray("caf\xe9") << QByteArray("text/html; charset=ISO-8859-1")
                                      << cafeReplaced << Opt(cafe);
    QTest::newRow("latin1 alias") << QByteArray("caf\xe9") << QByteArray("text/html;charset=latin1") << cafeReplaced
                                  << Opt(cafe);
    QTest::newRow("other charset reads as Latin-1")
        << QByteArray("caf\xe9") << QByteArray("text/html; charset=windows-1251") << cafeReplaced << Opt(cafe);
    QTest::newRow("no content type") << QByteArray("caf\xe9") << QByteArray() << cafeReplaced << Opt(cafe);
    QTest::newRow("UTF-8 declared") << QByteArray("caf\xc3\xa9") << QByteArray("text/html; charset=utf-8") << cafe
                                    << Opt(cafe);
    QTest::newRow("UTF-8 quoted, any case")
        << QByteArray("caf\xc3\xa9") << QByteArray("text/html; Charset=\"UTF-8\"") << cafe << Opt(cafe);
    // Undeclared UTF-8 bytes C3 A9 are read as Latin-1 by byCharset, giving the two characters
    // U+00C3 and U+00A9.
    QTest::newRow("UTF-8 bytes, nothing declared")
        << QByteArray("caf\xc3\xa9") << QByteArray("text/html") << cafe << Opt(QStringLiteral("caf\u00c3\u00a9"));
    // Invalid bytes under a declared UTF-8 or US-ASCII charset make byCharset return nullopt,
    // while lenient puts U+FFFD in their place.
    QTest::newRow("bad UTF-8 under declared UTF-8")
        << QByteArray("caf\xe9 ok") << QByteArray("text/html; charset=UTF-8") << QStringLiteral("caf\ufffd ok")
        << Opt();
    QTest::newRow("truncated UTF-8 at the end")
        << QByteArray("caf\xc3") << QByteArray("text/html; charset=utf-8") << cafeReplaced << Opt();
    // The overlong pair C0 AF gives one replacement character per byte, so two in all.
    QTest::newRow("overlong UTF-8") << QByteArray("a\xc0\xafz") << QByteArray("text/html; charset=utf-8")
                                    << QStringLiteral("a\ufffd\ufffdz") << Opt();
    QTest::newRow("US-ASCII") << QByteArray("plain <b>text</b>") << QByteArray("text/html; charset=us-ascii")
                              << QStringLiteral("plain <b>text</b>") << Opt(QStringLiteral("plain <b>text</b>"));
    QTest::newRow("US-ASCII with a high byte")
        << QByteArray("caf\xe9") << QByteArray("text/html; charset=US-ASCII") << cafeReplaced << Opt();
}

void TestHttpClient::decoding() {
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, lenient);
    QFETCH(std::optional<QString>, byCharset);

    QCOMPARE(decodeBodyLenient(body), lenient);
    // decodeBodyLenient takes only the bytes; decodeBodyByCharset also reads the Content-Type
    // header.
    QCOMPARE(decodeBodyByCharset(body, contentType), byCharset);
}

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_HttpClient.moc"

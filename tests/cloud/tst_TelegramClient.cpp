#include "cloud/TelegramClient.h"
#include "platform/HttpClient.h"
#include "platform/Settings.h"
#include "support/LoopbackServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

const QString kToken = QStringLiteral("123456:SECRET-bot_token");

HttpResponse waitFor(std::optional<HttpResponse>& answer) {
    if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 5000))
        return {};
    return *answer;
}

} // namespace

class TestTelegramClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        m_server = std::make_unique<LoopbackServer>();
        for (const char* method : {"sendMessage", "sendDocument"}) {
            m_server->http().Post("/bot" + kToken.toStdString() + "/" + method,
                                  [](const httplib::Request&, httplib::Response& response) {
                                      response.set_content(R"({"ok":true})", "application/json");
                                  });
        }
        m_server->start();
        Settings::setForTesting(QStringLiteral("services.telegram_api"), m_server->url(QString()).toString());
    }

    void cleanup() {
        HttpClient::shared().manager().clearConnectionCache();
        m_server.reset();
    }

    void methodAddress_data() {
        QTest::addColumn<QString>("base");
        QTest::newRow("base") << QStringLiteral("https://api.telegram.test");
        QTest::newRow("base with trailing /") << QStringLiteral("https://api.telegram.test/");
    }

    void methodAddress() {
        QFETCH(QString, base);
        QCOMPARE(
            TelegramClient::methodUrl(base, QStringLiteral("123:AB-c_d"), QStringLiteral("sendMessage")).toString(),
            QStringLiteral("https://api.telegram.test/bot123:AB-c_d/sendMessage"));
        // A token cannot reach another path or a query.
        const QUrl odd = TelegramClient::methodUrl(base, QStringLiteral("1/../x?y#z"), QStringLiteral("sendMessage"));
        QCOMPARE(odd.host(), QStringLiteral("api.telegram.test"));
        QVERIFY(!odd.hasQuery());
        QVERIFY(!odd.hasFragment());
        QVERIFY(odd.path(QUrl::FullyEncoded).endsWith(QStringLiteral("/sendMessage")));
    }

    void tokenMaskedInEveryForm_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("as written") << QStringLiteral("a 123:AB/c b");
        QTest::newRow("fully encoded") << QStringLiteral("a 123%3AAB%2Fc b");
        QTest::newRow("as in the address") << QStringLiteral("http://x/bot123:AB%2Fc/sendDocument failed");
    }

    void tokenMaskedInEveryForm() {
        QFETCH(QString, text);
        const QString masked = TelegramClient(QStringLiteral("123:AB/c"), QStringLiteral("7")).maskToken(text);
        QVERIFY2(!masked.contains(QStringLiteral("AB")), qPrintable(masked));
        QVERIFY(masked.contains(QStringLiteral("<hidden>")));
        QCOMPARE(TelegramClient(QString(), QStringLiteral("7")).maskToken(text), text);
    }

    void sendMessagePostsTheForm() {
        std::optional<HttpResponse> answer;
        TelegramClient(kToken, QStringLiteral("-100200"))
            .sendMessage(QStringLiteral("a+b & c=d\nnext"), this,
                         [&answer](const HttpResponse& response) { answer = response; });
        QCOMPARE(waitFor(answer).status, 200);
        const auto request = m_server->lastRequest();
        QVERIFY(request);
        QCOMPARE(request->path, "/bot" + kToken.toUtf8() + "/sendMessage");
        QCOMPARE(request->param(QStringLiteral("chat_id")), QStringLiteral("-100200"));
        QCOMPARE(request->param(QStringLiteral("text")), QStringLiteral("a+b & c=d\nnext"));
    }

    void sendDocumentUploadsTheFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("MCA_1_2024.zip"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PK archive bytes");
        file.close();

        std::optional<HttpResponse> answer;
        TelegramClient(kToken, QStringLiteral("-100200"))
            .sendDocument(path, this, [&answer](const HttpResponse& response) { answer = response; });
        QCOMPARE(waitFor(answer).status, 200);
        const auto request = m_server->lastRequest();
        QVERIFY(request);
        QCOMPARE(request->path, "/bot" + kToken.toUtf8() + "/sendDocument");
        QCOMPARE(request->parts.value(QStringLiteral("chat_id")).content, QByteArray("-100200"));
        const LoopbackServer::Part document = request->parts.value(QStringLiteral("document"));
        QCOMPARE(document.fileName, QStringLiteral("MCA_1_2024.zip"));
        QCOMPARE(document.contentType, QByteArray("application/octet-stream"));
        QCOMPARE(document.content, QByteArray("PK archive bytes"));
    }

private:
    std::unique_ptr<LoopbackServer> m_server;
};

QTEST_GUILESS_MAIN(TestTelegramClient)
#include "tst_TelegramClient.moc"

// The app's silent anonymous session and its Telegram sends against the real relay: functions/ in the Functions
// emulator, with the official Auth and Firestore emulators and a Telegram stand-in behind it.
#include "cloud/EnvVariables.h"
#include "cloud/TelegramClient.h"
#include "platform/HttpClient.h"
#include "support/CloudOutcome.h"
#include "support/FirebaseTestSupport.h"
#include "support/LogCapture.h"
#include "support/RelayEmulatorSupport.h"

#include <QFile>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {

// Sends text through TelegramClient and waits up to 60 s for the callback. On a timeout it returns
// a default-constructed HttpResponse in place of the answer.
HttpResponse sendMessage(const QString& text) {
    // Empty until the callback fires; qWaitFor polls it while the event loop runs.
    std::optional<HttpResponse> answer;
    QObject context;
    TelegramClient::sendMessage(text, &context, [&answer](const HttpResponse& response) { answer = response; });
    if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 60000))
        return {};
    return *answer;
}

} // namespace

class TestRelayEmulator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // An empty optional means the emulators were not found. QFAIL in initTestCase then stops
        // every test in the case.
        const auto relay = RelayEmulator::find();
        if (!relay)
            QFAIL("The relay emulators are not running (see the relay/emulators-start output)");
        m_relay = *relay;
        // Done once for the whole case; init and cleanup only reset the auth session between
        // tests.
        m_relay->pointTheAppAtIt();
        // Emptied so the first test can show that a send needs none of the key file's values.
        EnvVariables::clearForTesting();
    }
    // Each test starts and ends without a session, so its first send has to obtain one itself.
    void init() { FirebaseAuthTestAccess::reset(); }
    void cleanup() { FirebaseAuthTestAccess::reset(); }

    void aStudentsSendReachesTheOneChatWithTheBot() {
        LogCapture log;
        // A millisecond timestamp makes the text unique to this run, so receivedWith matches only
        // this send.
        const QString mark = QStringLiteral("course-request-%1").arg(QDateTime::currentMSecsSinceEpoch());
        const HttpResponse answer = sendMessage(mark);
        QCOMPARE(answer.status, 200);
        // The app receives the relay's answer body, compared here byte for byte.
        QCOMPARE(answer.body, QByteArray(R"({"ok":true,"result":{"message_id":7}})"));
        // The session is anonymous: nobody counts as signed in.
        QVERIFY(!FirebaseAuth::instance().currentUser());
        // A token exists although nobody is signed in, so the send ran on an anonymous session.
        QVERIFY(!FirebaseAuthTestAccess::idToken().isEmpty());

        const auto received = m_relay->receivedWith(mark.toUtf8());
        QCOMPARE(received.size(), 1);
        const QString token = m_relay->secret("TELEGRAM_BOT_TOKEN");
        // The bot token appears in the path the relay called. The loop below shows that none of it
        // reached the app's answer or log.
        QCOMPARE(received[0].path, QStringLiteral("/telegram/bot%1/sendMessage").arg(token));
        // Parses the forwarded body as a query string. chat_id must equal the relay's configured
        // value, and text, fully decoded, must equal the mark.
        const QUrlQuery fields(QString::fromUtf8(received[0].body));
        QCOMPARE(fields.queryItemValue(QStringLiteral("chat_id")), m_relay->secret("TELEGRAM_CHAT_ID"));
        QCOMPARE(fields.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), mark);
        // Nothing of the bot reached the app.
        for (const QString& secret : {token, m_relay->secret("TELEGRAM_CHAT_ID")}) {
            // Neither the bot token nor the chat id appears in the body the app received or in
            // anything it logged.
            QVERIFY(!answer.body.contains(secret.toUtf8()));
            QVERIFY(!log.contains(secret));
        }
        // And the app needed no value of the key file for it.
        QCOMPARE(EnvVariables::count(), 0);
    }

    void anArchiveReachesTheChatByteForByte() {
        QTemporaryDir dir;
        // The timestamp keeps the file name unique, because receivedWith searches by it.
        const QString name = QStringLiteral("Relay_%1_2024_Asha.zip").arg(QDateTime::currentMSecsSinceEpoch());
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray bytes;
        // 31 and 256 share no factor, so i*31 % 256 covers all 256 byte values in every 256 steps
        // (i=1 gives 31, i=9 gives 279-256=23). The 5000 bytes therefore include zero, CR and LF,
        // and any alteration by the multipart upload would show.
        for (int i = 0; i < 5000; ++i)
            bytes.append(char(i * 31 % 256));
        file.write(bytes);
        file.close();

        std::optional<HttpResponse> answer;
        QObject context;
        TelegramClient::sendDocument(file.fileName(), &context,
                                     [&answer](const HttpResponse& response) { answer = response; });
        // The upload runs through the real relay, hence the 60 s allowance.
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 60000);
        QCOMPARE(answer->status, 200);
        const auto received = m_relay->receivedWith(name.toUtf8());
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0].path,
                 QStringLiteral("/telegram/bot%1/sendDocument").arg(m_relay->secret("TELEGRAM_BOT_TOKEN")));
        // The relay adds chat_id as a multipart field. The check looks for its header, the blank
        // line that ends the header, and then the value.
        QVERIFY(received[0].body.contains("name=\"chat_id\"\r\n\r\n" + m_relay->secret("TELEGRAM_CHAT_ID").toUtf8()));
        // The whole payload occurs unaltered in what the relay forwarded.
        QVERIFY(received[0].body.contains(bytes));
    }

    void anAdministratorSendsWithTheirOwnSessionAndSigningOutStartsAnAnonymousOne() {
        const QString email = QStringLiteral("admin%1@example.com").arg(QDateTime::currentMSecsSinceEpoch());
        // Creates the account directly through the Auth emulator, outside the app's client.
        createAccount(email, QStringLiteral("admin-pass"));
        // A student's anonymous session first: signing in replaces it.
        QCOMPARE(sendMessage(QStringLiteral("before signing in")).status, 200);
        Outcome signedIn;
        QObject context;
        // Signing in after the anonymous send is meant to replace that anonymous session.
        FirebaseAuth::instance().signIn(email, QStringLiteral("admin-pass"), &context, recordInto(signedIn));
        QTRY_VERIFY_WITH_TIMEOUT(signedIn.finished, 30000);
        QVERIFY(!signedIn.error);
        // The token after sign-in, which the next send must reuse rather than starting a new
        // anonymous session.
        const QString adminToken = FirebaseAuthTestAccess::idToken();
        QCOMPARE(sendMessage(QStringLiteral("from the administrator")).status, 200);
        QCOMPARE(FirebaseAuthTestAccess::idToken(), adminToken);
        // currentUser now holds the administrator, whose email is an optional.
        QCOMPARE(FirebaseAuth::instance().currentUser()->email, std::optional<QString>(email));

        Outcome signedOut;
        FirebaseAuth::instance().signOut(&context, recordInto(signedOut));
        QTRY_VERIFY(signedOut.finished);
        QCOMPARE(sendMessage(QStringLiteral("after signing out")).status, 200);
        // Once signed out, a send obtains a new token that differs from the administrator's, and
        // no user is current.
        QVERIFY(FirebaseAuthTestAccess::idToken() != adminToken);
        QVERIFY(!FirebaseAuth::instance().currentUser());
    }

    void aTokenAboutToExpireIsRenewedFirst() {
        QCOMPARE(sendMessage(QStringLiteral("first")).status, 200);
        const QString first = FirebaseAuthTestAccess::idToken();
        // The emulator stamps tokens to the second: one issued in the same second would be the same.
        QTest::qWait(1100);
        // Leaves the held token 60 s of validity, which the test expects the client to renew
        // before the send.
        FirebaseAuthTestAccess::expireIn(60);
        QCOMPARE(sendMessage(QStringLiteral("second")).status, 200);
        QVERIFY(FirebaseAuthTestAccess::idToken() != first);
        // A renewed token runs for about an hour, so its expiry lies more than 3000 s (50 minutes)
        // ahead.
        QVERIFY(FirebaseAuthTestAccess::expiry() > QDateTime::currentDateTimeUtc().addSecs(3000));
    }

    void aForgedSessionIsRefused() {
        // Installs a session whose token the emulator never issued, valid by the client's own
        // clock for 3600 s.
        FirebaseAuthTestAccess::signInAnonymouslyAs(QStringLiteral("forged"), QStringLiteral("not.a-token."), 3600);
        const HttpResponse answer = sendMessage(QStringLiteral("forged"));
        QCOMPARE(answer.status, 401);
        // The relay refused the send with 401 and forwarded nothing carrying the "forged" text.
        QVERIFY(m_relay->receivedWith("forged").isEmpty());
    }

private:
    // Signs an account up at the Auth emulator through the shared network manager and waits on the
    // reply with QSignalSpy. A failed QVERIFY or QCOMPARE in this helper is recorded, but it only
    // returns from the helper, so the calling test carries on.
    void createAccount(const QString& email, const QString& password) {
        QNetworkRequest request(
            QUrl(m_relay->authBase() + QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:signUp?key=any")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply* reply = HttpClient::shared().manager().post(
            request,
            QJsonDocument(QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}})
                .toJson(QJsonDocument::Compact));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(30000));
        // Account creation must answer 200, or the sign-in in the caller cannot succeed.
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        // The reply belongs to the caller once finished, so it is released through the event loop.
        reply->deleteLater();
    }

    // Set in initTestCase; if the emulators are missing, QFAIL there means no test reads it empty.
    std::optional<RelayEmulator> m_relay;
};

QTEST_GUILESS_MAIN(TestRelayEmulator)
#include "tst_RelayEmulator.moc"

// Sign-in against the official Firebase Authentication emulator, started by the
// CTest fixture in extra.cmake (scripts/firebase-emulator). Fails when the
// emulator is not running: scripts/install-deps installs it everywhere.
#include "cloud/FirebaseAuth.h"
#include "platform/HttpClient.h"
#include "platform/Settings.h"
#include "support/CloudOutcome.h"
#include "support/FirebaseTestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>

namespace {

// The same id goes into the client's settings and into the emulator paths that clear accounts and
// set config, so both act on one project.
const QString Project = QStringLiteral("demo-tavrin");

} // namespace

// Drives FirebaseAuth through sign-in, failed sign-in, token renewal and sign-out against the
// emulator, setting up accounts directly through the emulator's REST API; each case starts from an
// empty project.
class TestAuthEmulator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void signInReadsTheNameFromTheAccount();
    void accountWithoutNameHasNone();
    void failedSignInsCarryTheirCode_data();
    void failedSignInsCarryTheirCode();
    void tokenIsRenewedBeforeExpiry();
    void signOutForgetsTheUser();

private:
    // Calls the emulator's own REST API (account set-up); returns the answer's JSON.
    QJsonObject call(const QByteArray& verb, const QString& path, const QJsonObject& body = {});
    void createAccount(const QString& email, const QString& password, const QString& displayName = {});

    QString m_base;
};

// Reads the port from a "port" file in the directory named by TAVRIN_AUTH_EMULATOR_STATE; an unset
// variable or a missing file fails the whole run before any case starts.
void TestAuthEmulator::initTestCase() {
    const QString state = qEnvironmentVariable("TAVRIN_AUTH_EMULATOR_STATE");
    QFile portFile(state + QStringLiteral("/port"));
    if (state.isEmpty() || !portFile.open(QIODevice::ReadOnly))
        QFAIL("The Firebase Auth emulator is not running (scripts/install-deps installs it; see the "
              "accounts/auth-emulator-start output)");
    // A file holding "9099\n" trims to 9099; text that is not a number gives 0, which the check
    // below rejects.
    const int port = QString::fromLatin1(portFile.readAll()).trimmed().toInt();
    QVERIFY(port > 0);
    m_base = QStringLiteral("http://127.0.0.1:%1").arg(port);

    // The client takes its key, project and endpoints from Settings, so placing the auth and token
    // endpoints under m_base sends every FirebaseAuth request to the emulator instead of the
    // public services.
    Settings::setForTesting(QStringLiteral("firebase.api_key"), QStringLiteral("demo-api-key"));
    Settings::setForTesting(QStringLiteral("firebase.project_id"), Project);
    Settings::setForTesting(QStringLiteral("firebase.storage_bucket"), Project + QStringLiteral(".appspot.com"));
    Settings::setForTesting(QStringLiteral("firebase.auth_endpoint"),
                            m_base + QStringLiteral("/identitytoolkit.googleapis.com/v1"));
    Settings::setForTesting(QStringLiteral("firebase.token_endpoint"),
                            m_base + QStringLiteral("/securetoken.googleapis.com/v1"));
}

// Clears the client's session first, then deletes every account in the project, so no user or
// token from an earlier case survives into this one.
void TestAuthEmulator::init() {
    FirebaseAuthTestAccess::reset();
    // Every case starts from an empty project with e-mail enumeration protection off.
    call("DELETE", QStringLiteral("/emulator/v1/projects/%1/accounts").arg(Project));
    // With the protection off, the emulator answers with distinct wrong-password and
    // user-not-found codes; the protected rows of failedSignInsCarryTheirCode switch it back on
    // after this call.
    call("PATCH", QStringLiteral("/emulator/v1/projects/%1/config").arg(Project),
         QJsonObject{{QStringLiteral("emailPrivacyConfig"),
                      QJsonObject{{QStringLiteral("enableImprovedEmailPrivacy"), false}}}});
}

// Sends one request and blocks on a QSignalSpy until it finishes. A timeout or any status other
// than 200 ends the whole process with qFatal rather than failing one case. An empty body object
// sends no payload.
QJsonObject TestAuthEmulator::call(const QByteArray& verb, const QString& path, const QJsonObject& body) {
    QNetworkRequest request(QUrl(m_base + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("x-goog-api-key", "demo-api-key");
    request.setRawHeader("Authorization", "Bearer owner"); // the emulator's administrator
    QNetworkReply* reply = HttpClient::shared().manager().sendCustomRequest(
        request, verb, body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!finished.wait(30000))
        qFatal("The emulator did not answer %s", qPrintable(path));
    const QByteArray answer = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The body and status are read before the reply is scheduled for deletion.
    reply->deleteLater();
    if (status != 200)
        qFatal("Emulator call %s failed: %d %s", qPrintable(path), status, answer.constData());
    // An answer that is not a JSON object, such as an empty body, yields an empty QJsonObject.
    return QJsonDocument::fromJson(answer).object();
}

// Creates the account through the emulator's signUp endpoint. The display name is sent only when
// given, so accounts made without one have no name field.
void TestAuthEmulator::createAccount(const QString& email, const QString& password, const QString& displayName) {
    QJsonObject account{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
    if (!displayName.isEmpty())
        account.insert(QStringLiteral("displayName"), displayName);
    call("POST", QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:signUp"), account);
}

void TestAuthEmulator::signInReadsTheNameFromTheAccount() {
    createAccount(QStringLiteral("asha@example.com"), QStringLiteral("correct horse"), QStringLiteral("Asha Rao"));

    Outcome outcome;
    QObject context;
    // The e-mail is given in mixed case while the account was made in lower case; the test expects
    // the sign-in to succeed and the stored e-mail to come back in lower case.
    FirebaseAuth::instance().signIn(QStringLiteral("Asha@Example.com"), QStringLiteral("correct horse"), &context,
                                    recordInto(outcome));
    QTRY_VERIFY_WITH_TIMEOUT(outcome.finished, 30000);
    QVERIFY2(!outcome.error, qPrintable(outcome.error ? outcome.error->toString() : QString()));

    const auto user = FirebaseAuth::instance().currentUser();
    QVERIFY(user);
    QVERIFY(!user->uid.isEmpty());
    QCOMPARE(user->email, std::optional<QString>(QStringLiteral("asha@example.com")));
    // The emulator leaves the name out of the sign-in answer: it comes from the account lookup.
    QCOMPARE(user->displayName, std::optional<QString>(QStringLiteral("Asha Rao")));
    QVERIFY(!FirebaseAuthTestAccess::idToken().isEmpty());
}

void TestAuthEmulator::accountWithoutNameHasNone() {
    createAccount(QStringLiteral("noname@example.com"), QStringLiteral("secret1"));

    Outcome outcome;
    QObject context;
    FirebaseAuth::instance().signIn(QStringLiteral("noname@example.com"), QStringLiteral("secret1"), &context,
                                    recordInto(outcome));
    QTRY_VERIFY_WITH_TIMEOUT(outcome.finished, 30000);
    QVERIFY(!outcome.error);
    const auto user = FirebaseAuth::instance().currentUser();
    QVERIFY(user);
    // No displayName was sent when the account was made, so the optional must be empty, not an
    // empty string.
    QVERIFY(!user->displayName);
    QCOMPARE(user->email, std::optional<QString>(QStringLiteral("noname@example.com")));
}

// Each row gives the credentials, whether enumeration protection is on, and the error code
// FirebaseAuth must report; with protection on, a wrong password and an unknown e-mail both give
// invalid-credential.
void TestAuthEmulator::failedSignInsCarryTheirCode_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("protection");
    QTest::addColumn<QString>("code");
    QTest::newRow("wrong password") << "known@example.com"
                                    << "wrong one" << false << "wrong-password";
    QTest::newRow("unknown e-mail") << "nobody@example.com"
                                    << "secret1" << false << "user-not-found";
    // The trailing space is kept, so the password differs from "secret1" and is rejected.
    QTest::newRow("password with a space added") << "known@example.com"
                                                 << "secret1 " << false << "wrong-password";
    QTest::newRow("protected: wrong password") << "known@example.com"
                                               << "wrong one" << true << "invalid-credential";
    QTest::newRow("protected: unknown e-mail") << "nobody@example.com"
                                               << "secret1" << true << "invalid-credential";
    QTest::newRow("malformed e-mail") << "not an address"
                                      << "secret1" << false << "invalid-email";
}

void TestAuthEmulator::failedSignInsCarryTheirCode() {
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(bool, protection);
    QFETCH(QString, code);
    // init has emptied the project, so the known account is made again for every row.
    createAccount(QStringLiteral("known@example.com"), QStringLiteral("secret1"));
    // This PATCH comes after the one in init, so for these rows the protection is on when signIn
    // runs.
    if (protection)
        call("PATCH", QStringLiteral("/emulator/v1/projects/%1/config").arg(Project),
             QJsonObject{{QStringLiteral("emailPrivacyConfig"),
                          QJsonObject{{QStringLiteral("enableImprovedEmailPrivacy"), true}}}});

    Outcome outcome;
    QObject context;
    FirebaseAuth::instance().signIn(email, password, &context, recordInto(outcome));
    QTRY_VERIFY_WITH_TIMEOUT(outcome.finished, 30000);
    QVERIFY(outcome.error);
    QCOMPARE(outcome.error->code, code);
    QVERIFY(!FirebaseAuth::instance().currentUser());
    QVERIFY2(!outcome.error->toString().contains(password), "the password never reaches an error text");
}

void TestAuthEmulator::tokenIsRenewedBeforeExpiry() {
    createAccount(QStringLiteral("renew@example.com"), QStringLiteral("secret1"));
    Outcome signedIn;
    QObject context;
    FirebaseAuth::instance().signIn(QStringLiteral("renew@example.com"), QStringLiteral("secret1"), &context,
                                    recordInto(signedIn));
    QTRY_VERIFY_WITH_TIMEOUT(signedIn.finished, 30000);
    QVERIFY(!signedIn.error);

    // Moving the expiry to 60 seconds ahead makes withFreshToken renew the token; the check below
    // requires more than 3000 seconds left afterwards, which only a new token can give.
    FirebaseAuthTestAccess::expireIn(60);
    Outcome renewed;
    FirebaseAuth::instance().withFreshToken(&context, recordInto(renewed));
    QTRY_VERIFY_WITH_TIMEOUT(renewed.finished, 30000);
    QVERIFY2(!renewed.error, qPrintable(renewed.error ? renewed.error->toString() : QString()));
    QVERIFY(QDateTime::currentDateTimeUtc().secsTo(FirebaseAuthTestAccess::expiry()) > 3000);
    QVERIFY(!FirebaseAuthTestAccess::idToken().isEmpty());
    QVERIFY(FirebaseAuth::instance().currentUser());

    // A refresh token the service no longer accepts ends the session.
    call("DELETE", QStringLiteral("/emulator/v1/projects/%1/accounts").arg(Project));
    // The expiry is pulled close again, so withFreshToken must go to the service with the refresh
    // token of the deleted account, which the emulator now refuses.
    FirebaseAuthTestAccess::expireIn(60);
    Outcome ended;
    FirebaseAuth::instance().withFreshToken(&context, recordInto(ended));
    QTRY_VERIFY_WITH_TIMEOUT(ended.finished, 30000);
    QVERIFY(ended.error);
    // Besides reporting an error, the refused renewal must leave no signed-in user.
    QVERIFY(!FirebaseAuth::instance().currentUser());
}

void TestAuthEmulator::signOutForgetsTheUser() {
    createAccount(QStringLiteral("out@example.com"), QStringLiteral("secret1"));
    Outcome signedIn;
    QObject context;
    FirebaseAuth::instance().signIn(QStringLiteral("out@example.com"), QStringLiteral("secret1"), &context,
                                    recordInto(signedIn));
    QTRY_VERIFY_WITH_TIMEOUT(signedIn.finished, 30000);
    QVERIFY(FirebaseAuth::instance().currentUser());

    Outcome signedOut;
    FirebaseAuth::instance().signOut(&context, recordInto(signedOut));
    QTRY_VERIFY(signedOut.finished);
    QVERIFY(!signedOut.error);
    QVERIFY(!FirebaseAuth::instance().currentUser());
    QVERIFY(FirebaseAuthTestAccess::idToken().isEmpty());
    QVERIFY(FirebaseAuthTestAccess::refreshToken().isEmpty());
}

// QTEST_GUILESS_MAIN runs the cases under a QCoreApplication, which is enough for the network
// calls and QSignalSpy waits.
QTEST_GUILESS_MAIN(TestAuthEmulator)
#include "tst_AuthEmulator.moc"

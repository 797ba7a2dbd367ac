// Reading the administrator claim from an ID token: only the boolean claim in a well-formed token counts.
#include "cloud/IdTokenClaims.h"

#include <QJsonDocument>
#include <QTest>

namespace {

QString part(const QByteArray& bytes) {
    // Base64url with the trailing '=' removed, the form every part of the token takes.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A token as Firebase Auth hands it out: header, claims and signature, each Base64url without padding.
QString token(const QByteArray& claims) {
    // The header and signature text never change, so each row's outcome depends only on the claims
    // part.
    return part("{\"alg\":\"RS256\",\"kid\":\"k1\"}") + QLatin1Char('.') + part(claims) +
           QStringLiteral(".c2lnbmF0dXJl");
}

} // namespace

class TestIdTokenClaims : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void administratorClaim_data() {
        QTest::addColumn<QString>("idToken");
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<QString>("uid");

        // "~?" in the claims puts a character of Base64url's own ("_") into the middle part.
        QTest::newRow("the claim") << token("{\"user_id\":\"u1\",\"admin\":true,\"x\":\"~?~?\"}") << true << "u1";
        QTest::newRow("no claim") << token("{\"user_id\":\"u1\"}") << false << "u1";
        QTest::newRow("claim false") << token("{\"user_id\":\"u1\",\"admin\":false}") << false << "u1";
        QTest::newRow("claim as text") << token("{\"user_id\":\"u1\",\"admin\":\"true\"}") << false << "u1";
        QTest::newRow("claim as number") << token("{\"user_id\":\"u1\",\"admin\":1}") << false << "u1";
        QTest::newRow("claim nested elsewhere")
            << token("{\"user_id\":\"u1\",\"firebase\":{\"admin\":true}}") << false << "u1";
        // The middle part keeps its padding, since 14 bytes of claims encode to 20 characters
        // ending in one '='. The third part is empty, and the claim is still read.
        QTest::newRow("padded payload")
            << part("{\"alg\":\"none\"}") + QLatin1Char('.') +
                   QString::fromLatin1(QByteArray("{\"admin\":true}").toBase64(QByteArray::Base64UrlEncoding)) +
                   QStringLiteral(".")
            << true << "";
        // Valid JSON that is not an object yields neither the claim nor a user_id.
        QTest::newRow("claims not an object") << token("[{\"admin\":true}]") << false << "";
        QTest::newRow("claims not JSON") << token("admin: true") << false << "";
        // Exactly three dot-separated parts are accepted; both two and four parts yield nothing.
        QTest::newRow("two parts") << part("{\"alg\":\"none\"}") + QLatin1Char('.') + part("{\"admin\":true}") << false
                                   << "";
        QTest::newRow("four parts") << token("{\"admin\":true}") + QStringLiteral(".extra") << false << "";
        // '*' is outside the Base64url alphabet, so the whole token is rejected.
        QTest::newRow("not Base64url") << QStringLiteral("a.eyJhZG1pbiI6dHJ1ZX0*.b") << false << "";
        QTest::newRow("empty") << QString() << false << "";
        // Claims padded past 20000 bytes are refused even though admin is true.
        QTest::newRow("an oversized token")
            << token("{\"admin\":true,\"pad\":\"" + QByteArray(20000, 'p') + "\"}") << false << "";
    }

    void administratorClaim() {
        QFETCH(QString, idToken);
        QFETCH(bool, administrator);
        QFETCH(QString, uid);
        const QJsonObject claims = idTokenClaims(idToken);
        QCOMPARE(claimsNameAnAdministrator(claims), administrator);
        // user_id is compared on every row, so a rejected token must not yield a user_id either.
        QCOMPARE(claims.value(QStringLiteral("user_id")).toString(), uid);
    }
};

QTEST_GUILESS_MAIN(TestIdTokenClaims)
#include "tst_IdTokenClaims.moc"

/*
 * Holds the one process-wide Firebase session and talks to the Identity Toolkit and Secure Token
 * REST endpoints. signIn and signInAnonymously end in adopt, which stores the user, both tokens
 * and the expiry; withFreshToken renews the ID token as it nears expiry, and authorization turns
 * it into a header for other services. withSession combines them: a token check for a signed-in
 * user, or an anonymous sign-up first. clearSession forgets everything, on sign-out or when a
 * refresh shows the session is over.
 */
#include "cloud/FirebaseAuth.h"

#include "cloud/CloudLog.h"
#include "cloud/FirebaseProject.h"
#include "cloud/IdTokenClaims.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

namespace {

// The ID token is renewed this long before it runs out, so a request never leaves with a stale one.
constexpr qint64 RefreshMarginSecs = 5LL * 60;

QJsonObject parseObject(const QByteArray& body) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    return doc.isObject() ? doc.object() : QJsonObject();
}

QUrl authUrl(const QByteArray& method) {
    return encodedUrl(FirebaseProject::endpoint(QStringLiteral("firebase.auth_endpoint")) + "/accounts:" + method);
}

// Identity Toolkit and Secure Token put their code in error.message, optionally followed by " : detail".
CloudError authError(const HttpResponse& response) {
    // No answer means the request never reached the server: a transport error.
    if (!response.hasAnswer())
        return CloudError::transport(response);
    const QString message = googleErrorEnvelope(response.body).value(QStringLiteral("message")).toString();
    if (message.isEmpty())
        return {QStringLiteral("internal-error"), QStringLiteral("HTTP %1").arg(response.status)};
    // "TOO_MANY_ATTEMPTS_TRY_LATER : detail" gives "TOO_MANY_ATTEMPTS_TRY_LATER", which maps to
    // "too-many-requests".
    const QString serverCode = message.section(QStringLiteral(" : "), 0, 0).trimmed();
    static const QHash<QString, QString> known = {
        {QStringLiteral("EMAIL_NOT_FOUND"), QStringLiteral("user-not-found")},
        {QStringLiteral("INVALID_PASSWORD"), QStringLiteral("wrong-password")},
        {QStringLiteral("INVALID_LOGIN_CREDENTIALS"), QStringLiteral("invalid-credential")},
        {QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER"), QStringLiteral("too-many-requests")},
        {QStringLiteral("TOKEN_EXPIRED"), QStringLiteral("user-token-expired")},
        {QStringLiteral("USER_NOT_FOUND"), QStringLiteral("user-token-expired")},
    };
    // API-key complaints are sentences, not codes.
    const bool isCode = !serverCode.contains(QLatin1Char(' '));
    // Unknown codes are kebab-cased, "USER_DISABLED" becoming "user-disabled"; a message with
    // spaces becomes "invalid-api-key".
    const QString code = known.value(serverCode, isCode ? kebabCode(serverCode) : QStringLiteral("invalid-api-key"));
    return {code, message};
}

} // namespace

FirebaseAuth& FirebaseAuth::instance() {
    static FirebaseAuth auth;
    return auth;
}

void FirebaseAuth::signIn(const QString& email, const QString& password, QObject* context, const Done& done) {
    if (!FirebaseProject::isConfigured())
        return FirebaseProject::answerSoon(context, [done] { done(CloudError::notConfigured()); });

    // returnSecureToken asks for the ID and refresh tokens in the answer.
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("email"), email},
                                                      {QStringLiteral("password"), password},
                                                      {QStringLiteral("returnSecureToken"), true}})
                                .toJson(QJsonDocument::Compact);
    HttpOptions options;
    options.headers = FirebaseProject::apiKeyHeader();
    HttpClient::shared().postJson(
        authUrl("signInWithPassword"), body, context,
        [this, context, done](const HttpResponse& response) {
            if (!response.isSuccess())
                return done(authError(response));
            const QJsonObject answer = parseObject(response.body);
            // An account with a second factor answers with a pending credential instead of tokens,
            // so the sign-in stops here.
            if (answer.contains(QStringLiteral("mfaPendingCredential")))
                return done(CloudError{QStringLiteral("multi-factor-auth-required"),
                                       QStringLiteral("Multi-factor sign-in is not supported")});
            const QString uid = answer.value(QStringLiteral("localId")).toString();
            const QString idToken = answer.value(QStringLiteral("idToken")).toString();
            if (uid.isEmpty() || idToken.isEmpty())
                return done(CloudError{QStringLiteral("internal-error"), QStringLiteral("Incomplete sign-in answer")});

            CloudUser user;
            user.uid = uid;
            if (answer.contains(QStringLiteral("email")))
                user.email = answer.value(QStringLiteral("email")).toString();
            if (answer.contains(QStringLiteral("displayName")))
                user.displayName = answer.value(QStringLiteral("displayName")).toString();
            // expiresIn arrives as a string of seconds, "3600" say; a missing or unreadable one
            // gives 0, which adopt replaces with an hour.
            const qint64 lifetime = answer.value(QStringLiteral("expiresIn")).toString().toLongLong();
            const QString refreshToken = answer.value(QStringLiteral("refreshToken")).toString();
            // With a name in hand the session is adopted at once; otherwise adopt waits for the
            // lookup, and currentUser keeps the earlier state until then.
            if (user.displayName) {
                adopt(user, idToken, refreshToken, lifetime);
                return done(std::nullopt);
            }

            // The sign-in answer may leave the name out; the account lookup has it when there is one.
            HttpOptions lookupOptions;
            lookupOptions.headers = FirebaseProject::apiKeyHeader();
            const QByteArray lookup =
                QJsonDocument(QJsonObject{{QStringLiteral("idToken"), idToken}}).toJson(QJsonDocument::Compact);
            HttpClient::shared().postJson(
                authUrl("lookup"), lookup, context,
                [this, user, idToken, refreshToken, lifetime, done](const HttpResponse& reply) mutable {
                    if (reply.isSuccess()) {
                        // Only the first entry of users is read; its name, and an email the
                        // sign-in answer lacked, fill the gaps.
                        const QJsonObject account =
                            parseObject(reply.body).value(QStringLiteral("users")).toArray().first().toObject();
                        if (account.contains(QStringLiteral("displayName")))
                            user.displayName = account.value(QStringLiteral("displayName")).toString();
                        if (!user.email && account.contains(QStringLiteral("email")))
                            user.email = account.value(QStringLiteral("email")).toString();
                    } else {
                        // The account is signed in all the same; it just shows no name.
                        qCWarning(lcCloud).noquote()
                            << QStringLiteral("Account lookup failed: ") + authError(reply).toString();
                    }
                    // Adopted whether or not the lookup succeeded.
                    adopt(user, idToken, refreshToken, lifetime);
                    done(std::nullopt);
                },
                lookupOptions);
        },
        options);
}

void FirebaseAuth::adopt(const CloudUser& user, const QString& idToken, const QString& refreshToken,
                         qint64 lifetimeSecs) {
    m_user = user;
    // A session stored through adopt is a full account; the anonymous sign-up sets the flag again
    // right after.
    m_anonymous = false;
    m_idToken = idToken;
    m_refreshToken = refreshToken;
    // A lifetime of 0 or less falls back to 3600 seconds.
    m_tokenExpiry = QDateTime::currentDateTimeUtc().addSecs(lifetimeSecs > 0 ? lifetimeSecs : 3600);
}

std::optional<CloudUser> FirebaseAuth::currentUser() const {
    // An anonymous session exists only for its tokens and is not shown as a user.
    return m_anonymous ? std::nullopt : m_user;
}

void FirebaseAuth::signInAnonymously(QObject* context, const Done& done) {
    if (!FirebaseProject::isConfigured())
        return FirebaseProject::answerSoon(context, [done] { done(CloudError::notConfigured()); });
    // Any session, anonymous or not, already satisfies the request.
    if (m_user)
        return FirebaseProject::answerSoon(context, [done] { done(std::nullopt); });
    // Callers arriving while a sign-up is running wait on it; only the first starts the request,
    // so they all share one anonymous account.
    m_signUpWaiters.append({QPointer<QObject>(context), done});
    if (m_signUpWaiters.size() > 1)
        return;

    HttpOptions options;
    options.headers = FirebaseProject::apiKeyHeader();
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("returnSecureToken"), true}}).toJson(QJsonDocument::Compact);
    // The sign-up belongs to the session, not to the screen that asked first: it goes on when that screen closes.
    HttpClient::shared().postJson(
        authUrl("signUp"), body, this,
        [this](const HttpResponse& response) {
            if (!response.isSuccess())
                return finishSignUp(authError(response));
            const QJsonObject answer = parseObject(response.body);
            const QString uid = answer.value(QStringLiteral("localId")).toString();
            const QString idToken = answer.value(QStringLiteral("idToken")).toString();
            if (uid.isEmpty() || idToken.isEmpty())
                return finishSignUp(
                    CloudError{QStringLiteral("internal-error"), QStringLiteral("Incomplete sign-up answer")});
            // An administrator who signed in meanwhile keeps that session.
            if (!m_user) {
                adopt(CloudUser{uid, std::nullopt, std::nullopt}, idToken,
                      answer.value(QStringLiteral("refreshToken")).toString(),
                      answer.value(QStringLiteral("expiresIn")).toString().toLongLong());
                // Set after adopt, which clears the flag.
                m_anonymous = true;
            }
            finishSignUp(std::nullopt);
        },
        options);
}

void FirebaseAuth::finishSignUp(const std::optional<CloudError>& error) {
    if (error)
        qCWarning(lcCloud).noquote() << QStringLiteral("Anonymous sign-in failed: ") + error->toString();
    // The list is emptied before any callback runs, so a callback that asks again starts a new
    // sign-up instead of joining the finished one.
    const auto waiters = std::exchange(m_signUpWaiters, {});
    // Waiters whose context has been destroyed are skipped; the others all get the same result.
    for (const auto& [context, done] : waiters)
        if (context)
            done(error);
}

void FirebaseAuth::withSession(QObject* context, const Done& ready) {
    // A signed-in user only needs the token checked; with no user, an anonymous sign-up comes
    // first.
    if (m_user)
        return withFreshToken(context, ready);
    QPointer<QObject> guard(context);
    signInAnonymously(context, [this, guard, ready](const std::optional<CloudError>& error) {
        if (error)
            return ready(error);
        if (!guard)
            return;
        withFreshToken(guard, ready);
    });
}

bool FirebaseAuth::isAdministrator() const {
    // Decided by the claims in the current ID token; with no user it is false without reading
    // them.
    return m_user && claimsNameAnAdministrator(idTokenClaims(m_idToken));
}

void FirebaseAuth::signOut(QObject* context, const Done& done) {
    if (!FirebaseProject::isConfigured())
        return FirebaseProject::answerSoon(context, [done] { done(CloudError::notConfigured()); });
    // The REST session has no server side to end: forgetting the tokens is the sign-out.
    clearSession();
    FirebaseProject::answerSoon(context, [done] { done(std::nullopt); });
}

void FirebaseAuth::clearSession() {
    m_user.reset();
    m_anonymous = false;
    m_idToken.clear();
    m_refreshToken.clear();
    m_tokenExpiry = {};
}

void FirebaseAuth::withFreshToken(QObject* context, const Done& ready) {
    // With no user there is nothing to refresh and ready gets success. With expiry 10 minutes away
    // nothing happens; at 4 minutes, under the 300-second margin, the token is renewed.
    if (!m_user || QDateTime::currentDateTimeUtc().secsTo(m_tokenExpiry) > RefreshMarginSecs)
        return ready(std::nullopt);

    HttpOptions options;
    options.headers = FirebaseProject::apiKeyHeader();
    const QUrl url = encodedUrl(FirebaseProject::endpoint(QStringLiteral("firebase.token_endpoint")) + "/token");
    // The uid is captured so the answer can tell whether the session changed while the refresh was
    // under way.
    const QString uid = m_user->uid;
    HttpClient::shared().postForm(
        url,
        {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
         {QStringLiteral("refresh_token"), m_refreshToken}},
        context,
        [this, uid, ready](const HttpResponse& response) {
            // A sign-out or a different sign-in meanwhile makes this answer stale, so it is not
            // stored.
            if (!m_user || m_user->uid != uid)
                return ready(CloudError{QStringLiteral("user-token-expired"), QStringLiteral("Signed out meanwhile")});
            if (!response.isSuccess()) {
                const CloudError error = authError(response);
                static const QStringList sessionOver = {
                    QStringLiteral("user-token-expired"), QStringLiteral("user-disabled"),
                    QStringLiteral("invalid-refresh-token"), QStringLiteral("user-not-found")};
                // These codes mean the refresh token no longer works, so the session is dropped;
                // other errors, a network failure among them, keep the tokens.
                if (sessionOver.contains(error.code))
                    clearSession();
                return ready(error);
            }
            const QJsonObject answer = parseObject(response.body);
            const QString idToken = answer.value(QStringLiteral("id_token")).toString();
            if (idToken.isEmpty())
                return ready(CloudError{QStringLiteral("internal-error"), QStringLiteral("Incomplete token answer")});
            m_idToken = idToken;
            // A new refresh token replaces the old one only when the answer carries one.
            const QString refreshToken = answer.value(QStringLiteral("refresh_token")).toString();
            if (!refreshToken.isEmpty())
                m_refreshToken = refreshToken;
            const qint64 lifetime = answer.value(QStringLiteral("expires_in")).toString().toLongLong();
            // As in adopt, a missing or non-positive lifetime becomes an hour.
            m_tokenExpiry = QDateTime::currentDateTimeUtc().addSecs(lifetime > 0 ? lifetime : 3600);
            ready(std::nullopt);
        },
        options);
}

HttpHeaders FirebaseAuth::authorization(const QByteArray& scheme) const {
    // Without a token (signed out, or never signed in) no header is sent.
    if (m_idToken.isEmpty())
        return {};
    // Scheme "Firebase" gives "Authorization: Firebase <ID token>"; anonymous sessions send their
    // token too.
    return {{QByteArrayLiteral("Authorization"), scheme + ' ' + m_idToken.toUtf8()}};
}

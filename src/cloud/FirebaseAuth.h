#pragma once

#include "cloud/CloudError.h"
#include "platform/HttpClient.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

struct CloudUser {
    QString uid;
    std::optional<QString> email;
    std::optional<QString> displayName;
};

// Firebase Authentication with e-mail and password (administrators), the silent
// anonymous session that every student gets, and the session for the life of the
// process. An anonymous session counts as nobody signed in: it only carries the ID
// token that the relay of model requests and Telegram sends asks for. Callbacks run
// on the UI thread and only while their context lives. With no project configured
// every operation fails at once with code "not-configured".
class FirebaseAuth final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FirebaseAuth)
public:
    using Done = std::function<void(const std::optional<CloudError>& error)>;

    static FirebaseAuth& instance();

    // The e-mail address and password are sent exactly as given.
    void signIn(const QString& email, const QString& password, QObject* context, const Done& done);
    // The signed-in administrator; absent when nobody or only the anonymous session is signed in.
    std::optional<CloudUser> currentUser() const;
    // True while someone is signed in whose ID token carries the custom claim "admin: true" (set by
    // scripts/make-admin). Read from the token at hand, so a claim taken away ends with the next renewal.
    bool isAdministrator() const;
    void signOut(QObject* context, const Done& done);

    // Starts an anonymous session (accounts:signUp) unless one of any kind is held; nothing is shown.
    void signInAnonymously(QObject* context, const Done& done);
    // Like withFreshToken, but first signs in anonymously when no session is held, so that `ready`
    // finds an ID token in authorization(); an error when none could be had.
    void withSession(QObject* context, const Done& ready);

    // Renews the ID token when it is about to run out, then calls `ready`.
    // With nobody signed in `ready` runs at once and the request goes without a token.
    void withFreshToken(QObject* context, const Done& ready);
    // "Authorization: <scheme> <ID token>" while someone is signed in; no header otherwise.
    HttpHeaders authorization(const QByteArray& scheme) const;

private:
    FirebaseAuth() = default;
    // Tests set and read the session directly; the tokens are secrets and have no public accessor.
    friend class FirebaseAuthTestAccess;

    void adopt(const CloudUser& user, const QString& idToken, const QString& refreshToken, qint64 lifetimeSecs);
    void clearSession();
    void finishSignUp(const std::optional<CloudError>& error);

    // Held for the process only, never written anywhere.
    std::optional<CloudUser> m_user;
    bool m_anonymous = false;
    // Callers waiting for the one anonymous sign-up under way.
    QList<QPair<QPointer<QObject>, Done>> m_signUpWaiters;
    QString m_idToken;
    QString m_refreshToken;
    QDateTime m_tokenExpiry;
};

#pragma once

// Shared pieces of the tests of the Firebase clients (header-only: each test is its own executable).

#include "cloud/FirebaseAuth.h"
#include "platform/Settings.h"
#include "support/LoopbackServer.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <mutex>

// Sets and reads the signed-in session directly, which the program never exposes.
class FirebaseAuthTestAccess {
public:
    static void reset() { FirebaseAuth::instance().clearSession(); }
    static void signInAs(const QString& uid, const QString& idToken, qint64 expiresInSecs) {
        FirebaseAuth& auth = FirebaseAuth::instance();
        auth.m_user = CloudUser{uid, QStringLiteral("admin@example.com"), std::nullopt};
        auth.m_idToken = idToken;
        auth.m_refreshToken = QStringLiteral("refresh-1");
        auth.m_tokenExpiry = QDateTime::currentDateTimeUtc().addSecs(expiresInSecs);
    }
    // The silent session of a student: a token for the relay, and nobody signed in.
    static void signInAnonymouslyAs(const QString& uid, const QString& idToken, qint64 expiresInSecs) {
        signInAs(uid, idToken, expiresInSecs);
        FirebaseAuth::instance().m_user->email.reset();
        FirebaseAuth::instance().m_anonymous = true;
    }
    static QString idToken() { return FirebaseAuth::instance().m_idToken; }
    static QString refreshToken() { return FirebaseAuth::instance().m_refreshToken; }
    static void expireIn(qint64 secs) {
        FirebaseAuth::instance().m_tokenExpiry = QDateTime::currentDateTimeUtc().addSecs(secs);
    }
    static QDateTime expiry() { return FirebaseAuth::instance().m_tokenExpiry; }
};

inline const QString TestProjectId = QStringLiteral("demo-tavrin");
inline const QString TestBucket = QStringLiteral("demo-tavrin.appspot.com");
inline const QString TestDocumentsPath = QStringLiteral("/v1/projects/demo-tavrin/databases/(default)/documents");

// Points every Firebase service at `server`, under the paths the real services use.
inline void pointFirebaseAt(const LoopbackServer& server) {
    const QString base = server.url(QString()).toString();
    Settings::setForTesting(QStringLiteral("firebase.api_key"), QStringLiteral("test-api-key"));
    Settings::setForTesting(QStringLiteral("firebase.project_id"), TestProjectId);
    Settings::setForTesting(QStringLiteral("firebase.storage_bucket"), TestBucket);
    Settings::setForTesting(QStringLiteral("firebase.auth_endpoint"), base + QStringLiteral("/identitytoolkit/v1"));
    Settings::setForTesting(QStringLiteral("firebase.token_endpoint"), base + QStringLiteral("/securetoken/v1"));
    Settings::setForTesting(QStringLiteral("firebase.firestore_endpoint"), base + QStringLiteral("/v1"));
    Settings::setForTesting(QStringLiteral("firebase.storage_endpoint"), base + QStringLiteral("/v0"));
}

// Leaves the settings naming no project.
inline void forgetFirebaseProject() {
    for (const char* key : {"firebase.api_key", "firebase.project_id", "firebase.storage_bucket"})
        Settings::setForTesting(QString::fromLatin1(key), QString());
}

inline QJsonObject jsonObject(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object();
}

// Raw request targets as they came over the wire (httplib decodes `path`).
struct TargetLog {
    std::mutex mutex;
    QList<QByteArray> targets;
    void add(const httplib::Request& request) {
        std::lock_guard lock(mutex);
        targets.append(QByteArray::fromStdString(request.target));
    }
    QList<QByteArray> all() {
        std::lock_guard lock(mutex);
        return targets;
    }
};

// A Firestore stand-in that accepts every commit and delete, started, with the
// clients pointed at it. Routes added before this stay ahead of its catch-alls.
inline void serveWrites(LoopbackServer& server) {
    server.http().Post(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"writeResults":[{"updateTime":"2026-12-15T01:00:00Z"}],
                                 "commitTime":"2026-12-15T01:00:00Z"})",
                             "application/json");
    });
    server.http().Delete(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{}", "application/json");
    });
    server.start();
    pointFirebaseAt(server);
}

#pragma once

#include "platform/HttpClient.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <optional>

// A failure from the backend: a short machine code ("user-not-found",
// "wrong-password", "not-configured", "object-not-found", ...) and the
// technical text for the debug log.
struct CloudError {
    QString code;
    QString message;
    QString toString() const { return code.isEmpty() ? message : code + QStringLiteral(": ") + message; }
};

struct CloudUser {
    QString uid;
    std::optional<QString> email;
    std::optional<QString> displayName;
};

// One Firestore document: its generated id and its fields. Field values are
// QString for strings, QDateTime (UTC) for timestamps and a null QVariant for null.
struct CloudDocument {
    QString id;
    QVariantMap fields;
};

// The one place where every operation on the Firebase project is listed.
// Callbacks run on the UI thread and only while their context lives.
// With no project configured every operation fails at once with code "not-configured".
class CloudBackend final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CloudBackend)
public:
    using Done = std::function<void(const std::optional<CloudError>& error)>;
    using BytesDone = std::function<void(const std::optional<QByteArray>& bytes, const CloudError& error)>;
    using DocumentsDone = std::function<void(const std::optional<QList<CloudDocument>>& docs, const CloudError& error)>;
    using UrlDone = std::function<void(const std::optional<QString>& url, const CloudError& error)>;
    using UploadProgress = std::function<void(qint64 sent, qint64 total)>;

    static constexpr qint64 MaxDownloadBytes = 10'485'760;

    static CloudBackend& instance();

    // True when the settings name a project (api key, project id, bucket).
    bool isConfigured() const;

    // Authentication
    void signIn(const QString& email, const QString& password, QObject* context, Done done);
    std::optional<CloudUser> currentUser() const;
    void signOut(QObject* context, Done done);

    // Cloud Firestore
    void fetchUpdates(QObject* context, DocumentsDone done); // "updates" by "timestamp", newest first
    // `fields` without "timestamp": the server's time is set by the service.
    void addUpdate(const QVariantMap& fields, QObject* context, Done done);
    void updateUpdate(const QString& id, const QVariantMap& fields, QObject* context, Done done);
    void deleteUpdate(const QString& id, QObject* context, Done done);
    void reportUpdate(const QString& postId, QObject* context, Done done);

    // Cloud Storage
    // At most MaxDownloadBytes, enforced while receiving.
    void downloadObject(const QString& objectPath, QObject* context, BytesDone done);
    // Uploads a local file; `done` receives the object's public download address.
    void uploadFile(const QString& objectPath, const QString& localPath, QObject* context, UploadProgress progress,
                    UrlDone done);

private:
    using TokenReady = std::function<void(const std::optional<CloudError>& error)>;

    CloudBackend() = default;
    friend class CloudBackendTestAccess;

    // Firestore's typed values, both ways. Timestamps are RFC 3339 with up to nine fraction digits.
    static QJsonObject encodeValue(const QVariant& value);
    static QJsonObject encodeFields(const QVariantMap& fields);
    static QVariant decodeValue(const QJsonObject& value);
    static QVariantMap decodeFields(const QJsonObject& fields);
    static std::optional<QDateTime> parseTimestamp(const QString& text);
    static QString formatTimestamp(const QDateTime& time);

    // Addresses are built from the settings on every call, so tests can point them at loopback servers.
    static QString newDocumentId();
    static QString documentName(const QString& collection, const QString& id);
    static QByteArray documentsUrl();
    static QByteArray bucketUrl();
    static QUrl storageObjectUrl(const QString& objectPath, const QByteArray& query);
    static QString downloadAddress(const QString& objectPath, const QString& token);

    void failSoon(QObject* context, std::function<void()> deliver);
    void clearSession();
    HttpHeaders bearer(const QByteArray& scheme) const;
    // Renews the ID token when it is about to run out, then calls `ready`.
    // With nobody signed in `ready` runs at once and the request goes without a token.
    void withFreshToken(QObject* context, TokenReady ready);
    void commitWrite(const QJsonObject& write, QObject* context, Done done);
    void addDocument(const QString& collection, QVariantMap fields, QObject* context, Done done);
    void fetchDownloadUrl(const QString& objectPath, QObject* context, UrlDone done);

    // Held for the process only, never written anywhere.
    std::optional<CloudUser> m_user;
    QString m_idToken;
    QString m_refreshToken;
    QDateTime m_tokenExpiry;
};

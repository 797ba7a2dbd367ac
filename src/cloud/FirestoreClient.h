#pragma once

#include "cloud/CloudError.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

class QObject;

// One Firestore document: its generated id and its decoded fields (see FirestoreValues.h).
struct CloudDocument {
    QString id;
    QVariantMap fields;
};

// Cloud Firestore over REST in the project's default database: queries, and
// writes committed one at a time with the signed-in user's token. Callbacks run
// on the UI thread and only while their context lives. With no project
// configured every operation fails at once with code "not-configured".
class FirestoreClient final {
    Q_DISABLE_COPY_MOVE(FirestoreClient)
public:
    using Done = std::function<void(const std::optional<CloudError>& error)>;
    using DocumentsDone = std::function<void(const std::optional<QList<CloudDocument>>& docs, const CloudError& error)>;

    static FirestoreClient& instance();

    // Runs `structuredQuery` (runQuery's object of that name) once. Queries go
    // without a token: the collections this program reads are public.
    void runQuery(const QJsonObject& structuredQuery, QObject* context, const DocumentsDone& done);

    // Creates a document under a generated id. The fields named in
    // `serverTimeFields` are set to the service's time; a value passed for one is dropped.
    void createDocument(const QString& collection, QVariantMap fields, const QStringList& serverTimeFields,
                        QObject* context, const Done& done);
    // The same under the id given; fails with code "already-exists" when that document exists.
    void createDocumentWithId(const QString& collection, const QString& id, QVariantMap fields,
                              const QStringList& serverTimeFields, QObject* context, const Done& done);
    // Changes exactly the fields passed of an existing document (the others stay),
    // and sets `serverTimeFields` to the service's time.
    void updateDocument(const QString& collection, const QString& id, QVariantMap fields,
                        const QStringList& serverTimeFields, QObject* context, const Done& done);
    void deleteDocument(const QString& collection, const QString& id, QObject* context, const Done& done);

    // 20 characters from [A-Za-z0-9], like the ids the SDKs generate.
    static QString newDocumentId();

private:
    FirestoreClient() = default;

    void commit(const QJsonObject& write, QObject* context, const Done& done);
};

#include "updates/UpdatesCollections.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace {

const QString Posts = QStringLiteral("updates");
const QString Reports = QStringLiteral("reported");
const QStringList ServerTime{QStringLiteral("timestamp")};

} // namespace

void UpdatesCollections::fetchPosts(QObject* context, PostsDone done) {
    const QJsonObject newestFirst{
        {QStringLiteral("from"), QJsonArray{QJsonObject{{QStringLiteral("collectionId"), Posts}}}},
        {QStringLiteral("orderBy"),
         QJsonArray{
             QJsonObject{{QStringLiteral("field"), QJsonObject{{QStringLiteral("fieldPath"), ServerTime.first()}}},
                         {QStringLiteral("direction"), QStringLiteral("DESCENDING")}}}}};
    FirestoreClient::instance().runQuery(
        newestFirst, context,
        [done = std::move(done)](const std::optional<QList<CloudDocument>>& documents, const CloudError& error) {
            if (!documents)
                return done(std::nullopt, error);
            QList<Post> posts;
            posts.reserve(documents->size());
            for (const CloudDocument& document : *documents)
                posts.append(Post{document.id, document.fields});
            done(posts, {});
        });
}

void UpdatesCollections::addPost(const QVariantMap& fields, QObject* context, Done done) {
    FirestoreClient::instance().createDocument(Posts, fields, ServerTime, context, std::move(done));
}

void UpdatesCollections::updatePost(const QString& id, const QVariantMap& fields, QObject* context, Done done) {
    FirestoreClient::instance().updateDocument(Posts, id, fields, ServerTime, context, std::move(done));
}

void UpdatesCollections::deletePost(const QString& id, QObject* context, Done done) {
    FirestoreClient::instance().deleteDocument(Posts, id, context, std::move(done));
}

void UpdatesCollections::reportPost(const QString& postId, QObject* context, Done done) {
    FirestoreClient::instance().createDocument(Reports, {{QStringLiteral("postId"), postId}}, ServerTime, context,
                                               std::move(done));
}

void UpdatesCollections::uploadPicture(const QString& localPath, QObject* context,
                                       CloudStorage::UploadProgress progress, CloudStorage::UrlDone done) {
    const QString objectPath = QStringLiteral("updates/") + QString::number(QDateTime::currentMSecsSinceEpoch());
    CloudStorage::instance().uploadFile(objectPath, localPath, context, std::move(progress), std::move(done));
}

/*
 * Maps the updates feed onto cloud calls. Posts are read with a structured query, newest first,
 * and are written, changed or deleted through the Firestore client. Reports are created under a
 * per-reader id, and pictures go to Cloud Storage. Every write names "timestamp" as the field the
 * service stamps with its own time. A successful read refreshes an offline copy on disk, and a
 * read that fails for want of a network answers from that copy instead.
 */
#include "updates/UpdatesCollections.h"

#include "cloud/FirebaseAuth.h"
#include "updates/OfflineCopy.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace {

const QString Posts = QStringLiteral("updates");
const QString Reports = QStringLiteral("reported");
// These are the fields the service sets to its own time on every create and update; the first
// entry is also the query's sort key.
const QStringList ServerTime{QStringLiteral("timestamp")};

const OfflineCopy& offlinePosts() {
    // There is one copy for the whole feed, built on first use, and its file name inside the data
    // folder is fixed.
    static const OfflineCopy copy(QStringLiteral("updates-offline-copy.json"));
    return copy;
}

QList<Post> postsOf(const QList<CloudDocument>& documents) {
    QList<Post> posts;
    posts.reserve(documents.size());
    for (const CloudDocument& document : documents)
        posts.append(Post{document.id, document.fields});
    return posts;
}

// The id of a reader's report of a post, which the rules hold to one per reader and post.
QString reportId(const QString& postId) {
    const auto reader = FirebaseAuth::instance().currentUser();
    // Post "p9" reported by uid "u1" gives "p9_u1"; with no session the id is just "p9".
    return reader ? postId + QLatin1Char('_') + reader->uid : postId;
}

} // namespace

void UpdatesCollections::fetchPosts(QObject* context, PostsDone done) {
    // Ordering by "timestamp" descending also leaves out any post that lacks the field, as
    // Firestore does for a query's ordering field.
    const QJsonObject newestFirst{
        {QStringLiteral("from"), QJsonArray{QJsonObject{{QStringLiteral("collectionId"), Posts}}}},
        {QStringLiteral("orderBy"),
         QJsonArray{
             QJsonObject{{QStringLiteral("field"), QJsonObject{{QStringLiteral("fieldPath"), ServerTime.first()}}},
                         {QStringLiteral("direction"), QStringLiteral("DESCENDING")}}}}};
    FirestoreClient::instance().runQuery(
        newestFirst, context,
        [context, done = std::move(done)](const std::optional<QList<CloudDocument>>& documents,
                                          const CloudError& error) {
            if (documents) {
                // The copy is replaced before the caller hears back. The write runs on the disk
                // worker, and a failure there is not reported.
                offlinePosts().keep(*documents);
                return done(postsOf(*documents), {});
            }
            // Only an unreachable server falls back on the copy: a refusal is the server's answer.
            if (error.code != QLatin1String("network-request-failed"))
                return done(std::nullopt, error);
            // The copy is read under the same context, so the answer is dropped if the caller is
            // gone by then.
            offlinePosts().read(context, [done, error](const std::optional<QList<CloudDocument>>& kept) {
                // When there is no copy either, the caller gets the original network error, not a
                // file problem.
                if (!kept)
                    return done(std::nullopt, error);
                // A kept copy counts as success, with an empty error, so the caller sees it the
                // same way as a fresh read.
                done(postsOf(*kept), {});
            });
        });
}

void UpdatesCollections::addPost(const QVariantMap& fields, QObject* context, const Done& done) {
    FirestoreClient::instance().createDocument(Posts, fields, ServerTime, context, done);
}

void UpdatesCollections::updatePost(const QString& id, const QVariantMap& fields, QObject* context, const Done& done) {
    FirestoreClient::instance().updateDocument(Posts, id, fields, ServerTime, context, done);
}

void UpdatesCollections::deletePost(const QString& id, QObject* context, const Done& done) {
    FirestoreClient::instance().deleteDocument(Posts, id, context, done);
}

void UpdatesCollections::reportPost(const QString& postId, QObject* context, const Done& done) {
    auto reported = [done](const std::optional<CloudError>& error) {
        // The reader reported this post before: that report stands, and this one is done.
        if (error && error->code == QLatin1String("already-exists"))
            return done(std::nullopt);
        // Any other error, or no error, passes through unchanged.
        done(error);
    };
    FirestoreClient::instance().createDocumentWithId(Reports, reportId(postId), {{QStringLiteral("postId"), postId}},
                                                     ServerTime, context, reported);
}

void UpdatesCollections::uploadPicture(const QString& localPath, QObject* context,
                                       const CloudStorage::UploadProgress& progress,
                                       const CloudStorage::UrlDone& done) {
    // The object path holds only the current milliseconds, not the local file's name or extension.
    const QString objectPath = QStringLiteral("updates/") + QString::number(QDateTime::currentMSecsSinceEpoch());
    CloudStorage::instance().uploadFile(objectPath, localPath, context, progress, done);
}

#pragma once

#include "cloud/CloudStorage.h"
#include "cloud/FirestoreClient.h"
#include "updates/Post.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

class QObject;

// What the updates feed keeps in the Firebase project: the posts in the
// Firestore collection "updates" (read by everyone, written by administrators),
// the reports in "reported" (added once per reader and post, never read) and
// the posts' pictures under "updates/" in Cloud Storage. Every "timestamp" is
// the service's time; firebase/firestore.rules says what the service accepts.
// Callbacks run only while their context lives.
class UpdatesCollections final {
public:
    using Done = FirestoreClient::Done;
    using PostsDone = std::function<void(const std::optional<QList<Post>>& posts, const CloudError& error)>;

    // Every post, newest "timestamp" first, read once.
    static void fetchPosts(QObject* context, PostsDone done);
    static void addPost(const QVariantMap& fields, QObject* context, const Done& done);
    // Changes only the fields passed: a stored "imageUrl" stays when none is passed.
    static void updatePost(const QString& id, const QVariantMap& fields, QObject* context, const Done& done);
    static void deletePost(const QString& id, QObject* context, const Done& done);
    // One report per reader and post, as the rules allow: under "<post id>_<uid>" while a session (an
    // anonymous one too) exists, under the post's id without one. A second report of the same post by
    // the same reader finds the first on file and is done.
    static void reportPost(const QString& postId, QObject* context, const Done& done);

    // Uploads a picked picture as "updates/" followed by the current time in
    // milliseconds since the epoch; `done` receives the address anyone can fetch it from.
    static void uploadPicture(const QString& localPath, QObject* context, const CloudStorage::UploadProgress& progress,
                              const CloudStorage::UrlDone& done);
};

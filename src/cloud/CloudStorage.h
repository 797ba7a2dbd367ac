#pragma once

#include "cloud/CloudError.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QObject;

// Cloud Storage for Firebase: objects in the project's default bucket.
// Callbacks run on the UI thread and only while their context lives. With no
// project configured every operation fails at once with code "not-configured".
class CloudStorage final {
    Q_DISABLE_COPY_MOVE(CloudStorage)
public:
    using BytesDone = std::function<void(const std::optional<QByteArray>& bytes, const CloudError& error)>;
    using UrlDone = std::function<void(const std::optional<QString>& url, const CloudError& error)>;
    using UploadProgress = std::function<void(qint64 sent, qint64 total)>;

    static constexpr qint64 MaxDownloadBytes = 10'485'760;

    static CloudStorage& instance();

    // Reads an object into memory: at most MaxDownloadBytes, enforced while receiving.
    // A missing, empty or larger object fails.
    void downloadObject(const QString& objectPath, QObject* context, const BytesDone& done);
    // Uploads a local file with the signed-in user's token; `done` receives an
    // address from which anyone can fetch the object.
    void uploadFile(const QString& objectPath, const QString& localPath, QObject* context,
                    const UploadProgress& progress, const UrlDone& done);

private:
    CloudStorage() = default;

    // Asks the object's metadata for its download token when the upload answer had none.
    void fetchDownloadUrl(const QString& objectPath, QObject* context, const UrlDone& done);
};

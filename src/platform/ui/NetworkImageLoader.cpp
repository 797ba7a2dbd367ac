#include "platform/ui/NetworkImageLoader.h"

#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/PrivateFiles.h"
#include "platform/ui/OutsidePicture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTimer>

namespace {
QString imagesDir() {
    return Paths::cacheDir() + QStringLiteral("/images");
}
} // namespace

NetworkImageLoader::NetworkImageLoader(QObject* parent)
    : QObject(parent) {}

QString NetworkImageLoader::cachePath(const QUrl& url) {
    const QByteArray key = QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256).toHex();
    return imagesDir() + QLatin1Char('/') + QString::fromLatin1(key);
}

void NetworkImageLoader::cancel() {
    // Deferred: this may run inside a callback of the very request.
    if (m_request)
        m_request->deleteLater();
    m_request = nullptr;
}

void NetworkImageLoader::load(const QUrl& url) {
    cancel();
    m_url = url;
    auto* request = new QObject(this);
    m_request = request;
    // A dropped request may still have its timer due before its deferred deletion: check it is current.
    if (!url.isValid() || url.isEmpty()) {
        QTimer::singleShot(0, request, [this, request] {
            if (m_request == request)
                finish(QStringLiteral("no address"));
        });
        return;
    }
    // The cache is read after the current event, so that building a screen never waits for the disk.
    QTimer::singleShot(0, request, [this, request] {
        if (m_request == request)
            loadFromCacheOrNetwork();
    });
}

void NetworkImageLoader::loadFromCacheOrNetwork() {
    QFile file(cachePath(m_url));
    if (file.open(QIODevice::ReadOnly)) {
        // The cache is outside data as well: a file there may have been put in its place.
        const OutsidePicture::Decoded cached = OutsidePicture::decode(file.read(BodyLimit::Picture + 1));
        if (!cached.image.isNull()) {
            finish(QString(), cached.image);
            return;
        }
        // A damaged cache entry is fetched again.
        file.close();
        file.remove();
    }
    fetch();
}

void NetworkImageLoader::fetch() {
    const QUrl url = m_url;
    QObject* request = m_request;
    HttpOptions options;
    options.maxBodyBytes = BodyLimit::Picture;
    HttpClient::shared().get(
        url, request,
        [this, url, request](const HttpResponse& response) {
            if (m_request != request)
                return;
            if (!response.errorText.isEmpty()) {
                finish(response.errorText);
                return;
            }
            if (!response.isSuccess()) {
                finish(QStringLiteral("HTTP status %1").arg(response.status));
                return;
            }
            const OutsidePicture::Decoded decoded = OutsidePicture::decode(response.body);
            if (decoded.image.isNull()) {
                finish(decoded.error);
                return;
            }
            PrivateFiles::makeDir(imagesDir());
            QSaveFile save(cachePath(url));
            // The pictures a student looked at are the student's business alone.
            if (!save.open(QIODevice::WriteOnly) ||
                !save.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
                save.write(response.body) != response.body.size() || !save.commit())
                qCWarning(lcPlatform).noquote() << QStringLiteral("Could not cache image ") + url.toDisplayString() +
                                                       QStringLiteral(": ") + save.errorString();
            finish(QString(), decoded.image);
        },
        options);
}

void NetworkImageLoader::finish(const QString& error, const QImage& image) {
    cancel();
    if (error.isEmpty())
        Q_EMIT loaded(image);
    else
        Q_EMIT failed(error);
}

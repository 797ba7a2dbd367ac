#include "platform/ui/Picture.h"

#include "platform/OffThread.h"
#include "platform/ui/PixelRatio.h"

#include <QCoreApplication>
#include <QImage>
#include <QPixmapCache>
#include <QSet>

namespace Picture {

namespace {

QString cacheKey(const QString& resource, QSize size, qreal ratio) {
    return QStringLiteral("tavrin-picture:%1:%2x%3@%4").arg(resource).arg(size.width()).arg(size.height()).arg(ratio);
}

// Any thread: images, unlike pixmaps, may be made off the UI thread.
QImage decodeScaled(const QString& resource, QSize pixels) {
    return QImage(resource).scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QPixmap toPixmap(const QImage& image, qreal ratio) {
    QPixmap picture = QPixmap::fromImage(image);
    picture.setDevicePixelRatio(ratio);
    return picture;
}

QSet<QString>& pendingKeys() {
    static QSet<QString> pending;
    return pending;
}

} // namespace

QPixmap scaled(const QString& resource, QSize size, qreal devicePixelRatio) {
    const qreal ratio = pixelRatioFor(devicePixelRatio);
    // A list shows the same logo on every row: decoded and scaled once.
    const QString key = cacheKey(resource, size, ratio);
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    picture = toPixmap(decodeScaled(resource, size * ratio), ratio);
    QPixmapCache::insert(key, picture);
    return picture;
}

void prefetch(const QString& resource, QSize size, qreal devicePixelRatio) {
    const qreal ratio = pixelRatioFor(devicePixelRatio);
    const QString key = cacheKey(resource, size, ratio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached) || pendingKeys().contains(key))
        return;
    pendingKeys().insert(key);
    const QSize pixels = size * ratio;
    runOffThread(
        QCoreApplication::instance(), [resource, pixels] { return decodeScaled(resource, pixels); },
        [key, ratio](const QImage& image) {
            pendingKeys().remove(key);
            QPixmap already;
            if (!QPixmapCache::find(key, &already))
                QPixmapCache::insert(key, toPixmap(image, ratio));
        });
}

} // namespace Picture

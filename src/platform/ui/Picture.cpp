/*
 * Builds pixmaps from resource images at a resolved pixel ratio and shares them through
 * QPixmapCache under keys made of the resource, the logical size and the ratio. scaled() decodes
 * on the calling thread when its key is missing. prefetch() decodes into a QImage on a worker
 * through runOffThread and stores the pixmap under the same key, so a later scaled() finds it.
 * pendingKeys() holds the keys a worker is already decoding, so repeated prefetches of one picture
 * start one job. drawn() paints a transparent pixmap through a callback and is often wrapped in
 * cached().
 */
#include "platform/ui/Picture.h"

#include "platform/OffThread.h"
#include "platform/ui/PixelRatio.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSet>

namespace Picture {

namespace {

// The ratio is part of the key, so one asset at 1 and at 2 keeps two entries; 40x40 at ratio 2
// ends in ":40x40@2".
QString cacheKey(const QString& resource, QSize size, qreal ratio) {
    return QStringLiteral("tavrin-picture:%1:%2x%3@%4").arg(resource).arg(size.width()).arg(size.height()).arg(ratio);
}

// Any thread: images, unlike pixmaps, may be made off the UI thread.
QImage decodeScaled(const QString& resource, QSize pixels) {
    // Fits inside `pixels` with the aspect kept, so a 200x100 image asked into 80x80 comes out
    // 80x40.
    return QImage(resource).scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QPixmap toPixmap(const QImage& image, qreal ratio) {
    // With the ratio set, a pixmap of size*ratio device pixels lays out at its logical size.
    QPixmap picture = QPixmap::fromImage(image);
    picture.setDevicePixelRatio(ratio);
    return picture;
}

QSet<QString>& pendingKeys() {
    // A function-local static, created on first use and kept for the life of the program.
    static QSet<QString> pending;
    return pending;
}

} // namespace

// On a miss, make() runs and its result is inserted; if the cache later evicts the entry, make()
// runs again on the next call.
QPixmap cached(const QString& key, const std::function<QPixmap()>& make) {
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    picture = make();
    QPixmapCache::insert(key, picture);
    return picture;
}

QPixmap drawn(QSize size, qreal ratio, const std::function<void(QPainter&)>& paint) {
    // The pixmap is sized in device pixels, so 24x24 at ratio 1.5 is 36x36.
    QPixmap picture(size * ratio);
    picture.setDevicePixelRatio(ratio);
    // A newly sized pixmap has undefined contents, so it is cleared before anything is drawn.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    // Ends the painter before the pixmap is returned.
    painter.end();
    return picture;
}

QPixmap scaled(const QString& resource, QSize size, qreal devicePixelRatio) {
    // The ratio is resolved the same way as in prefetch(), so both build the same key.
    const qreal ratio = pixelRatioFor(devicePixelRatio);
    // A list shows the same logo on every row: decoded and scaled once.
    return cached(cacheKey(resource, size, ratio),
                  [&] { return toPixmap(decodeScaled(resource, size * ratio), ratio); });
}

void prefetch(const QString& resource, QSize size, qreal devicePixelRatio) {
    const qreal ratio = pixelRatioFor(devicePixelRatio);
    const QString key = cacheKey(resource, size, ratio);
    QPixmap ready;
    // Nothing to do when the picture is already cached or a worker is already decoding it.
    if (QPixmapCache::find(key, &ready) || pendingKeys().contains(key))
        return;
    pendingKeys().insert(key);
    const QSize pixels = size * ratio;
    // The worker lambda holds its own copies of the resource and size, because it runs after
    // prefetch() has returned.
    runOffThread(
        QCoreApplication::instance(), [resource, pixels] { return decodeScaled(resource, pixels); },
        [key, ratio](const QImage& image) {
            // cached() keeps any pixmap scaled() stored meanwhile and only fills the key if it is
            // still empty.
            pendingKeys().remove(key);
            cached(key, [&] { return toPixmap(image, ratio); });
        });
}

} // namespace Picture

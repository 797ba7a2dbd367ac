#include "platform/ui/Picture.h"

#include <QGuiApplication>
#include <QPixmapCache>
#include <QScreen>

namespace Picture {

QPixmap scaled(const QString& resource, QSize size, qreal devicePixelRatio) {
    if (devicePixelRatio <= 0) {
        devicePixelRatio = 1;
        const QList<QScreen*> screens = QGuiApplication::screens();
        for (const QScreen* screen : screens)
            devicePixelRatio = qMax(devicePixelRatio, screen->devicePixelRatio());
    }
    // Decoding and smoothly scaling an asset takes milliseconds; a list shows the same logo on every row.
    const QString key = QStringLiteral("tavrin-picture:%1:%2x%3@%4")
                            .arg(resource)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(devicePixelRatio);
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    picture = QPixmap(resource).scaled(size * devicePixelRatio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, picture);
    return picture;
}

} // namespace Picture

#include "platform/ui/Picture.h"

#include <QGuiApplication>
#include <QScreen>

namespace Picture {

QPixmap scaled(const QString& resource, QSize size, qreal devicePixelRatio) {
    if (devicePixelRatio <= 0) {
        devicePixelRatio = 1;
        const QList<QScreen*> screens = QGuiApplication::screens();
        for (const QScreen* screen : screens)
            devicePixelRatio = qMax(devicePixelRatio, screen->devicePixelRatio());
    }
    QPixmap picture = QPixmap(resource).scaled(size * devicePixelRatio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(devicePixelRatio);
    return picture;
}

} // namespace Picture

#include "assistant/ModelPicture.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

ModelPicture ModelPicture::fromFile(const QString& path) {
    QImageReader reader(path);
    // Orientation tags are applied, so the model sees the picture the right way up.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Readers that know the size up front (JPEG among them) decode straight to the smaller size.
    if (size.isValid() && qMax(size.width(), size.height()) > kMaxSide)
        reader.setScaledSize(size.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return {{}, QStringLiteral("cannot read the picture %1: %2").arg(path, reader.errorString())};
    // Formats that cannot tell their size before decoding.
    if (qMax(image.width(), image.height()) > kMaxSide)
        image = image.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // JPEG has no transparency: transparent parts become white rather than black.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, image);
        image = flat;
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 90))
        return {{}, QStringLiteral("cannot encode the picture %1 as JPEG").arg(path)};
    return {jpeg, {}};
}

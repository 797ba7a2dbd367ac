/*
 * Decodes picture bytes from outside in two steps: the size in the header is read first and
 * checked against MaxPixels. Only a picture within that limit is decoded in full.
 */
#include "platform/ui/OutsidePicture.h"

#include <QBuffer>
#include <QImageReader>

namespace OutsidePicture {

Decoded decode(const QByteArray& bytes) {
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid())
        return {{}, QStringLiteral("not an image")};
    // Widened to qint64 so that a claimed 70000 x 70000 canvas (4.9e9 pixels) cannot overflow int
    // before the comparison.
    if (qint64(size.width()) * size.height() > MaxPixels)
        return {{},
                QStringLiteral("%1 x %2 pixels is more than %3 pixels")
                    .arg(size.width())
                    .arg(size.height())
                    .arg(MaxPixels)};
    QImage image = reader.read();
    if (image.isNull())
        return {{}, QStringLiteral("not an image: ") + reader.errorString()};
    return {std::move(image), {}};
}

} // namespace OutsidePicture

#pragma once

#include "support/Checksums.h"

#include <QByteArray>
#include <QtEndian>

// The first bytes of a greyscale PNG that claims `width` x `height` pixels: a signature and a
// well-formed header chunk, then an empty image data chunk. A few dozen bytes that a decoder
// would take at their word and allocate the whole canvas for (one byte a pixel stays under Qt's
// own allocation limit up to 128 megapixels).
inline QByteArray pngClaiming(quint32 width, quint32 height) {
    const auto chunk = [](const QByteArray& type, const QByteArray& data) {
        QByteArray length(4, '\0');
        qToBigEndian(quint32(data.size()), length.data());
        QByteArray crc(4, '\0');
        qToBigEndian(crc32Of(type + data), crc.data());
        return length + type + data + crc;
    };
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8; // bit depth; colour type 0 (greyscale), no interlace
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", {}) + chunk("IEND", {});
}

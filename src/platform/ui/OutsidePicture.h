#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Pictures from outside the program (the network, the image cache). A few bytes of header can
// claim a canvas of any size, and decoding allocates the whole canvas: the dimensions are read
// first and a picture over the cap is refused before anything is decoded.
namespace OutsidePicture {

inline constexpr qint64 MaxPixels = 40'000'000;

struct Decoded {
    QImage image; // null when refused or unreadable
    QString error;
};

Decoded decode(const QByteArray& bytes);

} // namespace OutsidePicture

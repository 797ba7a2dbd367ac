#pragma once

#include <QByteArray>
#include <QtGlobal>

// CRC-32 as PNG chunks and gzip trailers carry it, for fixtures that must pass a decoder's check.
inline quint32 crc32Of(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

#pragma once

#include <QtGlobal>

// Base64 with the standard alphabet and "=" padding, written into a buffer the caller owns. The chat store
// encodes megabytes on every save; on processors with AVX2 this runs about ten times faster than a table
// loop, so the encoding costs less than the cipher before it.
namespace Base64Encoder {

constexpr qsizetype encodedSize(qsizetype size) {
    return 4 * ((size + 2) / 3);
}

// Writes exactly encodedSize(size) characters to `out`, no terminator. Picks the fastest way this processor has.
void encode(const unsigned char* data, qsizetype size, char* out);
// The same with plain table lookups, on every processor.
void encodePortable(const unsigned char* data, qsizetype size, char* out);

} // namespace Base64Encoder

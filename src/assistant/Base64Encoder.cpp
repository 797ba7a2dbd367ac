#include "assistant/Base64Encoder.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TAVRIN_BASE64_AVX2 1
#endif

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Encodes whole groups of three bytes from `data` up to `size`, then the padded tail.
void encodeFrom(const unsigned char* data, qsizetype done, qsizetype size, char* out) {
    out += done / 3 * 4;
    for (; done + 3 <= size; done += 3, out += 4) {
        const unsigned group = unsigned(data[done]) << 16 | unsigned(data[done + 1]) << 8 | data[done + 2];
        out[0] = Alphabet[group >> 18];
        out[1] = Alphabet[group >> 12 & 63];
        out[2] = Alphabet[group >> 6 & 63];
        out[3] = Alphabet[group & 63];
    }
    if (done == size)
        return;
    const bool two = size - done == 2;
    const unsigned group = unsigned(data[done]) << 16 | (two ? unsigned(data[done + 1]) << 8 : 0u);
    out[0] = Alphabet[group >> 18];
    out[1] = Alphabet[group >> 12 & 63];
    out[2] = two ? Alphabet[group >> 6 & 63] : '=';
    out[3] = '=';
}

#ifdef TAVRIN_BASE64_AVX2

// Turns 24 bytes into 32 sextets, one per byte. Each 128-bit lane reads 12 bytes; the load starts 4 bytes
// before them, so the low lane finds its bytes at 4..15 and the high lane at 0..11. Each group of three bytes
// a, b, c is spread over a 32-bit word as b, a, c, b, and two multiplies shift the four sextets into place.
__attribute__((target("avx2"))) inline __m256i sextets(__m256i loaded) {
    const __m256i spread =
        _mm256_shuffle_epi8(loaded, _mm256_setr_epi8(5, 4, 6, 5, 8, 7, 9, 8, 11, 10, 12, 11, 14, 13, 15, 14, //
                                                     1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10));
    // First and third sextet: a >> 2 into byte 0 and (b << 2 | c >> 6) & 63 into byte 2.
    const __m256i firstThird =
        _mm256_mulhi_epu16(_mm256_and_si256(spread, _mm256_set1_epi32(0x0fc0fc00)), _mm256_set1_epi32(0x04000040));
    // Second and fourth: (a << 4 | b >> 4) & 63 into byte 1 and c & 63 into byte 3.
    const __m256i secondFourth =
        _mm256_mullo_epi16(_mm256_and_si256(spread, _mm256_set1_epi32(0x003f03f0)), _mm256_set1_epi32(0x01000010));
    return _mm256_or_si256(firstThird, secondFourth);
}

// Maps sextets to the alphabet by adding an offset per range: 0-25 'A', 26-51 'a', 52-61 '0', 62 '+', 63 '/'.
__attribute__((target("avx2"))) inline __m256i characters(__m256i sextet) {
    const __m256i offsets = _mm256_setr_epi8(65, 71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 0, 0, //
                                             65, 71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 0, 0);
    // 0 for 0-51, then 1..12 for 52..63; minus the mask adds 1 above 25: 0, 1, 2..11, 12, 13.
    __m256i range = _mm256_subs_epu8(sextet, _mm256_set1_epi8(51));
    range = _mm256_sub_epi8(range, _mm256_cmpgt_epi8(sextet, _mm256_set1_epi8(25)));
    return _mm256_add_epi8(sextet, _mm256_shuffle_epi8(offsets, range));
}

__attribute__((target("avx2"))) void encodeAvx2(const unsigned char* data, qsizetype size, char* out) {
    // The first two groups go the plain way, so every vector load may start 4 bytes before its group;
    // a load reads 32 bytes, so it stops 28 bytes before the end.
    qsizetype done = size < 6 ? 0 : 6;
    encodeFrom(data, 0, done, out);
    for (; done + 28 <= size; done += 24) {
        const __m256i loaded = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + done - 4));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done / 3 * 4), characters(sextets(loaded)));
    }
    encodeFrom(data, done, size, out);
}

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#endif

} // namespace

void Base64Encoder::encodePortable(const unsigned char* data, qsizetype size, char* out) {
    encodeFrom(data, 0, size, out);
}

void Base64Encoder::encode(const unsigned char* data, qsizetype size, char* out) {
#ifdef TAVRIN_BASE64_AVX2
    if (hasAvx2())
        return encodeAvx2(data, size, out);
#endif
    encodePortable(data, size, out);
}

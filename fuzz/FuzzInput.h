#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

// The fuzzer's bytes as a QByteArray that does not copy them.
inline QByteArray fuzzBytes(const uint8_t* data, size_t size) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Input split at its first line feed: (first line, the rest). Targets that take
// two texts (a selector and a page, an address and a name) read them this way.
inline std::pair<QByteArray, QByteArray> splitFirstLine(const QByteArray& input) {
    const qsizetype newline = input.indexOf('\n');
    if (newline < 0)
        return {input, QByteArray()};
    return {input.left(newline), input.mid(newline + 1)};
}

// A broken invariant: reported as a crash, which the fuzzer saves and stops on.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                         \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

#include "platform/FileNames.h"

#include <QStringView>

namespace {

// An extension longer than this is not treated as one: the name is cut from its end.
constexpr int kMaxExtensionBytes = 32;

bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

qsizetype utf8Size(QStringView text) {
    return text.toUtf8().size();
}

// The longest prefix of `text` whose UTF-8 form has at most `maxBytes` bytes,
// never splitting a surrogate pair.
QString prefixWithin(const QString& text, qsizetype maxBytes) {
    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        const qsizetype size = utf8Size(QStringView(text).mid(end, length));
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        end += length;
    }
    return text.left(end);
}

} // namespace

QString fittedFileName(const QString& name, int maxBytes) {
    // Every control character is a single UTF-16 unit.
    QString result = name;
    for (QChar& c : result) {
        if (isControl(c.unicode()))
            c = QLatin1Char('_');
    }

    if (utf8Size(result) > maxBytes) {
        const qsizetype dot = result.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot > 0 ? result.mid(dot) : QString();
        if (!extension.isEmpty() && utf8Size(extension) <= qMin<qsizetype>(kMaxExtensionBytes, maxBytes / 2))
            result = prefixWithin(result.left(dot), maxBytes - utf8Size(extension)) + extension;
        else
            result = prefixWithin(result, maxBytes);
    }
    if (result.isEmpty() || result == QLatin1String(".") || result == QLatin1String(".."))
        result = QString(qMax<qsizetype>(result.size(), 1), QLatin1Char('_'));
    return result;
}

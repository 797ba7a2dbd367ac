// The download naming rule. Input: the address on the first line, the proposed
// name after it (as the screens pass page titles, address parts and catalogue names).
#include "FuzzInput.h"
#include "documents/DownloadService.h"
#include "platform/Settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Settings::setForTesting(QStringLiteral("university.admission_portal"), QStringLiteral("https://portal.test"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto [url, name] = splitFirstLine(fuzzBytes(data, size));
    const DownloadName result = DownloadService::resolveName(QString::fromUtf8(url), QString::fromUtf8(name));
    if (!result.isValid())
        return 0;
    const QString& saved = result.saveName;
    FUZZ_CHECK(!saved.isEmpty());
    FUZZ_CHECK(saved != QLatin1String(".") && saved != QLatin1String(".."));
    FUZZ_CHECK(!saved.contains(QLatin1Char('/')) && !saved.contains(QLatin1Char('\\')));
    for (const QChar c : saved)
        FUZZ_CHECK(c.unicode() >= 0x20 && !(c.unicode() >= 0x7F && c.unicode() <= 0x9F));
    // The partial file's name, the longest one a download uses, fits the file system.
    FUZZ_CHECK(QByteArray("." + saved.toUtf8() + DownloadService::kPartialPattern.toUtf8()).size() <= 255);
    return 0;
}

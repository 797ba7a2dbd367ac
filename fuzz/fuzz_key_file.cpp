// The key file "data/keys.env" as downloaded from Cloud Storage.
#include "FuzzInput.h"
#include "cloud/KeyFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzzBytes(data, size);
    // One entry per line at most, neither part reaching into the next line.
    const auto entries = parseEnvFile(bytes);
    FUZZ_CHECK(entries.size() <= bytes.count('\n') + 1);
    for (const auto& [key, value] : entries) {
        FUZZ_CHECK(!key.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\n')));
        FUZZ_CHECK(!key.contains(QLatin1Char('=')));
    }
    return 0;
}

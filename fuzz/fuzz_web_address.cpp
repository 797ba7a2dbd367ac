// The rule every address from outside data passes before it is opened or fetched. Input: the
// address as a page, post or answer writes it.
#include "FuzzInput.h"
#include "platform/Address.h"

#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString address = QString::fromUtf8(fuzzBytes(data, size));
    const QUrl url(address);
    FUZZ_CHECK(isWebAddress(address) == isWebAddress(url));
    if (!isWebAddress(url))
        return 0;
    // What goes out names a web scheme and a host first, so no opener can take it for an
    // option, a path or a program.
    const QByteArray encoded = url.toEncoded();
    FUZZ_CHECK(encoded.startsWith("http://") || encoded.startsWith("https://"));
    FUZZ_CHECK(!url.host().isEmpty());
    FUZZ_CHECK(!url.isLocalFile());
    return 0;
}

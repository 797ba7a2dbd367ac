// The claims of an ID token, as the sign-in and token services answer it.
#include "FuzzInput.h"
#include "cloud/IdTokenClaims.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString token = QString::fromUtf8(fuzzBytes(data, size));
    const QJsonObject claims = idTokenClaims(token);
    // Claims come only from a token of exactly three parts.
    FUZZ_CHECK(claims.isEmpty() || token.count(QLatin1Char('.')) == 2);
    if (claimsNameAnAdministrator(claims))
        FUZZ_CHECK(claims.value(QStringLiteral("admin")).isBool());
    return 0;
}

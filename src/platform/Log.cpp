#include "platform/Log.h"

Q_LOGGING_CATEGORY(lcPlatform, "tavrin.platform")

namespace {
// An uncaught failure is the application's, whichever layer met it.
Q_LOGGING_CATEGORY(lcUncaught, "tavrin.app")
} // namespace

void reportUncaught(const QString& where, const QString& error) {
    qCCritical(lcUncaught).noquote() << QStringLiteral("Uncaught failure: %1: %2").arg(where, error);
}

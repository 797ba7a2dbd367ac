#include "platform/Log.h"

Q_LOGGING_CATEGORY(lcPlatform, "tavrin.platform")
Q_LOGGING_CATEGORY(lcApp, "tavrin.app")
Q_LOGGING_CATEGORY(lcAccounts, "tavrin.accounts")
Q_LOGGING_CATEGORY(lcAssistant, "tavrin.assistant")
Q_LOGGING_CATEGORY(lcMaterials, "tavrin.materials")
Q_LOGGING_CATEGORY(lcAssignments, "tavrin.assignments")
Q_LOGGING_CATEGORY(lcNotices, "tavrin.notices")
Q_LOGGING_CATEGORY(lcUpdates, "tavrin.updates")
Q_LOGGING_CATEGORY(lcDocuments, "tavrin.documents")

void reportUncaught(const QString& where, const QString& error) {
    qCCritical(lcApp).noquote() << QStringLiteral("Uncaught failure: %1: %2").arg(where, error);
}

#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcAccounts)
Q_DECLARE_LOGGING_CATEGORY(lcAssistant)
Q_DECLARE_LOGGING_CATEGORY(lcMaterials)
Q_DECLARE_LOGGING_CATEGORY(lcAssignments)
Q_DECLARE_LOGGING_CATEGORY(lcNotices)
Q_DECLARE_LOGGING_CATEGORY(lcUpdates)
Q_DECLARE_LOGGING_CATEGORY(lcDocuments)

// The one place where a failure that nothing catches is written down.
// The program goes on; the screen stays as it was. Logged as
// "Uncaught failure: <where>: <error>" so tools can find it.
void reportUncaught(const QString& where, const QString& error);

#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

// The one place where a failure that nothing catches is written down.
// The program goes on; the screen stays as it was. Logged as
// "Uncaught failure: <where>: <error>" so tools can find it.
void reportUncaught(const QString& where, const QString& error);

#pragma once

#include <QString>

// The text sent for a course request; each field trimmed, an empty e-mail
// written as "Not provided". Ends with a line break.
QString courseRequestMessage(const QString& courseName, const QString& studentName, const QString& email);

#pragma once

#include <QString>
#include <QUrl>

// The text sent for a course request; each field trimmed, an empty e-mail
// written as "Not provided". Ends with a line break.
QString courseRequestMessage(const QString& courseName, const QString& studentName, const QString& email);

// The Bot API method address: base + "/bot" + token + "/" + method. The token
// is percent-encoded as one path segment so no character of it can change the address.
QUrl telegramMethodUrl(const QString& base, const QString& token, const QString& method);

// `text` with every form of `secret` (as is and percent-encoded) replaced by a
// mask, so the bot token never reaches a log line.
QString maskSecret(QString text, const QString& secret);

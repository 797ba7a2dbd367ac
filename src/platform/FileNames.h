#pragma once

#include <QString>

// The longest file name, in bytes, that the usual Linux file systems accept.
inline constexpr int kMaxFileNameBytes = 255;

// `name` made fit to be one path segment's text for files the program names
// from outside data: control characters (C0, DEL, C1; NUL among them) become
// "_", and a name whose UTF-8 form is longer than `maxBytes` loses characters
// from the end of its stem so that its extension stays (the part from the last
// "." after the first character, when that part is short). Path separators are
// the caller's rule. The result is never empty, "." or "..".
QString fittedFileName(const QString& name, int maxBytes = kMaxFileNameBytes);

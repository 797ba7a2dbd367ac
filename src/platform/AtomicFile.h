#pragma once

#include <QByteArray>
#include <QString>

// Replaces `path` with `bytes` atomically through a temporary file named
// "<path>.saving-XXXXXX", locked while it is written; an error text, or empty
// on success.
QString writeFileAtomically(const QString& path, const QByteArray& bytes);
// Removes the temporary files of writeFileAtomically for `path` that no
// writer holds any more (their writer was killed); files of any other name
// are never touched. Returns how many were removed.
int removeStaleTemporaries(const QString& path);

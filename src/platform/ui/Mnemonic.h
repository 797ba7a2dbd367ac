#pragma once

#include <QString>

// Qt reads "&" in button, action and tab text as a mnemonic marker and hides it.
// Every text that reaches such a widget goes through this so it shows literally:
// "Books & Syllabus" -> "Books && Syllabus".
inline QString escapeMnemonic(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return escaped;
}

/*
 * Filters ID-field text down to ASCII digits, or to ASCII letters and any white space, and refuses
 * an edit whose filtered result passes the length limit.
 */
#include "accounts/IdInputFilter.h"

namespace {

bool accepts(IdInput kind, QChar c) {
    if (kind == IdInput::Digits)
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           c.isSpace();
}

} // namespace

QString filterIdInput(IdInput kind, const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (accepts(kind, c))
            kept.append(c);
    }
    return kept;
}

QString applyIdInput(IdInput kind, int maxLength, const QString& before, const QString& after) {
    const QString filtered = filterIdInput(kind, after);
    // With a limit of 4, "12a345" filters to five digits and the edit is refused; a limit of 0
    // skips the check.
    return maxLength > 0 && filtered.size() > maxLength ? before : filtered;
}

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
    return maxLength > 0 && filtered.size() > maxLength ? before : filtered;
}

IdInputValidator::IdInputValidator(IdInput kind, int maxLength, QObject* parent)
    : QValidator(parent)
    , m_kind(kind)
    , m_maxLength(maxLength) {}

QValidator::State IdInputValidator::validate(QString& input, int& pos) const {
    // Characters dropped before the cursor move it back by as many.
    const int droppedBefore = int(pos - filterIdInput(m_kind, input.left(pos)).size());
    input = filterIdInput(m_kind, input);
    pos = qBound(0, pos - droppedBefore, int(input.size()));
    // Invalid makes the line edit undo the edit: the field keeps what it had.
    if (m_maxLength > 0 && input.size() > m_maxLength)
        return Invalid;
    return Acceptable;
}

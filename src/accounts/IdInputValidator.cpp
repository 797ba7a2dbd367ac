#include "accounts/IdInputValidator.h"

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

#pragma once

#include "accounts/IdInputFilter.h"

#include <QValidator>

// Applies the rules to a line edit as the user types or pastes. A validator
// rather than a signal handler, so listeners only ever see accepted text.
class IdInputValidator final : public QValidator {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IdInputValidator)
public:
    IdInputValidator(IdInput kind, int maxLength, QObject* parent);

    State validate(QString& input, int& pos) const override;

private:
    IdInput m_kind;
    int m_maxLength;
};

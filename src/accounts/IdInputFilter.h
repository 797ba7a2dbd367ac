#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

// What an ID-details field accepts. Characters outside the set are dropped as
// they are typed or pasted; a field with a limit refuses input beyond it.
enum class IdInput {
    Digits,  // 0 to 9
    Letters, // A to Z, a to z and white space
};

// `text` with every character outside `kind` removed.
QString filterIdInput(IdInput kind, const QString& text);

// The value a field takes after an edit turned `before` into `after`: `after`
// filtered, or `before` when the filtered text is longer than `maxLength` (0 = no limit).
QString applyIdInput(IdInput kind, int maxLength, const QString& before, const QString& after);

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

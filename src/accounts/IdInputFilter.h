#pragma once

#include <QString>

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

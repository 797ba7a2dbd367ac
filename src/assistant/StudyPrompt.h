#pragma once

#include "assistant/StudySources.h"

#include <QList>
#include <QString>

// The text of the user turn that asks a question from study-unit passages: one short instruction,
// the passages numbered [1]…[n] with their unit and page, and the question last.
QString studyQuestionText(const QList<StudyPassage>& passages, const QString& question);

// A citation in an answer: "[2]" or "[1, 3]" at [start, start + length), naming sources by their
// 1-based numbers. Brackets after a letter or digit ("a[1]", code) are no citation, nor a number
// that names no source.
struct Citation {
    qsizetype start = 0;
    qsizetype length = 0;
    QList<int> sources;

    bool operator==(const Citation&) const = default;
};
QList<Citation> findCitations(const QString& answer, int sourceCount);

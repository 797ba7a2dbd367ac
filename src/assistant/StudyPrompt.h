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

// The link a citation to source `number` (1-based) carries in an answer's Markdown.
QString citationLink(int number);
// The source number a citation link names, or 0 when `href` is no citation link.
int citedSource(const QString& href);
// The answer's Markdown with each citation made a link per source it names ("[1, 3]" becomes the
// links "[1][3]"); code spans and fenced code blocks stay as they are.
QString linkCitations(const QString& markdown, int sourceCount);

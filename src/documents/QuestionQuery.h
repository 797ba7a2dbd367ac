#pragma once

#include <QString>
#include <QStringList>

// A question put to the study assistant, as a query of the full-text index: its words without the
// words every question has ("what", "is", "the", "क्या", "है"), any one of which may match, so that
// BM25 ranks the pages holding more of them, and rarer ones, first. The document search screen
// keeps its own all-words rule (SearchQuery).
class QuestionQuery final {
public:
    // Words taken from one question, at most: a pasted page must not become a query of thousands of terms.
    static constexpr int kMaxWords = 32;

    explicit QuestionQuery(const QString& question);

    // The distinct words that take part, lower-cased, in the order the question gives them.
    const QStringList& words() const { return m_words; }
    bool isEmpty() const { return m_words.isEmpty(); }
    // The FTS5 MATCH expression: every word a quoted term, joined by OR; empty when there are no words.
    QString matchExpression() const;

    static bool isStopWord(const QString& lowerCaseWord);

private:
    QStringList m_words;
};

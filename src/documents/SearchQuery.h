#pragma once

#include <QString>
#include <QStringList>

// What the student typed in the document search, made safe for the full-text index: every word
// becomes a quoted phrase term (quotes doubled), so quotes, operators and punctuation search for
// themselves and can never make the query invalid. All words are required. While the text ends in
// a letter or digit, the last word also matches as the start of a longer word, so results follow typing.
class SearchQuery final {
public:
    explicit SearchQuery(const QString& text);

    // A character the index keeps inside a word: letters, digits, marks (the vowel signs of
    // Devanagari, combining accents) and private-use characters; every other character parts words.
    static bool isWordCharacter(char32_t point);

    // The words that take part: those holding at least one letter or digit (the index keeps
    // nothing else of a page, so a word of symbols alone could only ever match nothing).
    const QStringList& words() const { return m_words; }
    bool isEmpty() const { return m_words.isEmpty(); }
    // The runs of word characters in the words, as the index splits them: what to highlight.
    QStringList terms() const;
    // The FTS5 MATCH expression, bound as a parameter; empty when there are no words.
    QString matchExpression() const;

private:
    QStringList m_words;
    bool m_lastIsPrefix = false;
};

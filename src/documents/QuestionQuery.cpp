/*
 * Turns a free-form question into an OR query for the full-text index. The constructor splits the
 * text into runs of word characters, using the same rule as SearchQuery, and lower-cases each run.
 * A run is kept only if it is not a stop word, has not been taken already, and fits under the word
 * cap. The two stop lists are built once, on first use, and isStopWord checks both.
 * matchExpression then quotes each kept word and joins them with OR.
 */
#include "documents/QuestionQuery.h"

#include "documents/SearchQuery.h"

#include <QSet>

namespace {

// English function words and the words of asking; the pieces a contraction leaves ("what's" gives "s").
const QSet<QString>& englishStopWords() {
    // Built on the first call only: a function-local static is initialised once, even when several
    // threads reach it first.
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* word :
             {"a",      "about",  "above", "after",   "again", "all",    "also",     "am",      "an",      "and",
              "any",    "are",    "as",    "at",      "be",    "been",   "before",   "being",   "between", "both",
              "but",    "by",     "can",   "could",   "d",     "define", "describe", "did",     "do",      "does",
              "doing",  "during", "each",  "explain", "for",   "from",   "give",     "had",     "has",     "have",
              "having", "he",     "her",   "here",    "him",   "his",    "how",      "i",       "if",      "in",
              "into",   "is",     "it",    "its",     "just",  "ll",     "m",        "me",      "mean",    "means",
              "more",   "most",   "my",    "no",      "not",   "now",    "of",       "on",      "once",    "only",
              "or",     "other",  "our",   "out",     "over",  "please", "re",       "s",       "same",    "she",
              "should", "so",     "some",  "such",    "t",     "tell",   "than",     "that",    "the",     "their",
              "them",   "then",   "there", "these",   "they",  "this",   "those",    "through", "to",      "too",
              "under",  "until",  "up",    "us",      "ve",    "very",   "was",      "we",      "were",    "what",
              "when",   "where",  "which", "while",   "who",   "whom",   "why",      "will",    "with",    "would",
              "you",    "your"})
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

// Hindi postpositions, auxiliaries, pronouns, conjunctions and question words, in Devanagari.
const QSet<QString>& hindiStopWords() {
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* word :
             {"का",  "के",  "की",   "को",   "में",     "से",    "पर", "तक", "ने",   "है",      "हैं",     "था",  "थे",
              "थी",  "हो", "होता", "होती", "होते",   "और",   "या", "भी", "तो",  "ही",     "कि",    "जो",  "यह",
              "वह",  "ये",  "वे",    "इस",   "उस",    "इन",   "उन", "एक", "लिए", "नहीं",    "क्या",   "कैसे",  "क्यों",
              "कौन", "कब", "कहाँ",  "कहां",  "कितना", "कितने", "मुझे", "हम", "आप",  "समझाइए", "बताइए", "बताओ"})
            set.insert(QString::fromUtf8(word));
        return set;
    }();
    return words;
}

} // namespace

// Expects the word already lower-cased, as the constructor hands it over. The English list holds
// lower case only, so "What" would not be found.
bool QuestionQuery::isStopWord(const QString& lowerCaseWord) {
    return englishStopWords().contains(lowerCaseWord) || hindiStopWords().contains(lowerCaseWord);
}

QuestionQuery::QuestionQuery(const QString& question) {
    // Composed form, so that a typed "é" and one in two code points are one word, as the stop lists hold them.
    const auto points = question.normalized(QString::NormalizationForm_C).toUcs4();
    QString word;
    // Ends the word gathered so far. It drops empty runs (two separators in a row), stop words,
    // repeats, and anything past the 32nd kept word. For "What's the speed of light?" only "speed"
    // and "light" are kept, because "what", "s", "the" and "of" are all stop words.
    const auto take = [this, &word] {
        const QString lower = word.toLower();
        word.clear();
        if (lower.isEmpty() || m_words.size() >= kMaxWords || isStopWord(lower) || m_words.contains(lower))
            return;
        m_words.append(lower);
    };
    for (const char32_t point : points) {
        if (SearchQuery::isWordCharacter(point))
            word += QString::fromUcs4(&point, 1);
        else
            take();
    }
    // The last word has no separator after it, so it is taken here.
    take();
}

QString QuestionQuery::matchExpression() const {
    QStringList terms;
    // Words hold word characters only, so no quote can be inside one.
    for (const QString& word : m_words)
        terms.append(QLatin1Char('"') + word + QLatin1Char('"'));
    // For the words "speed" and "light" this gives "speed" OR "light"; with no words it gives an
    // empty string.
    return terms.join(QLatin1String(" OR "));
}

/*
 * Splits typed text into words at whitespace and control characters, keeping only those with a
 * letter or digit. It turns them into an FTS5 expression of quoted terms that must all match.
 * terms() splits the same words into the runs of word characters used for highlighting.
 */
#include "documents/SearchQuery.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

bool holdsLetterOrDigit(const QString& word) {
    const auto points = word.toUcs4();
    return std::any_of(points.cbegin(), points.cend(), [](char32_t point) { return QChar::isLetterOrNumber(point); });
}

} // namespace

bool SearchQuery::isWordCharacter(char32_t point) {
    return QChar::isLetterOrNumber(point) || QChar::isMark(point) || QChar::category(point) == QChar::Other_PrivateUse;
}

SearchQuery::SearchQuery(const QString& text) {
    // Control characters part words too: FTS5 reads a query only up to a NUL.
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[\\s\\p{Cc}]+")), Qt::SkipEmptyParts);
    for (const QString& part : parts)
        if (holdsLetterOrDigit(part))
            m_words.append(part);
    // "C++" typed in full is not the start of every word beginning with "c".
    const auto points = text.toUcs4();
    // True only when the text's very last character is a word character. "physic" ends in a letter
    // and becomes "physic" *, while "physic " and "C++" match whole words only.
    m_lastIsPrefix = !m_words.isEmpty() && isWordCharacter(points.back());
}

QString SearchQuery::matchExpression() const {
    QStringList terms;
    for (qsizetype i = 0; i < m_words.size(); ++i) {
        QString word = m_words.at(i);
        // A word such as say"x becomes "say""x", which FTS5 reads as the literal say"x.
        word.replace(QLatin1Char('"'), QLatin1String("\"\""));
        QString term = QLatin1Char('"') + word + QLatin1Char('"');
        if (m_lastIsPrefix && i == m_words.size() - 1)
            term += QLatin1String(" *");
        terms.append(term);
    }
    return terms.join(QLatin1Char(' '));
}

QStringList SearchQuery::terms() const {
    QStringList terms;
    for (const QString& word : m_words) {
        QString term;
        for (const char32_t point : word.toUcs4()) {
            if (isWordCharacter(point)) {
                term += QString::fromUcs4(&point, 1);
            } else if (!term.isEmpty()) {
                terms.append(term);
                term.clear();
            }
        }
        // A run at the end of a word has no separator after it, so it is added here. "e-mail"
        // gives "e" and "mail".
        if (!term.isEmpty())
            terms.append(term);
    }
    terms.removeDuplicates();
    return terms;
}

/*
 * Builds the question turn sent to the model and reads citations back from its answer. Passages
 * are numbered from 1 in the order given, so a "[n]" the model writes names passage n.
 * findCitations finds those markers, linkCitations turns them into "#source-n" links outside
 * Markdown code, and citedSource reads the number back from a clicked link.
 */
#include "assistant/StudyPrompt.h"

#include <QRegularExpression>

#include <algorithm>

// Each passage becomes a block such as "[1] Unit 3, p. 12:", then its text and a blank line; with
// no passages, only the instruction and the question remain.
QString studyQuestionText(const QList<StudyPassage>& passages, const QString& question) {
    QString text = QStringLiteral("Answer the question from these passages of my study units. Cite the passages you "
                                  "use as [n]. If they do not hold the answer, say so.\n\n");
    for (qsizetype i = 0; i < passages.size(); ++i) {
        const StudyPassage& passage = passages.at(i);
        // Joined, not arg()-filled: a unit's name or page text may hold "%1" itself.
        text += QLatin1Char('[') + QString::number(i + 1) + QStringLiteral("] ") + passage.source.unit +
                QStringLiteral(", p. ") + QString::number(passage.source.page) + QStringLiteral(":\n") + passage.text +
                QStringLiteral("\n\n");
    }
    return text + QStringLiteral("Question: ") + question;
}

// Matches come in ascending order of start, which linkCitations relies on. One number outside
// 1..sourceCount drops the whole citation, and a repeated number is kept once: "[2, 2]" gives {2},
// while "[1, 7]" with five sources gives nothing.
QList<Citation> findCitations(const QString& answer, int sourceCount) {
    static const QRegularExpression pattern(QStringLiteral("\\[(\\d{1,3}(?:\\s*,\\s*\\d{1,3})*)\\]"));
    QList<Citation> citations;
    for (auto it = pattern.globalMatch(answer); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype start = match.capturedStart();
        // Skips brackets glued to a word or identifier, such as "a[1]" or "x_[2]".
        if (start > 0 && (answer.at(start - 1).isLetterOrNumber() || answer.at(start - 1) == u'_'))
            continue;
        Citation citation{start, match.capturedLength(), {}};
        bool valid = true;
        for (const QString& number : match.captured(1).split(QLatin1Char(','))) {
            const int source = number.trimmed().toInt();
            valid = valid && source >= 1 && source <= sourceCount;
            if (!citation.sources.contains(source))
                citation.sources.append(source);
        }
        if (valid)
            citations.append(citation);
    }
    return citations;
}

QString citationLink(int number) {
    return QStringLiteral("#source-") + QString::number(number);
}

int citedSource(const QString& href) {
    // Accepts 1 to 999 with no leading zero, the same three digits findCitations allows; the
    // number is not checked against any source count.
    static const QRegularExpression pattern(QStringLiteral("^#source-([1-9][0-9]{0,2})$"));
    const QRegularExpressionMatch match = pattern.match(href);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

namespace {

// Where code is in Markdown, roughly as a renderer sees it: fenced blocks between lines that open
// with three backticks, and inline spans between single backticks on one line.
QList<std::pair<qsizetype, qsizetype>> codeRanges(const QString& markdown) {
    QList<std::pair<qsizetype, qsizetype>> ranges;
    qsizetype fenceStart = -1;
    qsizetype lineStart = 0;
    // Also runs when lineStart equals the size, so an empty last line after a trailing newline is
    // still looked at.
    while (lineStart <= markdown.size()) {
        qsizetype lineEnd = markdown.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = markdown.size();
        const QStringView line = QStringView(markdown).mid(lineStart, lineEnd - lineStart);
        if (line.trimmed().startsWith(QLatin1String("```"))) {
            if (fenceStart < 0) {
                fenceStart = lineStart;
            } else {
                // A fence range runs from the start of its opening line to the end of its closing
                // line; lines inside are never scanned for inline spans.
                ranges.append({fenceStart, lineEnd});
                fenceStart = -1;
            }
        } else if (fenceStart < 0) {
            // Backticks pair up left to right within one line; an unpaired last backtick opens
            // nothing.
            for (qsizetype open = line.indexOf(u'`'); open >= 0;) {
                const qsizetype close = line.indexOf(u'`', open + 1);
                if (close < 0)
                    break;
                ranges.append({lineStart + open, lineStart + close + 1});
                open = line.indexOf(u'`', close + 1);
            }
        }
        lineStart = lineEnd + 1;
    }
    // An unclosed fence counts as code to the end of the text.
    if (fenceStart >= 0)
        ranges.append({fenceStart, markdown.size()});
    return ranges;
}

} // namespace

QString linkCitations(const QString& markdown, int sourceCount) {
    const auto code = codeRanges(markdown);
    const auto inCode = [&code](qsizetype at) {
        return std::any_of(code.cbegin(), code.cend(),
                           [at](const auto& range) { return at >= range.first && at < range.second; });
    };
    QString linked;
    qsizetype done = 0;
    for (const Citation& citation : findCitations(markdown, sourceCount)) {
        if (inCode(citation.start))
            continue;
        linked += QStringView(markdown).mid(done, citation.start - done);
        // The brackets are escaped so the link text shows "[1]": "x [1, 3]" becomes "x
        // [\[1\]](#source-1)[\[3\]](#source-3)".
        for (const int source : citation.sources)
            linked += QStringLiteral("[\\[%1\\]](%2)").arg(source).arg(citationLink(source));
        done = citation.start + citation.length;
    }
    linked += QStringView(markdown).mid(done);
    return linked;
}

#include "assistant/StudyPrompt.h"

#include <QRegularExpression>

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

QList<Citation> findCitations(const QString& answer, int sourceCount) {
    static const QRegularExpression pattern(QStringLiteral("\\[(\\d{1,3}(?:\\s*,\\s*\\d{1,3})*)\\]"));
    QList<Citation> citations;
    for (auto it = pattern.globalMatch(answer); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype start = match.capturedStart();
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

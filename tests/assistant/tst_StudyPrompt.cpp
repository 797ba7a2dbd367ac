/*
 * Checks StudyPrompt's citation helpers against table-driven cases. Each _data slot lists rows
 * whose columns QFETCH hands to the matching test slot, which runs once per row. findCitations
 * gets an answer and a source count and must return each bracketed citation as its start, length
 * and the source numbers it names. linkCitations must rewrite the same citations as Markdown
 * links, and citedSource must read the number back out of such a link.
 */
#include "assistant/StudyPrompt.h"

#include <QTest>

// Shown when a comparison fails.
char* toString(const Citation& citation) {
    QStringList sources;
    for (const int source : citation.sources)
        sources.append(QString::number(source));
    // QTest frees the string that toString returns with delete[], so the text is copied with
    // qstrdup; {16, 3, {1}} prints as "16+3 [1]".
    return qstrdup(
        qPrintable(QStringLiteral("%1+%2 [%3]").arg(citation.start).arg(citation.length).arg(sources.join(u','))));
}

// Citations [n] found in an answer from study-unit passages.
class TestStudyPrompt : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void citationsInAnAnswer_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("sources");
        QTest::addColumn<QList<Citation>>("expected");

        // The bracket begins after the sixteen characters of "It calls itself ", hence start 16
        // and length 3.
        QTest::newRow("one") << "It calls itself [1]." << 3 << QList<Citation>{{16, 3, {1}}};
        QTest::newRow("two in a row") << "[1][3]" << 3 << QList<Citation>{{0, 3, {1}}, {3, 3, {3}}};
        // The citation spans the eight characters of "[2, 1,2]"; the repeated 2 is listed once, in
        // the order the numbers first appear.
        QTest::newRow("a list, each once") << "As said [2, 1,2]." << 3 << QList<Citation>{{8, 8, {2, 1}}};
        QTest::newRow("a number that names no source") << "See [4] and [0]." << 3 << QList<Citation>{};
        // 9 is beyond the three sources, so the whole bracket yields no citation, not even one for
        // 1.
        QTest::newRow("one bad number spoils the list") << "See [1, 9]." << 3 << QList<Citation>{};
        QTest::newRow("code indexing is no citation")
            << "Use a[1] or x_[2], not [2]." << 3 << QList<Citation>{{23, 3, {2}}};
        QTest::newRow("a link text is no citation") << "[see here](https://example.org) [n]" << 3 << QList<Citation>{};
        QTest::newRow("after a line break") << "Yes.\n[2]" << 2 << QList<Citation>{{5, 3, {2}}};
        // With a count of zero, every number is out of range.
        QTest::newRow("no sources at all") << "Plain [1]." << 0 << QList<Citation>{};
    }

    void citationsInAnAnswer() {
        QFETCH(QString, answer);
        QFETCH(int, sources);
        QFETCH(QList<Citation>, expected);
        QCOMPARE(findCitations(answer, sources), expected);
    }

    void citationsBecomeLinks_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("linked");

        // The brackets inside the link text are escaped, so the rendered link still reads "[2]"
        // and points at #source-2.
        QTest::newRow("one") << "Yes [2]."
                             << R"(Yes [\[2\]](#source-2).)";
        QTest::newRow("a list becomes a link each") << "[1, 3]"
                                                    << R"([\[1\]](#source-1)[\[3\]](#source-3))";
        QTest::newRow("beyond the sources stays text") << "See [4]."
                                                       << "See [4].";
        QTest::newRow("inline code stays as it is") << "`a [1]` and [1]"
                                                    << R"(`a [1]` and [\[1\]](#source-1))";
        QTest::newRow("a fenced block stays as it is") << "```\nx = [1]\n```\nso [1]"
                                                       << "```\nx = [1]\n```\nso [\\[1\\]](#source-1)";
        QTest::newRow("an unclosed fence holds the rest") << "```\n[1]"
                                                          << "```\n[1]";
    }

    void citationsBecomeLinks() {
        QFETCH(QString, answer);
        QFETCH(QString, linked);
        QCOMPARE(linkCitations(answer, 3), linked);
        // What the links name comes back from them, and nothing else passes for one.
        QCOMPARE(citedSource(citationLink(3)), 3);
        QCOMPARE(citedSource(QStringLiteral("https://example.org/#source-1")), 0);
        QCOMPARE(citedSource(QStringLiteral("#source-0")), 0);
    }
};

QTEST_GUILESS_MAIN(TestStudyPrompt)
#include "tst_StudyPrompt.moc"

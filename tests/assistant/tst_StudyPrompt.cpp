#include "assistant/StudyPrompt.h"

#include <QTest>

// Shown when a comparison fails.
char* toString(const Citation& citation) {
    QStringList sources;
    for (const int source : citation.sources)
        sources.append(QString::number(source));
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

        QTest::newRow("one") << "It calls itself [1]." << 3 << QList<Citation>{{16, 3, {1}}};
        QTest::newRow("two in a row") << "[1][3]" << 3 << QList<Citation>{{0, 3, {1}}, {3, 3, {3}}};
        QTest::newRow("a list, each once") << "As said [2, 1,2]." << 3 << QList<Citation>{{8, 8, {2, 1}}};
        QTest::newRow("a number that names no source") << "See [4] and [0]." << 3 << QList<Citation>{};
        QTest::newRow("one bad number spoils the list") << "See [1, 9]." << 3 << QList<Citation>{};
        QTest::newRow("code indexing is no citation")
            << "Use a[1] or x_[2], not [2]." << 3 << QList<Citation>{{23, 3, {2}}};
        QTest::newRow("a link text is no citation") << "[see here](https://example.org) [n]" << 3 << QList<Citation>{};
        QTest::newRow("after a line break") << "Yes.\n[2]" << 2 << QList<Citation>{{5, 3, {2}}};
        QTest::newRow("no sources at all") << "Plain [1]." << 0 << QList<Citation>{};
    }

    void citationsInAnAnswer() {
        QFETCH(QString, answer);
        QFETCH(int, sources);
        QFETCH(QList<Citation>, expected);
        QCOMPARE(findCitations(answer, sources), expected);
    }
};

QTEST_GUILESS_MAIN(TestStudyPrompt)
#include "tst_StudyPrompt.moc"

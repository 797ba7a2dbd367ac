/*
 * Table-driven test of TextFilter(query).matches(text), with QTest feeding each row of
 * matches_data() into matches(). The rows pin down the rules: an empty query matches any text,
 * even empty text. Matching is by substring and ignores case in either argument, non-ASCII letters
 * included. A query longer than the text, or one with extra white space, does not match.
 */
#include "platform/TextFilter.h"

#include <QTest>

class TestTextFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matches_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("empty query") << QString() << QStringLiteral("Anything") << true;
        QTest::newRow("empty query, empty text") << QString() << QString() << true;
        QTest::newRow("query in the middle") << QStringLiteral("ter") << QStringLiteral("Master of Arts") << true;
        QTest::newRow("capitals in the text") << QStringLiteral("mca") << QStringLiteral("MCA Semester 1") << true;
        QTest::newRow("capitals in the query") << QStringLiteral("MCA") << QStringLiteral("mca notes") << true;
        // Upper-case É in the query matches lower-case é in the text, so case folding is not
        // limited to ASCII.
        QTest::newRow("beyond ASCII") << QStringLiteral("ÉCOLE") << QStringLiteral("Guide de l'école") << true;
        QTest::newRow("no match") << QStringLiteral("bca") << QStringLiteral("MCA") << false;
        QTest::newRow("longer than the text") << QStringLiteral("mcaa") << QStringLiteral("mca") << false;
        // The space is compared like any other character; white space is not trimmed or collapsed.
        QTest::newRow("white space counts") << QStringLiteral("m ca") << QStringLiteral("mca") << false;
    }

    void matches() {
        QFETCH(QString, query);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        QCOMPARE(TextFilter(query).matches(text), matches);
    }
};

QTEST_GUILESS_MAIN(TestTextFilter)
#include "tst_TextFilter.moc"

/*
 * Checks the env-file reader at two levels. parseEnvFile turns raw bytes into ordered key/value
 * pairs, and loadEnvFileBytes feeds those pairs into the process-wide EnvVariables store. The
 * table-driven case pins down the per-line rules: trimming, splitting at '=', dropping lines
 * without '=', and reading bytes as Latin-1. The second case empties the shared store with
 * clearForTesting first, then checks how repeated loads merge into it.
 */
#include "cloud/EnvVariables.h"
#include "cloud/KeyFile.h"

#include <QTest>

using Entries = QList<QPair<QString, QString>>;
// Registers the list type with Qt's meta-type system so that QTest::addColumn and QFETCH can carry
// it as a data column.
Q_DECLARE_METATYPE(Entries)

class TestEnvVariables : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lineRules_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Entries>("expected");

        QTest::newRow("plain") << QByteArray("GEMINI_API_KEY=abc\nENCRYPTION_PASSWORD=pw\n")
                               << Entries{{"GEMINI_API_KEY", "abc"}, {"ENCRYPTION_PASSWORD", "pw"}};
        QTest::newRow("crlf") << QByteArray("A=1\r\nB=2\r\n") << Entries{{"A", "1"}, {"B", "2"}};
        QTest::newRow("spaces trimmed") << QByteArray("  KEY  =  value with space  \n")
                                        << Entries{{"KEY", "value with space"}};
        QTest::newRow("value keeps later equals") << QByteArray("URL=a=b==c\n") << Entries{{"URL", "a=b==c"}};
        // Leading '=' characters are passed over before the split, so '==KEY=v' yields KEY and v.
        // In the '===' row below, nothing is left after them, so that line is dropped.
        QTest::newRow("leading equals passed over") << QByteArray("==KEY=v\n") << Entries{{"KEY", "v"}};
        // Leading whitespace is not passed over like a leading '='; it is trimmed after the split,
        // which leaves an empty key that is still kept.
        QTest::newRow("whitespace key is empty key") << QByteArray("   =v\n") << Entries{{"", "v"}};
        QTest::newRow("empty value") << QByteArray("KEY=\n") << Entries{{"KEY", ""}};
        QTest::newRow("no equals skipped") << QByteArray("just text\nK=v\n") << Entries{{"K", "v"}};
        // There is no comment syntax, so a '#' line that holds '=' is an ordinary entry.
        QTest::newRow("hash is part of key") << QByteArray("# note=x\n") << Entries{{"# note", "x"}};
        QTest::newRow("quotes kept") << QByteArray("K=\"quoted\"\n") << Entries{{"K", "\"quoted\""}};
        QTest::newRow("blank lines skipped") << QByteArray("\n   \n\t\nK=v") << Entries{{"K", "v"}};
        QTest::newRow("no valid line") << QByteArray("nothing\n===\n\n") << Entries{};
        QTest::newRow("latin1 bytes") << QByteArray("K=caf\xe9\n") << Entries{{"K", QStringLiteral("caf\u00e9")}};
        // A lone carriage return ends the line. The 'cd' after it has no '=' of its own and is
        // dropped, which leaves one entry.
        QTest::newRow("value stops at carriage return") << QByteArray("K=ab\rcd\n") << Entries{{"K", "ab"}};
    }

    void lineRules() {
        QFETCH(QByteArray, file);
        QFETCH(Entries, expected);
        // Entries come back in file order, and the list comparison checks that order.
        QCOMPARE(parseEnvFile(file), expected);
    }

    void laterLineWinsAndNothingIsRemoved() {
        EnvVariables::clearForTesting();
        // Within one file, a repeated key takes the value of its later line.
        loadEnvFileBytes("A=first\nB=kept\nA=second\n");
        QCOMPARE(EnvVariables::value(QStringLiteral("A")), QStringLiteral("second"));

        // A second load overwrites what it holds and keeps the rest.
        loadEnvFileBytes("A=third\n");
        QCOMPARE(EnvVariables::value(QStringLiteral("A")), QStringLiteral("third"));
        QCOMPARE(EnvVariables::value(QStringLiteral("B")), QStringLiteral("kept"));

        // A file with no valid line changes nothing.
        QCOMPARE(loadEnvFileBytes("no entries here\n"), 0);
        // A and B remain from the earlier loads. The load that found no entries returned 0 and
        // removed nothing.
        QCOMPARE(EnvVariables::count(), 2);
        QVERIFY(!EnvVariables::value(QStringLiteral("missing")).has_value());
    }
};

QTEST_GUILESS_MAIN(TestEnvVariables)
#include "tst_EnvVariables.moc"

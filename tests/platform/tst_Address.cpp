/*
 * Tests the address helpers: joinAddress and Settings::address joining a base with a path,
 * isPdfAddress spotting addresses that end in ".pdf", and isWebAddress telling web addresses from
 * refused ones. QTest runs each _data slot first to fill a table of inputs and expected results,
 * then runs the matching test slot once per row. The join test also stores the base through
 * Settings::setForTesting, so the settings lookup must agree with joinAddress on every row.
 * Hostile addresses from a shared support list supply many of the refused rows in the web test.
 */
#include "platform/Address.h"
#include "platform/Settings.h"
#include "support/HostileAddresses.h"

#include <QUrl>

#include <QTest>

class TestAddress : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every kind of settings address, written by a user with and without a trailing "/".
    void addressJoinsOneSlash_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        const auto both = [](const char* name, const QString& base, const QString& path, const QString& expected) {
            QTest::addRow("%s", name) << base << path << expected;
            QTest::addRow("%s, trailing /", name) << base + QLatin1Char('/') << path << expected;
        };
        both("site + /path", QStringLiteral("https://uni.test"), QStringLiteral("/darnu/studentzone/results/1"),
             QStringLiteral("https://uni.test/darnu/studentzone/results/1"));
        both("site + path", QStringLiteral("https://raw.test"), QStringLiteral("assets/tavrin_banner.png"),
             QStringLiteral("https://raw.test/assets/tavrin_banner.png"));
        both("site with a path part", QStringLiteral("http://127.0.0.1:8080/university"), QStringLiteral("/gradecard/"),
             QStringLiteral("http://127.0.0.1:8080/university/gradecard/"));
        both("site with a path part + path", QStringLiteral("https://raw.test/tavrin/main"),
             QStringLiteral("assets/front-page-assignment.pdf"),
             QStringLiteral("https://raw.test/tavrin/main/assets/front-page-assignment.pdf"));
        both("ID-card prefix", QStringLiteral("https://admission.test"), QStringLiteral("/index.php/darnu/id?id="),
             QStringLiteral("https://admission.test/index.php/darnu/id?id="));
        QTest::newRow("several trailing /")
            << QStringLiteral("https://uni.test///") << QStringLiteral("/x") << QStringLiteral("https://uni.test/x");
        // With a null path the base comes back unchanged, trailing "/" kept, unlike the joined
        // rows where it is dropped.
        QTest::newRow("no path: as written")
            << QStringLiteral("https://exam.test/") << QString() << QStringLiteral("https://exam.test/");
        QTest::newRow("no path, no slash")
            << QStringLiteral("https://exam.test") << QString() << QStringLiteral("https://exam.test");
    }

    void addressJoinsOneSlash() {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(joinAddress(base, path), expected);
        // The base is stored under the same key that is read back on the next line, so
        // Settings::address must give the same result as joinAddress.
        Settings::setForTesting(QStringLiteral("university.gradecard"), base);
        QCOMPARE(Settings::address(QStringLiteral("university.gradecard"), path), expected);
    }

    void pdfAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("pdf");
        QTest::newRow("lower case") << QStringLiteral("https://a.example/x.pdf") << true;
        QTest::newRow("capitals") << QStringLiteral("https://a.example/X.PDF") << true;
        // Case is ignored, and a path with no scheme or host still counts.
        QTest::newRow("mixed") << QStringLiteral("/x.Pdf") << true;
        // ".pdf" must end the whole string; a query or fragment after it makes the address not a
        // PDF.
        QTest::newRow("query after .pdf") << QStringLiteral("https://a.example/x.pdf?x=1") << false;
        QTest::newRow("fragment after .pdf") << QStringLiteral("x.pdf#page=2") << false;
        QTest::newRow("no dot") << QStringLiteral("http://u.test/apdf") << false;
        QTest::newRow("html under /pdf/") << QStringLiteral("https://a.example/pdf/index.html") << false;
        QTest::newRow("page") << QStringLiteral("http://u.test/Pre-Question/") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void pdfAddresses() {
        QFETCH(QString, address);
        QFETCH(bool, pdf);
        QCOMPARE(isPdfAddress(address), pdf);
    }

    void webAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("web");
        // Each entry from hostileAddresses() becomes a refused row named after that entry.
        for (const HostileAddress& hostile : hostileAddresses())
            QTest::addRow("refused: %s", hostile.name) << hostile.address << false;
        QTest::newRow("refused: empty") << QString() << false;
        // Leading whitespace is refused, not trimmed.
        QTest::newRow("refused: leading space") << QStringLiteral(" https://a.example/") << false;
        QTest::newRow("https") << QStringLiteral("https://a.example/x.pdf?y=1#p") << true;
        QTest::newRow("http with port") << QStringLiteral("http://127.0.0.1:8080/u") << true;
        QTest::newRow("scheme in capitals") << QStringLiteral("HTTPS://A.example/") << true;
        // A raw space in the path is still accepted, as is a scheme written in capitals.
        QTest::newRow("space in the path") << QStringLiteral("https://a.example/unit 1.pdf") << true;
    }

    void webAddresses() {
        QFETCH(QString, address);
        QFETCH(bool, web);
        QCOMPARE(isWebAddress(address), web);
        // The QString and QUrl overloads must give the same answer for the same input.
        QCOMPARE(isWebAddress(QUrl(address)), web);
    }
};

// The moc include supplies the meta-data for the slots, which is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestAddress)
#include "tst_Address.moc"

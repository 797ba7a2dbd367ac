/*
 * Tests the notice page reader and the HTML parsers, mostly against stored fixture pages. readPage
 * runs fetchNoticePage against a LoopbackServer for each row of status, content type, body and
 * body rule, then checks the outcome and what the picker returned; transportFailure points it at a
 * port where nothing listens. The parser tests feed fixtures to parseAlerts, parseAnchorEntries,
 * parseRegionalCentres and parseCentreDetails and compare exact titles and URLs, and the
 * formatting rows pin down formatDetails line by line. The remaining tests cover
 * dateSheetDocumentTitle, filterRegionalCentres and regionalCentreShareText.
 */
#include "notices/DateSheet.h"
#include "notices/NoticePage.h"
#include "notices/RegionalCentre.h"
#include "platform/HttpClient.h"
#include "support/LoopbackServer.h"

#include <QFile>
#include <QTest>

namespace {

// Loads a named page from the test data directory and parses it; a missing file aborts the whole
// run with qFatal.
HtmlDocument fixture(const QString& name) {
    QFile file(QStringLiteral(TAVRIN_TEST_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture");
    return HtmlDocument::parse(file.readAll());
}

// Base for relative links; it has no trailing slash, which the joined URLs in alertLinks rely on.
const QString kBase = QStringLiteral("https://www.darnu.example");

} // namespace

// Lets the data columns hold BodyRule and Outcome values.
Q_DECLARE_METATYPE(BodyRule)
Q_DECLARE_METATYPE(NoticePage::Outcome)

class TestNoticeParsers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Body rules A and B, against a real server, including the statuses and a failed transfer.
    void readPage_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<BodyRule>("rule");
        QTest::addColumn<NoticePage::Outcome>("outcome");
        QTest::addColumn<QString>("text");

        using O = NoticePage::Outcome;
        // The same text twice, once as single-byte Latin-1 and once as UTF-8; cafe is what either
        // gives when decoded by its own charset.
        const QByteArray latin1("<p>Caf\xe9 \xbd</p>");
        const QByteArray utf8("<p>Caf\xc3\xa9 \xc2\xbd</p>");
        const QString cafe = QStringLiteral("Caf\u00e9 \u00bd");
        // Rule A (Lenient) always decodes as UTF-8, whatever charset is declared, and turns each
        // invalid byte into U+FFFD instead of failing.
        QTest::newRow("A: Latin-1 bytes, no charset") << 200 << QByteArray("text/html") << latin1 << BodyRule::Lenient
                                                      << O::Loaded << QStringLiteral("Caf\uFFFD \uFFFD");
        QTest::newRow("A: Latin-1 declared, still read as UTF-8")
            << 200 << QByteArray("text/html; charset=ISO-8859-1") << latin1 << BodyRule::Lenient << O::Loaded
            << QStringLiteral("Caf\uFFFD \uFFFD");
        QTest::newRow("A: invalid bytes under declared UTF-8 never fail")
            << 200 << QByteArray("text/html; charset=utf-8") << latin1 << BodyRule::Lenient << O::Loaded
            << QStringLiteral("Caf\uFFFD \uFFFD");
        // Rule B (ByCharset) follows the declared charset and reads Latin-1 when none is given or
        // the name is one it does not handle, as windows-1252 shows.
        QTest::newRow("B: Latin-1 bytes, no charset")
            << 200 << QByteArray("text/html") << latin1 << BodyRule::ByCharset << O::Loaded << cafe;
        QTest::newRow("B: Latin-1 declared")
            << 200 << QByteArray("text/html; charset=iso-8859-1") << latin1 << BodyRule::ByCharset << O::Loaded << cafe;
        QTest::newRow("B: unknown charset reads Latin-1") << 200 << QByteArray("text/html; charset=windows-1252")
                                                          << latin1 << BodyRule::ByCharset << O::Loaded << cafe;
        QTest::newRow("B: UTF-8 declared")
            << 200 << QByteArray("text/html; charset=UTF-8") << utf8 << BodyRule::ByCharset << O::Loaded << cafe;
        // Without a charset, UTF-8 bytes are read as Latin-1, so each two-byte sequence becomes
        // two characters.
        QTest::newRow("B: UTF-8 bytes without charset read as Latin-1")
            << 200 << QByteArray("text/html") << utf8 << BodyRule::ByCharset << O::Loaded
            << QStringLiteral("Caf\u00c3\u00a9 \u00c2\u00bd");
        // Under rule B, bytes that are invalid in the declared charset fail the page instead of
        // being replaced.
        QTest::newRow("B: invalid bytes under declared UTF-8 fail")
            << 200 << QByteArray("text/html; charset=utf-8") << latin1 << BodyRule::ByCharset << O::Failed << QString();
        QTest::newRow("B: high bytes under declared US-ASCII fail")
            << 200 << QByteArray("text/html; charset=us-ascii") << latin1 << BodyRule::ByCharset << O::Failed
            << QString();
        QTest::newRow("404") << 404 << QByteArray("text/html") << QByteArray("<p>gone</p>") << BodyRule::ByCharset
                             << O::BadStatus << QString();
        QTest::newRow("500, lenient") << 500 << QByteArray("text/html") << QByteArray("<p>error</p>")
                                      << BodyRule::Lenient << O::BadStatus << QString();
        // 201 is BadStatus too, so in these rows only 200 counts as success, under either rule.
        QTest::newRow("201 is not success") << 201 << QByteArray("text/html") << QByteArray("<p>made</p>")
                                            << BodyRule::Lenient << O::BadStatus << QString();
    }

    void readPage() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(BodyRule, rule);
        QFETCH(NoticePage::Outcome, outcome);
        QFETCH(QString, text);

        // A fresh server per row, answering /page with that row's status, body and content type.
        LoopbackServer server;
        server.http().Get("/page", [&](const httplib::Request&, httplib::Response& response) {
            response.status = status;
            response.set_content(body.toStdString(), contentType.toStdString());
            // No keep-alive, so the server stops at once when the row ends.
            response.set_header("Connection", "close");
        });
        server.start();

        std::optional<NoticePage> page;
        QString picked;
        // The picker returns the text of the first p element, and the callback stores the page
        // together with the picked text; both arrive later, from the event loop.
        fetchNoticePage(
            server.url(QStringLiteral("/page")), rule, this,
            [](const HtmlDocument& document) { return document.selectFirst(QStringLiteral("p")).text(); },
            [&](const NoticePage& result, const QString& entries) {
                page = result;
                picked = entries;
            });
        // QTRY_VERIFY keeps the event loop running until the callback has run or the default
        // timeout ends.
        QTRY_VERIFY(page.has_value());
        QCOMPARE(page->outcome, outcome);
        QCOMPARE(picked, text);
        // status is checked only for BadStatus and error only for Failed; other outcomes leave
        // those fields unchecked.
        if (outcome == NoticePage::Outcome::BadStatus)
            QCOMPARE(page->status, status);
        if (outcome == NoticePage::Outcome::Failed)
            QVERIFY(!page->error.isEmpty());
        // The reader fetches with GET.
        QCOMPARE(server.lastRequest()->method, QByteArray("GET"));
    }

    void transportFailure() {
        QUrl closed;
        {
            // Started and stopped, so nothing listens on its port any more.
            LoopbackServer gone;
            // The server is destroyed at the end of the block, so the saved URL names a port with
            // no listener.
            gone.start();
            closed = gone.url(QStringLiteral("/page"));
        }
        std::optional<NoticePage> page;
        // The picker returns int here and the callback takes an int, so the type of the picked
        // value follows the picker.
        fetchNoticePage(
            closed, BodyRule::Lenient, this, [](const HtmlDocument&) { return 0; },
            [&](const NoticePage& result, int) { page = result; });
        QTRY_VERIFY(page.has_value());
        // A refused connection is Failed with an error text, not BadStatus.
        QCOMPARE(page->outcome, NoticePage::Outcome::Failed);
        QVERIFY(!page->error.isEmpty());
    }

    void alertLinks() {
        // Each anchor in the fixture's alerts box becomes one entry, in page order; hrefs starting
        // with lowercase "http" are kept, and any other href is appended to kBase exactly as
        // written.
        const QList<LinkEntry> entries = parseAlerts(fixture(QStringLiteral("alerts.html")), kBase);
        const QList<LinkEntry> expected{
            // Absolute: unchanged; title trimmed.
            {QStringLiteral("Admission notice for July 2024 session"),
             QStringLiteral("https://www.darnu.example/docs/Admission-Notice.pdf")},
            // "/path/x.pdf": base followed by the path.
            {QStringLiteral("Result of TEE June 2024"), kBase + QStringLiteral("/darnu/news/Result-TEE-June.PDF")},
            // "x.pdf": joined with no slash between.
            {QStringLiteral("Fee notice"), kBase + QStringLiteral("notice-fee.pdf?x=1")},
            // The test for "http" is case-sensitive.
            {QStringLiteral("Old page"), kBase + QStringLiteral("HTTP-links/old.html")},
            // No anchor: empty title, the base address itself.
            {QString(), kBase},
            {QStringLiteral("An anchor without an address"), kBase},
        };
        QCOMPARE(entries, expected);
    }

    void alertsWithoutBox() {
        // Without the alerts container the parser returns nothing, even when the page has anchors
        // elsewhere.
        QVERIFY(
            parseAlerts(HtmlDocument::parse(QStringLiteral("<ul><li><a href='x'>x</a></li></ul>")), kBase).isEmpty());
    }

    void anchorRule_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("urls");
        // parseAnchorEntries keeps titles and hrefs exactly as written: no trimming and no joining
        // with a base, and an anchor without an href gives an empty URL.
        QTest::newRow("exam list keeps whitespace")
            << "admitcards.html"
            << ".middleconten2column ul li a"
            << QStringList{QStringLiteral("  Hall ticket for June 2024 TEE  "),
                           QStringLiteral("Hall Ticket for DECEMBER 2023 TEE (Re-issue)"),
                           QStringLiteral("Practical exams june 2024"), QStringLiteral("Admit card for Special exam")}
            << QStringList{QStringLiteral("https://exam.darnu.example/hall/June2024.PDF"),
                           QStringLiteral("/darnu/hallticket/december"), QStringLiteral("june-practical.pdf?session=2"),
                           QString()};
        // The fixture leaves one list item unclosed, and the parser still yields the three
        // anchors.
        QTest::newRow("date sheets, one item left open")
            << "datesheet.html"
            << ".innercol2 ol li a"
            << QStringList{QStringLiteral("Date Sheet for June 2024 TEE"),
                           QStringLiteral("Date Sheet for December 2023 TEE"), QStringLiteral("Practical date sheets")}
            << QStringList{QStringLiteral("https://www.darnu.example/images/pdf/sed/Datesheet-June-2024.pdf"),
                           QStringLiteral("/images/pdf/sed/Datesheet-Dec-2023.pdf"),
                           QStringLiteral("/images/pdf/sed/practicals/")};
        QTest::newRow("material status") << "materials.html"
                                         << ".innercol2 ul li a"
                                         << QStringList{QStringLiteral("January 2024"), QStringLiteral("February 2024"),
                                                        QStringLiteral("March 2024"),   QStringLiteral("April 2024"),
                                                        QStringLiteral("May 2024"),     QStringLiteral("June 2024"),
                                                        QStringLiteral("July 2024")}
                                         << QStringList{QStringLiteral("/mpdd/status/january-2024.pdf"),
                                                        QStringLiteral("/mpdd/status/february-2024.pdf"),
                                                        QStringLiteral("/mpdd/status/march-2024.pdf"),
                                                        QStringLiteral("/mpdd/status/april-2024.pdf"),
                                                        QStringLiteral("/mpdd/status/may-2024.pdf"),
                                                        QStringLiteral("/mpdd/status/june-2024.pdf"),
                                                        QStringLiteral("/mpdd/status/july-2024.pdf")};
        // A selector that matches nothing yields an empty list, not a failure.
        QTest::newRow("no match") << "materials.html"
                                  << ".middleconten2column ul li a" << QStringList() << QStringList();
    }

    void anchorRule() {
        QFETCH(QString, page);
        QFETCH(QString, selector);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, urls);
        const QList<LinkEntry> entries = parseAnchorEntries(fixture(page), selector);
        QStringList gotTitles, gotUrls;
        for (const LinkEntry& entry : entries) {
            gotTitles << entry.title;
            gotUrls << entry.url;
        }
        QCOMPARE(gotTitles, titles);
        QCOMPARE(gotUrls, urls);
    }

    void dateSheetTitles_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("title");
        // The title is the last path segment: a trailing slash is dropped first, and a URL with no
        // slash is its own title.
        QTest::newRow("file") << "https://www.darnu.example/images/pdf/sed/Datesheet-June-2024.pdf"
                              << "Datesheet-June-2024.pdf";
        QTest::newRow("trailing slash ignored") << "/images/pdf/sed/practicals/"
                                                << "practicals";
        QTest::newRow("no slash") << "datesheet.pdf"
                                  << "datesheet.pdf";
    }

    void dateSheetTitles() {
        QFETCH(QString, url);
        QFETCH(QString, title);
        QCOMPARE(dateSheetDocumentTitle(url), title);
    }

    void regionalCentres() {
        // Each anchor in the directory table becomes a shared RegionalCentre with id, title and
        // href, and details stay unset until a centre page is read.
        const RegionalCentreList centres = parseRegionalCentres(fixture(QStringLiteral("rc-directory.html")));
        QStringList got;
        for (const auto& centre : centres) {
            // id is the row number; titles keep their spaces and hrefs stay unresolved, RC_PATH
            // placeholder included, and an anchor without href gives an empty URL.
            got << QStringLiteral("%1|%2|%3").arg(centre->id).arg(centre->title, centre->url);
            QVERIFY(!centre->details.has_value());
        }
        // The heading row counts as row 1; two anchors in one row share its number.
        QCOMPARE(got, (QStringList{
                          QStringLiteral("2|RC Agra|RC_PATH/rc-agra"),
                          QStringLiteral("2| RC Ahmedabad |RC_PATH/rc-ahmedabad"),
                          QStringLiteral("3|RC Bhopal|RC_PATH/rc-bhopal"),
                          QStringLiteral("4|RC Without Site|"),
                          QStringLiteral("5|RC Missing Page|RC_PATH/rc-missing"),
                          QStringLiteral("5|RC No Details|RC_PATH/rc-no-details"),
                      }));
        // A page without the directory table gives an empty list.
        QVERIFY(parseRegionalCentres(fixture(QStringLiteral("materials.html"))).isEmpty());
    }

    void centreDetails() {
        // The details come from the element that carries all four expected classes, laid out as
        // the formatting rows show; the empty Email value leaves three line breaks before the next
        // line.
        QCOMPARE(
            parseCentreDetails(fixture(QStringLiteral("rc-centre.html"))),
            QStringLiteral("Address:\n12 Main Road, Agra\n\nPhone:\n0562-2345:6789\n\nEmail:\n\n\nOpen on weekdays"));
        // Three of the four classes are not enough.
        QVERIFY(!parseCentreDetails(
                     HtmlDocument::parse(QStringLiteral("<div class='calender martop7px P_text'>Address: x</div>")))
                     .has_value());
    }

    void formatting_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("formatted");
        // Each line with a colon splits at its first colon into a trimmed label ending in ":" and
        // a trimmed value on the next line, and entries are joined by a blank line: "  Address :
        // 12 Main Road" gives "Address:\n12 Main Road".
        QTest::newRow("example") << "  Address : 12 Main Road\n Phone: 011-2345:6789 \nOpen on weekdays"
                                 << "Address:\n12 Main Road\n\nPhone:\n011-2345:6789\n\nOpen on weekdays";
        // Lines without a colon are kept as they are, trailing spaces included, while lines of
        // only whitespace are dropped.
        QTest::newRow("no colon anywhere keeps lines untrimmed inside") << "First line\n   \nSecond  line \nThird"
                                                                        << "First line\n\nSecond  line \n\nThird";
        // Leading whitespace of the result is trimmed, so "   Indented" begins the output as
        // "Indented".
        QTest::newRow("leading whitespace of the whole result trimmed") << "   Indented\nNext"
                                                                        << "Indented\n\nNext";
        // An empty value still gets its line: "Email:" becomes "Email:\n" followed by the "\n\n"
        // separator, three line breaks in all.
        QTest::newRow("empty value") << "Email:\nPhone: 1"
                                     << "Email:\n\n\nPhone:\n1";
        // Input made only of blank lines, like empty input, gives an empty string.
        QTest::newRow("only blank lines") << "\n  \n\t\n"
                                          << "";
        QTest::newRow("empty") << ""
                               << "";
        // A colon in first place gives an empty label, leaving ":" on its own line.
        QTest::newRow("colon first") << ": value"
                                     << ":\nvalue";
        // CR LF ends a line like LF does, so no carriage return stays in the value.
        QTest::newRow("CR LF line ends") << "A: 1\r\nB"
                                         << "A:\n1\n\nB";
    }

    void formatting() {
        QFETCH(QString, raw);
        QFETCH(QString, formatted);
        QCOMPARE(formatDetails(raw), formatted);
    }

    void centreSearch() {
        RegionalCentreList centres;
        // 25 centres: centre 3 is titled "RC Sector 1A", and the rest are titled with the letter
        // after A at their id's distance (id 1 is B, id 25 is Z), so no other title holds a digit.
        for (int id = 1; id <= 25; ++id) {
            auto centre = std::make_shared<RegionalCentre>();
            centre->id = id;
            centre->title =
                id == 3 ? QStringLiteral("RC Sector 1A") : QStringLiteral("RC Centre %1").arg(QChar(u'A' + id));
            centres.append(centre);
        }
        QList<int> ids;
        // "1" matches ids 1, 10 to 19 and 21 by their digits and centre 3 by its title, in input
        // order.
        for (const auto& centre : filterRegionalCentres(centres, QStringLiteral("1")))
            ids << centre->id;
        QCOMPARE(ids, (QList<int>{1, 3, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21}));

        ids.clear();
        // Title matching ignores case: "sector" finds "Sector".
        for (const auto& centre : filterRegionalCentres(centres, QStringLiteral("sector")))
            ids << centre->id;
        QCOMPARE(ids, QList<int>{3});
        // An empty query keeps all 25.
        QCOMPARE(filterRegionalCentres(centres, QString()).size(), 25);
        // The filtered list holds the same records.
        QCOMPARE(filterRegionalCentres(centres, QStringLiteral("25")).first().get(), centres.last().get());
    }

    void shareText() {
        // Without details the share text has a placeholder line where the details go; with
        // details, that text sits between title and website.
        RegionalCentre centre{7, QStringLiteral("RC Agra"), QStringLiteral("https://rc-agra.example"), std::nullopt};
        QCOMPARE(regionalCentreShareText(centre),
                 QStringLiteral("RC Agra\n\nNo details available\n\nWebsite: https://rc-agra.example"));
        centre.details = QStringLiteral("Phone:\n1");
        QCOMPARE(regionalCentreShareText(centre),
                 QStringLiteral("RC Agra\n\nPhone:\n1\n\nWebsite: https://rc-agra.example"));
    }
};

QTEST_GUILESS_MAIN(TestNoticeParsers)
#include "tst_NoticeParsers.moc"

/*
 * Tests HtmlDocument parsing and CSS selector matching against a fixture page, which initTestCase
 * reads once, and against small inline snippets. The selector tables pair a selector with its
 * expected matches, each written as an id or, when the element has none, its tag, through
 * describe(). For every row, selectors() also checks that selectFirst gives the first of those
 * matches, that isValidSelector accepts the selector, and that nothing is logged. Further tests
 * cover selecting inside an element, attribute lookup, whitespace in text, broken or binary input,
 * a document outliving its source, ancestors that need backtracking, linear time on deep nesting,
 * logging for invalid selectors, and compile caching.
 */
#include "platform/Html.h"
#include "platform/SelectorMatcher.h"
#include "support/LogCapture.h"

#include <QFile>
#include <QTest>

namespace {

// An element as the tables name it: its id, or its tag when it has none.
QString describe(const QList<HtmlElement>& elements) {
    // An element without an id is named by its tag, so expected strings such as "ds1 li li" mix
    // ids and tags. An empty list gives the empty string, which is what the rows expecting no
    // match compare against.
    QStringList names;
    for (const HtmlElement& element : elements)
        names << element.attributeOr(QStringLiteral("id"), element.tagName());
    return names.join(QLatin1Char(' '));
}

// Every selector the screens run.
void addScreenSelectorRows() {
    // The leading and trailing spaces must be ignored. The expected names are in document order.
    QTest::newRow("materials headings") << "  .list-group-item-heading  "
                                        << "lgh1 lgh2";
    QTest::newRow("topic rows") << "table.table tr"
                                << "tt-h tt-r1 tt-r2";
    QTest::newRow("topic link") << "td[headers=\"t2\"] a"
                                << "tt-a1";
    QTest::newRow("pdf meta") << "meta[name=\"citation_pdf_url\"]"
                              << "m-pdf";
    QTest::newRow("date meta") << "meta[name=\"citation_date\"]"
                               << "m-date";
    // "table tr" reaches the rows of both tables, first tt-* and then rt-*, in the order they
    // appear on the page.
    QTest::newRow("assignment rows") << "table tr"
                                     << "tt-h tt-r1 tt-r2 rt-1 rt-2";
    QTest::newRow("alerts box") << "#alerts"
                                << "alerts";
    QTest::newRow("alert items") << "#alerts li"
                                 << "al1 al2";
    QTest::newRow("exam list") << ".middleconten2column ul li a"
                               << "mc1a mc2a";
    QTest::newRow("date sheets") << ".innercol2 ol li a"
                                 << "ds1a";
    QTest::newRow("material status") << ".innercol2 ul li a"
                                     << "ms1a ms2a";
    QTest::newRow("rc table") << ".Regional-table"
                              << "rt";
    // A compound of four classes matches an element only when it has all four; the order in which
    // the element lists them does not matter.
    QTest::newRow("rc details, four classes in any order") << ".calender.martop7px.mar7px.P_text"
                                                           << "det";
}

// Types, classes and ids.
void addTypeClassAndIdRows() {
    // Class matching is case-sensitive, so the lower-case spelling matches nothing.
    QTest::newRow("class is case-sensitive") << ".regional-table"
                                             << "";
    // Together with the first screen row, this shows that a class matches only as a whole word and
    // never as a prefix. The longer name matches only lgx, and the shorter one does not reach lgx.
    QTest::newRow("class is a whole word") << ".list-group-item-heading-x"
                                           << "lgx";
    QTest::newRow("type is case-insensitive") << "SECTION#attrs CUSTOM-BOX"
                                              << "cb";
    QTest::newRow("unknown element type") << "custom-box"
                                          << "cb";
    // Lists every direct child of #attrs, in document order.
    QTest::newRow("universal child") << "#attrs > *"
                                     << "x1 x2 x3 x4 cb";
    QTest::newRow("universal with class") << "*.innercol2"
                                          << "ic";
    QTest::newRow("id with type") << "div#alerts"
                                  << "alerts";
    // The type and the id must both hold, so a ul selector does not match the div that carries
    // this id.
    QTest::newRow("id with wrong type") << "ul#alerts"
                                        << "";
    QTest::newRow("html itself") << "html"
                                 << "html";
}

// Combinators.
void addCombinatorRows() {
    // The parser inserts a tbody between table and tr, as the next row shows. That leaves no tr as
    // a direct child of a table.
    QTest::newRow("child skips the implied tbody") << "table > tr"
                                                   << "";
    QTest::newRow("child through tbody") << "table > tbody > tr"
                                         << "tt-h tt-r1 tt-r2 rt-1 rt-2";
    QTest::newRow("child chain") << "ul > li > a"
                                 << "al1a mc1a ms1a ms2a";
    QTest::newRow("descendant") << "ul a"
                                << "al1a mc1a mc2a ms1a ms2a";
    // Matching starts from h4 and walks up. The first div ancestor that fits may have no div above
    // it, so the matcher has to try ancestors further up.
    QTest::newRow("descendant needs backtracking") << "div div h4"
                                                   << "lgh1 lgh2";
    QTest::newRow("child then descendant") << "div.list-group > div a"
                                           << "lgh1a lgh2a";
    QTest::newRow("child without spaces") << ".list-group-item-heading>a"
                                          << "lgh1a lgh2a";
    // ds1 is named by its id; the other two li elements have none, so they are named by their tag.
    QTest::newRow("mixed") << "body > div.innercol2 li"
                           << "ds1 li li";
}

// Attributes.
void addAttributeRows() {
    // #x3 has no href (see attributes()), while x4 has an empty one, which still counts as
    // present.
    QTest::newRow("presence") << "#attrs a[href]"
                              << "x1 x2 x4";
    QTest::newRow("name is case-insensitive") << "#attrs a[HREF]"
                                              << "x1 x2 x4";
    QTest::newRow("equals, single quotes") << "meta[name='citation_date']"
                                           << "m-date";
    QTest::newRow("equals, bare value") << "meta[name=citation_date]"
                                        << "m-date";
    // Only x4 matches, because its href is present but empty.
    QTest::newRow("equals empty") << "#attrs a[href=\"\"]"
                                  << "x4";
    QTest::newRow("word in list") << "td[headers~=t2] a"
                                  << "tt-a1 tt-a2";
    // ~= compares whole whitespace-separated words. "no" therefore does not match a rel such as
    // x1's, which holds "noopener".
    QTest::newRow("word is whole") << "#attrs a[rel~=\"no\"]"
                                   << "";
    // A value that contains whitespace can never equal a single word, so nothing matches.
    QTest::newRow("word with a space matches nothing") << "a[rel~=\"nofollow noopener\"]"
                                                       << "";
    QTest::newRow("prefix") << "#attrs a[href^=\"https:\"]"
                            << "x1";
    // An empty value given to ^= matches nothing, even though every href begins with the empty
    // string.
    QTest::newRow("empty prefix matches nothing") << "#attrs a[href^=\"\"]"
                                                  << "";
    // x1's href ends in ".pdf" (see attributes()); x2's ends in capitals and is matched only by
    // the next row.
    QTest::newRow("suffix is case-sensitive") << "#attrs a[href$=\".pdf\"]"
                                              << "x1";
    QTest::newRow("suffix capitals") << "#attrs a[href$='.PDF']"
                                     << "x2";
    QTest::newRow("substring") << "#attrs a[href*=relative]"
                               << "x2";
    QTest::newRow("data attribute") << "[data-kind=pdf]"
                                    << "x1";
    QTest::newRow("hyphenated value") << "a[lang=en-US]"
                                      << "x2";
    QTest::newRow("spaces inside brackets") << "a[ href ^= '/relative' ]"
                                            << "x2";
    // The CSS hex escape \20 stands for a space, and the one space after it ends the escape. The
    // value is therefore "no href", which x3's title must equal.
    QTest::newRow("escaped quote in value") << "a[title=\"no\\20 href\"]"
                                            << "x3";
    QTest::newRow("several attributes") << "a[href][rel~=noopener][data-kind]"
                                        << "x1";
}

// Lists: document order, each element once.
void addSelectorListRows() {
    // Each element appears once, in document order, so alerts comes before det and the repeated
    // #det adds nothing.
    QTest::newRow("list in document order") << "#det, #alerts, #det"
                                            << "alerts det";
    // Both alternatives reach the same two links, and each link is listed once.
    QTest::newRow("list with overlap") << "h4 a, .list-group-item-heading a"
                                       << "lgh1a lgh2a";
    QTest::newRow("list without spaces") << "#x2,#x1"
                                         << "x1 x2";
}

} // namespace

class TestHtml : public QObject {
    Q_OBJECT
private:
    // Starts as an empty parsed document so that the member is valid before initTestCase replaces
    // it with the fixture read from the test data directory.
    HtmlDocument m_page = HtmlDocument::parse(QByteArray());

private Q_SLOTS:
    void initTestCase() {
        QFile file(QStringLiteral(TAVRIN_TEST_DATA "/selectors.html"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_page = HtmlDocument::parse(file.readAll());
    }

    void selectors_data() {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("expected");
        addScreenSelectorRows();
        addTypeClassAndIdRows();
        addCombinatorRows();
        addAttributeRows();
        addSelectorListRows();
    }

    void selectors() {
        QFETCH(QString, selector);
        QFETCH(QString, expected);
        // LogCapture gathers every message logged during the row; a valid selector must log none.
        LogCapture log;
        QCOMPARE(describe(m_page.select(selector)), expected);
        const HtmlElement first = m_page.selectFirst(selector);
        // selectFirst must return the first element select would return. section(' ', 0, 0) takes
        // the first expected name. For an empty expected value, both sides are the empty string,
        // because a null element gives QString().
        QCOMPARE(first.isNull() ? QString() : describe({first}), expected.section(QLatin1Char(' '), 0, 0));
        QVERIFY(isValidSelector(selector));
        QVERIFY2(log.messages().isEmpty(), qPrintable(log.messages().join(QLatin1Char('\n'))));
    }

    void selectFromElement() {
        const HtmlElement table = m_page.selectFirst(QStringLiteral(".Regional-table"));
        QVERIFY(!table.isNull());
        QCOMPARE(table.tagName(), QStringLiteral("table"));
        // select searches only inside the table, so the rows of the other table stay out.
        const QList<HtmlElement> rows = table.select(QStringLiteral("tr"));
        QCOMPARE(describe(rows), QStringLiteral("rt-1 rt-2"));
        QCOMPARE(describe(rows[1].select(QStringLiteral("td"))), QStringLiteral("rt-c1 rt-c2"));
        // The first row has no link, so selectFirst returns a null element rather than failing.
        QVERIFY(rows[0].selectFirst(QStringLiteral("a")).isNull());
        QCOMPARE(describe({rows[1].selectFirst(QStringLiteral("a"))}), QStringLiteral("rt-a1"));
        // The element itself is not among its matches...
        QVERIFY(table.select(QStringLiteral("table")).isEmpty());
        // ...but its ancestors take part in combinators, as in a browser.
        QCOMPARE(describe(table.select(QStringLiteral("body table td"))), QStringLiteral("rt-c1 rt-c2"));
        // children() returns only direct children, which is the single tbody the parser inserted.
        QCOMPARE(describe(table.children()), QStringLiteral("tbody"));
        QCOMPARE(m_page.root().tagName(), QStringLiteral("html"));

        // A default-constructed HtmlElement is null, and every query on it gives an empty or null
        // result.
        const HtmlElement null;
        QVERIFY(null.select(QStringLiteral("a")).isEmpty());
        QVERIFY(null.selectFirst(QStringLiteral("a")).isNull());
        QVERIFY(null.text().isEmpty());
        QVERIFY(!null.attribute(QStringLiteral("href")).has_value());
    }

    // attribute() returns an optional, so an empty-but-present attribute (#x4) can be told apart
    // from a missing one (#x3). Attribute names match regardless of case.
    void attributes() {
        const HtmlElement withHref = m_page.selectFirst(QStringLiteral("#x1"));
        QCOMPARE(withHref.attribute(QStringLiteral("href")), QStringLiteral("https://darnu.example/a.pdf"));
        QCOMPARE(withHref.attribute(QStringLiteral("HREF")), QStringLiteral("https://darnu.example/a.pdf"));
        const HtmlElement empty = m_page.selectFirst(QStringLiteral("#x4"));
        QVERIFY(empty.attribute(QStringLiteral("href")).has_value());
        QCOMPARE(*empty.attribute(QStringLiteral("href")), QString());
        const HtmlElement none = m_page.selectFirst(QStringLiteral("#x3"));
        QVERIFY(!none.attribute(QStringLiteral("href")).has_value());
        QCOMPARE(none.attributeOr(QStringLiteral("href"), QStringLiteral("fallback")), QStringLiteral("fallback"));
        QCOMPARE(
            m_page.selectFirst(QStringLiteral("meta[name=\"citation_pdf_url\"]")).attribute(QStringLiteral("content")),
            QStringLiteral("https://repository.darnu.example/bitstream/1/unit-1.pdf"));
    }

    // text() joins all descendant text without trimming or collapsing whitespace. Entities are
    // decoded, &nbsp; becoming U+00A0, comments are dropped, and CDATA content is kept as plain
    // text.
    void textKeepsWhitespace_data() {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("text");
        QTest::newRow("inner spaces kept") << "#al1a"
                                           << "  Exam  notice ";
        QTest::newRow("whole item") << "#al1"
                                    << "  Exam  notice ";
        QTest::newRow("nested elements, entities, comment dropped, CDATA kept")
            << "#txt" << QStringLiteral("\n  Bold & it\n  tail\u00A0end\n  x<y\n");
        // Whitespace-only text between elements is kept as well, including the newlines and
        // indentation.
        QTest::newRow("whitespace-only text nodes between elements") << "#alerts-ul"
                                                                     << "\n      Exam  notice \n    No link here\n  ";
    }

    void textKeepsWhitespace() {
        QFETCH(QString, selector);
        QFETCH(QString, text);
        QCOMPARE(m_page.selectFirst(selector).text(), text);
    }

    // Unquoted attributes, unclosed p, li and a elements, stray end tags and a td without a row
    // must all still give a usable tree. "onetwo" shows that both paragraphs stay inside #a.
    // "cellitemlink" shows that the li and its link end up inside the td.
    void malformedMarkupStillParses() {
        const HtmlDocument document = HtmlDocument::parse(QStringLiteral(
            "<div class=box id=a><p>one<p>two</div></span><table><td>cell</b><li>item<a href=x.pdf>link"));
        QCOMPARE(describe(document.select(QStringLiteral("p"))), QStringLiteral("p p"));
        QCOMPARE(document.selectFirst(QStringLiteral("#a")).text(), QStringLiteral("onetwo"));
        QCOMPARE(document.selectFirst(QStringLiteral("table td")).text(), QStringLiteral("cellitemlink"));
        QCOMPARE(document.selectFirst(QStringLiteral("td li a")).attribute(QStringLiteral("href")),
                 QStringLiteral("x.pdf"));

        // Even empty input yields html, head and body, listed by "*" in document order.
        const HtmlDocument empty = HtmlDocument::parse(QByteArray());
        QCOMPARE(empty.root().tagName(), QStringLiteral("html"));
        QCOMPARE(describe(empty.select(QStringLiteral("*"))), QStringLiteral("html head body"));

        // Passing a length keeps the leading NUL byte in the input instead of ending the string
        // there. Bytes that are not valid UTF-8 must not stop the link from being found.
        const HtmlDocument binary = HtmlDocument::parse(QByteArray("\x00\xff<a href='\xfe'>\x80</a>", 18));
        QVERIFY(!binary.selectFirst(QStringLiteral("a")).isNull());
    }

    // The source bytes are overwritten after parsing, and the only document left is a copy made
    // inside the block. Its text and attributes must still read correctly, so a parsed document
    // must not depend on the source buffer.
    void documentOutlivesItsSource() {
        HtmlElement item;
        HtmlDocument kept = HtmlDocument::parse(QByteArray());
        {
            QByteArray source("<ul><li id='one'>first</li></ul>");
            const HtmlDocument document = HtmlDocument::parse(source);
            source.fill('x');
            kept = document;
        }
        item = kept.selectFirst(QStringLiteral("li"));
        QCOMPARE(item.text(), QStringLiteral("first"));
        QCOMPARE(item.attribute(QStringLiteral("id")), QStringLiteral("one"));
    }

    // Combinations where the nearest matching ancestor is not the one that
    // completes the selector, so a matcher must keep looking further up.
    void nestedCombinations_data() {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("expected");
        QTest::newRow("child above a descendant") << ".a > .b span"
                                                  << "sp1 sp2";
        QTest::newRow("child chain above a descendant") << ".a > .b > p span"
                                                        << "sp2";
        QTest::newRow("descendant above a child") << ".b p > span"
                                                  << "sp1 sp2";
        QTest::newRow("descendant then children") << "section .b > p > span"
                                                  << "sp1";
        QTest::newRow("same class twice") << ".a .b .b span"
                                          << "sp1";
        QTest::newRow("one level too many") << ".b .b .b span"
                                            << "";
        QTest::newRow("one of a list") << ".b .b .b span, section span"
                                       << "sp1";
    }

    void nestedCombinations() {
        QFETCH(QString, selector);
        QFETCH(QString, expected);
        // The tree is d1.a > d2.b > section > d3.b > p1 > sp1, plus d2 > p2 > sp2. For ".a > .b
        // span", sp1's nearest .b is d3, whose parent is a section, so the match only succeeds
        // higher up, at d2, whose parent is d1.a. ".b .b .b span" needs three .b ancestors, but
        // only two exist.
        const HtmlDocument document = HtmlDocument::parse(
            QStringLiteral("<div id=d1 class=a><div id=d2 class=b>"
                           "<section id=s1><div id=d3 class=b><p id=p1><span id=sp1>x</span></p></div></section>"
                           "<p id=p2><span id=sp2>y</span></p>"
                           "</div></div>"));
        QCOMPARE(describe(document.select(selector)), expected);
    }

    // A small page of deeply nested lists: a matcher that retries every
    // combination of ancestors would need hours for it; the answer is
    // remembered per element instead.
    void deepNestingIsMatchedInLinearTime_data() {
        QTest::addColumn<QByteArray>("wrapper");
        QTest::addColumn<int>("matches");
        QTest::newRow("no match anywhere") << QByteArray("div") << 0;
        QTest::newRow("every link matches") << QByteArray("div class=innercol2") << 40;
    }

    void deepNestingIsMatchedInLinearTime() {
        QFETCH(QByteArray, wrapper);
        QFETCH(int, matches);
        // A link is added every 3000 / 40 = 75 levels, at levels 0, 75, …, 2925, which makes 40
        // links. "ol li ol li a" needs two list levels above a link, and the level-0 link has only
        // one, so 39 match.
        constexpr int depth = 3000;
        // No tag is ever closed, so the parser has to close all 3000 nesting levels at the end of
        // the input.
        QByteArray page = "<" + wrapper + ">";
        for (int level = 0; level < depth; ++level) {
            page += "<ol><li>";
            if (level % (depth / 40) == 0)
                page += "<a href=x>x</a>";
        }
        const HtmlDocument document = HtmlDocument::parse(page);
        // With a plain div wrapper, no link has an .innercol2 ancestor, so there are 0 matches;
        // with the class, all 40 match.
        QCOMPARE(document.select(QStringLiteral(".innercol2 ol li a")).size(), matches);
        QCOMPARE(document.select(QStringLiteral("ol li ol li a")).size(), 39);
    }

    void invalidSelectors_data() {
        QTest::addColumn<QString>("selector");
        // Each entry is outside the accepted grammar: empty input, dangling combinators, unclosed
        // brackets or quotes, missing names or values, bare # or ., a class starting with a digit,
        // pseudo-classes, sibling combinators, |=, empty list entries, the i flag and unknown
        // symbols.
        for (const char* selector : {"",   "   ", "div >", "> a",        "a[href",          "a[href=]", "a[=x]",
                                     "#",  ".",   ".5x",   "a:hover",    "a + b",           "a ~ b",    "[lang|=en]",
                                     ",a", "a,",  "a,,b",  "a[href='x]", "a[href=\"x\" i]", "a!",       "a >> b"})
            QTest::newRow(selector) << QString::fromLatin1(selector);
    }

    void invalidSelectors() {
        QFETCH(QString, selector);
        LogCapture log;
        QVERIFY(!isValidSelector(selector));
        QVERIFY(m_page.select(selector).isEmpty());
        QVERIFY(m_page.selectFirst(selector).isNull());
        QVERIFY(m_page.root().select(selector).isEmpty());
        // Four calls use the selector (isValidSelector, select, selectFirst and root().select),
        // and exactly three lines starting with this message must be logged.
        const QStringList lines = log.startingWith(QStringLiteral("Invalid CSS selector \"") + selector + u'"');
        QCOMPARE(lines.size(), 3);
    }

    // Compiling the same text twice returns the same shared object. The selector has no comma, so
    // it has one alternative; it has four compounds, joined by three descendant combinators.
    void compiledOnce() {
        const auto first = SelectorMatcher::compile(QStringLiteral(".innercol2 ol li a"));
        const auto second = SelectorMatcher::compile(QStringLiteral(".innercol2 ol li a"));
        QCOMPARE(first.get(), second.get());
        QCOMPARE(first->alternatives.size(), size_t(1));
        QCOMPARE(first->alternatives[0].compounds.size(), size_t(4));
    }
};

// No widgets are used here, so the test runs with a core application only.
QTEST_GUILESS_MAIN(TestHtml)
#include "tst_Html.moc"

// Scraping speed: a 2 MB page of 5,000 table rows read with the selectors the
// notice, topic and assignment screens run (parse, select, read text and
// attributes), beside two references on the same page in the same run: gumbo's
// bare parse plus a full tree walk, and Python's lxml with the equivalent XPath.
// Then two hostile pages: 20,000 unclosed nested <div>s (100 KB) parsed, beside
// gumbo with its default options (which record a parse error, with a copy of
// every open element, for each of them), and ".innercol2 ol li a" over 800
// nested lists holding 40 links (7 KB), where a matcher that retries every
// combination of ancestors needs tens of seconds.
#include "platform/Html.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gumbo.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

// Each row carries two links, one in the title cell and one in the last cell, so the link counts
// below follow from this number.
constexpr int kRows = 5000;
constexpr int kRuns = 5;

QByteArray makePage() {
    QByteArray page;
    // An estimate of the finished size, so the appends rarely reallocate; if the rows outgrow it
    // the array simply grows.
    page.reserve(2200LL * 1024);
    page += "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Topics</title></head>\n<body>\n"
            "<div class=\"innercol2\">\n<table class=\"table Regional-table\">\n"
            "<tr><th id=\"t1\">No</th><th id=\"t2\">Title</th><th id=\"t3\">Notes</th><th id=\"t4\">Link</th></tr>\n";
    for (int i = 1; i <= kRows; ++i) {
        // The first arg fills every %1 with the row number and the second fills %2 with i % 17;
        // row 35, for example, gets part 1. The entities in the notes cell make entity decoding
        // part of each parse.
        page += QStringLiteral("<tr class=\"row\"><td headers=\"t1\">%1</td>"
                               "<td headers=\"t2\"><a href=\"/bitstream/handle/123456789/%1/Unit-%1.pdf\">\n"
                               "    Unit %1: Structure of distance learning, part %2\n  </a></td>"
                               "<td headers=\"t3\">Block %2 &amp; notes &#8211; revised edition with additional "
                               "material for the self-learner, covering practice questions</td>"
                               "<td headers=\"t4\"><a href=\"https://webservices.darnu.example/assignments/%1/\">"
                               "Assignment %1</a></td></tr>\n")
                    .arg(i)
                    .arg(i % 17)
                    .toUtf8();
    }
    page += "</table>\n</div>\n</body></html>\n";
    return page;
}

// Our scraper and lxml count links read in items, while the gumbo walk counts elements; characters
// sums text and href lengths.
struct Tally {
    qint64 items = 0;
    qint64 characters = 0;
};

// What the screens do: decode, parse, select, read.
Tally scrapeOurs(const QByteArray& bytes) {
    // The three selections below read 5,000 + 5,000 + 10,000 = 20,000 links per run: one per data
    // row, one per title cell, and two per row for the cells holding links. The lxml script
    // reaches the same total.
    Tally tally;
    const HtmlDocument document = HtmlDocument::parse(QString::fromUtf8(bytes));
    const auto read = [&tally](const HtmlElement& anchor) {
        ++tally.items;
        // Both the text and the href are read, so attribute access is part of the cost and not
        // only parsing.
        tally.characters += anchor.text().size() + anchor.attributeOr(QStringLiteral("href")).size();
    };
    // Assignments: every row, its first link.
    for (const HtmlElement& row : document.select(QStringLiteral("table tr"))) {
        // The header row holds only th cells, so its lookup comes back null and is skipped.
        const HtmlElement anchor = row.selectFirst(QStringLiteral("a"));
        if (!anchor.isNull())
            read(anchor);
    }
    // Topics: the title links.
    for (const HtmlElement& anchor : document.select(QStringLiteral("td[headers=\"t2\"] a")))
        read(anchor);
    // Regional centres: rows, cells, the first link of a cell.
    const HtmlElement table = document.selectFirst(QStringLiteral(".Regional-table"));
    for (const HtmlElement& row : table.select(QStringLiteral("tr"))) {
        for (const HtmlElement& cell : row.select(QStringLiteral("td"))) {
            const HtmlElement anchor = cell.selectFirst(QStringLiteral("a"));
            if (!anchor.isNull())
                read(anchor);
        }
    }
    return tally;
}

// Recursion depth equals the tree's depth, which is shallow on this page. Nodes that are neither
// elements, templates nor text, such as comments, add nothing.
void walk(const GumboNode* node, Tally& tally) {
    if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
        ++tally.items;
        const GumboVector& children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i)
            walk(static_cast<const GumboNode*>(children.data[i]), tally);
    } else if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE) {
        // Gumbo's text is a NUL-terminated UTF-8 string, so this counts bytes and not characters.
        tally.characters += qint64(std::char_traits<char>::length(node->v.text.text));
    }
}

Tally gumboBare(const QByteArray& bytes) {
    Tally tally;
    // Default options, as in the hostile-page comparison, so both gumbo figures rest on the same
    // parser setup.
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, bytes.constData(), size_t(bytes.size()));
    walk(output->root, tally);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return tally;
}

// Best of kRuns, in MB/s.
double measure(const QByteArray& page, const std::function<Tally(const QByteArray&)>& run, Tally& tally) {
    // Only the fastest run counts and the tally comes from the last one. A 2 MiB page whose best
    // run takes 20 ms scores 2 / 0.02 = 100 MB/s.
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer clock;
        clock.start();
        tally = run(page);
        best = std::min(best, clock.nsecsElapsed());
    }
    return (double(page.size()) / (1024.0 * 1024.0)) / (double(best) / 1e9);
}

// The class test pads the attribute with spaces, so "Regional-table" matches as a whole word
// inside "table Regional-table". The script prints the best rate and the last run's item count,
// separated by one space.
const char* kLxmlScript = R"PY(
import sys, time
import lxml.html
path, runs = sys.argv[1], int(sys.argv[2])
data = open(path, 'rb').read()
regional = "(//*[contains(concat(' ', normalize-space(@class), ' '), ' Regional-table ')])[1]"
best = None
for _ in range(runs):
    start = time.perf_counter()
    items = chars = 0
    doc = lxml.html.document_fromstring(data)
    for row in doc.xpath('//table//tr'):
        a = row.xpath('(.//a)[1]')
        if a:
            items += 1; chars += len(a[0].text_content()) + len(a[0].get('href') or '')
    for a in doc.xpath('//td[@headers="t2"]//a'):
        items += 1; chars += len(a.text_content()) + len(a.get('href') or '')
    for table in doc.xpath(regional):
        for row in table.xpath('.//tr'):
            for cell in row.xpath('.//td'):
                a = cell.xpath('(.//a)[1]')
                if a:
                    items += 1; chars += len(a[0].text_content()) + len(a[0].get('href') or '')
    elapsed = time.perf_counter() - start
    best = elapsed if best is None else min(best, elapsed)
print(len(data) / (1024.0 * 1024.0) / best, items)
)PY";

// Runs Debian's Python with lxml on the same page; 0 when it is not available.
double measureLxml(const QByteArray& page, qint64& items) {
    // The directory and page file are removed when this returns, which is only after Python has
    // finished or been given up on.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.html"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(page) != page.size())
        return 0;
    file.close();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(kLxmlScript), path, QString::number(kRuns)});
    // Up to 300 s are allowed. A timeout or a nonzero exit prints Python's error output and counts
    // as unavailable.
    if (!python.waitForFinished(300000) || python.exitCode() != 0) {
        std::fprintf(stderr, "lxml reference failed: %s\n", python.readAllStandardError().constData());
        return 0;
    }
    // Anything but exactly two fields counts as unavailable. A rate that fails to parse becomes 0,
    // which main also treats as unavailable.
    const QList<QByteArray> fields = python.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 2)
        return 0;
    items = fields.at(1).toLongLong();
    return fields.at(0).toDouble();
}

double msToRun(const std::function<void()>& run) {
    QElapsedTimer clock;
    clock.start();
    run();
    return double(clock.nsecsElapsed()) / 1e6;
}

void measureHostilePages() {
    // 20,000 repeats of the five-byte tag make 100,000 bytes, none of them closed. The parsed
    // document is dropped because only the time counts.
    const QByteArray divs = QByteArray("<div>").repeated(20000);
    const double ours = msToRun([&] { HtmlDocument::parse(divs); });
    // Gumbo's defaults record a parse error for each unclosed div, so the ratio goal asks our
    // parse to take at most a tenth of that time.
    const double recorded = msToRun([&] {
        GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, divs.constData(), size_t(divs.size()));
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    });
    std::printf("nested divs parse: %.0f ms; gumbo recording parse errors: %.0f ms; ratio %.3f (goal <= 0.1)\n", ours,
                recorded, ours / recorded);

    QByteArray lists = "<div>";
    // Levels 0, 20, …, 780 each open a list with a link, giving 40 links under up to 800 nested
    // lists. No element carries the class innercol2, so each anchor must fail against its whole
    // ancestor chain.
    for (int level = 0; level < 800; ++level)
        lists += level % 20 == 0 ? "<ol><li><a href=x>x</a>" : "<ol><li>";
    // Parsing stays outside the timing so that only the selector is measured.
    const HtmlDocument document = HtmlDocument::parse(lists);
    qsizetype found = -1;
    const double select = msToRun([&] { found = document.select(QStringLiteral(".innercol2 ol li a")).size(); });
    std::printf("nested lists select: %.1f ms for %lld matches (goal <= 50 ms)\n", select,
                static_cast<long long>(found));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QByteArray page = makePage();
    std::printf("page: %.2f MB, %d table rows\n", double(page.size()) / (1024.0 * 1024.0), kRows);

    Tally ours;
    // The page is built once and every reader gets the same bytes.
    const double oursRate = measure(page, scrapeOurs, ours);
    Tally bare;
    const double gumboRate = measure(page, gumboBare, bare);
    qint64 lxmlItems = 0;
    const double lxmlRate = measureLxml(page, lxmlItems);

    std::printf("tavrin parse+select+read: %.1f MB/s (%lld links)\n", oursRate, static_cast<long long>(ours.items));
    std::printf("gumbo bare parse+walk: %.1f MB/s (%lld elements)\n", gumboRate, static_cast<long long>(bare.items));
    if (lxmlRate > 0)
        std::printf("lxml parse+xpath: %.1f MB/s (%lld links)\n", lxmlRate, static_cast<long long>(lxmlItems));
    else
        std::printf("lxml parse+xpath: unavailable\n");
    std::printf("ratio tavrin/gumbo: %.2f (goal >= 0.8)\n", oursRate / gumboRate);
    if (lxmlRate > 0)
        std::printf("ratio tavrin/lxml: %.2f (goal >= 2)\n", oursRate / lxmlRate);
    measureHostilePages();
    // The run fails only when lxml ran and read a different number of links than ours (20,000 each
    // when both agree), that is, when the selectors disagree.
    return ours.items == lxmlItems || lxmlRate == 0 ? 0 : 1;
}

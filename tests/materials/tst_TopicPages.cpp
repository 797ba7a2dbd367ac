// A topics list that the repository splits into pages of 20 with a "next >" link: the link read from saved
// pages, and every page followed over real HTTP.

#include "materials/RepositoryPage.h"
#include "support/LoopbackServer.h"

#include <QFile>
#include <QTest>

#include <atomic>
#include <optional>

namespace {

// Reads a saved page from the TAVRIN_TEST_DATA directory; a missing file stops the whole run.
QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(TAVRIN_TEST_DATA "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture");
    return file.readAll();
}

// One anchor before a table holding only a header row; the default text is the entity-encoded form
// of "next", a non-breaking space and ">".
QString pageWithLink(const QString& href, const QString& text = QStringLiteral("next&nbsp;&gt;")) {
    return QStringLiteral("<html><body><a href=\"%1\">%2</a><table class=\"table\"><tr><th>t</th></tr></table>"
                          "</body></html>")
        .arg(href, text);
}

} // namespace

// The server lives as long as the test object and is started once in initTestCase, so every test
// shares its routes; init clears the request log and the failing offset between tests.
class TestTopicPages : public QObject {
    Q_OBJECT
private:
    LoopbackServer m_server;
    // Atomic because the /chain handler reads it on the server's thread.
    std::atomic<int> m_chainLength{0}; // pages of /chain, each linking to the next
    // -1 makes no page fail; any other value is compared with the requested offset.
    std::atomic<int> m_failingOffset{-1};

    // Without a trailing slash, base() + "/handle/123/40" has no doubled slash.
    QString base() const { return m_server.url(QString()).toString(QUrl::StripTrailingSlash); }

    int requestsTo(const QByteArray& path) const {
        int count = 0;
        for (const auto& request : m_server.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }

    // Waits up to 20000 ms for the callback and returns nullopt on timeout; the context object
    // lives only until this function returns.
    std::optional<TopicPages> read(const QString& path) {
        std::optional<TopicPages> result;
        QObject context;
        readTopicPages(base() + path, base(), QStringLiteral("Failed to load data"), &context,
                       [&result](const TopicPages& pages) { result = pages; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 20000))
            return std::nullopt;
        return result;
    }

private Q_SLOTS:
    void initTestCase() {
        m_server.http().Get("/handle/123/40", [this](const httplib::Request& request, httplib::Response& response) {
            // A missing offset counts as 0, the first page.
            const int offset = request.has_param("offset") ? std::stoi(request.get_param_value("offset")) : 0;
            if (offset == m_failingOffset) {
                response.status = 500;
                return;
            }
            // Offset 0 serves the first saved page and any other offset the second.
            response.set_content(fixture(offset == 0 ? "topics-paged-1.html" : "topics-paged-2.html").toStdString(),
                                 "text/html; charset=utf-8");
        });
        // Page 2 links back to page 1.
        m_server.http().Get("/loop", [](const httplib::Request& request, httplib::Response& response) {
            const bool second = request.has_param("offset");
            // The first page links to ?offset=20 and the second back to /loop without one; each
            // adds one row titled "one" or "two".
            QString page = pageWithLink(second ? QStringLiteral("/loop") : QStringLiteral("/loop?offset=20"));
            page.replace(QStringLiteral("</table>"), QStringLiteral("<tr><td headers=\"t2\"><a href=\"/u\">%1</a></td>"
                                                                    "</tr></table>")
                                                         .arg(second ? QStringLiteral("two") : QStringLiteral("one")));
            response.set_content(page.toStdString(), "text/html; charset=utf-8");
        });
        m_server.http().Get("/chain", [this](const httplib::Request& request, httplib::Response& response) {
            const int offset = request.has_param("offset") ? std::stoi(request.get_param_value("offset")) : 0;
            // offset / 20 + 1 is the page number: with 60 pages, offset 1180 is page 60, the last,
            // whose only link reads "previous".
            const bool last = offset / 20 + 1 >= m_chainLength;
            response.set_content(
                pageWithLink(last ? QStringLiteral("/chain") : QStringLiteral("/chain?offset=%1").arg(offset + 20),
                             last ? QStringLiteral("&lt;&nbsp;previous") : QStringLiteral("next&nbsp;&gt;"))
                    .toStdString(),
                "text/html; charset=utf-8");
        });
        m_server.start();
    }

    void init() {
        m_server.clearRequests();
        m_failingOffset = -1;
    }

    // An empty expected address means the page is judged to have no next page.
    void nextLink_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("pageAddress");
        QTest::addColumn<QString>("next");
        const QString repo = QStringLiteral("https://repository.darnu.example");
        const QString first = repo + QStringLiteral("/handle/123/40");
        QTest::newRow("first page of the saved list")
            << QString::fromUtf8(fixture("topics-paged-1.html")) << first << first + QStringLiteral("?offset=20");
        QTest::newRow("last page: a previous link only")
            << QString::fromUtf8(fixture("topics-paged-2.html")) << first + QStringLiteral("?offset=20") << QString();
        // A link made of a query alone is resolved against the address of the page it appears on.
        QTest::newRow("a query alone goes after the page's address")
            << pageWithLink(QStringLiteral("?offset=40")) << first + QStringLiteral("?offset=20")
            << first + QStringLiteral("?offset=40");
        QTest::newRow("absolute, on the repository")
            << pageWithLink(first + QStringLiteral("?offset=20")) << first << first + QStringLiteral("?offset=20");
        QTest::newRow("plain space between next and >")
            << pageWithLink(QStringLiteral("/handle/123/40?offset=20"), QStringLiteral("next &gt;")) << first
            << first + QStringLiteral("?offset=20");
        // Only links on the repository's own host are followed, even when they carry an offset.
        QTest::newRow("another site") << pageWithLink(QStringLiteral("https://elsewhere.example/x?offset=20")) << first
                                      << QString();
        // A host name that merely begins with the repository's host is refused.
        QTest::newRow("a host that only starts like the repository's")
            << pageWithLink(QStringLiteral("https://repository.darnu.example.attacker.example/?offset=20")) << first
            << QString();
        // A link beginning with "@" and another host name is expected to yield nothing.
        QTest::newRow("credentials before another host")
            << pageWithLink(QStringLiteral("@attacker.example/?offset=20")) << first << QString();
        QTest::newRow("not a web address") << pageWithLink(QStringLiteral("javascript:next()")) << first << QString();
        // The text must carry the ">" after "next"; the same link labelled only "next" is not
        // taken.
        QTest::newRow("a link that only says next")
            << pageWithLink(QStringLiteral("/handle/123/40?offset=20"), QStringLiteral("next")) << first << QString();
    }

    void nextLink() {
        QFETCH(QString, page);
        QFETCH(QString, pageAddress);
        QFETCH(QString, next);
        QCOMPARE(
            nextPageAddress(HtmlDocument::parse(page), pageAddress, QStringLiteral("https://repository.darnu.example")),
            next);
    }

    // Two pages give 20 + 2 = 22 entries in page order, entry i titled Unit-(i+1) and linked to
    // /handle/123/(1001 + i), from 1001 for the first up to 1022; two requests show each page was
    // fetched once.
    void everyPageInOrder() {
        const auto pages = read(QStringLiteral("/handle/123/40"));
        QVERIFY(pages);
        QVERIFY(pages->first.loaded);
        QCOMPARE(pages->pagesRead, 2);
        QVERIFY(!pages->laterFailure);
        QCOMPARE(pages->entries.size(), 22);
        for (int i = 0; i < 22; ++i) {
            QCOMPARE(pages->entries[i].title, QStringLiteral("Unit-%1 Exercise set %1").arg(i + 1));
            QCOMPARE(pages->entries[i].url, base() + QStringLiteral("/handle/123/%1").arg(1001 + i));
        }
        QCOMPARE(requestsTo("/handle/123/40"), 2);
    }

    void aLaterPageFailingKeepsWhatCame() {
        // Failing offset 20 keeps the first page's 20 entries and records the 500 together with
        // the address of the page that failed.
        m_failingOffset = 20;
        const auto pages = read(QStringLiteral("/handle/123/40"));
        QVERIFY(pages);
        QVERIFY(pages->first.loaded);
        QCOMPARE(pages->entries.size(), 20);
        QVERIFY(pages->laterFailure);
        QCOMPARE(pages->laterFailure->status, 500);
        QCOMPARE(pages->laterAddress, base() + QStringLiteral("/handle/123/40?offset=20"));
    }

    void aFailingFirstPageFailsTheList() {
        // When the first page fails, the whole list counts as not loaded and carries no entries.
        m_failingOffset = 0;
        const auto pages = read(QStringLiteral("/handle/123/40"));
        QVERIFY(pages);
        QVERIFY(!pages->first.loaded);
        QCOMPARE(pages->first.status, 500);
        QVERIFY(pages->entries.isEmpty());
    }

    // The second page links back to the first, which has already been read, so reading stops after
    // two pages and two requests.
    void eachPageOnce() {
        const auto pages = read(QStringLiteral("/loop"));
        QVERIFY(pages);
        QCOMPARE(pages->pagesRead, 2);
        QCOMPARE(pages->entries.size(), 2);
        QCOMPARE(pages->entries[1].title, QStringLiteral("two"));
        QCOMPARE(requestsTo("/loop"), 2);
    }

    // A 60-page chain is cut off at TopicPages::MaxPages, and exactly 50 requests are expected.
    void atMostFiftyPages() {
        m_chainLength = 60;
        const auto pages = read(QStringLiteral("/chain"));
        QVERIFY(pages);
        QCOMPARE(pages->pagesRead, TopicPages::MaxPages);
        QCOMPARE(requestsTo("/chain"), 50);
    }
};

// No widgets are used, so a GUI-less application with an event loop for the network is enough.
QTEST_GUILESS_MAIN(TestTopicPages)
#include "tst_TopicPages.moc"

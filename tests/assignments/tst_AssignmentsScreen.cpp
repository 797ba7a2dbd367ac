/*
 * Tests the assignments screen in two ways: the pure helpers for title cleaning, list parsing and
 * link resolution are called directly, and the screen itself is loaded against a local HTTP
 * server. Before each test, init makes a fresh FakePlatform and LoopbackServer and points the
 * web-services setting at that server. A loading test registers its reply with serve, then calls
 * open, which starts the server and pushes a new screen onto a shown Navigator. QTRY macros then
 * spin the event loop until loading ends, and cleanup destroys the navigator, then the server,
 * then the platform.
 */
#include "assignments/AssignmentList.h"
#include "assignments/AssignmentsScreen.h"
#include "platform/Settings.h"
#include "platform/ui/Card.h"
#include "platform/ui/CenteredSpinner.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/NetworkErrorView.h"
#include "platform/ui/ResponsiveGrid.h"
#include "support/Fakes.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"

#include <QFile>
#include <QTest>

#include <memory>

namespace {

// Reads the HTML fixture from the test-data folder set at build time. A missing file stops the
// whole run through qFatal instead of failing only one test.
QByteArray fixtureBytes() {
    QFile file(QStringLiteral(TAVRIN_TEST_DATA "/assignments.html"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture");
    return file.readAll();
}

// Answers GET /assignments/ with the given status and HTML body. The lambda captures by value, so
// the body still exists after serve returns, and the Connection: close header tells the client to
// drop each connection after its response.
void serve(LoopbackServer& server, int status, const QByteArray& body) {
    server.http().Get("/assignments/", [=](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        response.set_content(body.toStdString(), "text/html");
        response.set_header("Connection", "close");
    });
}

} // namespace

class TestAssignmentsScreen : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<Navigator> m_navigator;
    std::unique_ptr<FakePlatform> m_platform;

    // Uses a fixed height of 700. The width is what the grid sees: 900 by default, and 1200 in
    // gridOfCards. The screen is created after the server starts, and the spinner is visible
    // straight after the push.
    AssignmentsScreen* open(int width = 900) {
        m_server->start();
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(width, 700);
        m_navigator->show();
        auto* screen = new AssignmentsScreen;
        m_navigator->push(screen);
        return screen;
    }

private Q_SLOTS:
    // QtTest calls init before each test function and before each data row, so no test shares a
    // server or platform with another.
    void init() {
        m_platform = std::make_unique<FakePlatform>();
        m_server = std::make_unique<LoopbackServer>();
        // An idle spare connection of the client would otherwise hold the server's shutdown for 5 s.
        m_server->http().set_keep_alive_timeout(1);
        // The screen fetches under this root, and gridOfCards checks that the request path is
        // /assignments/.
        Settings::setForTesting(QStringLiteral("university.webservices"), m_server->url(QString()).toString());
    }

    // Runs in the reverse order of creation. The window and its screen go first, while the server
    // they talked to still exists.
    void cleanup() {
        m_navigator.reset();
        m_server.reset();
        m_platform.reset();
    }

    // The rows show the rule: any run of white space, Unicode spaces and line separators included,
    // becomes one space; the ends are trimmed; text between < and > is dropped. For example,
    // "Bachelor <of> Arts" loses "<of>", its two spaces fold into one, and the result is "Bachelor
    // Arts".
    void titleCleaning_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("lines and indentation") << "\n        Bachelor of\n        Computer   Applications\n      "
                                               << "Bachelor of Computer Applications";
        QTest::newRow("tag-like text removed") << "Bachelor <of> Arts"
                                               << "Bachelor Arts";
        QTest::newRow("tabs and CR") << "\tMA\r\n(English)\t"
                                     << "MA (English)";
        QTest::newRow("only white space") << "  \n\t "
                                          << "";
        QTest::newRow("only a tag") << "<br>"
                                    << "";
        QTest::newRow("unchanged") << "MCA"
                                   << "MCA";
        // White space beyond ASCII folds the same way.
        QTest::newRow("no-break space beside a space") << QStringLiteral("MA\u00A0 (English)") << "MA (English)";
        QTest::newRow("em and ideographic spaces") << QStringLiteral("Unit\u2003\u30001") << "Unit 1";
        QTest::newRow("narrow no-break space") << QStringLiteral("BCA\u202FSem 1") << "BCA Sem 1";
        QTest::newRow("line separator") << QStringLiteral("Part\u2028Two") << "Part Two";
    }

    void titleCleaning() {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QCOMPARE(cleanAssignmentTitle(text), title);
    }

    // The fixture gives four entries in page order. Links are kept as written, relative or
    // absolute, and an entry with no link keeps an empty href. A bare list without the page's
    // table gives no entries.
    void rows() {
        const QList<LinkEntry> entries = parseAssignmentList(HtmlDocument::parse(fixtureBytes()));
        const QList<LinkEntry> expected{
            {QStringLiteral("Bachelor of Computer Applications"), QStringLiteral("bca/")},
            {QStringLiteral("Master of Computer Applications"),
             QStringLiteral("https://webservices.darnu.example/assignments/mca/index.html")},
            {QStringLiteral("Bachelor Arts"), QString()},
            {QStringLiteral("First"), QStringLiteral("/assignments/first.pdf")},
        };
        QCOMPARE(entries, expected);
        QVERIFY(
            parseAssignmentList(HtmlDocument::parse(QStringLiteral("<ul><li><a href='x'>x</a></li></ul>"))).isEmpty());
    }

    // Resolution against a base that ends in a slash. For example, "../x.pdf" climbs out of
    // /assignments/ to the host root, and an empty href resolves to the base itself.
    void resolution_data() {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("bare file name") << "bca.pdf"
                                        << "https://ws.darnu.example/assignments/bca.pdf";
        QTest::newRow("folder") << "bca/"
                                << "https://ws.darnu.example/assignments/bca/";
        QTest::newRow("root-relative") << "/files/x.pdf"
                                       << "https://ws.darnu.example/files/x.pdf";
        QTest::newRow("parent") << "../x.pdf"
                                << "https://ws.darnu.example/x.pdf";
        QTest::newRow("absolute unchanged") << "http://other.example/a?b=1"
                                            << "http://other.example/a?b=1";
        QTest::newRow("empty is the page itself") << ""
                                                  << "https://ws.darnu.example/assignments/";
    }

    void resolution() {
        QFETCH(QString, href);
        QFETCH(QString, resolved);
        QCOMPARE(resolveAssignmentUrl(QUrl(QStringLiteral("https://ws.darnu.example/assignments/")), href),
                 QUrl(resolved));
    }

    void gridOfCards() {
        serve(*m_server, 200, fixtureBytes());
        AssignmentsScreen* screen = open(1200);
        // The spinner is visible before any reply arrives, and QTRY_VERIFY then polls until the
        // load finishes.
        QVERIFY(screen->findChild<CenteredSpinner*>()->isVisible());
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(m_server->lastRequest()->path, QByteArray("/assignments/"));
        ResponsiveGrid* grid = screen->grid();
        QCOMPARE(grid->count(), 4);
        QTRY_VERIFY(grid->isVisible());
        // At 1200 wide the grid has 3 columns, and after narrowing the window to 420 the count is
        // still 3.
        QCOMPARE(grid->columnCount(), 3);
        m_navigator->resize(420, 700);
        QTRY_COMPARE(grid->width(), 420);
        QCOMPARE(grid->columnCount(), 3);

        // Relative links open under the page's address; absolute ones unchanged.
        const QString page = m_server->url(QStringLiteral("/assignments/")).toString();
        // Card 2 is skipped because it is the fixture row without a link. The three clicks must
        // record their launches in click order.
        Q_EMIT qobject_cast<Card*>(grid->widgetAt(0))->clicked();
        Q_EMIT qobject_cast<Card*>(grid->widgetAt(1))->clicked();
        Q_EMIT qobject_cast<Card*>(grid->widgetAt(3))->clicked();
        QCOMPARE(m_platform->launcher().launched,
                 (QList<QUrl>{QUrl(page + QStringLiteral("bca/")),
                              QUrl(QStringLiteral("https://webservices.darnu.example/assignments/mca/index.html")),
                              m_server->url(QStringLiteral("/assignments/first.pdf"))}));

        // Once the platform refuses to launch, a click shows a message bar that names the resolved
        // URL.
        m_platform->launcher().canLaunchAnswer = false;
        Q_EMIT qobject_cast<Card*>(grid->widgetAt(0))->clicked();
        QCOMPARE(MessageBar::current(screen)->text(),
                 QStringLiteral("Could not launch ") + page + QStringLiteral("bca/"));
    }

    // An HTTP error must produce a message. A page that loads but has no table leaves an empty
    // grid and expects the empty text.
    void failures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("status 404") << 404 << fixtureBytes() << "Failed to load assignments";
        QTest::newRow("no table") << 200 << QByteArray("<p>Nothing yet</p>") << "";
    }

    void failures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        serve(*m_server, status, body);
        AssignmentsScreen* screen = open();
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->grid()->count(), 0);
        MessageBar* bar = MessageBar::current(screen);
        // A missing bar counts as empty text, so the no-table row passes only if there is no bar
        // or its text is empty.
        QCOMPARE(bar ? bar->text() : QString(), message);
        QVERIFY(!screen->findChild<CenteredSpinner*>()->isVisible());
    }

    // No page at all ends the spinner with the network-error view, whose Retry loads the page again.
    void noConnectionOffersRetry() {
        // A server is started only to learn an address and is then destroyed, so the screen's
        // request meets a closed port. The log must hold exactly one fetch-error line, the
        // network-error view must replace the spinner, no bar may appear and no uncaught failure
        // may be logged.
        LogCapture log;
        auto gone = std::make_unique<LoopbackServer>();
        gone->start();
        const QString closed = gone->url(QString()).toString();
        gone.reset();
        Settings::setForTesting(QStringLiteral("university.webservices"), closed);
        AssignmentsScreen* screen = open();
        QTRY_COMPARE(log.startingWith(QStringLiteral("Error fetching assignments: ")).size(), 1);
        QVERIFY(!screen->isLoading());
        QVERIFY(!screen->findChild<CenteredSpinner*>()->isVisible());
        QVERIFY(screen->findChild<NetworkErrorView*>()->isVisible());
        QVERIFY(MessageBar::current(screen) == nullptr);
        QVERIFY(log.startingWith(QStringLiteral("Uncaught failure")).isEmpty());
    }
};

// QTEST_MAIN builds a full GUI application because these tests show real widgets.
QTEST_MAIN(TestAssignmentsScreen)
#include "tst_AssignmentsScreen.moc"

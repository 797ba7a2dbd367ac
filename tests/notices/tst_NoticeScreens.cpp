/*
 * Drives the notice screens (alerts, admit cards, date sheets, material status and regional
 * centres) inside a Navigator against a LoopbackServer, with FakePlatform recording launches,
 * clipboard text and shares. init builds the fake platform and the server and sets the university
 * website setting to the server's address; the tests then register handlers with serve, and open
 * starts the server, shows a fresh navigator and pushes the screen, which sends its requests to
 * those handlers. Checks wait on loading state, visible widgets, message bar text and LogCapture
 * lines, and cleanup tears down navigator, server and platform in that order.
 */
#include "documents/DownloadService.h"
#include "documents/PDFScreen.h"
#include "notices/AdmitCardScreen.h"
#include "notices/AlertsScreen.h"
#include "notices/DateSheetListItem.h"
#include "notices/DateSheetScreen.h"
#include "notices/MaterialStatus.h"
#include "notices/NumberBadge.h"
#include "notices/RCWebsitesScreen.h"
#include "notices/RegionalCentreCard.h"
#include "platform/OffThread.h"
#include "platform/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/CenteredSpinner.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/NetworkErrorView.h"
#include "platform/ui/PullToRefresh.h"
#include "platform/ui/ResponsiveGrid.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollPage.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/Spinner.h"
#include "platform/ui/Tokens.h"
#include "support/Fakes.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"

#include <QAccessible>
#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

// Raw fixture bytes, so tests can serve them or edit them first; a missing file aborts the run
// with qFatal.
QByteArray fixtureBytes(const QString& name) {
    QFile file(QStringLiteral(TAVRIN_TEST_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture");
    return file.readAll();
}

// Answers `path` with a fixed page. No keep-alive, so the server stops at once.
void serve(LoopbackServer& server, const char* path, int status, const QByteArray& body,
           const QByteArray& contentType = "text/html") {
    // Captures body and content type by value, because the handler is called after serve has
    // returned and its reference arguments may be gone.
    server.http().Get(path, [=](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        response.set_content(body.toStdString(), contentType.toStdString());
        response.set_header("Connection", "close");
    });
}

// Counts the server's recorded requests to exactly this path.
int requestsFor(const LoopbackServer& server, const QByteArray& path) {
    int count = 0;
    for (const LoopbackServer::Request& request : server.requests())
        count += request.path == path ? 1 : 0;
    return count;
}

// Empty when no message bar is showing.
QString messageBarText(QWidget* window) {
    MessageBar* bar = MessageBar::current(window);
    return bar ? bar->text() : QString();
}

// Hidden children are left out, so counts match what is on screen; an empty name matches every
// child of type T.
template <typename T> QList<T*> visibleChildren(QWidget* parent, const QString& name = {}) {
    QList<T*> found;
    for (T* child : parent->findChildren<T*>(name)) {
        if (child->isVisible())
            found.append(child);
    }
    return found;
}

bool spinnerShown(QWidget* screen) {
    return !visibleChildren<CenteredSpinner>(screen).isEmpty();
}

} // namespace

class TestNoticeScreens : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<Navigator> m_navigator;
    std::unique_ptr<FakePlatform> m_platform;

    // The server's root URL as text; expected links are built from it because the port changes
    // from run to run.
    QString base() const { return m_server->url(QString()).toString(); }

    // Starts the server and shows `screen` at the bottom of a fresh navigator.
    template <typename T> T* open(int width = 900) {
        // Each test registers its handlers before calling open, which starts the server here.
        m_server->start();
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(width, 700);
        m_navigator->show();
        auto* screen = new T;
        m_navigator->push(screen);
        return screen;
    }

private Q_SLOTS:
    // Points QStandardPaths at test locations, so files written during the tests stay out of the
    // user's own folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        m_platform = std::make_unique<FakePlatform>();
        m_server = std::make_unique<LoopbackServer>();
        // An idle spare connection of the client would otherwise hold the server's shutdown for 5 s.
        m_server->http().set_keep_alive_timeout(1);
        // Screens read the site's address from this setting, so it names the server before any
        // screen is opened; alertFailures replaces it with a closed port.
        Settings::setForTesting(QStringLiteral("university.website"), base());
        // The store page shows up in the share text that alertOptions checks.
        Settings::setForTesting(QStringLiteral("product.store_page"), QStringLiteral("https://store.example/tavrin"));
    }

    void cleanup() {
        // The navigator and its screens go first, then the server, then the platform.
        m_navigator.reset();
        m_server.reset();
        m_platform.reset();
    }

    // ---- Alerts ----

    void alertsListed() {
        // Served with a Latin-1 charset, and all six alert cards still appear.
        serve(*m_server, "/", 200, fixtureBytes(QStringLiteral("alerts.html")), "text/html; charset=iso-8859-1");
        auto* screen = open<AlertsScreen>();
        // The spinner shows until the page has arrived.
        QVERIFY(spinnerShown(screen));
        QTRY_COMPARE(visibleChildren<Card>(screen, QStringLiteral("alertCard")).size(), 6);
        QVERIFY(!spinnerShown(screen));
        // Joining is plain concatenation, so the href without a leading slash runs straight on
        // after the port number.
        QCOMPARE(screen->entries().at(1).url, base() + QStringLiteral("/darnu/news/Result-TEE-June.PDF"));
        QCOMPARE(screen->entries().at(2).url, base() + QStringLiteral("notice-fee.pdf?x=1"));
        QCOMPARE(m_server->lastRequest()->method, QByteArray("GET"));
        QCOMPARE(m_server->lastRequest()->path, QByteArray("/"));
    }

    void alertTaps_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("canLaunch");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("launched");
        // A PDF known by its capitalised extension downloads instead of being launched.
        QTest::newRow("PDF in capitals downloads") << 1 << true << "Downloading Result-TEE-June.PDF"
                                                   << "";
        // Joined to a base with a port, the link is no web address at all: refused, not opened.
        QTest::newRow("query after .pdf is no PDF") << 2 << true << "Could not launch HTTP-notice-fee.pdf?x=1"
                                                    << "";
        // When the platform refuses to launch, the message names the address.
        QTest::newRow("refused address") << 3 << false << "Could not launch HTTP-links/old.html"
                                         << "";
    }

    void alertTaps() {
        QFETCH(int, index);
        QFETCH(bool, canLaunch);
        QFETCH(QString, message);
        QFETCH(QString, launched);
        m_platform->launcher().canLaunchAnswer = canLaunch;
        serve(*m_server, "/", 200, fixtureBytes(QStringLiteral("alerts.html")));
        serve(*m_server, "/darnu/news/Result-TEE-June.PDF", 200, QByteArray("%PDF-1.4\n%%EOF\n"), "application/pdf");
        auto* screen = open<AlertsScreen>();
        QTRY_COMPARE(visibleChildren<Card>(screen, QStringLiteral("alertCard")).size(), 6);

        Q_EMIT visibleChildren<Card>(screen, QStringLiteral("alertCard")).at(index)->clicked();
        // Turns placeholders into real addresses: "HTTP-notice-fee.pdf?x=1" becomes base()
        // followed by "notice-fee.pdf?x=1", and any other "HTTP-" gets base() in front, as in
        // "HTTP-links/old.html".
        message.replace(QStringLiteral("HTTP-notice"), base() + QStringLiteral("notice"))
            .replace(QStringLiteral("HTTP-"), base() + QStringLiteral("HTTP-"));
        if (!message.isEmpty())
            QTRY_COMPARE(messageBarText(screen), message);
        if (launched.isEmpty()) {
            QVERIFY(m_platform->launcher().launched.isEmpty());
        } else {
            QCOMPARE(m_platform->launcher().launched, QList<QUrl>{QUrl(base() + launched)});
            QVERIFY(MessageBar::current(screen) == nullptr);
        }
        if (index == 1) {
            // The download really runs, and ends before the server goes.
            QSignalSpy finished(screen->downloadService(), &DownloadService::downloadFinished);
            QTRY_COMPARE(finished.size(), 1);
            // downloadFinished carries the URL first and the file name second.
            QCOMPARE(finished.first().at(0).toString(), base() + QStringLiteral("/darnu/news/Result-TEE-June.PDF"));
            QCOMPARE(finished.first().at(1).toString(), QStringLiteral("Result-TEE-June.PDF"));
            QVERIFY(requestsFor(*m_server, "/darnu/news/Result-TEE-June.PDF") > 0);
        }
    }

    void alertOptions() {
        serve(*m_server, "/", 200, fixtureBytes(QStringLiteral("alerts.html")));
        auto* screen = open<AlertsScreen>();
        QTRY_COMPARE(visibleChildren<Card>(screen, QStringLiteral("alertCard")).size(), 6);
        const QString title = QStringLiteral("Admission notice for July 2024 session");
        const QString url = QStringLiteral("https://www.darnu.example/docs/Admission-Notice.pdf");

        // A long press opens an Options dialog inside the navigator.
        Q_EMIT visibleChildren<Card>(screen, QStringLiteral("alertCard")).at(0)->longPressed();
        QPointer<Dialog> dialog = m_navigator->findChild<Dialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Options"));
        auto* copy = dialog->findChild<Button*>(QStringLiteral("copyButton"));
        QVERIFY(copy);
        QCOMPARE(copy->label(), QStringLiteral("Copy"));
        copy->click();
        // Copy puts title and URL on the clipboard, one per line, and shows a confirmation in the
        // message bar.
        QCOMPARE(m_platform->clipboard().current, title + QLatin1Char('\n') + url);
        QCOMPARE(messageBarText(screen), QStringLiteral("Copied to clipboard"));
        // The dialog closes itself after the action; the QPointer turns null once it is deleted.
        QTRY_VERIFY(dialog.isNull());

        Q_EMIT visibleChildren<Card>(screen, QStringLiteral("alertCard")).at(0)->longPressed();
        dialog = m_navigator->findChild<Dialog*>();
        QVERIFY(dialog);
        auto* share = dialog->findChild<Button*>(QStringLiteral("shareButton"));
        QCOMPARE(share->label(), QStringLiteral("Share"));
        share->click();
        // Share appends a footer holding the store page from settings.
        QCOMPARE(m_platform->share().texts,
                 QStringList{title + QLatin1Char('\n') + url +
                             QStringLiteral("\n\nShared via Tavrin App: https://store.example/tavrin")});
        QTRY_VERIFY(dialog.isNull());
    }

    void alertFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("logged"); // the failure's description in the log, where it is fixed
        QTest::newRow("status 500") << 500 << fixtureBytes(QStringLiteral("alerts.html")) << "status 500";
        // A 200 page without the alerts box is not a failure and logs nothing.
        QTest::newRow("no alerts box") << 200 << fixtureBytes(QStringLiteral("materials.html")) << "";
        // Status 0 marks the row where no server answers at all.
        QTest::newRow("no answer") << 0 << QByteArray() << "";
    }

    // A page that did not come offers Retry; one without the alerts box keeps the spinner.
    void alertFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, logged);
        LogCapture log;
        if (status == 0) {
            // Started and stopped: nothing listens on that port any more.
            auto gone = std::make_unique<LoopbackServer>();
            gone->start();
            const QUrl closed = gone->url(QString());
            // Destroying the server frees the port before the screen sends its request.
            gone.reset();
            Settings::setForTesting(QStringLiteral("university.website"), closed.toString());
        } else {
            serve(*m_server, "/", status, body);
        }
        auto* screen = open<AlertsScreen>();
        const bool failed = status != 200;
        // A failure is awaited through its log line; otherwise the wait ends when the server has
        // had its single request.
        if (failed)
            QTRY_COMPARE(log.startingWith(QStringLiteral("Error fetching alerts: ")).size(), 1);
        else
            QTRY_COMPARE(m_server->requestCount(), 1);
        // A short wait so that any later change to the screen has happened before the checks.
        QTest::qWait(50);
        QVERIFY(screen->entries().isEmpty());
        // The page without the box leaves the spinner up with no Retry, while failures swap the
        // spinner for the network error view and its Retry button.
        QCOMPARE(spinnerShown(screen), !failed);
        QCOMPARE(!visibleChildren<NetworkErrorView>(screen).isEmpty(), failed);
        QCOMPARE(!visibleChildren<Button>(screen, QStringLiteral("retryButton")).isEmpty(), failed);
        if (!logged.isEmpty())
            QCOMPARE(log.startingWith(QStringLiteral("Error fetching alerts: ")).first(),
                     QStringLiteral("Error fetching alerts: ") + logged);
        if (!failed)
            QVERIFY(log.startingWith(QStringLiteral("Error fetching alerts: ")).isEmpty());
    }

    // ---- Admit cards ----

    void examListSearch() {
        // The admit card screen reads this path on the site.
        serve(*m_server, "/darnu/studentzone/results/6", 200, fixtureBytes(QStringLiteral("admitcards.html")));
        auto* screen = open<AdmitCardScreen>();
        QVERIFY(spinnerShown(screen));
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->shownEntries().size(), 4);
        // Titles are shown untrimmed, just as parsed.
        QCOMPARE(screen->shownEntries().first().title, QStringLiteral("  Hall ticket for June 2024 TEE  "));
        QCOMPARE(screen->searchField()->label(), QStringLiteral("Search"));
        QCOMPARE(screen->searchField()->placeholderText(), QStringLiteral("Enter exam name"));

        // Collects the numbers on the visible badges in order, one per shown entry.
        const auto badges = [screen] {
            QStringList numbers;
            for (NumberBadge* badge : visibleChildren<NumberBadge>(screen))
                numbers << QString::number(badge->number());
            return numbers.join(QLatin1Char(' '));
        };
        QTRY_COMPARE(badges(), QStringLiteral("1 2 3 4"));

        // Matching ignores case: "JUNE" finds both June entries, and the badges renumber from 1.
        QTest::keyClicks(screen->searchField(), QStringLiteral("JUNE"));
        QCOMPARE(screen->shownEntries().size(), 2);
        QCOMPARE(screen->shownEntries().at(1).title, QStringLiteral("Practical exams june 2024"));
        QTRY_COMPARE(badges(), QStringLiteral("1 2"));

        screen->searchField()->setText(QStringLiteral("december"));
        QCOMPARE(screen->shownEntries().size(), 1);
        QTRY_COMPARE(badges(), QStringLiteral("1"));

        screen->searchField()->clear();
        // Clearing the search shows every entry again.
        QCOMPARE(screen->shownEntries(), screen->allEntries());
        QTRY_COMPARE(badges(), QStringLiteral("1 2 3 4"));
    }

    void examTaps() {
        serve(*m_server, "/darnu/studentzone/results/6", 200, fixtureBytes(QStringLiteral("admitcards.html")));
        auto* screen = open<AdmitCardScreen>();
        QTRY_VERIFY(!screen->isLoading());
        // ".pdf?session=2" is not a PDF, so not for the viewer; and a relative link is no web address.
        Q_EMIT visibleChildren<Card>(screen, QStringLiteral("examCard")).at(2)->clicked();
        QCOMPARE(m_platform->launcher().launched, QList<QUrl>());
        QTRY_COMPARE(messageBarText(screen), QStringLiteral("Could not launch june-practical.pdf?session=2"));
        // No new screen was pushed for the refused link.
        QCOMPARE(m_navigator->depth(), 1);

        // ".PDF" in capitals opens the viewer with the entry's title.
        Q_EMIT visibleChildren<Card>(screen, QStringLiteral("examCard")).at(0)->clicked();
        // The PDF viewer is pushed on top of the list.
        QCOMPARE(m_navigator->depth(), 2);
        auto* pdf = qobject_cast<PDFScreen*>(m_navigator->top());
        QVERIFY(pdf);
        QCOMPARE(pdf->url(), QStringLiteral("https://exam.darnu.example/hall/June2024.PDF"));
        QCOMPARE(pdf->title(), QStringLiteral("  Hall ticket for June 2024 TEE  "));
    }

    void examListFailures() {
        serve(*m_server, "/darnu/studentzone/results/6", 404, QByteArray("<p>gone</p>"));
        auto* screen = open<AdmitCardScreen>();
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(screen->allEntries().isEmpty());
        // A bad status ends the spinner with a message bar and leaves no entries.
        QCOMPARE(messageBarText(screen), QStringLiteral("Failed to load exam data"));
        QVERIFY(!spinnerShown(screen));
    }

    // A page that cannot be read ends the spinner with the network-error view and its Retry.
    void examListDecodingFailureOffersRetry() {
        LogCapture log;
        // Bytes that are invalid under the declared UTF-8 make the page unreadable, which takes
        // another path than a bad status.
        serve(*m_server, "/darnu/studentzone/results/6", 200, QByteArray("<ul><li>Caf\xe9</li></ul>"),
              "text/html; charset=utf-8");
        auto* screen = open<AdmitCardScreen>();
        QTRY_COMPARE(log.startingWith(QStringLiteral("Error fetching exam data: ")).size(), 1);
        QVERIFY(!screen->isLoading());
        QVERIFY(!spinnerShown(screen));
        QCOMPARE(visibleChildren<NetworkErrorView>(screen).size(), 1);
        // No message bar here, unlike the 404 case.
        QVERIFY(MessageBar::current(screen) == nullptr);
        // No "Uncaught failure" line: the screen deals with the error itself.
        QVERIFY(log.startingWith(QStringLiteral("Uncaught failure")).isEmpty());
    }

    // The card lists read as a list of items named like their cards.
    void cardListsReadAsLists_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("items");
        QTest::newRow("alerts") << QByteArray("/") << QStringLiteral("alerts.html") << QStringLiteral("alertsList")
                                << 6;
        QTest::newRow("date sheets") << QByteArray("/darnu/aboutdarnu/division/sed/datesheet")
                                     << QStringLiteral("datesheet.html") << QStringLiteral("dateSheetList") << 3;
    }

    void cardListsReadAsLists() {
        QFETCH(QByteArray, path);
        QFETCH(QString, fixture);
        QFETCH(QString, list);
        QFETCH(int, items);
        serve(*m_server, path.constData(), 200, fixtureBytes(fixture));
        // The root path means the alerts screen; the other row opens the date sheets.
        Screen* screen = path == "/" ? static_cast<Screen*>(open<AlertsScreen>()) : open<DateSheetScreen>();
        auto* page = screen->findChild<ScrollPage*>(list);
        QVERIFY(page);
        QTRY_VERIFY(page->isVisible());
        // The list's content widget must report the List role, with one ListItem child per visible
        // card named like that card.
        QAccessibleInterface* column = QAccessible::queryAccessibleInterface(page->content());
        QCOMPARE(column->role(), QAccessible::List);
        QTRY_COMPARE(column->childCount(), items);
        const QList<Card*> cards = visibleChildren<Card>(page);
        QCOMPARE(cards.size(), items);
        for (int i = 0; i < items; ++i) {
            QAccessibleInterface* item = column->child(i);
            QCOMPARE(item->role(), QAccessible::ListItem);
            QCOMPARE(item->text(QAccessible::Name), cards.at(i)->accessibleName());
        }
    }

    // ---- Date sheets ----

    void dateSheets() {
        serve(*m_server, "/darnu/aboutdarnu/division/sed/datesheet", 200,
              fixtureBytes(QStringLiteral("datesheet.html")));
        auto* screen = open<DateSheetScreen>();
        QVERIFY(spinnerShown(screen));
        // Waits on the screen's load state, which DateSheetScreen uses in place of a loading flag.
        QTRY_VERIFY(screen->load().state == DateSheetScreen::Load::State::Finished);
        const QList<DateSheetListItem*> items = visibleChildren<DateSheetListItem>(screen);
        QCOMPARE(items.size(), 3);
        // The third item's href ends in a slash; the viewer gets it unresolved, titled by its last
        // segment.
        Q_EMIT items.at(2)->clicked();
        auto* pdf = qobject_cast<PDFScreen*>(m_navigator->top());
        QVERIFY(pdf);
        QCOMPARE(pdf->url(), QStringLiteral("/images/pdf/sed/practicals/"));
        QCOMPARE(pdf->title(), QStringLiteral("practicals"));
    }

    void dateSheetOutcomes_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("logged");
        // A page without date sheet anchors shows a message, not an error, and logs nothing.
        QTest::newRow("no anchors") << 200 << fixtureBytes(QStringLiteral("alerts.html")) << QByteArray("text/html")
                                    << "No datesheets available"
                                    << "";
        QTest::newRow("status 503") << 503 << QByteArray("busy") << QByteArray("text/html")
                                    << "Error: Exception: Failed to load datesheets"
                                    << "Error fetching datesheets: Exception: Failed to load datesheets";
        // A byte above 127 under US-ASCII makes the page unreadable.
        QTest::newRow("bad US-ASCII") << 200 << QByteArray("<p>\xff</p>") << QByteArray("text/html; charset=us-ascii")
                                      << "Error: The page is not valid text"
                                      << "Error fetching datesheets: The page is not valid text";
    }

    void dateSheetOutcomes() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, shown);
        QFETCH(QString, logged);
        LogCapture log;
        serve(*m_server, "/darnu/aboutdarnu/division/sed/datesheet", status, body, contentType);
        auto* screen = open<DateSheetScreen>();
        QTRY_VERIFY(screen->load().state != DateSheetScreen::Load::State::Pending);
        auto* message = screen->findChild<Label*>(QStringLiteral("dateSheetMessage"));
        QVERIFY(message->isVisible());
        QVERIFY2(message->text().startsWith(shown), qPrintable(message->text()));
        if (logged.isEmpty()) {
            QVERIFY(log.startingWith(QStringLiteral("Error fetching datesheets: ")).isEmpty());
        } else {
            // mid(7) drops the "Error: " prefix and mid(27) drops "Error fetching datesheets: ",
            // leaving the two descriptions to compare.
            QCOMPARE(log.startingWith(logged).size(), 1);
            // The screen shows the same description as the log.
            QCOMPARE(message->text().mid(7), log.startingWith(logged).first().mid(27));
        }
        QVERIFY(visibleChildren<DateSheetListItem>(screen).isEmpty());
    }

    // A page that takes longer to read than allowed ends like any other failed page.
    void dateSheetTooSlowToRead() {
        // The scope guard restores the previous limit when the test returns, including an early
        // return from a failed check.
        const auto previous = pageReadingLimit();
        const auto restore = qScopeGuard([previous] { setPageReadingLimit(previous); });
        setPageReadingLimit(std::chrono::milliseconds(1));
        QByteArray page("<div class=\"innercol2\"><ol>");
        // About two million bytes of list items, far more than fits into a 1 ms reading limit.
        while (page.size() < 2'000'000)
            page += "<li><a href=\"/d.pdf\">Date sheet</a></li>";
        page += "</ol></div>";
        LogCapture log;
        serve(*m_server, "/darnu/aboutdarnu/division/sed/datesheet", 200, page, "text/html; charset=utf-8");
        auto* screen = open<DateSheetScreen>();
        QTRY_VERIFY(screen->load().state != DateSheetScreen::Load::State::Pending);
        QCOMPARE(screen->load().state, DateSheetScreen::Load::State::Failed);
        auto* message = screen->findChild<Label*>(QStringLiteral("dateSheetMessage"));
        QVERIFY(message->isVisible());
        QCOMPARE(message->text(), QStringLiteral("Error: The page took too long to read"));
        QCOMPARE(log.startingWith(QStringLiteral("Error fetching datesheets: The page took too long to read")).size(),
                 1);
    }

    // ---- Material status ----

    void materialGrid() {
        serve(*m_server, "/darnu/aboutdarnu/division/mpdd/materials", 200,
              fixtureBytes(QStringLiteral("materials.html")));
        // A width of 1000 gives four columns.
        auto* screen = open<MaterialStatus>(1000);
        QTRY_VERIFY(!screen->isLoading());
        ResponsiveGrid* grid = screen->grid();
        QTRY_COMPARE(grid->count(), 7); // tiles come a row a turn
        QTRY_COMPARE(grid->columnCount(), 4);
        // Widths above 600 get four columns and 600 or less two; the tile ratio changes at the
        // same width.
        QCOMPARE(grid->columnsForWidth(601), 4);
        QCOMPARE(grid->columnsForWidth(600), 2);
        QCOMPARE(MaterialStatus::tileRatioForWidth(601), 1.2);
        QCOMPARE(MaterialStatus::tileRatioForWidth(600), 1.5);
        m_navigator->resize(500, 700);
        QTRY_COMPARE(grid->columnCount(), 2);

        // Colours cycle through five tokens by index, so tile 5 is red again.
        const QList<QColor> colours{Tokens::red100,    Tokens::indigo100, Tokens::green100, Tokens::orange100,
                                    Tokens::purple100, Tokens::red100,    Tokens::indigo100};
        for (int i = 0; i < grid->count(); ++i) {
            QCOMPARE(qobject_cast<Card*>(grid->widgetAt(i))->color(), colours.at(i));
            QCOMPARE(MaterialStatus::getColorForMonth(i), colours.at(i));
        }
        // Index 5 wraps to the red token, whose RGB value this pins.
        QCOMPARE(QColor(0xFF, 0xCD, 0xD2), MaterialStatus::getColorForMonth(5));

        // With launching refused, a tap shows the unresolved href in the message.
        m_platform->launcher().canLaunchAnswer = false;
        Q_EMIT qobject_cast<Card*>(grid->widgetAt(1))->clicked();
        QCOMPARE(messageBarText(screen), QStringLiteral("Could not launch /mpdd/status/february-2024.pdf"));
    }

    void materialTilesOfALongPageComeInBatches() {
        // Forty tiles, more than the grid adds in a single turn of the event loop.
        QByteArray page("<html><body><div class=\"innercol2\"><ul>");
        for (int i = 0; i < 40; ++i)
            page += "<li><a href=\"/m/" + QByteArray::number(i) + ".pdf\">Month " + QByteArray::number(i) + "</a></li>";
        page += "</ul></div></body></html>";
        serve(*m_server, "/darnu/aboutdarnu/division/mpdd/materials", 200, page);
        auto* screen = open<MaterialStatus>();
        // One turn of the event loop at a time, to look at the grid as the page lands.
        QDeadlineTimer deadline(5000);
        while (screen->isLoading() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QVERIFY(!screen->isLoading());
        ResponsiveGrid* grid = screen->grid();
        // The first tiles at once, not the whole page in one go.
        QVERIFY(grid->count() > 0);
        // Loading ends before the grid is full, and the remaining tiles arrive in later turns.
        QVERIFY(grid->count() < 40);
        QTRY_COMPARE(grid->count(), 40);
        for (int i = 0; i < grid->count(); ++i) {
            QCOMPARE(grid->widgetAt(i)->accessibleName(), QStringLiteral("Month %1").arg(i));
            QCOMPARE(qobject_cast<Card*>(grid->widgetAt(i))->color(), MaterialStatus::getColorForMonth(i));
        }
    }

    void materialRetryAndRefresh() {
        LogCapture log;
        // Held by shared_ptr so that the handler's copy shares the counter; atomic because the
        // handler writes it while the test reads it.
        auto requests = std::make_shared<std::atomic<int>>(0);
        const QByteArray page = fixtureBytes(QStringLiteral("materials.html"));
        m_server->http().Get("/darnu/aboutdarnu/division/mpdd/materials",
                             [requests, page](const httplib::Request&, httplib::Response& response) {
                                 // The first answer fails, later ones succeed.
                                 response.status = ++*requests == 1 ? 500 : 200;
                                 response.set_content(page.toStdString(), "text/html");
                                 response.set_header("Connection", "close");
                             });
        auto* screen = open<MaterialStatus>();
        QTRY_VERIFY(!screen->isLoading());
        // The first answer's 500 shows a general error text and logs one line.
        QCOMPARE(screen->errorText(), QStringLiteral("An error occurred. Please try again later."));
        QCOMPARE(log.startingWith(QStringLiteral("Error: Exception: Failed to load data")).size(), 1);
        QVERIFY(screen->findChild<Label*>(QStringLiteral("materialStatusError"))->isVisible());

        auto* retry = screen->findChild<Button*>(QStringLiteral("retryButton"));
        QVERIFY(retry->isVisible());
        retry->click();
        // Retry sets loading at once, before any answer arrives.
        QVERIFY(screen->isLoading());
        QVERIFY(spinnerShown(screen));
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(screen->errorText().isEmpty());
        QTRY_COMPARE(screen->grid()->count(), 7); // tiles come a row a turn

        // Pull-to-refresh reloads.
        screen->pullToRefresh()->refresh();
        QVERIFY(screen->isLoading());
        QTRY_VERIFY(!screen->isLoading());
        // Three requests: the failed one, the retry and the refresh.
        QCOMPARE(requests->load(), 3);
        QVERIFY(!screen->pullToRefresh()->isRefreshing());

        // So does F5.
        m_navigator->activateWindow();
        // The window is activated first, so the key event reaches the screen's F5 handling.
        QTest::keyClick(m_navigator.get(), Qt::Key_F5);
        QTRY_COMPARE(requests->load(), 4);
        QTRY_VERIFY(!screen->isLoading());
        QTRY_COMPARE(screen->grid()->count(), 7); // tiles come a row a turn
    }

    void materialEmptyPage() {
        // A page without the material list gives an empty grid, still visible, and no error.
        serve(*m_server, "/darnu/aboutdarnu/division/mpdd/materials", 200, fixtureBytes(QStringLiteral("alerts.html")));
        auto* screen = open<MaterialStatus>();
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(screen->errorText().isEmpty());
        QCOMPARE(screen->grid()->count(), 0);
        QVERIFY(screen->grid()->isVisible());
    }

    // ---- Regional centres ----

    void regionalCentres() {
        // The fixture's RC_PATH placeholders become the server's address, so centre links reach
        // the handlers below.
        const QByteArray directory =
            fixtureBytes(QStringLiteral("rc-directory.html")).replace("RC_PATH", base().toUtf8());
        serve(*m_server, "/darnu/aboutdarnu/regional/website", 200, directory);
        // Agra has a real details page, the missing page answers 404 and the no-details page lacks
        // the details element.
        serve(*m_server, "/rc-agra", 200, fixtureBytes(QStringLiteral("rc-centre.html")));
        serve(*m_server, "/rc-missing", 404, QByteArray("gone"));
        serve(*m_server, "/rc-no-details", 200, fixtureBytes(QStringLiteral("alerts.html")));
        LogCapture log;
        auto* screen = open<RCWebsitesScreen>();
        QVERIFY(spinnerShown(screen));
        QVERIFY(screen->findChild<Label*>(QStringLiteral("centreFootnote"))->isVisible());
        QCOMPARE(screen->findChild<Label*>(QStringLiteral("centreFootnote"))->text(),
                 QStringLiteral("Follow DARNU websites for other information"));
        QTRY_VERIFY(!screen->isLoading());
        // Six centres, the same ones the parser test reads from this fixture.
        QCOMPARE(screen->shownCentres().size(), 6);

        // Finds the visible card whose centre has exactly this title, or returns null.
        const auto card = [screen](const QString& title) -> RegionalCentreCard* {
            for (RegionalCentreCard* shown : visibleChildren<RegionalCentreCard>(screen)) {
                if (shown->centre()->title == title)
                    return shown;
            }
            return nullptr;
        };

        // Sharing before the details arrived.
        RegionalCentreCard* agra = card(QStringLiteral("RC Agra"));
        Q_EMIT agra->shareClicked();
        QCOMPARE(m_platform->share().texts.last(),
                 QStringLiteral("RC Agra\n\nNo details available\n\nWebsite: ") + base() + QStringLiteral("/rc-agra"));

        // Expanding reads the details once.
        Q_EMIT agra->clicked();
        QVERIFY(agra->isExpanded());
        // Expanding shows a spinner until the centre page has been read and its details parsed.
        QVERIFY(agra->detailsSpinner()->isVisible());
        QTRY_VERIFY(agra->centre()->details.has_value());
        QVERIFY(agra->detailsLabel()->isVisible());
        QVERIFY(!agra->detailsSpinner()->isVisible());
        QVERIFY(agra->detailsLabel()->text().startsWith(QStringLiteral("Address:\n12 Main Road, Agra\n\nPhone:")));
        Q_EMIT agra->clicked(); // collapse
        Q_EMIT agra->clicked(); // expand again
        QTest::qWait(50);
        // Collapsing and expanding again reuse the stored details, so only one request reached
        // that page.
        QCOMPARE(requestsFor(*m_server, "/rc-agra"), 1);

        // Searching keeps what was read.
        screen->searchField()->setText(QStringLiteral("ahmed"));
        QTRY_COMPARE(visibleChildren<RegionalCentreCard>(screen).size(), 1);
        // Searching rebuilds the visible cards, and the Agra card comes back still showing its
        // details.
        screen->searchField()->setText(QStringLiteral("agra"));
        QTRY_COMPARE(visibleChildren<RegionalCentreCard>(screen).size(), 1);
        QTRY_VERIFY(card(QStringLiteral("RC Agra")) && card(QStringLiteral("RC Agra"))->detailsLabel()->isVisible());
        // "5" matches two centres, the two that share row number 5.
        screen->searchField()->setText(QStringLiteral("5"));
        QTRY_COMPARE(visibleChildren<RegionalCentreCard>(screen).size(), 2);
        screen->searchField()->clear();
        QTRY_COMPARE(visibleChildren<RegionalCentreCard>(screen).size(), 6);

        // A page answering 404 or without the details element: the spinner stays, nothing logged.
        for (const QString& title : {QStringLiteral("RC Missing Page"), QStringLiteral("RC No Details")}) {
            Q_EMIT card(title)->clicked();
        }
        QTRY_COMPARE(requestsFor(*m_server, "/rc-no-details"), 1);
        QTRY_COMPARE(requestsFor(*m_server, "/rc-missing"), 1);
        QTest::qWait(50);
        // A 404 and a page without details both leave the spinner running.
        QVERIFY(card(QStringLiteral("RC Missing Page"))->detailsSpinner()->isVisible());
        QVERIFY(card(QStringLiteral("RC No Details"))->detailsSpinner()->isVisible());
        QVERIFY(log.startingWith(QStringLiteral("Uncaught failure")).isEmpty());

        // No address at all: the request fails, and the card says the page could not be reached.
        Q_EMIT card(QStringLiteral("RC Without Site"))->clicked();
        // The centre without a site has an empty URL, so its request fails, is logged, and the
        // card shows the unreachable view in place of the spinner.
        QTRY_COMPARE(log.startingWith(QStringLiteral("Error fetching RC details: ")).size(), 1);
        QVERIFY(!card(QStringLiteral("RC Without Site"))->detailsSpinner()->isVisible());
        QVERIFY(card(QStringLiteral("RC Without Site"))
                    ->findChild<QWidget*>(QStringLiteral("centreDetailsUnreachable"))
                    ->isVisible());
        QVERIFY(log.startingWith(QStringLiteral("Uncaught failure")).isEmpty());

        // Open Website follows the address-opening rule.
        Q_EMIT card(QStringLiteral("RC Agra"))->openWebsiteClicked();
        QCOMPARE(m_platform->launcher().launched.last(), QUrl(base() + QStringLiteral("/rc-agra")));
        m_platform->launcher().canLaunchAnswer = false;
        // A refused launch puts the address in the message bar.
        Q_EMIT card(QStringLiteral("RC Bhopal"))->openWebsiteClicked();
        QCOMPARE(messageBarText(screen), QStringLiteral("Could not launch ") + base() + QStringLiteral("/rc-bhopal"));
    }

    void regionalDirectoryFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure"); // the logged description; empty: an empty directory, no failure
        QTest::newRow("status 500") << 500 << QByteArray("<p>down</p>") << "Exception: Failed to load RC data";
        // A page without the directory table gives an empty list and a visible search field, not
        // an error.
        QTest::newRow("no table") << 200 << fixtureBytes(QStringLiteral("alerts.html")) << "";
    }

    void regionalDirectoryFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        LogCapture log;
        serve(*m_server, "/darnu/aboutdarnu/regional/website", status, body);
        auto* screen = open<RCWebsitesScreen>();
        if (failure.isEmpty()) {
            QTRY_VERIFY(!screen->isLoading());
            QVERIFY(screen->allCentres().isEmpty());
            QVERIFY(screen->searchField()->isVisible());
            QVERIFY(log.startingWith(QStringLiteral("Uncaught failure")).isEmpty());
        } else {
            // A 500 is logged once, and the network error view replaces the spinner.
            QTRY_COMPARE(log.startingWith(QStringLiteral("Error fetching RC data: ") + failure).size(), 1);
            QVERIFY(!screen->isLoading());
            QVERIFY(!spinnerShown(screen));
            QCOMPARE(visibleChildren<NetworkErrorView>(screen).size(), 1);
            QVERIFY(log.startingWith(QStringLiteral("Uncaught failure")).isEmpty());
        }
        // The footnote shows in both cases.
        QVERIFY(screen->findChild<Label*>(QStringLiteral("centreFootnote"))->isVisible());
    }
};

// QTEST_MAIN creates a full application, which the widgets in these tests need.
QTEST_MAIN(TestNoticeScreens)
#include "tst_NoticeScreens.moc"

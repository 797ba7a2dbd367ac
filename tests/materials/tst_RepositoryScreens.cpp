/*
 * Exercises the four repository list screens one at a time against a loopback server, mostly
 * through data-driven tables. memberFactory maps a row's member name to a screen class, and open
 * starts the server, shows a fresh Navigator and pushes that screen with the name "BCA" and an
 * address on the server, so each test registers its routes before calling open. The rows cover
 * titles, search labels, card colours, the screen each card opens, empty and failed pages, paging,
 * refresh and search. requestsFor counts hits on a path to show when a screen fetches again and
 * when it does not.
 */
#include "materials/ChaptersScreen.h"
#include "materials/DownloadScreen.h"
#include "materials/EntryCard.h"
#include "materials/SemestersScreen.h"
#include "materials/SubjectsScreen.h"
#include "materials/TopicsScreen.h"
#include "platform/Settings.h"
#include "platform/ui/EmptyState.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/PullToRefresh.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/TitleBar.h"
#include "platform/ui/Tokens.h"
#include "support/Fakes.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"
#include "support/MaterialsTestSupport.h"

#include <QStackedWidget>
#include <QStandardPaths>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

using Factory = std::function<RepositoryListScreen*(const QString& name, const QString& url)>;

// Every list screen is built from the same pair, a display name and the address of the page to
// read.
template <typename T> Factory factory() {
    return [](const QString& name, const QString& url) { return new T(name, url); };
}

// Any other name, "topics" or a misspelling alike, yields a TopicsScreen.
Factory memberFactory(const QString& member) {
    if (member == QLatin1String("semesters"))
        return factory<SemestersScreen>();
    if (member == QLatin1String("subjects"))
        return factory<SubjectsScreen>();
    if (member == QLatin1String("chapters"))
        return factory<ChaptersScreen>();
    return factory<TopicsScreen>();
}

} // namespace

class TestRepositoryScreens : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<Navigator> m_navigator;
    std::unique_ptr<FakePlatform> m_platform;

    // An absolute URL on the loopback server, as the screens receive and report it.
    QString address(const QString& path) const { return m_server->url(path).toString(); }

    // Starts the server, so each route a test needs must be registered before this call; it also
    // replaces the navigator, so each test calls it at most once.
    RepositoryListScreen* open(const QString& member, const QString& path = QStringLiteral("/page")) {
        m_server->start();
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(700, 700);
        m_navigator->show();
        RepositoryListScreen* screen = memberFactory(member)(QStringLiteral("BCA"), address(path));
        m_navigator->push(screen);
        return screen;
    }

    // Counts recorded requests whose path equals the given one exactly.
    int requestsFor(const QByteArray& path) const {
        int count = 0;
        for (const LoopbackServer::Request& request : m_server->requests())
            count += request.path == path ? 1 : 0;
        return count;
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        m_platform = std::make_unique<FakePlatform>();
        m_server = std::make_unique<LoopbackServer>();
        // The base is the repository's scheme and host; scraped links are joined to it as written.
        Settings::setForTesting(QStringLiteral("university.material_repository"), address(QString()));
        AdsService::setInstance(std::make_unique<FakeAdsService>());
    }

    void cleanup() {
        m_navigator.reset();
        m_server.reset();
        AdsService::setInstance(nullptr);
        m_platform.reset();
    }

    // Three levels read the same semesters.html and so share one heading list; each expected card
    // reads as its position and its heading text, so an empty heading still gives "3 " and a
    // heading without a link still gives a card.
    void familyTable_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("shade");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<QString>("nextClass");

        const QStringList headings = {QStringLiteral("1 Semester-1"), QStringLiteral("2 Semester-2"),
                                      QStringLiteral("3 "), QStringLiteral("4 Unit without address"),
                                      QStringLiteral("5 Semester-3 UNIT Review")};
        QTest::newRow("semesters") << QStringLiteral("semesters") << QStringLiteral("semesters.html")
                                   << QStringLiteral("BCA Semesters") << QStringLiteral("Search Semesters")
                                   << Tokens::orange100 << headings << QStringLiteral("SubjectsScreen");
        QTest::newRow("subjects") << QStringLiteral("subjects") << QStringLiteral("semesters.html")
                                  << QStringLiteral("BCA Subjects") << QStringLiteral("Search Subjects")
                                  << Tokens::purple100 << headings << QStringLiteral("ChaptersScreen");
        QTest::newRow("chapters") << QStringLiteral("chapters") << QStringLiteral("semesters.html")
                                  << QStringLiteral("BCA Chapters") << QStringLiteral("Search Chapters")
                                  << Tokens::red100 << headings << QStringLiteral("TopicsScreen");
        // topics.html gives three rows, the second with no text.
        QTest::newRow("topics") << QStringLiteral("topics") << QStringLiteral("topics.html")
                                << QStringLiteral("BCA Topics") << QStringLiteral("Search Topics") << Tokens::blue100
                                << QStringList({QStringLiteral("1 Unit-1 Introduction to C"), QStringLiteral("2 "),
                                                QStringLiteral("3 unit-2 Pointers")})
                                << QStringLiteral("DownloadScreen");
    }

    void familyTable() {
        QFETCH(QString, member);
        QFETCH(QString, fixture);
        QFETCH(QString, title);
        QFETCH(QString, label);
        QFETCH(QColor, shade);
        QFETCH(QStringList, cards);
        QFETCH(QString, nextClass);
        // /handle/123/1 answers the first list entry's link and /handle/123/45 the first topic's
        // link; topic-nopdf.html lets the download screen load without a PDF route.
        servePage(m_server->http(), "/page", 200, materialsFixture(fixture));
        servePage(m_server->http(), "/handle/123/1", 200, materialsFixture(QStringLiteral("semesters.html")));
        servePage(m_server->http(), "/handle/123/45", 200, materialsFixture(QStringLiteral("topic-nopdf.html")));
        RepositoryListScreen* screen = open(member);
        QCOMPARE(screen->findChild<TitleBar*>()->title(), title);
        QCOMPARE(screen->findChild<SearchField*>()->label(), label);
        // Checked straight after the push, before the event loop has delivered any reply.
        QCOMPARE(shownView(screen), QStringLiteral("loadingView"));
        QTRY_VERIFY(!screen->isLoading());
        QTRY_COMPARE(visibleCardTitles(screen), cards);
        const QList<EntryCard*> shown = screen->findChildren<EntryCard*>();
        // Each level gives its cards its own colour from Tokens.
        QCOMPARE(shown.first()->color(), shade);
        // A refresh gesture only where the table says so.
        QCOMPARE(screen->findChild<PullToRefresh*>() != nullptr, member != QLatin1String("topics"));

        shown.first()->clicked();
        Screen* next = m_navigator->top();
        QVERIFY(next != screen);
        QCOMPARE(QString::fromLatin1(next->metaObject()->className()), nextClass);
        // The screen that opens must carry the first entry's title and address unchanged.
        const LinkEntry first = screen->allEntries().first();
        if (auto* list = qobject_cast<RepositoryListScreen*>(next)) {
            QCOMPARE(list->name(), first.title);
            QCOMPARE(list->address(), first.url);
        } else {
            auto* download = qobject_cast<DownloadScreen*>(next);
            QVERIFY(download);
            QCOMPARE(download->title(), QStringLiteral("Unit-1 Introduction to C"));
        }
        // The fixtures' first links come back joined to the repository base as absolute addresses
        // on the loopback server.
        QCOMPARE(first.url, member == QLatin1String("topics") ? address(QStringLiteral("/handle/123/45"))
                                                              : address(QStringLiteral("/handle/123/1")));
    }

    // opensTopics marks the levels where an empty page pushes a TopicsScreen for the same name and
    // address instead of stopping at the empty view.
    void emptyPage_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("opensTopics");
        QTest::addColumn<QString>("emptyText");
        QTest::addColumn<bool>("picture");
        QTest::newRow("semesters") << QStringLiteral("semesters") << QStringLiteral("empty") << false
                                   << QStringLiteral("No semesters found") << true;
        QTest::newRow("subjects") << QStringLiteral("subjects") << QStringLiteral("empty") << true
                                  << QStringLiteral("No subjects found") << true;
        QTest::newRow("chapters") << QStringLiteral("chapters") << QStringLiteral("empty") << true
                                  << QStringLiteral("No chapters found") << true;
        QTest::newRow("topics, no table") << QStringLiteral("topics") << QStringLiteral("empty") << false
                                          << QStringLiteral("No topics found") << false;
        QTest::newRow("topics, one row") << QStringLiteral("topics") << QStringLiteral("topics-single-row.html")
                                         << false << QStringLiteral("No topics found") << false;
    }

    void emptyPage() {
        QFETCH(QString, member);
        QFETCH(QString, page);
        QFETCH(bool, opensTopics);
        QFETCH(QString, emptyText);
        QFETCH(bool, picture);
        // The marker "empty" stands for a page with no list at all; any other value names a
        // fixture file.
        const QByteArray body = page == QLatin1String("empty") ? QByteArray("<html><body><p>Nothing</p></body></html>")
                                                               : materialsFixture(page);
        servePage(m_server->http(), "/page", 200, body);
        RepositoryListScreen* screen = open(member);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(shownView(screen), QStringLiteral("emptyView"));
        QCOMPARE(screen->findChild<EmptyState*>()->text(), emptyText);
        // The first three levels show the picture over a line of text, the topics the text alone.
        QCOMPARE(screen->findChild<QWidget*>(QStringLiteral("emptyStateImage"))->isVisibleTo(screen), picture);
        // The text line shows whenever an empty-state text is expected.
        QCOMPARE(screen->findChild<QWidget*>(QStringLiteral("emptyStateText"))->isVisibleTo(screen),
                 !emptyText.isEmpty());
        if (opensTopics) {
            auto* topics = qobject_cast<TopicsScreen*>(m_navigator->top());
            QVERIFY(topics);
            QCOMPARE(topics->name(), QStringLiteral("BCA"));
            QCOMPARE(topics->address(), address(QStringLiteral("/page")));
            // Two screens: the empty list and the TopicsScreen pushed over it.
            QCOMPARE(m_navigator->depth(), 2);
            // Going back shows the empty picture without another fetch.
            QTRY_COMPARE(requestsFor("/page"), 2);
            m_navigator->pop();
            QTRY_COMPARE(m_navigator->top(), screen);
            QCOMPARE(shownView(screen), QStringLiteral("emptyView"));
            // The pause gives a stray refetch time to appear before the count is checked again.
            QTest::qWait(50);
            QCOMPARE(requestsFor("/page"), 2);
        } else {
            QCOMPARE(m_navigator->depth(), 1);
        }
    }

    // A status of 0 means no server answers at all; topics turn an HTTP error into the empty view
    // with a "Failed to load data" log line, while the other levels show the network error view.
    void failures_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QString>("view");
        QTest::newRow("semesters 404") << QStringLiteral("semesters") << 404
                                       << QStringLiteral("Error fetching semesters: Failed to load semesters")
                                       << QStringLiteral("networkErrorView");
        QTest::newRow("subjects 500") << QStringLiteral("subjects") << 500
                                      << QStringLiteral("Error fetching subjects: Failed to load subjects")
                                      << QStringLiteral("networkErrorView");
        QTest::newRow("chapters 403") << QStringLiteral("chapters") << 403
                                      << QStringLiteral("Error fetching chapters: Failed to load chapters")
                                      << QStringLiteral("networkErrorView");
        QTest::newRow("topics 404") << QStringLiteral("topics") << 404 << QStringLiteral("Failed to load data: 404")
                                    << QStringLiteral("emptyView");
        QTest::newRow("semesters unreachable")
            << QStringLiteral("semesters") << 0 << QStringLiteral("Error fetching semesters: ")
            << QStringLiteral("networkErrorView");
        // "No topics found" would blame the page for a connection that is down.
        QTest::newRow("topics unreachable") << QStringLiteral("topics") << 0 << QStringLiteral("Error fetching data: ")
                                            << QStringLiteral("networkErrorView");
    }

    void failures() {
        QFETCH(QString, member);
        QFETCH(int, status);
        QFETCH(QString, logged);
        QFETCH(QString, view);
        QString path = QStringLiteral("/page");
        if (status == 0) {
            // A server that is gone: no answer at all.
            auto gone = std::make_unique<LoopbackServer>();
            // The repository base points at the dead server too, so links joined to it lead
            // nowhere either.
            Settings::setForTesting(QStringLiteral("university.material_repository"), gone->url(QString()).toString());
            path = gone->url(QStringLiteral("/page")).toString();
            gone.reset();
        } else {
            servePage(m_server->http(), "/page", status, materialsFixture(QStringLiteral("semesters.html")));
        }
        // Created before the screen so that the fetch's log line is caught; each row expects
        // exactly one line with its prefix.
        LogCapture log;
        m_server->start();
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(700, 700);
        m_navigator->show();
        // Unreachable rows pass the dead server's full address; the rest use the live server.
        RepositoryListScreen* screen = memberFactory(member)(QStringLiteral("BCA"), status == 0 ? path : address(path));
        m_navigator->push(screen);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(shownView(screen), view);
        QCOMPARE(log.startingWith(logged).size(), 1);
        QCOMPARE(m_navigator->depth(), 1);
        if (view == QLatin1String("emptyView"))
            QCOMPARE(screen->findChild<EmptyState*>()->text(), QStringLiteral("No topics found"));
    }

    // The second page of a long list fails: the first page's topics show, and the failure is logged.
    void laterTopicsPageFailing() {
        // Any request carrying an offset, that is every page after the first, gets 503.
        m_server->http().Get("/handle/123/40", [](const httplib::Request& request, httplib::Response& response) {
            if (request.has_param("offset")) {
                response.status = 503;
                return;
            }
            response.set_content(materialsFixture(QStringLiteral("topics-paged-1.html")).toStdString(),
                                 "text/html; charset=utf-8");
        });
        LogCapture log;
        RepositoryListScreen* screen = open(QStringLiteral("topics"), QStringLiteral("/handle/123/40"));
        QTRY_VERIFY(!screen->isLoading());
        // Twenty entries, the first page only, still shown as a topics list.
        QCOMPARE(screen->shownEntries().size(), 20);
        QCOMPARE(shownView(screen), QStringLiteral("topicsList"));
        // The log line names the status, the page number and the full address of the page that
        // failed.
        QCOMPARE(log.startingWith(QStringLiteral("Failed to load data: 503 (page 2 of the list, ") +
                                  address(QStringLiteral("/handle/123/40?offset=20")) + QLatin1Char(')'))
                     .size(),
                 1);
    }

    void failedRefreshShowsErrorNotOldList() {
        // Shared and atomic because the handler runs on the server's thread and reads the status
        // the test changes.
        auto status = std::make_shared<std::atomic<int>>(200);
        const QByteArray page = materialsFixture(QStringLiteral("semesters.html"));
        // Copies the shared pointer and the page into the handler, so it stays valid for as long
        // as the server holds it.
        m_server->http().Get("/page", [=](const httplib::Request&, httplib::Response& response) {
            response.status = status->load();
            response.set_content(page.toStdString(), "text/html");
        });
        RepositoryListScreen* screen = open(QStringLiteral("semesters"));
        QTRY_COMPARE(visibleCardTitles(screen).size(), 5);
        status->store(503);
        screen->findChild<PullToRefresh*>()->refresh();
        // The loading view appears at once when the refresh starts.
        QCOMPARE(shownView(screen), QStringLiteral("loadingView"));
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(shownView(screen), QStringLiteral("networkErrorView"));
        // The five old entries stay in memory while the error view covers them; two requests are
        // the first load and the refresh.
        QCOMPARE(screen->allEntries().size(), 5);
        QCOMPARE(requestsFor("/page"), 2);
        // F5 on the error view does nothing.
        QTest::keyClick(m_navigator.get(), Qt::Key_F5);
        QTest::qWait(50);
        QCOMPARE(requestsFor("/page"), 2);
        QCOMPARE(shownView(screen), QStringLiteral("networkErrorView"));
    }

    void searchAndRefresh() {
        servePage(m_server->http(), "/page", 200, materialsFixture(QStringLiteral("semesters.html")));
        RepositoryListScreen* screen = open(QStringLiteral("chapters"));
        QTRY_VERIFY(!screen->isLoading());
        auto* search = screen->findChild<SearchField*>();
        // "unit" matches "Unit without address" and "Semester-3 UNIT Review" regardless of case.
        search->setText(QStringLiteral("unit"));
        // Case-blind, numbered from 1 in the filtered list.
        QTRY_COMPARE(visibleCardTitles(screen), QStringList({QStringLiteral("1 Unit without address"),
                                                             QStringLiteral("2 Semester-3 UNIT Review")}));
        // A refresh shows everything although the field still holds text.
        screen->findChild<PullToRefresh*>()->refresh();
        QTRY_VERIFY(!screen->isLoading());
        QTRY_COMPARE(visibleCardTitles(screen).size(), 5);
        QCOMPARE(search->text(), QStringLiteral("unit"));
        // "UNIT R" matches "UNIT Review" but not "Unit without address", leaving one card
        // renumbered as 1.
        search->setText(QStringLiteral("UNIT R"));
        QTRY_COMPARE(visibleCardTitles(screen), QStringList({QStringLiteral("1 Semester-3 UNIT Review")}));
        search->setText(QStringLiteral("zzz"));
        // With no match the empty view is checked at once, with no retry.
        QCOMPARE(shownView(screen), QStringLiteral("emptyView"));
    }
};

// Defines main for this test class.
QTEST_MAIN(TestRepositoryScreens)
#include "tst_RepositoryScreens.moc"

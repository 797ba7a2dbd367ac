/*
 * Tests the home screen placed at the bottom of a Navigator. They cover how the window width picks
 * between a side rail and a bottom bar and sets the section grid's column count, how destinations
 * are built through the replaceable factories in HomeTargets, and whether choosing one again keeps
 * its screen. They also check how options, drawer items and web links either push screens or go to
 * the platform launcher. Each test builds a HomeFixture, and init and cleanup reset HomeTargets so
 * factories set by one test never reach the next. FakePlatform records launcher queries, launches
 * and shares for the checks.
 */
#include "accounts/IdCardScreen.h"
#include "app/HomeModel.h"
#include "app/HomePage.h"
#include "app/HomeTargets.h"
#include "app/PackageInfo.h"
#include "app/WebLinks.h"
#include "documents/DownloadsPage.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ui/Card.h"
#include "platform/ui/Drawer.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/ResponsiveGrid.h"
#include "platform/ui/Screen.h"
#include "support/AppTestSupport.h"
#include "support/Fakes.h"
#include "support/LogCapture.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A bare Screen that tests return from HomeTargets factories. Its object name and its "detail"
// property show which factory built it and with what arguments; the pdf factory packs the address
// and title into detail as "url|title".
class NamedScreen final : public Screen {
public:
    explicit NamedScreen(const QString& name, const QString& detail = {}) {
        setObjectName(name);
        setProperty("detail", detail);
    }
};

// A window holding a Navigator with a HomePage at its bottom.
struct HomeFixture {
    Navigator navigator;
    // Set in the constructor. The fixture never deletes it itself.
    HomePage* home;
    // The width is set before the push, so the HomePage lays out at that width from the start. The
    // height is fixed at 700. processEvents lets the show and resize events run, so the rail state
    // and the grid columns already match the width when the test reads them.
    explicit HomeFixture(int width = 1000) {
        navigator.resize(width, 700);
        home = new HomePage;
        navigator.push(home);
        navigator.show();
        QCoreApplication::processEvents();
    }
    // processEvents makes sure the home page has handled the new width before the test checks the
    // rail, the index or the rebuilt destination.
    void resize(int width) {
        navigator.resize(width, 700);
        QCoreApplication::processEvents();
    }
    // Looks up the grid by its object name inside the home page only. It returns null if no child
    // has that name.
    ResponsiveGrid* grid() const { return home->findChild<ResponsiveGrid*>(QStringLiteral("sectionGrid2")); }
    // Searches every descendant of the navigator. Pushed screens and the open drawer are therefore
    // found too, and the drawer tests rely on this.
    template <typename T = QWidget> T* find(const QString& name) const { return navigator.findChild<T*>(name); }
};

} // namespace

class TestHomePage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // These settings are the bases that the expected links below are built from. The results and
    // project-status addresses add fixed paths to the website and student-management values, and
    // the share text ends with the store-page value.
    void initTestCase() {
        loadOfflineSettings();
        Settings::setForTesting(QStringLiteral("university.website"), QStringLiteral("https://uni.test"));
        Settings::setForTesting(QStringLiteral("university.student_management"), QStringLiteral("https://sms.test"));
        Settings::setForTesting(QStringLiteral("product.community_group"), QStringLiteral("https://t.test/group"));
        Settings::setForTesting(QStringLiteral("product.store_page"), QStringLiteral("https://apps.test/tavrin"));
    }

    // Assigning a default-constructed HomeTargets drops every factory. This matters because some
    // factories capture locals of the test by reference, such as the counter in
    // destinationsAreBuiltAfreshAndSurviveResizes.
    void init() { HomeTargets::instance() = HomeTargets(); }
    void cleanup() { HomeTargets::instance() = HomeTargets(); }

    // The rail appears from a window width of 600. The columns depend on the width left beside the
    // rail, which the row names give as the window width minus 80. So 680 leaves 600 and keeps 2
    // columns, while 681 leaves 601 and switches to 4. At 599 there is no rail and the bar shows
    // instead.
    void layoutFollowsTheBodyWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("rail");
        QTest::addColumn<int>("columns");
        QTest::newRow("599") << 599 << false << 2;
        QTest::newRow("600") << 600 << true << 2;
        QTest::newRow("680: 600 beside the rail") << 680 << true << 2;
        QTest::newRow("681: 601 beside the rail") << 681 << true << 4;
    }
    // Rail and bottom bar are checked together, so exactly one of them is visible for each width.
    void layoutFollowsTheBodyWidth() {
        QFETCH(int, width);
        QFETCH(bool, rail);
        QFETCH(int, columns);
        HomeFixture f(width);
        QCOMPARE(f.home->width(), width);
        QCOMPARE(f.home->isRailShown(), rail);
        QCOMPARE(f.find(QStringLiteral("homeRail"))->isVisible(), rail);
        QCOMPARE(f.find(QStringLiteral("homeBottomBar"))->isVisible(), !rail);
        QCOMPARE(f.grid()->columnCount(), columns);
    }

    // Each call to the profile factory numbers a new screen by the call count, so the name shows
    // how often destination 3 was built. Selecting it gives profile-1, crossing the breakpoint to
    // 500 rebuilds it as profile-2, and leaving and returning builds profile-3.
    void destinationsAreBuiltAfreshAndSurviveResizes() {
        int built = 0;
        HomeTargets::instance().profile = [&built] {
            return new NamedScreen(QStringLiteral("profile-%1").arg(++built));
        };
        HomeFixture f(1000);
        QCOMPARE(f.home->selectedIndex(), 0);
        QCOMPARE(f.home->currentDestination()->objectName(), QStringLiteral("homeContent"));

        f.home->setSelectedIndex(3);
        QCOMPARE(f.home->currentDestination()->objectName(), QStringLiteral("profile-1"));
        // Shown inside the home screen, not pushed.
        QCOMPARE(f.navigator.depth(), 1);

        // Crossing the breakpoint keeps the index and rebuilds the destination.
        f.resize(500);
        QVERIFY(!f.home->isRailShown());
        QCOMPARE(f.home->selectedIndex(), 3);
        QCOMPARE(f.home->currentDestination()->objectName(), QStringLiteral("profile-2"));

        f.home->setSelectedIndex(0);
        f.home->setSelectedIndex(3);
        QCOMPARE(f.home->currentDestination()->objectName(), QStringLiteral("profile-3"));
        // Waits for deferred deletion of the screens built before, until only the current one
        // remains a child of the home page.
        QTRY_COMPARE(f.home->findChildren<NamedScreen*>().size(), 1);
    }

    // Choosing the shown destination again keeps its screen and whatever the student did there.
    void choosingTheShownDestinationKeepsIt_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("control");
        QTest::newRow("rail") << 1000 << QStringLiteral("rail_");
        QTest::newRow("bottom bar") << 420 << QStringLiteral("bar_");
    }
    // The control name is the prefix followed by the destination's objectName, taken from
    // homeDestinations(). Index 0 is the home content and index 2 is Downloads. After each click,
    // DeferredDelete events are sent at once so that screens dropped with deleteLater are gone and
    // the QPointer checks can see it.
    void choosingTheShownDestinationKeepsIt() {
        QFETCH(int, width);
        QFETCH(QString, control);
        QTemporaryDir documents;
        // The documents folder points at an empty temporary directory before any DownloadsPage is
        // built.
        Paths::setDocumentsDirForTesting(documents.path());
        HomeTargets::instance().downloads = [] { return new DownloadsPage; };
        HomeFixture f(width);
        const QList<HomeDestination> destinations = homeDestinations();
        const auto choose = [&](int index) {
            QTest::mouseClick(f.find(control + destinations[index].objectName), Qt::LeftButton);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };

        // Home: the scroll position stays.
        auto* scroll = qobject_cast<QScrollArea*>(f.home->currentDestination());
        QVERIFY(scroll);
        // The content must scroll more than 200 pixels, or setValue(200) would be clamped and the
        // later comparison would fail for the wrong reason.
        QVERIFY(scroll->verticalScrollBar()->maximum() > 200);
        scroll->verticalScrollBar()->setValue(200);
        QPointer<QWidget> home = f.home->currentDestination();
        choose(0);
        QCOMPARE(f.home->currentDestination(), home.data());
        QCOMPARE(scroll->verticalScrollBar()->value(), 200);

        // Downloads: the search text stays.
        choose(2);
        QPointer<QWidget> downloads = f.home->currentDestination();
        QVERIFY(qobject_cast<DownloadsPage*>(downloads));
        // Moving from home to Downloads destroyed the home screen, which the null QPointer shows.
        QVERIFY(!home);
        auto* search = downloads->findChild<QLineEdit*>(QStringLiteral("searchField"));
        search->setText(QStringLiteral("unit"));
        choose(2);
        QVERIFY(downloads);
        QCOMPARE(f.home->currentDestination(), downloads.data());
        QCOMPARE(search->text(), QStringLiteral("unit"));
        QCOMPARE(f.home->selectedIndex(), 2);

        // Another destination still starts afresh.
        choose(0);
        // Leaving Downloads destroyed it, so going back builds a new page whose search field is
        // empty.
        QVERIFY(!downloads);
        choose(2);
        QCOMPARE(f.home->currentDestination()->findChild<QLineEdit*>(QStringLiteral("searchField"))->text(), QString());
    }

    // The window's back keys and the mouse back button reach the Downloads destination: in selection mode they
    // leave it, and nothing else closes.
    void backActionLeavesDownloadsSelection_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("mouse");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier) << false;
        QTest::newRow("mouse back button") << 0 << 0 << true;
    }
    void backActionLeavesDownloadsSelection() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, mouse);
        QTemporaryDir documents;
        Paths::setDocumentsDirForTesting(documents.path());
        // One empty file in the documents folder gives the Downloads page a file card to
        // long-press.
        QFile file(documents.filePath(QStringLiteral("unit.pdf-tavrin.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        HomeTargets::instance().downloads = [] { return new DownloadsPage; };
        HomeFixture f(1000);
        f.home->setSelectedIndex(2);
        auto* page = qobject_cast<DownloadsPage*>(f.home->currentDestination());
        QVERIFY(page);
        auto* card = page->findChild<Card*>(QStringLiteral("fileCard"));
        QVERIFY(card);
        // Emitting the signal directly enters selection mode without simulating a touch gesture.
        Q_EMIT card->longPressed();
        QVERIFY(page->isSelectionMode());

        // Selection mode draws the list afresh: the key goes to a file card of the list now shown.
        const auto goBack = [&] {
            // The last visible file card is used because cards from an earlier drawing of the list
            // may still be children of the page. The event is sent to a widget inside the page, so
            // it has to travel up to the destination.
            Card* target = nullptr;
            for (Card* shown : page->findChildren<Card*>(QStringLiteral("fileCard")))
                if (shown->isVisible())
                    target = shown;
            // If no card is found, this returns from the lambda only. The test is still marked
            // failed.
            QVERIFY(target);
            if (mouse)
                QTest::mousePress(target, Qt::BackButton);
            else
                QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        };
        goBack();
        QVERIFY(!page->isSelectionMode());
        QCOMPARE(f.home->currentDestination(), page);
        QCOMPARE(f.navigator.depth(), 1);

        // Outside selection mode the home screen stays, as the bottom of the stack always does.
        goBack();
        QCOMPARE(f.navigator.top(), f.home);
        QCOMPARE(f.home->currentDestination(), page);
    }

    // The alerts factory's screen is pushed on top of home, so the depth becomes 2 and the new
    // screen is on top.
    void optionsOpenTheirWiredScreens() {
        HomeTargets::instance().alerts = [] { return new NamedScreen(QStringLiteral("alerts")); };
        HomeFixture f;
        QTest::mouseClick(f.find(QStringLiteral("alertsOption")), Qt::LeftButton);
        QCOMPARE(f.navigator.depth(), 2);
        QCOMPARE(f.navigator.top()->objectName(), QStringLiteral("alerts"));
    }

    // A web option first asks the launcher whether it can open the address and only then launches
    // it. When the answer is no, launched keeps its one earlier entry, a message bar names the
    // address, and nothing is pushed.
    void webOptionsAskTheSystemFirst() {
        FakePlatform platform;
        HomeFixture f;
        QTest::mouseClick(f.find(QStringLiteral("resultsOption")), Qt::LeftButton);
        const QUrl results(QStringLiteral("https://uni.test/darnu/studentzone/results/1"));
        QCOMPARE(platform.launcher().canLaunchQueries, QList<QUrl>{results});
        QCOMPARE(platform.launcher().launched, QList<QUrl>{results});
        QVERIFY(!MessageBar::current(f.home));

        platform.launcher().canLaunchAnswer = false;
        QTest::mouseClick(f.find(QStringLiteral("projectStatusOption")), Qt::LeftButton);
        QCOMPARE(platform.launcher().launched.size(), 1);
        QVERIFY(MessageBar::current(f.home));
        QCOMPARE(MessageBar::current(f.home)->text(),
                 QStringLiteral("Could not launch https://sms.test/changeadmdata/StatusAssignment.asp"));
        QCOMPARE(f.navigator.depth(), 1);
    }

    // The pdf factory records its arguments in detail. An upper-case ".PDF" address still opens
    // the viewer, and the launcher is never asked.
    void pdfAddressesOpenTheViewerWhateverTheirCase() {
        FakePlatform platform;
        HomeTargets::instance().pdf = [](const QString& url, const QString& title) {
            return new NamedScreen(QStringLiteral("pdf"), url + QLatin1Char('|') + title);
        };
        HomeFixture f;
        navigateToWebView(f.home, QStringLiteral("Capital"), QStringLiteral("https://uni.test/Files/NOTICE.PDF"));
        QCOMPARE(f.navigator.depth(), 2);
        QCOMPARE(f.navigator.top()->property("detail").toString(),
                 QStringLiteral("https://uni.test/Files/NOTICE.PDF|Capital"));
        QVERIFY(platform.launcher().canLaunchQueries.isEmpty());
        // The pop leaves home on top again, so the next check reads the prospectus viewer.
        f.navigator.pop();

        QTest::mouseClick(f.find(QStringLiteral("prospectusOption")), Qt::LeftButton);
        QCOMPARE(f.navigator.top()->property("detail").toString(),
                 QStringLiteral("https://uni.test/userfiles/Common-Prospectus-English.pdf|Prospectus 2024"));
        // The prospectus option also opens the viewer and never reaches the launcher at all.
        QVERIFY(platform.launcher().allLaunched.isEmpty());
    }

    void drawerLinksCloseEvenWhenRefused() {
        FakePlatform platform;
        // Every launch now fails. The drawer's group item opens the address externally without a
        // can-launch query, and the failure only reaches the log and shows no message bar.
        platform.launcher().launchSucceeds = false;
        HomeFixture f;
        LogCapture log;
        f.home->openDrawer();
        QPointer<Drawer> drawer = f.home->drawer();
        QVERIFY(drawer);
        QTest::mouseClick(f.find(QStringLiteral("telegramItem")), Qt::LeftButton);
        QCOMPARE(platform.launcher().launchedExternal, QList<QUrl>{QUrl(QStringLiteral("https://t.test/group"))});
        QVERIFY(platform.launcher().canLaunchQueries.isEmpty());
        QVERIFY(log.contains(QStringLiteral("Could not launch https://t.test/group")));
        QVERIFY(!MessageBar::current(f.home));
        // The drawer is destroyed only after event processing, so the check waits until the
        // QPointer turns null.
        QTRY_VERIFY(!drawer);

        f.home->openDrawer();
        drawer = f.home->drawer();
        QTest::mouseClick(f.find(QStringLiteral("shareItem")), Qt::LeftButton);
        // The share item sends one text made of a fixed phrase and the store-page setting, and the
        // drawer closes after it as well.
        QCOMPARE(platform.share().texts, QStringList{QStringLiteral("Check out Tavrin app! https://apps.test/tavrin")});
        QTRY_VERIFY(!drawer);
    }

    void drawerOpensScreensAndShowsTheVersion() {
        HomeTargets::instance().idCard = [] { return new NamedScreen(QStringLiteral("idCard")); };
        HomeFixture f;
        f.home->openDrawer();
        auto* version = f.find<QWidget>(QStringLiteral("drawerVersion"));
        QVERIFY(version);
        // The version label is filled in later, so the check retries. The expected text joins a
        // literal with the TAVRIN_VERSION macro at compile time.
        QTRY_COMPARE(version->property("text").toString(), QStringLiteral("Version: " TAVRIN_VERSION));
        QPointer<Drawer> drawer = f.home->drawer();
        QTest::mouseClick(f.find(QStringLiteral("idCardItem")), Qt::LeftButton);
        QCOMPARE(f.navigator.top()->objectName(), QStringLiteral("idCard"));
        // Opening a screen from the drawer also closes the drawer.
        QTRY_VERIFY(!drawer);
    }

    void telegramBadgeLaunchesTheGroup() {
        FakePlatform platform;
        HomeFixture f;
        QTest::mouseClick(f.find(QStringLiteral("telegramButton")), Qt::LeftButton);
        // The badge on the home screen launches the same group address externally that the drawer
        // item does.
        QCOMPARE(platform.launcher().launchedExternal, QList<QUrl>{QUrl(QStringLiteral("https://t.test/group"))});
    }
};

// QTEST_MAIN creates the application object that the widgets need. The moc include is required
// because the Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(TestHomePage)
#include "tst_HomePage.moc"

#include "accounts/IdCardScreen.h"
#include "app/HomePage.h"
#include "app/HomeTargets.h"
#include "app/PackageInfo.h"
#include "app/WebLinks.h"
#include "platform/Settings.h"
#include "platform/ui/Drawer.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/ResponsiveGrid.h"
#include "platform/ui/Screen.h"
#include "support/AppTestSupport.h"
#include "support/Fakes.h"
#include "support/LogCapture.h"

#include <QAbstractButton>
#include <QTest>

namespace {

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
    HomePage* home;
    explicit HomeFixture(int width = 1000) {
        navigator.resize(width, 700);
        home = new HomePage;
        navigator.push(home);
        navigator.show();
        QCoreApplication::processEvents();
    }
    void resize(int width) {
        navigator.resize(width, 700);
        QCoreApplication::processEvents();
    }
    ResponsiveGrid* grid() const { return home->findChild<ResponsiveGrid*>(QStringLiteral("sectionGrid2")); }
    template <typename T = QWidget> T* find(const QString& name) const { return navigator.findChild<T*>(name); }
};

} // namespace

class TestHomePage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        loadOfflineSettings();
        Settings::setForTesting(QStringLiteral("university.website"), QStringLiteral("https://uni.test"));
        Settings::setForTesting(QStringLiteral("university.student_management"), QStringLiteral("https://sms.test"));
        Settings::setForTesting(QStringLiteral("product.community_group"), QStringLiteral("https://t.test/group"));
        Settings::setForTesting(QStringLiteral("product.store_page"), QStringLiteral("https://apps.test/tavrin"));
    }

    void init() { HomeTargets::instance() = HomeTargets(); }
    void cleanup() { HomeTargets::instance() = HomeTargets(); }

    void layoutFollowsTheBodyWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("rail");
        QTest::addColumn<int>("columns");
        QTest::newRow("599") << 599 << false << 2;
        QTest::newRow("600") << 600 << true << 2;
        QTest::newRow("680: 600 beside the rail") << 680 << true << 2;
        QTest::newRow("681: 601 beside the rail") << 681 << true << 4;
    }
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
        QTRY_COMPARE(f.home->findChildren<NamedScreen*>().size(), 1);
    }

    void optionsOpenTheirWiredScreens() {
        HomeTargets::instance().alerts = [] { return new NamedScreen(QStringLiteral("alerts")); };
        HomeFixture f;
        QTest::mouseClick(f.find(QStringLiteral("alertsOption")), Qt::LeftButton);
        QCOMPARE(f.navigator.depth(), 2);
        QCOMPARE(f.navigator.top()->objectName(), QStringLiteral("alerts"));
    }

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
        f.navigator.pop();

        QTest::mouseClick(f.find(QStringLiteral("prospectusOption")), Qt::LeftButton);
        QCOMPARE(f.navigator.top()->property("detail").toString(),
                 QStringLiteral("https://uni.test/userfiles/Common-Prospectus-English.pdf|Prospectus 2024"));
        QVERIFY(platform.launcher().allLaunched.isEmpty());
    }

    void drawerLinksCloseEvenWhenRefused() {
        FakePlatform platform;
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
        QTRY_VERIFY(!drawer);

        f.home->openDrawer();
        drawer = f.home->drawer();
        QTest::mouseClick(f.find(QStringLiteral("shareItem")), Qt::LeftButton);
        QCOMPARE(platform.share().texts, QStringList{QStringLiteral("Check out Tavrin app! https://apps.test/tavrin")});
        QTRY_VERIFY(!drawer);
    }

    void drawerOpensScreensAndShowsTheVersion() {
        HomeTargets::instance().idCard = [] { return new NamedScreen(QStringLiteral("idCard")); };
        HomeFixture f;
        f.home->openDrawer();
        auto* version = f.find<QWidget>(QStringLiteral("drawerVersion"));
        QVERIFY(version);
        QTRY_COMPARE(version->property("text").toString(), QStringLiteral("Version: " TAVRIN_VERSION));
        QPointer<Drawer> drawer = f.home->drawer();
        QTest::mouseClick(f.find(QStringLiteral("idCardItem")), Qt::LeftButton);
        QCOMPARE(f.navigator.top()->objectName(), QStringLiteral("idCard"));
        QTRY_VERIFY(!drawer);
    }

    void telegramBadgeLaunchesTheGroup() {
        FakePlatform platform;
        HomeFixture f;
        QTest::mouseClick(f.find(QStringLiteral("telegramButton")), Qt::LeftButton);
        QCOMPARE(platform.launcher().launchedExternal, QList<QUrl>{QUrl(QStringLiteral("https://t.test/group"))});
    }
};

QTEST_MAIN(TestHomePage)
#include "tst_HomePage.moc"

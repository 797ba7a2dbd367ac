/*
 * Tests the information screens, each pushed into a Navigator. FAQ cards start collapsed every
 * time the screen opens and toggle one by one. About shows a loading version until PackageInfo
 * answers. A refused launch of the community group only reaches the log, and the ID card button
 * asks the launcher before opening the admission portal. FakePlatform records the launcher calls.
 */
#include "accounts/IdCardScreen.h"
#include "app/AboutScreen.h"
#include "app/FAQScreen.h"
#include "app/PackageInfo.h"
#include "platform/Settings.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/Navigator.h"
#include "support/Fakes.h"
#include "support/LogCapture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QStandardPaths>
#include <QTest>

class TestInfoScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // Test mode is turned on before Settings::load, so any files found through QStandardPaths
        // come from the test locations and not the user's own.
        QStandardPaths::setTestModeEnabled(true);
        Settings::load();
        Settings::setForTesting(QStringLiteral("product.community_group"), QStringLiteral("https://t.test/group"));
        Settings::setForTesting(QStringLiteral("university.admission_portal"), QStringLiteral("https://adm.test"));
        Settings::setForTesting(QStringLiteral("university.website"), QStringLiteral("https://uni.test"));
    }
    // Resetting to an empty source restores the default. Without this, the source that never
    // answers would stay in place for later tests.
    void cleanup() { PackageInfo::setSourceForTesting({}); }

    void faqCardsAreCollapsedOnEveryOpen() {
        Navigator navigator;
        navigator.resize(800, 700);
        auto* faq = new FAQScreen;
        navigator.push(faq);
        navigator.show();
        // The FAQ has 18 cards.
        QCOMPARE(faq->cards().size(), 18);
        for (FAQCard* card : faq->cards())
            QVERIFY(!card->isExpanded());

        FAQCard* second = faq->cards().at(1);
        QWidget* answer = second->findChild<QWidget*>(QStringLiteral("answerBand"));
        QVERIFY(!answer->isVisible());
        QTest::mouseClick(second, Qt::LeftButton);
        QVERIFY(second->isExpanded());
        QVERIFY(answer->isVisible());
        QTest::mouseClick(faq->cards().at(4), Qt::LeftButton);
        QVERIFY(second->isExpanded()); // each card opens and closes by itself
        QTest::mouseClick(second, Qt::LeftButton);
        QVERIFY(!second->isExpanded());

        // After the pop, a new FAQScreen is pushed; each open builds a new screen whose cards
        // start collapsed.
        navigator.pop();
        auto* again = new FAQScreen;
        navigator.push(again);
        for (FAQCard* card : again->cards())
            QVERIFY(!card->isExpanded());
    }

    void aboutShowsLoadingUntilTheVersionArrives() {
        // The source drops the Done callback and never calls it, so the label must stay at its
        // loading text. qWait gives any answer time to arrive.
        PackageInfo::setSourceForTesting([](QObject*, const PackageInfo::Done&) {}); // never answers
        Navigator navigator;
        auto* about = new AboutScreen;
        navigator.push(about);
        QTest::qWait(20);
        auto* version = about->findChild<QLabel*>(QStringLiteral("aboutVersion"));
        QCOMPARE(version->text(), QStringLiteral("Version Loading..."));

        // With the default source the version does arrive, so a second screen shows it.
        PackageInfo::setSourceForTesting({});
        auto* second = new AboutScreen;
        navigator.push(second);
        QTRY_COMPARE(second->findChild<QLabel*>(QStringLiteral("aboutVersion"))->text(),
                     QStringLiteral("Version " TAVRIN_VERSION));
        QVERIFY(second->findChild<QLabel*>(QStringLiteral("teamSectionBody"))
                    ->text()
                    .endsWith(QStringLiteral("which can be found at https://uni.test ")));
    }

    void aboutTelegramRefusalOnlyReachesTheLog() {
        FakePlatform platform;
        platform.launcher().launchSucceeds = false;
        LogCapture log;
        Navigator navigator;
        auto* about = new AboutScreen;
        navigator.push(about);
        QTest::mouseClick(about->findChild<QAbstractButton*>(QStringLiteral("aboutTelegramButton")), Qt::LeftButton);
        QCOMPARE(platform.launcher().launchedExternal, QList<QUrl>{QUrl(QStringLiteral("https://t.test/group"))});
        QVERIFY(log.contains(QStringLiteral("Could not launch https://t.test/group")));
        QVERIFY(!MessageBar::current(about));
    }

    // The first click asks the launcher and then opens the portal. With the answer set to no, the
    // second click launches nothing, shows a message bar naming the address, and leaves the screen
    // on top.
    void idCardButtonOpensThePortalOrSaysWhyNot() {
        FakePlatform platform;
        Navigator navigator;
        navigator.push(new IdCardScreen);
        auto* screen = qobject_cast<IdCardScreen*>(navigator.top());
        QVERIFY(screen);
        auto* button = screen->findChild<QAbstractButton*>(QStringLiteral("downloadIdCardButton"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(platform.launcher().launched, QList<QUrl>{QUrl(QStringLiteral("https://adm.test"))});

        platform.launcher().canLaunchAnswer = false;
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(platform.launcher().launched.size(), 1);
        QVERIFY(MessageBar::current(screen));
        QCOMPARE(MessageBar::current(screen)->text(), QStringLiteral("Could not launch https://adm.test"));
        QCOMPARE(navigator.top(), screen);
    }
};

QTEST_MAIN(TestInfoScreens)
#include "tst_InfoScreens.moc"

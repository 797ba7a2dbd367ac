/*
 * Tests the house-ads path end to end: the feed parser and unit filter on their own, then
 * HouseAdsService against a loopback HTTP server, then the banner, interstitial and
 * download-screen widgets it produces. Each test gets a fresh fake platform, server and service
 * from init(), and cleanup() tears them down in a fixed order. Tests that talk HTTP call serve()
 * first, which registers the feed and pictures, starts the server and points the "ads.feed"
 * setting at it. The helpers loadAd() and showInterstitial() turn the service's callbacks into
 * plain return values by spinning the event loop until an answer arrives.
 */
#include "materials/AdFeed.h"
#include "materials/DownloadScreen.h"
#include "materials/HouseAdsService.h"
#include "materials/HouseBanner.h"
#include "materials/InterstitialView.h"
#include "platform/HttpClient.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ui/IconButton.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/Navigator.h"
#include "support/Fakes.h"
#include "support/HostileAddresses.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"
#include "support/MaterialsTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {

// Encodes a solid-colour ARGB32 image of the given size as PNG bytes; the tests check only the
// decoded size, e.g. 640x100 for banners and 600x800 for the interstitial.
QByteArray png(const QSize& size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(0x3F, 0x51, 0xB5));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// "unit image target text" of each ad, one per line, to compare a parsed list in one go.
QString describe(const QList<HouseAd>& ads) {
    QStringList lines;
    for (const HouseAd& ad : ads)
        lines << QStringList{ad.unit, ad.image.toString(), ad.target.toString(), ad.text}.join(QLatin1Char(' '));
    return lines.join(QLatin1Char('\n'));
}

// Pastes the four values into a JSON object with no escaping, so each value lands in the feed
// exactly as written, empty strings and hostile addresses included.
QByteArray entry(const char* unit, const char* image, const char* target, const char* text) {
    return QByteArray(R"({"unit": ")") + unit + R"(", "image": ")" + image + R"(", "target": ")" + target +
           R"(", "text": ")" + text + R"("})";
}

} // namespace

class TestHouseAds : public QObject {
    Q_OBJECT
private:
    // All four are created in init() and released in cleanup(), so no test sees another's server,
    // settings target or widgets.
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<Navigator> m_navigator;
    std::unique_ptr<HouseAdsService> m_service;

    // A feed with two banners for "banner-unit", one for another unit and one interstitial for
    // "interstitial-unit". Its addresses name the host "SERVER", which serve() points at the loopback server
    // (the data tables are built before any server exists).
    static QByteArray feed() {
        // The two "banner-unit" entries have an "other-unit" entry between them, and the
        // turn-taking test relies on this order: "Study planner" first, then "Exam timer".
        return R"({"banners": [)" +
               entry("banner-unit", "http://SERVER/ads/one.png", "http://SERVER/go/one", "Study planner, sample ad") +
               ", " + entry("other-unit", "http://SERVER/ads/one.png", "http://SERVER/go/other", "Another unit") +
               ", " +
               entry("banner-unit", "http://SERVER/ads/two.png", "http://SERVER/go/two", "Exam timer, sample ad") +
               R"(], "interstitials": [)" +
               entry("interstitial-unit", "http://SERVER/ads/big.png", "http://SERVER/go/big",
                     "Revision week, sample ad") +
               "]}";
    }

    // The feed body is patched before being served so its "SERVER" addresses reach this server;
    // feedStatus lets failure rows answer the feed with 404. The same small PNG backs one.png and
    // two.png, and gone.png always answers 404 so a feed can name a missing picture.
    void serve(QByteArray feedBody, int feedStatus = 200) {
        feedBody.replace("http://SERVER", m_server->url(QString()).toString().toUtf8());
        servePage(m_server->http(), "/feed.json", feedStatus, feedBody, "application/json");
        const QByteArray small = png(QSize(640, 100));
        const QByteArray big = png(QSize(600, 800));
        servePage(m_server->http(), "/ads/one.png", 200, small, "image/png");
        servePage(m_server->http(), "/ads/two.png", 200, small, "image/png");
        servePage(m_server->http(), "/ads/big.png", 200, big, "image/png");
        servePage(m_server->http(), "/ads/gone.png", 404, "gone", "text/plain");
        m_server->start();
        // The setting is written last, after the server has started, so the service only ever sees
        // a feed address that can answer.
        Settings::setForTesting(QStringLiteral("ads.feed"), m_server->url(QStringLiteral("/feed.json")).toString());
    }

    // Replaces any earlier navigator with a new 900x700 window and shows it, because the
    // visibility and focus checks below need a shown top-level widget.
    Navigator* navigator() {
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(900, 700);
        m_navigator->show();
        return m_navigator.get();
    }

    // Loads one ad through the provider and waits for its answer.
    struct Answer {
        // On failure ad is empty and error holds the service's message; image is the decoded
        // picture on success.
        std::optional<HouseAd> ad;
        QImage image;
        QString error;
    };
    Answer loadAd(HouseAdsService::Kind kind, const QString& unit) {
        // The callback writes into answer by reference, so the wait below spins the event loop
        // until it has run; context is a local object handed to the service as the call's context.
        QObject context;
        std::optional<Answer> answer;
        m_service->loadAd(kind, unit, &context,
                          [&answer](const std::optional<HouseAd>& ad, const QImage& image, const QString& error) {
                              answer = Answer{ad, image, error};
                          });
        // After ten seconds without a callback the helper reports "no answer" instead, so callers
        // fail with that text rather than hanging.
        if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 10000))
            return Answer{std::nullopt, {}, QStringLiteral("no answer")};
        return *answer;
    }

    // Pushes a fresh Screen, asks for the "interstitial-unit" ad and shows it over that screen.
    // The ad is stored in the caller's holder so the caller controls how long it lives; resetting
    // it is one of the ways the view closes. Returns nullptr on timeout or when no ad came back.
    InterstitialView* showInterstitial(std::unique_ptr<InterstitialAd>& holder) {
        auto* screen = new Screen;
        navigator()->push(screen);
        bool answered = false;
        m_service->loadInterstitial(QStringLiteral("interstitial-unit"), screen,
                                    [&](std::unique_ptr<InterstitialAd> ad, const QString&) {
                                        holder = std::move(ad);
                                        answered = true;
                                    });
        if (!QTest::qWaitFor([&answered] { return answered; }, 10000) || !holder)
            return nullptr;
        holder->show(screen);
        return m_navigator->findChild<InterstitialView*>();
    }

private Q_SLOTS:
    // With test mode on, QStandardPaths points at test directories, so the cache cleared in init()
    // is not the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        // Removes pictures an earlier test may have cached, so each test loads them from its own
        // server.
        QDir(Paths::cacheDir() + QStringLiteral("/images")).removeRecursively();
        m_platform = std::make_unique<FakePlatform>();
        m_server = std::make_unique<LoopbackServer>();
        m_service = std::make_unique<HouseAdsService>();
        // Starts every test with no feed configured; serve() or failures() fills it in when
        // needed.
        Settings::setForTesting(QStringLiteral("ads.feed"), QString());
    }

    // The navigator goes first so its ad widgets are gone before the service that made them. The
    // shared client's cached connections are dropped before the server is destroyed, so a later
    // test does not try to reuse a connection to this server's port.
    void cleanup() {
        m_navigator.reset();
        m_service.reset();
        HttpClient::shared().manager().clearConnectionCache();
        m_server.reset();
        m_platform.reset();
    }

    // ---- The feed ----

    void parseFeed_data() {
        // Each row gives a JSON feed and the expected describe() text for its banner and
        // interstitial lists.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("banners");
        QTest::addColumn<QString>("interstitials");
        QTest::newRow("both lists") << QByteArray(R"({"banners": [)" +
                                                  entry("b", "https://ads.test/b.png", "https://ads.test/b", "Ad B") +
                                                  R"(], "interstitials": [)" +
                                                  entry("i", "http://ads.test/i.png", "http://ads.test/i?x=1", "Ad I") +
                                                  "]}")
                                    << "b https://ads.test/b.png https://ads.test/b Ad B"
                                    << "i http://ads.test/i.png http://ads.test/i?x=1 Ad I";
        QTest::newRow("no lists") << QByteArray(R"({"version": 2})") << ""
                                  << "";
        QTest::newRow("lists of another kind")
            << QByteArray(R"({"banners": {"unit": "b"}, "interstitials": "none"})") << ""
            << "";
        // Non-objects, an entry lacking "text", an empty unit, an empty image and whitespace-only
        // text are all dropped; surrounding spaces in " Kept " are trimmed to "Kept".
        QTest::newRow("entries without what they need are left out")
            << QByteArray(
                   R"({"banners": [3, "ad", null, {"unit": "b", "image": "https://a.test/p.png", "target": "https://a.test"},)" +
                   entry("", "https://a.test/p.png", "https://a.test", "No unit") + ", " +
                   entry("b", "", "https://a.test", "No picture") + ", " +
                   entry("b", "https://a.test/p.png", "https://a.test", "  ") + ", " +
                   entry("b", "https://a.test/p.png", "https://a.test", " Kept ") + "]}")
            << "b https://a.test/p.png https://a.test Kept"
            << "";
        QTest::newRow("only web addresses")
            << QByteArray(R"({"banners": [)" + entry("b", "file:///etc/p.png", "https://a.test", "File picture") +
                          ", " + entry("b", "https://a.test/p.png", "javascript:alert(1)", "Script target") + ", " +
                          entry("b", "https://a.test/p.png", "/relative", "Relative target") + ", " +
                          entry("b", "https://a.test/p.png", "mailto:x@a.test", "Mail target") + ", " +
                          entry("b", "HTTPS://a.test/p.png", "https://a.test/x", "Web") + "]}")
            << "b https://a.test/p.png https://a.test/x Web"
            << "";
        // Every address in the hostile list must be dropped both as a banner picture and as an
        // interstitial target, leaving both lists empty.
        for (const HostileAddress& hostile : hostileAddresses()) {
            const QByteArray address = hostile.address.toUtf8();
            QTest::addRow("picture: %s", hostile.name)
                << QByteArray(R"({"banners": [)" + entry("b", address.constData(), "https://a.test", "Ad") + "]}") << ""
                << "";
            QTest::addRow("target: %s", hostile.name)
                << QByteArray(R"({"interstitials": [)" + entry("i", "https://a.test/p.png", address.constData(), "Ad") +
                              "]}")
                << ""
                << "";
        }
    }
    // A feed whose lists are missing or of the wrong type still parses; only its entries are
    // dropped.
    void parseFeed() {
        QFETCH(QByteArray, json);
        QFETCH(QString, banners);
        QFETCH(QString, interstitials);
        QString error;
        const std::optional<AdFeed> feed = parseAdFeed(json, &error);
        QVERIFY2(feed, qPrintable(error));
        QCOMPARE(describe(feed->banners), banners);
        QCOMPARE(describe(feed->interstitials), interstitials);
    }

    // A top-level array, non-JSON text, an empty body and 50000 levels of nested brackets must all
    // fail with a non-empty message rather than yield a feed.
    void feedThatIsNoFeed_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("an array") << QByteArray(R"([{"banners": []}])");
        QTest::newRow("not JSON") << QByteArray("<html>Sign in to the Wi-Fi</html>");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("nested without end")
            << QByteArray(R"({"banners": )") + QByteArray(50000, '[') + QByteArray(50000, ']') + "}";
    }
    void feedThatIsNoFeed() {
        QFETCH(QByteArray, json);
        QString error;
        QVERIFY(!parseAdFeed(json, &error));
        QVERIFY(!error.isEmpty());
    }

    // b differs from a only by unit, c only by text, so the checks show units match exactly and by
    // case, entries keep their list order, and same-unit entries are all kept.
    void unitChoosesEntries() {
        const HouseAd a{QStringLiteral("u1"), QUrl(QStringLiteral("https://a.test/a.png")),
                        QUrl(QStringLiteral("https://a.test/a")), QStringLiteral("A")};
        HouseAd b = a;
        b.unit = QStringLiteral("u2");
        HouseAd c = a;
        c.text = QStringLiteral("C");
        QCOMPARE(adsServing({a, b, c}, QStringLiteral("u1")), QList<HouseAd>({a, c}));
        QCOMPARE(adsServing({a, b, c}, QStringLiteral("u2")), QList<HouseAd>({b}));
        QVERIFY(adsServing({a, b, c}, QStringLiteral("U1")).isEmpty());
    }

    // ---- Over HTTP ----

    void entriesOfAUnitTakeTurns() {
        // Three loads of "banner-unit" give the first entry, then the second, then the first
        // again: the "other-unit" entry between them is never served, and the picture is the
        // 640x100 PNG.
        serve(feed());
        QStringList served;
        for (int i = 0; i < 3; ++i) {
            const Answer answer = loadAd(HouseAdsService::Kind::Banner, QStringLiteral("banner-unit"));
            QVERIFY2(answer.ad, qPrintable(answer.error));
            served << answer.ad->text;
            QCOMPARE(answer.image.size(), QSize(640, 100));
        }
        QCOMPARE(served,
                 QStringList({QStringLiteral("Study planner, sample ad"), QStringLiteral("Exam timer, sample ad"),
                              QStringLiteral("Study planner, sample ad")}));
        const Answer interstitial = loadAd(HouseAdsService::Kind::Interstitial, QStringLiteral("interstitial-unit"));
        QVERIFY2(interstitial.ad, qPrintable(interstitial.error));
        // The target's "SERVER" host was rewritten by serve(), so it must equal this server's
        // "/go/big".
        QCOMPARE(interstitial.ad->target, m_server->url(QStringLiteral("/go/big")));
        QCOMPARE(interstitial.image.size(), QSize(600, 800));
    }

    void failures_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("unit");
        // An empty value means no feed is configured, and any other value is used as the feed
        // address as written.
        QTest::addColumn<QString>("feedSetting"); // "serve": the feed on the loopback server
        QTest::addColumn<QByteArray>("feedBody");
        QTest::addColumn<int>("feedStatus");
        QTest::addColumn<QString>("error");
        // Kinds are stored as int because the enum is not registered for QTest data columns;
        // failures() casts them back.
        const int banner = int(HouseAdsService::Kind::Banner);
        const int interstitial = int(HouseAdsService::Kind::Interstitial);
        QTest::newRow("no banner unit") << banner << ""
                                        << "serve" << feed() << 200
                                        << "No ad unit is configured (ads.banner_unit is empty)";
        // A unit of a single space counts as no unit, just like an empty one.
        QTest::newRow("no interstitial unit")
            << interstitial << " "
            << "serve" << feed() << 200 << "No ad unit is configured (ads.interstitial_unit is empty)";
        QTest::newRow("no feed") << banner << "banner-unit"
                                 << "" << QByteArray() << 200 << "No ad feed is configured (ads.feed is empty)";
        QTest::newRow("feed not found") << banner << "banner-unit"
                                        << "serve" << QByteArray("gone") << 404
                                        << "The ad feed could not be read: HTTP status 404";
        QTest::newRow("feed not JSON") << interstitial << "interstitial-unit"
                                       << "serve" << QByteArray("<html>") << 200 << "The ad feed could not be read: ";
        // 300 * 1024 = 307200 bytes of spaces, which must be refused as too large before any JSON
        // is read.
        QTest::newRow("feed too large") << banner << "banner-unit"
                                        << "serve" << QByteArray(300LL * 1024, ' ') << 200
                                        << "The ad feed could not be read: ";
        // The unit exists in the feed, but only under the other kind, so the lookup is by kind as
        // well as by unit.
        QTest::newRow("no entry for the unit")
            << banner << "interstitial-unit"
            << "serve" << feed() << 200 << "The ad feed has no banner for the ad unit \"interstitial-unit\"";
        QTest::newRow("no interstitial entry")
            << interstitial << "banner-unit"
            << "serve" << feed() << 200 << "The ad feed has no interstitial for the ad unit \"banner-unit\"";
        QTest::newRow("picture not found")
            << banner << "banner-unit"
            << "serve"
            << QByteArray(R"({"banners": [)" +
                          entry("banner-unit", "http://SERVER/ads/gone.png", "https://a.test", "Gone") + "]}")
            << 200 << "The ad's picture could not be loaded: HTTP status 404";
        // Port 1 on the loopback address is used as a feed address that gives no answer; the error
        // must still start with the "could not be read" prefix.
        QTest::newRow("feed server unreachable")
            << banner << "banner-unit"
            << "http://127.0.0.1:1/feed.json" << QByteArray() << 200 << "The ad feed could not be read: ";
    }
    void failures() {
        QFETCH(int, kind);
        QFETCH(QString, unit);
        QFETCH(QString, feedSetting);
        QFETCH(QByteArray, feedBody);
        QFETCH(int, feedStatus);
        QFETCH(QString, error);
        if (feedSetting == QLatin1String("serve")) {
            serve(feedBody, feedStatus);
        } else {
            // The server is started even when the feed points elsewhere, so requestCount() can
            // show that no request reached it.
            m_server->start();
            Settings::setForTesting(QStringLiteral("ads.feed"), feedSetting);
        }
        const qsizetype before = m_server->requestCount();
        const Answer answer = loadAd(HouseAdsService::Kind(kind), unit);
        QVERIFY(!answer.ad);
        // Expected messages are prefixes, because the rows ending in ": " leave the network or
        // parser's reason unspecified.
        QVERIFY2(answer.error.startsWith(error), qPrintable(answer.error));
        // Any message must be longer than the bare "could not be read: " prefix, so every error
        // carries some reason after it.
        QVERIFY(answer.error.size() > QStringLiteral("The ad feed could not be read: ").size());
        // With no feed or no unit configured, the service must fail before sending any request.
        if (feedSetting.isEmpty() || unit.trimmed().isEmpty())
            QCOMPARE(m_server->requestCount(), before);
    }

    // A banner draws its 640x100 picture in a 320x50 button, appears to a screen reader as one
    // pressable button named by the ad's text, and opens its target in an external app on a click
    // or on Return.
    void bannerShowsItsPictureAndOpensItsTarget() {
        serve(feed());
        auto* parent = new Screen;
        navigator()->push(parent);
        BannerAd* banner = m_service->createBanner(QStringLiteral("banner-unit"), parent);
        QSignalSpy loaded(banner, &BannerAd::loaded);
        banner->load();
        QVERIFY(loaded.wait());
        // 640x100 picture versus 320x50 widget: the picture is shown at half its pixel size.
        QCOMPARE(banner->size(), QSize(320, 50));
        auto* button = banner->findChild<ImageButton*>();
        QCOMPARE(button->image().size(), QSize(640, 100));
        QCOMPARE(button->size(), QSize(320, 50));
        // A screen reader hears one button named by the ad's text.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Study planner, sample ad"));
        QCOMPARE(accessible->childCount(), 0);
        QVERIFY(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

        QTest::mouseClick(button, Qt::LeftButton);
        // The fake platform's launcher records external opens, so exactly one open of "/go/one"
        // proves the click reached the first banner's target.
        QCOMPARE(m_platform->launcher().launchedExternal, QList<QUrl>({m_server->url(QStringLiteral("/go/one"))}));
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(m_platform->launcher().launchedExternal.size(), 2);
    }

    // The interstitial fills the navigator, keeps Tab focus between its close and picture buttons,
    // is announced as a modal "Advertisement" dialog, opens its target on Return without closing,
    // and closes on Escape while the screen under it stays.
    void interstitialIsModal() {
        serve(feed());
        std::unique_ptr<InterstitialAd> ad;
        // QPointer turns null once the view is deleted, which the later checks use to see it
        // close.
        QPointer<InterstitialView> view = showInterstitial(ad);
        QVERIFY(view);
        QVERIFY(view->isVisible());
        QCOMPARE(view->geometry(), m_navigator->rect());
        // Focus starts on the close button; Tab and Shift+Tab stay inside.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(view->closeButton()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(view->imageButton()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(view->closeButton()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(view->imageButton()));

        // What a screen reader meets: a modal dialog, a close button and the ad, named as a person would.
        QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(view.data());
        QCOMPARE(dialog->role(), QAccessible::Dialog);
        QVERIFY(dialog->state().modal);
        QCOMPARE(dialog->text(QAccessible::Name), QStringLiteral("Advertisement"));
        QCOMPARE(QAccessible::queryAccessibleInterface(view->closeButton())->text(QAccessible::Name),
                 QStringLiteral("Close advertisement"));
        QCOMPARE(QAccessible::queryAccessibleInterface(view->imageButton())->text(QAccessible::Name),
                 QStringLiteral("Revision week, sample ad"));

        // Enter on the picture opens the target; the ad stays until it is closed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(m_platform->launcher().launchedExternal, QList<QUrl>({m_server->url(QStringLiteral("/go/big"))}));
        QVERIFY(view && !view->isClosing());

        // Escape closes the advertisement only: the screen under it stays.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!view);
        // A depth of 1 means only the Screen pushed by showInterstitial() remains; Escape did not
        // pop it.
        QCOMPARE(m_navigator->depth(), 1);
    }

    // Clicking the close button deletes the view; for a second ad, releasing the InterstitialAd
    // alone also deletes its view.
    void interstitialClosesWithItsButtonOrItsRelease() {
        serve(feed());
        std::unique_ptr<InterstitialAd> first;
        QPointer<InterstitialView> view = showInterstitial(first);
        QVERIFY(view);
        view->closeButton()->click();
        QTRY_VERIFY(!view);

        std::unique_ptr<InterstitialAd> second;
        view = showInterstitial(second);
        QVERIFY(view);
        second.reset();
        QTRY_VERIFY(!view);
    }

    // ---- On the download screen, with the desktop provider ----

    void downloadScreenShowsHouseAds() {
        // The topic page uses the no-PDF fixture, and both ad units come from settings, so the
        // screen loads a banner and an interstitial through the house-ads feed.
        serve(feed());
        servePage(m_server->http(), "/topic", 200, materialsFixture(QStringLiteral("topic-nopdf.html")));
        // Clears the shared ads service before the screen is built and again at the end, so this
        // test neither inherits an instance nor leaves one behind.
        AdsService::setInstance(nullptr);
        Settings::setForTesting(QStringLiteral("ads.banner_unit"), QStringLiteral("banner-unit"));
        Settings::setForTesting(QStringLiteral("ads.interstitial_unit"), QStringLiteral("interstitial-unit"));
        auto* screen = new DownloadScreen(QStringLiteral("Unit 1"), m_server->url(QStringLiteral("/topic")).toString());
        navigator()->push(screen);
        QTRY_VERIFY(screen->isBannerReady());
        auto* box = screen->findChild<QWidget*>(QStringLiteral("bannerBox"));
        QVERIFY(box->isVisible());
        // The banner box takes the banner's 320x50 size, as in the banner test.
        QCOMPARE(box->size(), QSize(320, 50));
        QVERIFY(box->findChild<ImageButton*>()->isVisible());
        QTRY_VERIFY(screen->isInterstitialReady());
        auto* view = m_navigator->findChild<InterstitialView*>();
        QVERIFY(view && view->isVisible());
        // back() closes the interstitial first; the download screen must remain on top afterwards.
        m_navigator->back();
        QTRY_VERIFY(!m_navigator->findChild<InterstitialView*>());
        QCOMPARE(m_navigator->top(), screen);
        AdsService::setInstance(nullptr);
    }
};

QTEST_MAIN(TestHouseAds)
#include "tst_HouseAds.moc"

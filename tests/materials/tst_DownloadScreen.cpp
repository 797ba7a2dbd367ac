/*
 * Qt Test suite for DownloadScreen. Each test registers routes on a LoopbackServer for a topic
 * page and a PDF, then calls open, which starts the server and pushes the screen into a fresh
 * Navigator. The tests wait for isLoading to turn false, then check labels by object name, log
 * lines, and what the fake platform and fake ads service recorded. init and cleanup run around
 * every test function, so each one gets a new server, platform, ads fake and settings.
 */
#include "documents/DownloadService.h"
#include "materials/DownloadScreen.h"
#include "platform/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/IconButton.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/Navigator.h"
#include "support/Fakes.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"
#include "support/MaterialsTestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

class TestDownloadScreen : public QObject {
    Q_OBJECT
private:
    // Created fresh in init; routes must be added before open calls start.
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<Navigator> m_navigator;
    std::unique_ptr<FakePlatform> m_platform;
    // Non-owning pointer to the FakeAdsService handed to AdsService::setInstance. It is nulled
    // whenever that instance is cleared (cleanup, desktop row).
    FakeAdsService* m_ads = nullptr;

    // Absolute URL of a path on the loopback server, as the screen would see it in the page.
    QString address(const QString& path) const { return m_server->url(path).toString(); }

    // Serves the topic page `fixture` at /topic with the PDF address pointing at /file.pdf.
    void serveTopic(const QString& fixture) {
        // The fixture carries the placeholder PDFURL. Replacing it with the loopback address makes
        // the screen's follow-up request hit this same server.
        QByteArray page = materialsFixture(fixture);
        page.replace("PDFURL", address(QStringLiteral("/file.pdf")).toUtf8());
        servePage(m_server->http(), "/topic", 200, page);
    }

    // Answers HEAD (and GET) of /file.pdf with `status` and, when `length` >= 0, that Content-Length.
    void servePdf(int status, qint64 length) {
        // status and length are captured by value, so the lambda stays valid after this helper
        // returns.
        m_server->http().Get("/file.pdf", [=](const httplib::Request& request, httplib::Response& response) {
            response.status = status;
            // A negative length selects a chunked reply, which carries no Content-Length header.
            // The provider ends at once with an empty body.
            if (length < 0) {
                response.set_chunked_content_provider("application/pdf", [](size_t, httplib::DataSink& sink) {
                    sink.done();
                    return true;
                });
                return;
            }
            // For HEAD, a sized content provider advertises Content-Length without writing any
            // body bytes.
            if (request.method == "HEAD") {
                response.set_content_provider(size_t(length), "application/pdf",
                                              [](size_t, size_t, httplib::DataSink&) { return true; });
            } else {
                // GET returns exactly length bytes of 'x', so a finished download yields a file of
                // that size.
                response.set_content(std::string(size_t(length), 'x'), "application/pdf");
            }
        });
    }

    // The default title is what the pdfName check expects: "Unit-1 Introduction to C.pdf".
    DownloadScreen* open(const QString& title = QStringLiteral("Unit-1 Introduction to C")) {
        m_server->start();
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(800, 760);
        m_navigator->show();
        auto* screen = new DownloadScreen(title, address(QStringLiteral("/topic")));
        // Shortens the "Starting download" message so downloadStartsAndTellsTheStudent can wait
        // for it to disappear.
        screen->setStartMessageDuration(150);
        // The test keeps only a raw pointer. Resetting m_navigator is what closes the screen, as
        // advertisementsLoaded relies on.
        m_navigator->push(screen);
        return screen;
    }

    // Returns an empty string when no Label has that object name, so a missing label fails the
    // compare instead of crashing.
    static QString labelText(QWidget* screen, const QString& name) {
        auto* label = screen->findChild<Label*>(name);
        return label ? label->text() : QString();
    }

private Q_SLOTS:
    // Qt's test mode redirects standard locations to test-specific directories, so files written
    // by the suite stay out of the user's real folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        m_platform = std::make_unique<FakePlatform>();
        m_server = std::make_unique<LoopbackServer>();
        auto ads = std::make_unique<FakeAdsService>();
        m_ads = ads.get();
        AdsService::setInstance(std::move(ads));
        // The screen reads these keys: the store page is the Rate Us target, and the unit ids are
        // passed to the ads service.
        Settings::setForTesting(QStringLiteral("product.store_page"), QStringLiteral("https://store.test/apps/tavrin"));
        Settings::setForTesting(QStringLiteral("ads.banner_unit"), QStringLiteral("banner-unit"));
        Settings::setForTesting(QStringLiteral("ads.interstitial_unit"), QStringLiteral("interstitial-unit"));
    }

    // The navigator is released first, so the screen closes while the server and ads instance it
    // used still exist.
    void cleanup() {
        m_navigator.reset();
        m_server.reset();
        AdsService::setInstance(nullptr);
        m_ads = nullptr;
        m_platform.reset();
    }

    // Below 1024 the value stays whole bytes. Above that it is divided by 1024 per step and shown
    // with two decimals. 1048575 / 1024 = 1023.999, which prints as 1024.00 KB because it is still
    // under the MB threshold. There is no unit past GB, so 5 TB prints as 5120.00 GB.
    void formatFileSize_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << QStringLiteral("0 B");
        QTest::newRow("512") << qint64(512) << QStringLiteral("512 B");
        QTest::newRow("1023") << qint64(1023) << QStringLiteral("1023 B");
        QTest::newRow("1024") << qint64(1024) << QStringLiteral("1.00 KB");
        QTest::newRow("1536") << qint64(1536) << QStringLiteral("1.50 KB");
        QTest::newRow("1048575") << qint64(1048575) << QStringLiteral("1024.00 KB");
        QTest::newRow("1048576") << qint64(1048576) << QStringLiteral("1.00 MB");
        QTest::newRow("1073741823") << qint64(1073741823) << QStringLiteral("1024.00 MB");
        QTest::newRow("1073741824") << qint64(1073741824) << QStringLiteral("1.00 GB");
        QTest::newRow("5 TB") << qint64(5) * 1024 * 1073741824 << QStringLiteral("5120.00 GB");
    }

    void formatFileSize() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(DownloadScreen::formatFileSize(bytes), text);
    }

    // What the card shows for each answer of the HEAD request.
    void sizeFromHead_data() {
        // Each row drives servePdf, then checks the size label built from the HEAD reply.
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QString>("size");
        QTest::newRow("1023") << 200 << qint64(1023) << QStringLiteral("Size: 1023 B");
        QTest::newRow("1024") << 200 << qint64(1024) << QStringLiteral("Size: 1.00 KB");
        QTest::newRow("1048576") << 200 << qint64(1048576) << QStringLiteral("Size: 1.00 MB");
        QTest::newRow("1073741824") << 200 << qint64(1073741824) << QStringLiteral("Size: 1.00 GB");
        // A 404 with a Content-Length still shows that size: the status code does not hide it.
        QTest::newRow("error status with length") << 404 << qint64(2048) << QStringLiteral("Size: 2.00 KB");
        // -1 makes servePdf answer chunked, so no Content-Length arrives and the label falls back
        // to Unknown.
        QTest::newRow("no content-length") << 200 << qint64(-1) << QStringLiteral("Size: Unknown");
    }

    void sizeFromHead() {
        QFETCH(int, status);
        QFETCH(qint64, length);
        QFETCH(QString, size);
        serveTopic(QStringLiteral("topic.html"));
        servePdf(status, length);
        DownloadScreen* screen = open();
        // Still loading right after open proves the page and HEAD fetches run asynchronously on
        // the event loop.
        QVERIFY(screen->isLoading());
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(labelText(screen, QStringLiteral("sizeLabel")), size);
        QCOMPARE(labelText(screen, QStringLiteral("updatedLabel")), QStringLiteral("Updated: 2019-03-14"));
        QCOMPARE(labelText(screen, QStringLiteral("pdfName")), QStringLiteral("Unit-1 Introduction to C.pdf"));
        // The last request being a HEAD of /file.pdf shows the size came from headers, not from
        // downloading the file.
        const std::optional<LoopbackServer::Request> head = m_server->lastRequest();
        QVERIFY(head);
        QCOMPARE(head->method, QByteArray("HEAD"));
        QCOMPARE(head->path, QByteArray("/file.pdf"));
    }

    void pageWithoutDate() {
        serveTopic(QStringLiteral("topic-nodate.html"));
        servePdf(200, 10);
        DownloadScreen* screen = open();
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(labelText(screen, QStringLiteral("updatedLabel")), QStringLiteral("Updated: Unknown"));
        QCOMPARE(labelText(screen, QStringLiteral("sizeLabel")), QStringLiteral("Size: 10 B"));
    }

    void headFailureKeepsAddressAndDate() {
        // The PDF's server is gone: the HEAD request gets no answer.
        auto gone = std::make_unique<LoopbackServer>();
        // The URL of a server that is destroyed unused, so nothing answers the HEAD request made
        // to it.
        const QString deadAddress = gone->url(QStringLiteral("/file.pdf")).toString();
        gone.reset();
        QByteArray page = materialsFixture(QStringLiteral("topic.html"));
        page.replace("PDFURL", deadAddress.toUtf8());
        servePage(m_server->http(), "/topic", 200, page);
        LogCapture log;
        DownloadScreen* screen = open();
        QTRY_VERIFY(!screen->isLoading());
        // The PDF address parsed from the page survives the HEAD failure; only the size becomes
        // Unknown.
        QCOMPARE(screen->pdfUrl(), std::optional<QString>(deadAddress));
        QCOMPARE(labelText(screen, QStringLiteral("updatedLabel")), QStringLiteral("Updated: 2019-03-14"));
        QCOMPARE(labelText(screen, QStringLiteral("sizeLabel")), QStringLiteral("Size: Unknown"));
        // Exactly one error line: the failed HEAD is not retried or logged twice.
        QCOMPARE(log.startingWith(QStringLiteral("Error fetching file data: ")).size(), 1);
    }

    void pdfNotFound_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("logged");
        // The page loads but has no PDF link. The empty expected log means no "Error fetching file
        // data" line may appear.
        QTest::newRow("no meta tag") << 200 << QStringLiteral("topic-nopdf.html") << QString();
        // A 404 for the page itself is logged as a load failure and ends in the same "PDF not
        // found" state.
        QTest::newRow("404") << 404 << QStringLiteral("topic.html")
                             << QStringLiteral("Error fetching file data: Failed to load page");
    }

    void pdfNotFound() {
        QFETCH(int, status);
        QFETCH(QString, fixture);
        QFETCH(QString, logged);
        servePage(m_server->http(), "/topic", status, materialsFixture(fixture));
        LogCapture log;
        DownloadScreen* screen = open();
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(screen->findChild<Label*>(QStringLiteral("pdfNotFound")));
        QCOMPARE(labelText(screen, QStringLiteral("pdfNotFound")), QStringLiteral("PDF not found"));
        QVERIFY(!screen->findChild<QWidget*>(QStringLiteral("pdfCard")));
        if (!logged.isEmpty())
            QVERIFY(log.contains(logged));
        else
            QVERIFY(log.startingWith(QStringLiteral("Error fetching file data: ")).isEmpty());
        // Share has nothing to share; Rate Us is still there.
        auto* share = screen->findChild<Button*>(QStringLiteral("shareButton"));
        QVERIFY(share);
        share->click();
        // With no PDF address, pressing Share records nothing on the fake platform.
        QVERIFY(m_platform->share().texts.isEmpty());
        QVERIFY(screen->findChild<Button*>(QStringLiteral("rateButton")));
        // Only the page was asked for.
        QCOMPARE(m_server->requestCount(), 1);
    }

    void shareAndRate() {
        serveTopic(QStringLiteral("topic.html"));
        servePdf(200, 10);
        DownloadScreen* screen = open();
        QTRY_VERIFY(!screen->isLoading());
        screen->findChild<Button*>(QStringLiteral("shareButton"))->click();
        QCOMPARE(m_platform->share().texts,
                 QStringList({QStringLiteral("Check out this PDF: ") + address(QStringLiteral("/file.pdf"))}));

        screen->findChild<Button*>(QStringLiteral("rateButton"))->click();
        QCOMPARE(m_platform->launcher().launchedExternal,
                 QList<QUrl>({QUrl(QStringLiteral("https://store.test/apps/tavrin"))}));

        LogCapture log;
        // When the launcher says the store URL cannot be opened, the click only logs. The launch
        // count stays at 1 and no MessageBar appears.
        m_platform->launcher().canLaunchAnswer = false;
        screen->findChild<Button*>(QStringLiteral("rateButton"))->click();
        QCOMPARE(m_platform->launcher().launchedExternal.size(), 1);
        QVERIFY(log.contains(QStringLiteral("Could not launch https://store.test/apps/tavrin")));
        QVERIFY(!MessageBar::current(screen));
    }

    void downloadStartsAndTellsTheStudent() {
        serveTopic(QStringLiteral("topic.html"));
        servePdf(200, 2048);
        DownloadScreen* screen = open(QStringLiteral("Unit 9"));
        QTRY_VERIFY(!screen->isLoading());
        // The spy is attached before the click, so a fast downloadFinished is not missed.
        QSignalSpy finished(screen->downloadService(), &DownloadService::downloadFinished);
        screen->findChild<IconButton*>(QStringLiteral("downloadButton"))->click();
        MessageBar* bar = MessageBar::current(screen);
        QVERIFY(bar);
        // The message shows synchronously on click, before the download finishes.
        QCOMPARE(bar->text(), QStringLiteral("Starting download, Please wait!"));
        QTRY_VERIFY(!finished.isEmpty());
        // downloadFinished arguments are: the URL, the file name (title plus ".pdf"), a success
        // flag, and the saved path, which must exist.
        QCOMPARE(finished.first().at(0).toString(), address(QStringLiteral("/file.pdf")));
        QCOMPARE(finished.first().at(1).toString(), QStringLiteral("Unit 9.pdf"));
        QVERIFY(finished.first().at(2).toBool());
        QVERIFY(QFile::exists(finished.first().at(3).toString()));
        // The message goes after its (shortened) time.
        QTRY_VERIFY(!MessageBar::current(screen));
        // Deletes the downloaded file so later runs start without it.
        QFile::remove(finished.first().at(3).toString());
    }

    void advertisementsLoaded() {
        serveTopic(QStringLiteral("topic.html"));
        servePdf(200, 10);
        DownloadScreen* screen = open();
        // Both ads load independently of the page fetch, so each is awaited separately.
        QTRY_VERIFY(screen->isBannerReady());
        QTRY_VERIFY(screen->isInterstitialReady());
        QCOMPARE(m_ads->bannerUnits, QStringList({QStringLiteral("banner-unit")}));
        QCOMPARE(m_ads->interstitialUnits, QStringList({QStringLiteral("interstitial-unit")}));
        // One interstitial is shown during loading. The repeat check after loading ends shows it
        // is not shown again.
        QCOMPARE(m_ads->interstitialsShown, 1);
        auto* box = screen->findChild<QWidget*>(QStringLiteral("bannerBox"));
        QVERIFY(box->isVisible());
        // The banner box takes a fixed 320×50 size.
        QCOMPARE(box->size(), QSize(320, 50));
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(m_ads->interstitialsShown, 1);
        // Closing the screen releases both.
        m_navigator.reset();
        QCOMPARE(m_ads->interstitialsReleased, 1);
        QCOMPARE(m_ads->bannersReleased, 1);
    }

    void advertisementFailuresOnlyLogged_data() {
        QTest::addColumn<bool>("desktop");
        QTest::newRow("desktop provider, empty units") << true;
        QTest::newRow("banner fails") << false;
    }

    void advertisementFailuresOnlyLogged() {
        QFETCH(bool, desktop);
        if (desktop) {
            // With no AdsService instance and empty unit ids, loading fails with the "no ad unit
            // is configured" messages for both ads.
            AdsService::setInstance(nullptr);
            m_ads = nullptr;
            Settings::setForTesting(QStringLiteral("ads.banner_unit"), QString());
            Settings::setForTesting(QStringLiteral("ads.interstitial_unit"), QString());
        } else {
            // The fake reports this error for the banner load, while the interstitial still loads
            // normally.
            m_ads->bannerError = QStringLiteral("No fill");
        }
        serveTopic(QStringLiteral("topic.html"));
        servePdf(200, 10);
        LogCapture log;
        DownloadScreen* screen = open();
        // Waits for the banner failure, which may arrive before or after the page finishes
        // loading.
        QTRY_VERIFY(!log.startingWith(QStringLiteral("BannerAd failed to load: ")).isEmpty());
        QTRY_VERIFY(!screen->isLoading());
        if (desktop) {
            QTRY_VERIFY(log.contains(
                QStringLiteral("BannerAd failed to load: No ad unit is configured (ads.banner_unit is empty)")));
            QVERIFY(log.contains(QStringLiteral(
                "InterstitialAd failed to load: No ad unit is configured (ads.interstitial_unit is empty)")));
        } else {
            QVERIFY(log.contains(QStringLiteral("BannerAd failed to load: No fill")));
            // A banner that failed to load is still released on the fake.
            QTRY_COMPARE(m_ads->bannersReleased, 1);
        }
        QVERIFY(!screen->isBannerReady());
        QVERIFY(!screen->findChild<QWidget*>(QStringLiteral("bannerBox"))->isVisible());
        // Ad failures do not disturb the download card: the size still shows from the HEAD reply.
        QCOMPARE(labelText(screen, QStringLiteral("sizeLabel")), QStringLiteral("Size: 10 B"));
    }
};

// QTEST_MAIN creates the application and runs every private slot. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestDownloadScreen)
#include "tst_DownloadScreen.moc"

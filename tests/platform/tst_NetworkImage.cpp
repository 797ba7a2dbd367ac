/*
 * Tests NetworkImage against a local HTTP server whose httplib handlers serve a two-colour PNG, a
 * 404 page, a PNG claiming 10000x10000 pixels, and bytes that are not a picture. Each test starts
 * with an empty image cache and a cleared request log, so the request count shows whether a
 * picture came from the network or from disk. The tests check the Loading, Ready and Failed states
 * together with the placeholder and error widgets. They also check the on-disk cache and its
 * permissions, the logged failure reasons, and how the scaling modes and a corner radius paint the
 * picture.
 */
#include "platform/HttpClient.h"
#include "platform/Paths.h"
#include "platform/ui/NetworkImage.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"
#include "support/PictureFixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>

namespace {

// 200x100: red left half, blue right half.
QByteArray twoColourPng() {
    // The red left half and blue right half let the scaling tests tell which part of the image
    // ends up where.
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    // The PNG is encoded into memory so the server handler can send the same bytes on every
    // request.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The same tolerance as a pixel count: mostly opaque and within 40 on each channel, so edges
// smoothed by scaling still match.
bool isColour(QRgb pixel, QRgb wanted) {
    return qAlpha(pixel) > 200 && qAbs(qRed(pixel) - qRed(wanted)) < 40 && qAbs(qBlue(pixel) - qBlue(wanted)) < 40 &&
           qAbs(qGreen(pixel) - qGreen(wanted)) < 40;
}

} // namespace

class TestNetworkImage final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // Test mode sends QStandardPaths' writable locations to test directories, keeping the
        // test's files apart from the user's.
        QStandardPaths::setTestModeEnabled(true);
        m_png = twoColourPng();
        // The handler reads m_png when each request arrives; m_png is filled just above and lives
        // as long as the server.
        m_server.http().Get("/pic.png", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(m_png.constData(), size_t(m_png.size()), "image/png");
        });
        m_server.http().Get("/missing.png", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<html>gone</html>", "text/html");
        });
        m_server.http().Get("/huge.png", [](const httplib::Request&, httplib::Response& res) {
            // The declared size is what the failure row checks: 10000 x 10000 is 100,000,000
            // pixels, over the 40,000,000 in the expected reason.
            const QByteArray claim = pngClaiming(10000, 10000);
            res.set_content(claim.constData(), size_t(claim.size()), "image/png");
        });
        m_server.http().Get("/garbage.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("these bytes are no picture", "image/png");
        });
        // All routes are registered before the server starts.
        m_server.start();
    }

    // Closing the client's kept-alive connections lets the server stop at once
    // instead of waiting out its keep-alive time.
    void cleanupTestCase() { HttpClient::shared().manager().clearConnectionCache(); }

    void init() {
        // With the cache emptied before each test, the first load of any URL has to go to the
        // server.
        QDir(Paths::cacheDir() + QStringLiteral("/images")).removeRecursively();
        m_server.clearRequests();
    }

    void secondLoadComesFromTheDiskCache() {
        const QUrl url = m_server.url(QStringLiteral("/pic.png"));
        {
            NetworkImage view;
            auto* spinner = new QLabel(QStringLiteral("loading"));
            view.setPlaceholder(spinner);
            QSignalSpy loaded(&view, &NetworkImage::loaded);
            view.setUrl(url);
            QCOMPARE(view.state(), NetworkImage::State::Loading);
            QVERIFY(!spinner->isHidden());
            QVERIFY(loaded.wait());
            QCOMPARE(view.image().size(), QSize(200, 100));
            QVERIFY(spinner->isHidden());
        }
        QCOMPARE(m_server.requestCount(), 1);
        QVERIFY(QFile::exists(NetworkImage::cachePath(url)));
        QVERIFY(NetworkImage::cachePath(url).startsWith(Paths::cacheDir() + QStringLiteral("/images/")));
        // The pictures a student looked at are readable by the user alone.
        const auto permissions = [](const QString& path) {
            struct stat info {};
            // Masking st_mode with 0777 keeps just the permission bits; a failed stat yields 0,
            // which fails both comparisons below.
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
        };
        // 0600 lets only the owner read and write the file; 0700 gives the same to the directory.
        QCOMPARE(permissions(NetworkImage::cachePath(url)), mode_t(0600));
        QCOMPARE(permissions(Paths::cacheDir() + QStringLiteral("/images")), mode_t(0700));

        NetworkImage again;
        QSignalSpy loaded(&again, &NetworkImage::loaded);
        again.setUrl(url);
        QVERIFY(loaded.wait());
        QCOMPARE(again.image().size(), QSize(200, 100));
        QCOMPARE(m_server.requestCount(), 1);
    }

    // A cache file that does not decode should make the view fetch the image again: one request,
    // and the full 200x100 picture.
    void damagedCacheEntryIsFetchedAgain() {
        const QUrl url = m_server.url(QStringLiteral("/pic.png"));
        QDir().mkpath(Paths::cacheDir() + QStringLiteral("/images"));
        QFile damaged(NetworkImage::cachePath(url));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("half a png");
        damaged.close();

        NetworkImage view;
        QSignalSpy loaded(&view, &NetworkImage::loaded);
        view.setUrl(url);
        QVERIFY(loaded.wait());
        QCOMPARE(m_server.requestCount(), 1);
        QCOMPARE(view.image().size(), QSize(200, 100));
    }

    void failureShowsTheReplacement_data() {
        QTest::addColumn<QString>("path");
        // reason is a substring the log must contain in addition to the generic failure prefix.
        QTest::addColumn<QString>("reason");
        QTest::newRow("not found") << QStringLiteral("/missing.png") << QStringLiteral("HTTP status 404");
        QTest::newRow("not an image") << QStringLiteral("/garbage.png") << QStringLiteral("not an image");
        // Measured before anything is decoded.
        QTest::newRow("claims 100 megapixels")
            << QStringLiteral("/huge.png") << QStringLiteral("10000 x 10000 pixels is more than 40000000 pixels");
        // An empty path becomes a URL on port 1 of the loopback address, where the connection is
        // expected to be refused.
        QTest::newRow("no server") << QString() << QStringLiteral("Connection refused");
    }
    void failureShowsTheReplacement() {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        const QUrl url = path.isEmpty() ? QUrl(QStringLiteral("http://127.0.0.1:1/x.png")) : m_server.url(path);
        LogCapture log;
        NetworkImage view;
        auto* spinner = new QLabel(QStringLiteral("loading"));
        auto* error = new QLabel(QStringLiteral("error"));
        view.setPlaceholder(spinner);
        view.setErrorWidget(error);
        QVERIFY(error->isHidden());
        QSignalSpy failed(&view, &NetworkImage::failed);
        view.setUrl(url);
        QVERIFY(failed.wait());
        QCOMPARE(view.state(), NetworkImage::State::Failed);
        QVERIFY(!error->isHidden());
        QVERIFY(spinner->isHidden());
        QVERIFY(view.image().isNull());
        // A failed load must leave no cache file behind, so a later attempt goes back to the
        // server.
        QVERIFY(!QFile::exists(NetworkImage::cachePath(url)));
        QVERIFY(log.contains(QStringLiteral("Could not load image ")));
        // On failure the message lists every captured log line, so a mismatched reason can be
        // seen.
        QVERIFY2(log.contains(reason), qPrintable(log.messages().join(QLatin1Char('\n'))));
    }

    void aNewAddressDropsTheEarlierLoad() {
        NetworkImage view;
        QSignalSpy loaded(&view, &NetworkImage::loaded);
        QSignalSpy failed(&view, &NetworkImage::failed);
        // The 404 for the first URL must not surface as failed after the second URL replaces it;
        // the short wait after loaded gives a late reply time to show up.
        view.setUrl(m_server.url(QStringLiteral("/missing.png")));
        view.setUrl(m_server.url(QStringLiteral("/pic.png")));
        QVERIFY(loaded.wait());
        QTest::qWait(20);
        QCOMPARE(failed.size(), 0);
        QCOMPARE(view.state(), NetworkImage::State::Ready);
    }

    // What each scaling mode shows of a 2:1 image (red left, blue right) in a 100x100 view.
    void scalingModes_data() {
        QTest::addColumn<NetworkImage::Scaling>("scaling");
        QTest::addColumn<bool>("topRowPainted");
        QTest::addColumn<bool>("middleRowPainted");
        // Cover scales 200x100 to height 100 and crops 50 from each side, showing image columns 50
        // to 150: the left of the view is red, the right blue, from top to bottom.
        QTest::newRow("cover fills, cropping the sides") << NetworkImage::Scaling::Cover << true << true;
        // Contain gives 100x50 centred, covering rows 25 to 75: row 2 is empty and row 60 is red.
        QTest::newRow("contain letterboxes") << NetworkImage::Scaling::Contain << false << true;
        // FitWidth gives 100x50 at the top, rows 0 to 50: row 2 is painted and row 60 is not.
        QTest::newRow("fit width starts at the top") << NetworkImage::Scaling::FitWidth << true << false;
    }
    void scalingModes() {
        QFETCH(NetworkImage::Scaling, scaling);
        QFETCH(bool, topRowPainted);
        QFETCH(bool, middleRowPainted);
        const QUrl url = m_server.url(QStringLiteral("/pic.png"));
        NetworkImage view;
        view.setScaling(scaling);
        view.resize(100, 100);
        QSignalSpy loaded(&view, &NetworkImage::loaded);
        view.setUrl(url);
        QVERIFY(loaded.wait());

        const QImage shot = view.grab().toImage();
        QCOMPARE(isColour(shot.pixel(2, 2), qRgb(255, 0, 0)), topRowPainted);
        QCOMPARE(isColour(shot.pixel(97, 2), qRgb(0, 0, 255)), topRowPainted);
        QCOMPARE(isColour(shot.pixel(2, 60), qRgb(255, 0, 0)), middleRowPainted);
        // For a 2:1 image, a width of 300 gives a height of 150.
        if (scaling == NetworkImage::Scaling::FitWidth)
            QCOMPARE(view.heightForWidth(300), 150);
    }

    void roundedCornersClip() {
        NetworkImage view;
        view.setCornerRadius(20);
        view.resize(100, 100);
        QSignalSpy loaded(&view, &NetworkImage::loaded);
        view.setUrl(m_server.url(QStringLiteral("/pic.png")));
        QVERIFY(loaded.wait());
        const QImage shot = view.grab().toImage();
        // With a radius of 20, the corner pixel lies outside the rounded clip, while (20,20),
        // where the arc ends, lies inside it on the red half.
        QVERIFY(!isColour(shot.pixel(0, 0), qRgb(255, 0, 0)));
        QVERIFY(isColour(shot.pixel(20, 20), qRgb(255, 0, 0)));
    }

private:
    // Started in initTestCase and shared by every test; its request log is cleared in init.
    LoopbackServer m_server;
    QByteArray m_png;
};

QTEST_MAIN(TestNetworkImage)
#include "tst_NetworkImage.moc"

/*
 * Tests `DownloadService` against a loopback HTTP server whose handlers run on the server's own
 * threads, with `FakeNotifications` recording every notification. `init()` points the documents
 * folder at a temporary directory and sets the admission portal address; each test registers
 * handlers, starts the server and runs one or more downloads. `runDownload()` owns a short-lived
 * service and waits for `downloadFinished`. As these tests expect, each download makes a probe
 * request first and then a download request carrying the browser `User-Agent`, which handlers use
 * to tell the two apart. Counters shared with server threads are atomics, and data that may
 * outlive a test is captured by value or held in a `shared_ptr`. `cleanup()` checks that no save
 * path is still reserved.
 */
#include "documents/DocumentEvents.h"
#include "documents/DownloadService.h"
#include "platform/HttpClient.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "support/Checksums.h"
#include "support/HostileAddresses.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"
#include "support/RecordingNotifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <QtEndian>
#include <sys/xattr.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The browser identity the download request must send. Handlers compare against it to tell the
// download from the probe, which does not carry it.
const QByteArray kUserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                              "Chrome/91.0.4472.124 Safari/537.36";

// Deterministic letters that are not periodic at 26. `i*7` steps through the alphabet and `i/1000`
// shifts it every thousand bytes: `i=0` gives 'a', `i=1` gives 'h', `i=1000` gives `7001%26 = 7`,
// which is 'h'.
QByteArray pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7 + i / 1000) % 26);
    return bytes;
}

// A gzip member holding `data`, as a server that compresses sends it.
QByteArray gzipped(const QByteArray& data) {
    // Level 9 is the strongest compression, which keeps the all-zero bomb body small.
    QByteArray zlib = qCompress(data, 9);
    // qCompress: four bytes of length, then a zlib stream (two bytes of header, deflate, four of Adler-32).
    const QByteArray deflate = zlib.mid(6, zlib.size() - 10);
    // A fixed ten-byte gzip header put in front of the raw deflate stream.
    QByteArray gzip("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    gzip += deflate;
    // The gzip trailer is the CRC-32 of the uncompressed data and then its size, each as 4
    // little-endian bytes.
    QByteArray trailer(8, '\0');
    qToLittleEndian(quint32(crc32Of(data)), trailer.data());
    qToLittleEndian(quint32(data.size()), trailer.data() + 4);
    return gzip + trailer;
}

// Returns an empty array when the file cannot be opened, so a missing file never equals a
// non-empty body.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class DownloadServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void naming_data();
    void naming();
    void idCardMatchedWhateverThePortalSlash();

    void savesUnderDownloadNameWithSuffix_data();
    void savesUnderDownloadNameWithSuffix();
    void sendsBrowserIdentity();
    void progressOnlyWhenPercentChanges();
    void noContentLengthGivesOnlyFinalNotification();
    void redirectProbe_data();
    void redirectProbe();
    void redirectToNonWebAddressSavesNothing_data();
    void redirectToNonWebAddressSavesNothing();
    void errorStatusFailsAndLeavesNothing_data();
    void errorStatusFailsAndLeavesNothing();
    void droppedConnectionFails();
    void unreachableServerFails();
    void idCardDownload_data();
    void idCardDownload();
    void overwritesEarlierDownload();
    void userFileOfTheSameNameSurvives_data();
    void userFileOfTheSameNameSurvives();
    void longNameDownloads();
    void secondDownloadToSamePathIsRefused();
    void downloadOutlivesItsService();
    void callbackSkippedWhenContextDied();
    void clickHandlerLogsPayload();
    void tooLargeFailsBeforeFillingTheDisk_data();
    void tooLargeFailsBeforeFillingTheDisk();
    void undecodableBodyFails_data();
    void undecodableBodyFails();
    void cancelFromTheNotification();
    void leftoverPartialsAreRemoved();

private:
    // Starts one download and waits for its end; returns [success, finalPath].
    QList<QVariant> runDownload(const QString& url, const QString& name);
    // Includes hidden files, so a dot-prefixed partial file left behind makes the listing differ
    // from what is expected.
    QStringList documents() const { return QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden); }
    QList<NotificationRequest> progressNotifications() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeNotifications> m_platform;
    std::unique_ptr<LoopbackServer> m_server;
};

// Runs before every test: each test gets an empty folder, a fresh notification recorder and a
// server with no handlers.
void DownloadServiceTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    Paths::setDocumentsDirForTesting(m_dir->path());
    m_platform = std::make_unique<FakeNotifications>();
    m_server = std::make_unique<LoopbackServer>();
    // The portal address that the ID-card URLs in the naming rows are matched against.
    Settings::setForTesting(QStringLiteral("university.admission_portal"), QStringLiteral("https://portal.test"));
}

void DownloadServiceTest::cleanup() {
    // An empty function resets the free-space hook that some tests install.
    DownloadService::setFreeSpaceForTesting({});
    // Idle keep-alive connections would hold the server's threads until their time-out.
    HttpClient::shared().manager().clearConnectionCache();
    m_server.reset();
    m_platform.reset();
    m_dir.reset();
    // Every download must have ended and given up its reserved save path before the next test.
    QVERIFY(DownloadService::activeSavePaths().isEmpty());
}

// Returns an empty list on time-out; callers use `value()`, so a missing entry reads as false or
// as an empty string.
QList<QVariant> DownloadServiceTest::runDownload(const QString& url, const QString& name) {
    DownloadService service;
    QSignalSpy finished(&service, &DownloadService::downloadFinished);
    service.downloadFile(url, name);
    // `downloadFinished` may already have fired inside `downloadFile`, as for an ID card that is
    // rejected before any request; waiting then would only time out.
    if (finished.isEmpty() && !finished.wait(10000))
        return {};
    // Arguments 2 and 3 of `downloadFinished` are the success flag and the final path.
    return {finished.first().at(2), finished.first().at(3)};
}

// Keeps only progress notifications, identified by their title prefix, and drops completion and
// failure notices.
QList<NotificationRequest> DownloadServiceTest::progressNotifications() const {
    QList<NotificationRequest> result;
    for (const auto& request : m_platform->notifier().shown)
        if (request.title.startsWith(QStringLiteral("Downloading ")))
            result.append(request);
    return result;
}

// `saveName` is the file name on disk before the suffix is added, empty when the name is invalid;
// `displayName` is what notifications show.
void DownloadServiceTest::naming_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("saveName");
    QTest::addColumn<QString>("displayName");

    const QString site = QStringLiteral("https://example.test/files/x");
    const QString id = QStringLiteral("https://portal.test/index.php/darnu/id?id=");
    QTest::newRow("no extension gets .pdf") << site << "Unit 1"
                                            << "Unit 1.pdf"
                                            << "Unit 1.pdf";
    QTest::newRow("extension kept") << site << "Unit 1.pdf"
                                    << "Unit 1.pdf"
                                    << "Unit 1.pdf";
    QTest::newRow("other extension kept") << site << "notes.txt"
                                          << "notes.txt"
                                          << "notes.txt";
    QTest::newRow("%20 becomes _") << site << "a%20b.pdf"
                                   << "a_b.pdf"
                                   << "a_b.pdf";
    QTest::newRow("slash flattened") << site << "Unit 1/2.pdf"
                                     << "Unit 1_2.pdf"
                                     << "Unit 1/2.pdf";
    QTest::newRow("backslash flattened") << site << "a\\b.pdf"
                                         << "a_b.pdf"
                                         << "a\\b.pdf";
    // Only the text after the last slash is checked for an extension, so "v1.2/unit" has none and
    // gets ".pdf" even though "v1.2" has a dot.
    QTest::newRow("extension looked for in last segment") << site << "v1.2/unit"
                                                          << "v1.2_unit.pdf"
                                                          << "v1.2/unit.pdf";
    QTest::newRow("leading dot is no extension") << site << ".profile"
                                                 << ".profile.pdf"
                                                 << ".profile.pdf";
    // Slashes become `_`, so the name stays a single file in the documents folder, while the
    // display name keeps the original text.
    QTest::newRow("parent segment cannot escape") << site << "../../etc/passwd"
                                                  << ".._.._etc_passwd.pdf"
                                                  << "../../etc/passwd.pdf";
    // For the portal's ID-card link the given name is ignored; the first 10 characters after the
    // last "=" are used, so 1234567890123 gives 1234567890.
    QTest::newRow("ID card, 13 characters") << id + "1234567890123"
                                            << "ignored.pdf"
                                            << "DARNU_ID_1234567890.pdf"
                                            << "DARNU_ID_1234567890.pdf";
    QTest::newRow("ID card, exactly 10") << id + "ABCDEFGHIJ"
                                         << "x"
                                         << "DARNU_ID_ABCDEFGHIJ.pdf"
                                         << "DARNU_ID_ABCDEFGHIJ.pdf";
    QTest::newRow("ID card, text after the last =") << id + "x&k=0123456789AB"
                                                    << "x"
                                                    << "DARNU_ID_0123456789.pdf"
                                                    << "DARNU_ID_0123456789.pdf";
    // Fewer than 10 characters leaves the name invalid: an empty save name, and a display name
    // that is the given name without ".pdf".
    QTest::newRow("ID card, 9 characters fails") << id + "123456789"
                                                 << "x" << QString() << "x";
    QTest::newRow("other portal path is not an ID card") << "https://portal.test/index.php/darnu/other?id=1"
                                                         << "card"
                                                         << "card.pdf"
                                                         << "card.pdf";
    // NUL, tab and DEL each become `_` in the save name only.
    QTest::newRow("control characters become _") << site << QStringLiteral("a%1b\tc\x7f.pdf").arg(QChar(0))
                                                 << "a_b_c_.pdf" << QStringLiteral("a%1b\tc\x7f.pdf").arg(QChar(0));
    // The partial file "." + name + ".XXXXXX.part" must fit in 255 bytes.
    QTest::newRow("long name shortened, extension kept")
        << site << QString(300, QLatin1Char('n')) + ".pdf" << QString(242 - 4, QLatin1Char('n')) + ".pdf"
        << QString(300, QLatin1Char('n')) + ".pdf";
    // 'é' takes two UTF-8 bytes; with ".pdf" added, 119 of them make 238 + 4 = 242 bytes. A 120th
    // would make 244, and no character is split.
    QTest::newRow("long name counted in bytes, characters kept whole")
        << site << QString(200, QChar(0x00e9)) << QString(119, QChar(0x00e9)) + ".pdf"
        << QString(200, QChar(0x00e9)) + ".pdf";
    // An existing extension gets no special treatment: the whole name is cut to 242 bytes, "a."
    // plus 240 'x', and no ".pdf" is added.
    QTest::newRow("long extension is cut like the rest")
        << site << "a." + QString(300, QLatin1Char('x')) << "a." + QString(240, QLatin1Char('x'))
        << "a." + QString(300, QLatin1Char('x'));
}

void DownloadServiceTest::naming() {
    QFETCH(QString, url);
    QFETCH(QString, name);
    QFETCH(QString, saveName);
    QFETCH(QString, displayName);

    const DownloadName result = DownloadService::resolveName(url, name);
    // A name is valid exactly when it has a non-empty save name.
    QCOMPARE(result.isValid(), !saveName.isEmpty());
    QCOMPARE(result.saveName, saveName);
    QCOMPARE(result.displayName, displayName);
    // These checks hold for every row: no path separators, and never more than 242 UTF-8 bytes.
    QVERIFY(!result.saveName.contains(QLatin1Char('/')));
    QVERIFY(!result.saveName.contains(QLatin1Char('\\')));
    QVERIFY(result.saveName.toUtf8().size() <= 242);
}

void DownloadServiceTest::idCardMatchedWhateverThePortalSlash() {
    // A user's portal address may end in "/"; the card's link on the portal never doubles it.
    Settings::setForTesting(QStringLiteral("university.admission_portal"), QStringLiteral("https://portal.test/"));
    const DownloadName result = DownloadService::resolveName(
        QStringLiteral("https://portal.test/index.php/darnu/id?id=1234567890123"), QStringLiteral("ignored.pdf"));
    QCOMPARE(result.saveName, QStringLiteral("DARNU_ID_1234567890.pdf"));
}

// The saved file is the resolved save name with "-tavrin.pdf" appended.
void DownloadServiceTest::savesUnderDownloadNameWithSuffix_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("plain") << "Unit 1"
                           << "Unit 1.pdf-tavrin.pdf";
    QTest::newRow("%20") << "a%20b.pdf"
                         << "a_b.pdf-tavrin.pdf";
    QTest::newRow("slash") << "Unit 1/2.pdf"
                           << "Unit 1_2.pdf-tavrin.pdf";
}

void DownloadServiceTest::savesUnderDownloadNameWithSuffix() {
    QFETCH(QString, name);
    QFETCH(QString, fileName);
    // 300000 bytes is large enough to produce several progress steps before completion.
    const QByteArray body = pattern(300000);
    m_server->http().Get("/file.pdf", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(body.toStdString(), "application/pdf");
    });
    m_server->start();

    // `DocumentEvents` is a single shared instance, so the spy sees every save announced during
    // the download.
    QSignalSpy saved(&DocumentEvents::instance(), &DocumentEvents::downloadSaved);
    const auto result = runDownload(m_server->url(QStringLiteral("/file.pdf")).toString(), name);
    QCOMPARE(result.size(), 2);
    const QString finalPath = m_dir->path() + QLatin1Char('/') + fileName;
    // Announced once, for the search index to take the new file in.
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().first().toString(), finalPath);
    QCOMPARE(result.at(0).toBool(), true);
    QCOMPARE(result.at(1).toString(), finalPath);
    // Only the final file remains; the temporary partial file is gone.
    QCOMPARE(documents(), QStringList{fileName});
    QCOMPARE(readAll(finalPath), body);

    const auto& shown = m_platform->notifier().shown;
    QVERIFY(!shown.isEmpty());
    const NotificationRequest& last = shown.constLast();
    QCOMPARE(last.title, QStringLiteral("Download Completed"));
    QCOMPARE(last.body, finalPath + QStringLiteral(" has been downloaded"));
    // Normal: a critical completion would stay on screen and break through Do Not Disturb.
    QCOMPARE(last.urgency, NotificationRequest::Urgency::Normal);
    QCOMPARE(last.category, QStringLiteral("transfer.complete"));
    // Every notification of the download shares id 0 and the download channel, and none carries a
    // payload.
    for (const auto& request : shown) {
        QCOMPARE(request.id, 0);
        QCOMPARE(request.channelId, QStringLiteral("download_channel"));
        QCOMPARE(request.channelName, QStringLiteral("File Download"));
        QVERIFY(request.payload.isEmpty());
    }
    const auto progress = progressNotifications();
    QVERIFY(!progress.isEmpty());
    // With an empty URL the ID-card rule cannot apply, so this yields the ordinary display name
    // for `name`.
    const QString display = DownloadService::resolveName(QString(), name).displayName;
    QCOMPARE(progress.first().title, QStringLiteral("Downloading ") + display);
    QCOMPARE(progress.last().body, QStringLiteral("Progress: 100%"));
    QCOMPARE(progress.last().progress, 100);
    // Progress goes out at low urgency with alert-once, unlike the completion notice.
    QCOMPARE(progress.last().urgency, NotificationRequest::Urgency::Low);
    QVERIFY(progress.last().alertOnce);
}

void DownloadServiceTest::sendsBrowserIdentity() {
    m_server->http().Get("/f", [](const httplib::Request&, httplib::Response& res) { res.set_content("%PDF", "x"); });
    m_server->start();
    const auto result = runDownload(m_server->url(QStringLiteral("/f")).toString(), QStringLiteral("f"));
    QCOMPARE(result.value(0).toBool(), true);
    const auto requests = m_server->requests();
    QCOMPARE(requests.size(), 2); // the probe, then the download
    // Request 1 is the download, the one that must look like a browser asking for a PDF.
    QCOMPARE(requests.at(1).header("User-Agent"), kUserAgent);
    QCOMPARE(requests.at(1).header("Accept"), QByteArray("application/pdf"));
}

void DownloadServiceTest::progressOnlyWhenPercentChanges() {
    // Small blocks a moment apart: several arrive per percent, so a notification
    // per block would repeat percentages.
    const QByteArray body = pattern(1024LL * 1024);
    // The body is held by the handlers themselves: the server may still be sending it to an
    // abandoned request after this test has returned.
    m_server->http().Get("/big", [body](const httplib::Request&, httplib::Response& res) {
        // Both the handler and the provider hold their own copy of the body, as the comment above
        // requires.
        res.set_content_provider(size_t(body.size()), "application/pdf",
                                 [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                     std::this_thread::sleep_for(std::chrono::microseconds(300));
                                     // At most 2048 bytes per call: 1 MiB makes 512 blocks, about
                                     // five per percent.
                                     sink.write(body.constData() + offset, std::min<size_t>(length, 2048));
                                     return true;
                                 });
    });
    m_server->start();

    const auto result = runDownload(m_server->url(QStringLiteral("/big")).toString(), QStringLiteral("big"));
    QCOMPARE(result.value(0).toBool(), true);
    const auto progress = progressNotifications();
    QVERIFY2(progress.size() > 1, "expected several progress steps");
    // One notification per percent from 0 to 100 gives at most 101.
    QVERIFY(progress.size() <= 101);
    for (qsizetype i = 1; i < progress.size(); ++i) {
        // Strictly rising percentages show that blocks within the same percent were not announced
        // again.
        QVERIFY2(progress.at(i).progress > progress.at(i - 1).progress, "a percentage was announced twice");
        QCOMPARE(progress.at(i).body, QStringLiteral("Progress: %1%").arg(progress.at(i).progress));
    }
    QCOMPARE(progress.last().progress, 100);
}

// Without a Content-Length no percentage can be computed, so the only notification is the
// completion.
void DownloadServiceTest::noContentLengthGivesOnlyFinalNotification() {
    const QByteArray body = pattern(200000);
    m_server->http().Get("/chunked", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/pdf", [&](size_t offset, httplib::DataSink& sink) {
            if (offset >= size_t(body.size())) {
                sink.done();
                return true;
            }
            // 200000 bytes go out as 24 chunks of 8192 and a last one of 3392; the next call finds
            // the offset at the end and ends the stream.
            sink.write(body.constData() + offset, std::min<size_t>(8192, body.size() - offset));
            return true;
        });
    });
    m_server->start();

    const auto result = runDownload(m_server->url(QStringLiteral("/chunked")).toString(), QStringLiteral("c.pdf"));
    QCOMPARE(result.value(0).toBool(), true);
    QCOMPARE(readAll(result.at(1).toString()), body);
    QCOMPARE(m_platform->notifier().shown.size(), 1);
    QCOMPARE(m_platform->notifier().shown.first().title, QStringLiteral("Download Completed"));
}

void DownloadServiceTest::redirectProbe_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("relative");
    // True means the download request itself asked for /start.
    QTest::addColumn<bool>("downloadAsksStart"); // false: the probe's location was used
    for (const bool relative : {false, true}) {
        const char* location = relative ? "relative" : "absolute";
        // For 302 the probe follows the redirect and the download goes straight to the target. For
        // 301 and 307 the download request goes to /start and follows the redirect itself.
        QTest::addRow("302 followed by the probe, %s", location) << 302 << relative << false;
        QTest::addRow("301 left to the download, %s", location) << 301 << relative << true;
        QTest::addRow("307 left to the download, %s", location) << 307 << relative << true;
    }
}

void DownloadServiceTest::redirectProbe() {
    QFETCH(int, status);
    QFETCH(bool, relative);
    QFETCH(bool, downloadAsksStart);
    // The relative form is resolved against /start, so both forms name /target.pdf.
    const std::string target =
        relative ? std::string("target.pdf") : m_server->url(QStringLiteral("/target.pdf")).toString().toStdString();
    m_server->http().Get("/start", [&](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        res.set_header("Location", target);
        res.set_content("moved", "text/plain");
    });
    m_server->http().Get("/target.pdf", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("target body", "application/pdf");
    });
    m_server->start();

    const auto result = runDownload(m_server->url(QStringLiteral("/start")).toString(), QStringLiteral("r.pdf"));
    QCOMPARE(result.value(0).toBool(), true);
    QCOMPARE(readAll(result.at(1).toString()), QByteArray("target body"));
    qsizetype toStart = 0; // from the download request, which carries the browser identity
    QByteArray targetAgent;
    for (const auto& request : m_server->requests()) {
        // Only requests carrying the browser identity are counted, so the probe's own request to
        // /start does not count.
        if (request.path == "/start" && request.header("User-Agent") == kUserAgent)
            ++toStart;
        if (request.path == "/target.pdf")
            targetAgent = request.header("User-Agent");
    }
    QCOMPARE(toStart > 0, downloadAsksStart);
    // In every case the target is fetched by the download request, with the browser identity.
    QCOMPARE(targetAgent, kUserAgent);
}

void DownloadServiceTest::redirectToNonWebAddressSavesNothing_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("location");
    // `hostileAddresses()` lists addresses from the test support code; relative ones are skipped
    // because they resolve to paths on this same server.
    for (const HostileAddress& hostile : hostileAddresses())
        if (!QUrl(hostile.address).isRelative()) // a relative one is a path on the same server
            for (const int status : {302, 301})
                QTest::addRow("%d %s", status, hostile.name) << status << hostile.address;
}

void DownloadServiceTest::redirectToNonWebAddressSavesNothing() {
    QFETCH(int, status);
    QFETCH(QString, location);
    m_server->http().Get("/start", [&](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        res.set_header("Location", location.toStdString());
        res.set_content("moved", "text/plain");
    });
    m_server->start();

    DownloadService service;
    QSignalSpy finished(&service, &DownloadService::downloadFinished);
    service.downloadFile(m_server->url(QStringLiteral("/start")).toString(), QStringLiteral("r.pdf"));
    // Waits without the `isEmpty` check in `runDownload`, so here the failure must come after
    // `downloadFile` returns.
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().at(2).toBool(), false);
    QCOMPARE(m_platform->notifier().shown.last().title, QStringLiteral("Download Failed"));
    // A refused redirect writes nothing, not even a partial file.
    QCOMPARE(documents(), QStringList());
}

void DownloadServiceTest::errorStatusFailsAndLeavesNothing_data() {
    QTest::addColumn<int>("status");
    // False means the probe gets a success and only the later download request gets the error
    // status.
    QTest::addColumn<bool>("probeToo"); // the probe sees the status as well
    QTest::newRow("404") << 404 << true;
    QTest::newRow("403") << 403 << true;
    QTest::newRow("500 on the probe") << 500 << true;
    QTest::newRow("503 on the download only") << 503 << false;
    QTest::newRow("404 on the download only") << 404 << false;
}

void DownloadServiceTest::errorStatusFailsAndLeavesNothing() {
    QFETCH(int, status);
    QFETCH(bool, probeToo);
    // Atomic because the handler runs on the server's threads.
    std::atomic<int> calls = 0;
    m_server->http().Get("/doc", [&](const httplib::Request&, httplib::Response& res) {
        // The first call is the probe: it succeeds only in the download-only rows.
        if (calls++ == 0 && !probeToo) {
            res.set_content("probe ok", "text/plain");
            return;
        }
        res.status = status;
        res.set_content("<html>error page</html>", "text/html");
    });
    m_server->start();

    LogCapture log;
    QSignalSpy saved(&DocumentEvents::instance(), &DocumentEvents::downloadSaved);
    // "Unit%204" resolves to "Unit_4.pdf", the name the failure message shows.
    const auto result = runDownload(m_server->url(QStringLiteral("/doc")).toString(), QStringLiteral("Unit%204"));
    QCOMPARE(result.value(0).toBool(), false);
    QVERIFY(saved.isEmpty());
    QCOMPARE(result.value(1).toString(), QString());
    QCOMPARE(documents(), QStringList());
    const auto& shown = m_platform->notifier().shown;
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().title, QStringLiteral("Download Failed"));
    QCOMPARE(shown.first().body, QStringLiteral("Failed to download Unit_4.pdf"));
    QCOMPARE(shown.first().urgency, NotificationRequest::Urgency::Normal);
    QCOMPARE(shown.first().category, QStringLiteral("transfer.error"));
    // Exactly one error line, and it names the HTTP status.
    QCOMPARE(log.startingWith(QStringLiteral("Error downloading file: ")),
             QStringList{QStringLiteral("Error downloading file: HTTP status %1").arg(status)});
}

void DownloadServiceTest::droppedConnectionFails() {
    const QByteArray body = pattern(1024LL * 1024);
    m_server->http().Get("/drop", [&](const httplib::Request& req, httplib::Response& res) {
        // A request without the browser identity is the probe and gets a small plain answer.
        if (req.get_header_value("User-Agent") != kUserAgent.toStdString()) {
            res.set_content("probe", "text/plain");
            return;
        }
        res.set_content_provider(size_t(body.size()), "application/pdf",
                                 [&](size_t offset, size_t length, httplib::DataSink& sink) {
                                     // Returning false from the provider closes the connection;
                                     // this happens after half the body, 512 KiB, has been sent.
                                     if (offset >= size_t(body.size()) / 2)
                                         return false; // drops the connection mid-body
                                     sink.write(body.constData() + offset, std::min<size_t>(length, 65536));
                                     return true;
                                 });
    });
    m_server->start();

    LogCapture log;
    const auto result = runDownload(m_server->url(QStringLiteral("/drop")).toString(), QStringLiteral("d.pdf"));
    QCOMPARE(result.value(0).toBool(), false);
    QCOMPARE(documents(), QStringList());
    QCOMPARE(m_platform->notifier().shown.constLast().title, QStringLiteral("Download Failed"));
    // A dropped transfer logs one error line, the same as an error status.
    QCOMPARE(log.startingWith(QStringLiteral("Error downloading file: ")).size(), 1);
}

void DownloadServiceTest::unreachableServerFails() {
    QTcpServer closed;
    // Takes a free local port and then closes it, so connecting there is refused.
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("http://127.0.0.1:%1/x").arg(closed.serverPort());
    closed.close(); // nothing listens there now
    LogCapture log;
    const auto result = runDownload(url, QStringLiteral("x.pdf"));
    QCOMPARE(result.value(0).toBool(), false);
    // Only the failure notice is shown: no progress step came before the error.
    QCOMPARE(m_platform->notifier().shown.size(), 1);
    QCOMPARE(m_platform->notifier().shown.first().body, QStringLiteral("Failed to download x.pdf"));
    QCOMPARE(log.startingWith(QStringLiteral("Error downloading file: ")).size(), 1);
}

void DownloadServiceTest::idCardDownload_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("fileName"); // empty: fails
    QTest::newRow("13 characters") << "1234567890123"
                                   << "DARNU_ID_1234567890.pdf-tavrin.pdf";
    // The invalid ID-card name makes the download fail.
    QTest::newRow("9 characters") << "123456789" << QString();
}

void DownloadServiceTest::idCardDownload() {
    QFETCH(QString, id);
    QFETCH(QString, fileName);
    // Pointing the portal at the local server's /portal makes its ID-card path match the rule, so
    // the name comes from the id.
    Settings::setForTesting(QStringLiteral("university.admission_portal"),
                            m_server->url(QStringLiteral("/portal")).toString());
    m_server->http().Get("/portal/index.php/darnu/id", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("%PDF card", "application/pdf");
    });
    m_server->start();

    LogCapture log;
    const QString url = m_server->url(QStringLiteral("/portal/index.php/darnu/id?id=") + id).toString();
    const auto result = runDownload(url, QStringLiteral("ignored"));
    QCOMPARE(result.value(0).toBool(), !fileName.isEmpty());
    if (fileName.isEmpty()) {
        QCOMPARE(m_platform->notifier().shown.constLast().title, QStringLiteral("Download Failed"));
        // Zero requests: an invalid ID-card name fails before even the probe is sent.
        QCOMPARE(m_server->requestCount(), 0);
        QCOMPARE(log.startingWith(QStringLiteral("Error downloading file: ")).size(), 1);
    } else {
        QCOMPARE(documents(), QStringList{fileName});
    }
}

void DownloadServiceTest::overwritesEarlierDownload() {
    std::atomic<int> version = 1;
    m_server->http().Get("/v", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content("version " + std::to_string(version.load()), "application/pdf");
    });
    m_server->start();
    const QString url = m_server->url(QStringLiteral("/v")).toString();
    QCOMPARE(runDownload(url, QStringLiteral("v.pdf")).value(0).toBool(), true);
    // The same name and URL again, now with a different body; the handler reads `version`
    // atomically.
    version = 2;
    const auto result = runDownload(url, QStringLiteral("v.pdf"));
    QCOMPARE(result.value(0).toBool(), true);
    // One file with the second body: the earlier download was replaced, not kept beside it.
    QCOMPARE(documents(), QStringList{QStringLiteral("v.pdf-tavrin.pdf")});
    QCOMPARE(readAll(result.at(1).toString()), QByteArray("version 2"));
}

void DownloadServiceTest::userFileOfTheSameNameSurvives_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("completes");
    QTest::newRow("completed") << "notes.pdf" << true;
    QTest::newRow("failed mid-body") << "notes.pdf" << false;
    // A name that another store in the folder uses is treated like any other user file.
    QTest::newRow("failed, named like the chat store") << "previous_chats.json" << false;
}

void DownloadServiceTest::userFileOfTheSameNameSurvives() {
    QFETCH(QString, name);
    QFETCH(bool, completes);
    const QByteArray body = pattern(256LL * 1024);
    m_server->http().Get("/doc", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(size_t(body.size()), "application/pdf",
                                 [&](size_t offset, size_t length, httplib::DataSink& sink) {
                                     if (!completes && offset >= size_t(body.size()) / 2)
                                         return false; // drops the connection mid-body
                                     sink.write(body.constData() + offset, std::min<size_t>(length, 16384));
                                     return true;
                                 });
    });
    m_server->start();
    const QByteArray own = "the student's own file, not a download";
    // The user's file takes the exact name the download is given, without the suffix.
    const QString ownPath = m_dir->filePath(name);
    {
        QFile file(ownPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(own);
    }

    const auto result = runDownload(m_server->url(QStringLiteral("/doc")).toString(), name);
    QCOMPARE(result.value(0).toBool(), completes);
    QCOMPARE(readAll(ownPath), own);
    if (completes) {
        // The download goes to name plus "-tavrin.pdf", so the user's file is never its target.
        // The listing is sorted by name, so the user's file comes first.
        QCOMPARE(documents(), QStringList({name, name + QStringLiteral("-tavrin.pdf")}));
        QCOMPARE(readAll(result.at(1).toString()), body);
    } else {
        // After a failed download its partial file is removed and only the user's file is left.
        QCOMPARE(documents(), QStringList{name});
    }
}

// Long form fields and page titles make long names; the download still lands.
void DownloadServiceTest::longNameDownloads() {
    m_server->http().Get("/f", [](const httplib::Request&, httplib::Response& res) { res.set_content("%PDF", "x"); });
    m_server->start();
    // 400 characters of three bytes each plus ".pdf" make 1204 bytes, far over the 242-byte limit,
    // so the name must be shortened.
    const QString name = QString(400, QChar(0x0905)) + QStringLiteral(".pdf"); // three bytes each in UTF-8
    const auto result = runDownload(m_server->url(QStringLiteral("/f")).toString(), name);
    QCOMPARE(result.value(0).toBool(), true);
    QCOMPARE(documents().size(), 1);
    // Shortening keeps the ".pdf" extension, and the suffix follows it.
    QVERIFY(documents().first().endsWith(QStringLiteral(".pdf-tavrin.pdf")));
    QCOMPARE(readAll(result.at(1).toString()), QByteArray("%PDF"));
}

void DownloadServiceTest::secondDownloadToSamePathIsRefused() {
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> downloads = 0;
    const QByteArray body = pattern(100000);
    // Download requests block until `release` is set or 10 seconds pass; the probe passes straight
    // through.
    m_server->http().Get("/slow", [&](const httplib::Request& req, httplib::Response& res) {
        if (req.get_header_value("User-Agent") == kUserAgent.toStdString()) {
            ++downloads;
            std::unique_lock lock(mutex);
            released.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
        }
        res.set_content(body.toStdString(), "application/pdf");
    });
    m_server->start();
    const QString url = m_server->url(QStringLiteral("/slow")).toString();

    DownloadService first;
    DownloadService second;
    QSignalSpy firstDone(&first, &DownloadService::downloadFinished);
    QSignalSpy secondDone(&second, &DownloadService::downloadFinished);
    first.downloadFile(url, QStringLiteral("same.pdf"));
    QTRY_COMPARE(downloads.load(), 1); // the first one is writing now
    // The reservation is the folder plus the resolved save name, without the "-tavrin.pdf" suffix.
    QCOMPARE(DownloadService::activeSavePaths(), QSet<QString>{m_dir->path() + QStringLiteral("/same.pdf")});

    LogCapture log;
    second.downloadFile(url, QStringLiteral("same")); // same save path after the ".pdf" rule
    // The second download fails on the reserved path while the first is still blocked in the
    // handler.
    QTRY_COMPARE(secondDone.size(), 1);
    QCOMPARE(secondDone.first().at(2).toBool(), false);
    QCOMPARE(m_platform->notifier().shown.constLast().title, QStringLiteral("Download Failed"));
    QCOMPARE(log.startingWith(QStringLiteral("Error downloading file: ")).size(), 1);
    QVERIFY(firstDone.isEmpty());

    {
        // `release` is set under the mutex and the handler is woken after it, so the wait
        // predicate sees true.
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    QVERIFY(firstDone.wait(10000));
    QCOMPARE(firstDone.first().at(2).toBool(), true);
    // Still one download request: the refused second download never sent its own.
    QCOMPARE(downloads.load(), 1);
    QCOMPARE(readAll(firstDone.first().at(3).toString()), body);
    QCOMPARE(m_platform->notifier().shown.constLast().title, QStringLiteral("Download Completed"));
}

void DownloadServiceTest::downloadOutlivesItsService() {
    m_server->http().Get(
        "/f", [](const httplib::Request&, httplib::Response& res) { res.set_content("kept", "application/pdf"); });
    m_server->start();
    // A parent object standing for a screen; deleting it deletes the service with it, by Qt's
    // parent ownership.
    auto* screen = new QObject;
    auto* service = new DownloadService(screen);
    service->downloadFile(m_server->url(QStringLiteral("/f")).toString(), QStringLiteral("kept.pdf"));
    delete screen; // the screen closes at once
    // The file is still saved after the service is gone.
    QTRY_COMPARE(documents(), QStringList{QStringLiteral("kept.pdf-tavrin.pdf")});
    QTRY_VERIFY(!m_platform->notifier().shown.isEmpty() &&
                m_platform->notifier().shown.constLast().title == QStringLiteral("Download Completed"));
    // The reservation is released after completion even with no service left.
    QTRY_VERIFY(DownloadService::activeSavePaths().isEmpty());
}

void DownloadServiceTest::callbackSkippedWhenContextDied() {
    m_server->http().Get("/f", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "x"); });
    m_server->start();
    DownloadService service;
    QSignalSpy finished(&service, &DownloadService::downloadFinished);
    int liveCalls = 0;
    int deadCalls = 0;
    QString livePath;
    // Parented to the test object, so it stays alive for the whole test.
    auto* alive = new QObject(this);
    // No parent, so the explicit delete below is its only end.
    auto* dead = new QObject;
    service.downloadFile(m_server->url(QStringLiteral("/f")).toString(), QStringLiteral("a.pdf"), alive,
                         [&](bool ok, const QString& path) {
                             liveCalls += ok ? 1 : 0;
                             livePath = path;
                         });
    service.downloadFile(m_server->url(QStringLiteral("/f")).toString(), QStringLiteral("b.pdf"), dead,
                         [&](bool, const QString&) { ++deadCalls; });
    // Deleted before its download can finish, so the callback tied to it must not run.
    delete dead;
    // Both downloads still finish and emit the signal; only the callback of the dead context is
    // skipped.
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(liveCalls, 1);
    QCOMPARE(livePath, m_dir->path() + QStringLiteral("/a.pdf-tavrin.pdf"));
    QCOMPARE(deadCalls, 0);
    delete alive;
}

void DownloadServiceTest::clickHandlerLogsPayload() {
    DownloadService service;
    // `initialize()` installs the handler that the fake notifier calls on a click.
    service.initialize();
    LogCapture log;
    QVERIFY(m_platform->notifier().click(QStringLiteral("file.pdf")));
    // A click with an empty payload is accepted but logs nothing, so only one line is captured.
    QVERIFY(m_platform->notifier().click(QString()));
    QCOMPARE(log.startingWith(QStringLiteral("Notification tapped with payload: ")),
             QStringList{QStringLiteral("Notification tapped with payload: file.pdf")});
}

QTEST_GUILESS_MAIN(DownloadServiceTest)
#include "tst_DownloadService.moc"

void DownloadServiceTest::tooLargeFailsBeforeFillingTheDisk_data() {
    QTest::addColumn<QByteArray>("answer");
    // Free space reported beyond the service's margin; -1 puts it one byte below the margin.
    QTest::addColumn<qint64>("freeBytes"); // beyond the margin
    QTest::addColumn<int>("requests");     // the probe, and the download when the probe let it go ahead

    // 64 GiB of free space, so in the "huge" row only the size cap can be the reason for failure.
    const qint64 roomy = 64LL * 1024 * 1024 * 1024;
    // 8 MiB announced against 1 MiB free fails on the probe's answer, so only one request is made.
    QTest::newRow("announced, more than the free space") << QByteArray("announced") << qint64(1024 * 1024) << 1;
    QTest::newRow("announced, more than the cap") << QByteArray("huge") << roomy << 1;
    // Two requests: /big.pdf redirects and the probe follows it to /file.pdf, whose announced size
    // fails it before any download request.
    QTest::newRow("redirected, announced by the file") << QByteArray("redirect") << qint64(1024 * 1024) << 2;
    // A chunked body announces no size, so the download request goes ahead and is stopped by
    // counting the bytes as they arrive.
    QTest::newRow("unannounced, counted while streaming") << QByteArray("endless") << qint64(1024 * 1024) << 2;
    // With less than the margin free, the download fails before any request at all.
    QTest::newRow("no free space at all") << QByteArray("announced") << qint64(-1) << 0;
}

// A download that would not fit fails with the failure notification; what it wrote is removed.
void DownloadServiceTest::tooLargeFailsBeforeFillingTheDisk() {
    QFETCH(QByteArray, answer);
    QFETCH(qint64, freeBytes);
    QFETCH(int, requests);

    // The hook reports the margin plus the row's free bytes for every path.
    DownloadService::setFreeSpaceForTesting(
        [freeBytes](const QString&) { return DownloadService::kFreeSpaceMargin + freeBytes; });
    // Shared with the server's threads, which may still be writing when this function returns.
    struct Stream {
        std::atomic<qint64> sent = 0;
        std::atomic<bool> stop = false;
    };
    // Held by the handler copies through a `shared_ptr`, so it outlives this function.
    const auto stream = std::make_shared<Stream>();
    const auto serve = [stream, answer](const httplib::Request&, httplib::Response& res) {
        const auto provide = [stream](httplib::DataSink& sink) {
            // A 64 KiB block made once and sent repeatedly.
            static const std::string chunk(size_t{64} * 1024, 'p');
            // Streaming ends on `stop`, after 256 MiB, or when the write fails because the client
            // has closed the connection.
            if (stream->stop || stream->sent > (256LL << 20) || !sink.write(chunk.data(), chunk.size()))
                return false;
            stream->sent += qint64(chunk.size());
            return true;
        };
        if (answer == "endless")
            res.set_chunked_content_provider("application/pdf",
                                             [provide](size_t, httplib::DataSink& sink) { return provide(sink); });
        else
            res.set_content_provider(answer == "huge" ? size_t{3} << 30 : size_t{8} << 20, "application/pdf",
                                     [provide](size_t, size_t, httplib::DataSink& sink) { return provide(sink); });
    };
    const QString file = m_server->url(QStringLiteral("/file.pdf")).toString();
    m_server->http().Get("/big.pdf", [serve, answer, file](const httplib::Request& req, httplib::Response& res) {
        if (answer == "redirect") {
            res.status = 302;
            res.set_header("Location", file.toStdString());
            return;
        }
        serve(req, res);
    });
    m_server->http().Get("/file.pdf", serve);
    m_server->start();

    LogCapture log;
    const auto result = runDownload(m_server->url(QStringLiteral("/big.pdf")).toString(), QStringLiteral("big.pdf"));
    QCOMPARE(result.value(0).toBool(), false);
    QCOMPARE(m_platform->notifier().shown.constLast().title, QStringLiteral("Download Failed"));
    QCOMPARE(m_platform->notifier().shown.constLast().body, QStringLiteral("Failed to download big.pdf"));
    QCOMPARE(log.startingWith(QStringLiteral("Error downloading file: ")).size(), 1);
    QCOMPARE(documents(), QStringList());
    QCOMPARE(m_server->requestCount(), requests);
    // Less than 64 MiB may have been sent, so even the streamed case is stopped well before
    // filling the disk.
    QVERIFY2(stream->sent < 64LL << 20, qPrintable(QString::number(stream->sent)));
    // Tells any server thread still streaming to stop.
    stream->stop = true;
}

void DownloadServiceTest::undecodableBodyFails_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("freeBytes");
    // A gzip header followed by 18 bytes of text that is not deflate data: 28 bytes in all. The
    // large free space rules out a space failure.
    QTest::newRow("corrupt gzip") << QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03not deflate at all", 28)
                                  << qint64(64) * 1024 * 1024 * 1024;
    // 64 MB of zeros in 64 KB of gzip: stopped by Qt's ratio check or by the bytes counted.
    QByteArray zeros(64 * 1024 * 1024, '\0');
    // Only 16 MiB of free space, so counting the decoded bytes can also end the bomb.
    QTest::newRow("gzip bomb") << gzipped(zeros) << qint64(16) * 1024 * 1024;
}

// A compressed body that cannot be read ends as a failed download, not as a job that never ends.
void DownloadServiceTest::undecodableBodyFails() {
    QFETCH(QByteArray, body);
    QFETCH(qint64, freeBytes);
    DownloadService::setFreeSpaceForTesting(
        [freeBytes](const QString&) { return DownloadService::kFreeSpaceMargin + freeBytes; });
    // Captured by reference; `runDownload` waits for the download to end before `body` goes out of
    // scope.
    m_server->http().Get("/z.pdf", [&body](const httplib::Request&, httplib::Response& res) {
        // The gzip encoding header makes the client decode the body, which is where these bodies
        // fail.
        res.set_header("Content-Encoding", "gzip");
        res.set_content(body.constData(), size_t(body.size()), "application/pdf");
    });
    m_server->start();

    LogCapture log;
    const auto result = runDownload(m_server->url(QStringLiteral("/z.pdf")).toString(), QStringLiteral("z.pdf"));
    // An empty result means `runDownload` timed out, not that the download failed.
    QVERIFY2(!result.isEmpty(), "the download never ended");
    QCOMPARE(result.value(0).toBool(), false);
    QCOMPARE(m_platform->notifier().shown.constLast().title, QStringLiteral("Download Failed"));
    QCOMPARE(documents(), QStringList());
}

// The progress notification's Cancel ends the download: nothing is kept and the notice says so.
void DownloadServiceTest::cancelFromTheNotification() {
    std::atomic<bool> stopped = false;
    m_server->http().Get("/slow.pdf", [&](const httplib::Request& req, httplib::Response& res) {
        if (req.get_header_value("User-Agent") != kUserAgent.toStdString()) {
            res.set_content("probe", "text/plain");
            return;
        }
        // 100 MiB is announced, so the first 2 MiB already make 2 percent and trigger a progress
        // notification.
        res.set_content_provider(
            size_t{100} << 20, "application/pdf",
            [&](size_t offset, size_t, httplib::DataSink& sink) {
                // A first percent, then a trickle until the client goes away.
                if (offset >= (size_t{2} << 20))
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                static const std::string chunk(size_t{64} * 1024, 's');
                return sink.write(chunk.data(), chunk.size());
            },
            [&](bool) { stopped = true; });
    });
    m_server->start();

    DownloadService service;
    QSignalSpy finished(&service, &DownloadService::downloadFinished);
    service.downloadFile(m_server->url(QStringLiteral("/slow.pdf")).toString(), QStringLiteral("slow.pdf"));
    QTRY_VERIFY(!progressNotifications().isEmpty());
    QVERIFY(service.isDownloading());
    // The file being written carries the mark by which a later start knows it as ours.
    const QStringList writing = documents();
    // Exactly one file while downloading: the hidden partial file.
    QCOMPARE(writing.size(), 1);
    char mark = 0;
    // Reads one byte of the service's partial-file mark from the file; a return of 1 means the
    // mark is there.
    QCOMPARE(::getxattr(QFile::encodeName(m_dir->filePath(writing.first())).constData(), DownloadService::kPartialMark,
                        &mark, 1),
             ssize_t(1));
    QCOMPARE(m_platform->notifier().shown.constLast().actions.size(), 1);
    QCOMPARE(m_platform->notifier().shown.constLast().actions.first().label, QStringLiteral("Cancel"));
    LogCapture log;
    // Presses the action with id "cancel" on the last notification shown.
    QVERIFY(m_platform->notifier().press(QStringLiteral("cancel")));

    // Checked without waiting: the cancel finishes the download before `press` returns.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(2).toBool(), false);
    QVERIFY(!service.isDownloading());
    const NotificationRequest last = m_platform->notifier().shown.constLast();
    QCOMPARE(last.title, QStringLiteral("Download Cancelled"));
    QCOMPARE(last.body, QStringLiteral("Cancelled the download of slow.pdf"));
    // The cancel notice has no actions and no action handler, so nothing can be pressed on it.
    QVERIFY(last.actions.isEmpty() && !last.onAction);
    QCOMPARE(documents(), QStringList());
    // A cancel is not logged as a download error.
    QVERIFY(log.startingWith(QStringLiteral("Error downloading file: ")).isEmpty());
    QTRY_VERIFY(stopped);
    // Nothing follows from the aborted transfer.
    QTest::qWait(100);
    QCOMPARE(m_platform->notifier().shown.constLast().title, QStringLiteral("Download Cancelled"));
}

// Only the program's own partial files go; a user's files that look alike stay.
void DownloadServiceTest::leftoverPartialsAreRemoved() {
    const QStringList leftovers = {QStringLiteral(".Unit 1.pdf.Ab12Cd.part"), QStringLiteral(".a_b.pdf.XyZ789.part")};
    // Names that only look alike; a file of the partials' very name that no download of ours made (no mark);
    // a marked one written after the sweep started (a download of this run).
    const QStringList kept = {QStringLiteral("Unit 1.pdf-tavrin.pdf"), QStringLiteral(".Unit 1.pdf.part"),
                              QStringLiteral("notes.Ab12Cd.part"),     QStringLiteral(".x.pdf.Ab12Cd.part.txt"),
                              QStringLiteral(".x.pdf.Ab1.part"),       QStringLiteral(".Thesis.pdf.Qw34Er.part")};
    // Marked like a leftover, but dated 60 seconds ahead, after the sweep starts.
    const QString current = QStringLiteral(".Unit 2.pdf.Zx56Cv.part");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QString& name : leftovers + kept + QStringList{current}) {
        QFile file(m_dir->filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (leftovers.contains(name) || name == current)
            QVERIFY(DownloadService::markAsPartial(int(file.handle())));
        // All files except `current` are dated a minute in the past, before the sweep starts.
        QVERIFY(
            file.setFileTime(name == current ? now.addSecs(60) : now.addSecs(-60), QFileDevice::FileModificationTime));
    }
    // A folder named like a partial file; `documents()` lists only files, so it is checked on its
    // own at the end.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral(".folder.Ab12Cd.part")));

    LogCapture log;
    DownloadService::removeLeftoverPartials();
    // The removal is awaited through its log lines: exactly the two marked, older leftovers.
    QTRY_COMPARE(log.startingWith(QStringLiteral("Removed the partial download ")).size(), 2);
    QStringList left = documents();
    QStringList expected = kept + QStringList{current};
    left.sort();
    expected.sort();
    // Both lists are sorted, so only the set of names matters, not the order of the listing.
    QCOMPARE(left, expected);
    QVERIFY(QFileInfo(m_dir->filePath(QStringLiteral(".folder.Ab12Cd.part"))).isDir());
}

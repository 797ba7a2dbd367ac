// Download throughput: a 256 MB file from a loopback server saved through
// DownloadService (redirect probe, streamed body, progress notifications,
// rename) beside `curl -o` writing the same file to the same disk. Prints both
// throughputs, their ratio and the process's peak resident memory, which must
// stay flat: the body is never held whole in memory.
#include "documents/DownloadService.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <httplib.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <thread>

namespace {

constexpr qint64 kSize = 256LL * 1024 * 1024;
constexpr int kRuns = 3;

// Counts what the service would show on the desktop.
class CountingNotifier final : public Notifier {
public:
    void show(const NotificationRequest&) override { ++shown; }
    void setClickHandler(std::function<void(const QString&)>) override {}
    int shown = 0;
};

double peakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

double mibPerSecond(qint64 ms) {
    return double(kSize) / (1024.0 * 1024.0) / (double(std::max<qint64>(ms, 1)) / 1000.0);
}

// Downloads the file with DownloadService into the documents folder; whether all of it arrived.
bool viaService(const QString& url, qint64* ms) {
    DownloadService service;
    bool done = false;
    bool saved = false;
    QString savedPath;
    QObject::connect(&service, &DownloadService::downloadFinished, &service,
                     [&](const QString&, const QString&, bool success, const QString& path) {
                         done = true;
                         saved = success;
                         savedPath = path;
                     });
    QElapsedTimer timer;
    timer.start();
    service.downloadFile(url, QStringLiteral("big"));
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    *ms = timer.elapsed();
    const bool complete = saved && QFile(savedPath).size() == kSize;
    QFile::remove(savedPath);
    return complete;
}

// The same download with curl, for comparison.
bool viaCurl(const QString& dirPath, const QString& url, qint64* ms) {
    const QString out = dirPath + QStringLiteral("/curl.pdf");
    QElapsedTimer timer;
    timer.start();
    const int code = QProcess::execute(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), out, url});
    *ms = timer.elapsed();
    const bool complete = code == 0 && QFile(out).size() == kSize;
    QFile::remove(out);
    return complete;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench_download-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    Paths::setDocumentsDirForTesting(dir.path());
    auto notifier = std::make_unique<CountingNotifier>();
    CountingNotifier* counter = notifier.get();
    Platform::setNotifier(std::move(notifier));

    // The body is produced on the fly from one 1 MiB block, so the server holds no file either.
    const std::string block = [] {
        std::string b(size_t{1024} * 1024, '\0');
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = char('A' + (i * 31) % 26);
        return b;
    }();
    httplib::Server server;
    server.Get("/big.pdf", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(size_t(kSize), "application/pdf",
                                 [&](size_t offset, size_t length, httplib::DataSink& sink) {
                                     const size_t start = offset % block.size();
                                     const size_t n = std::min(length, block.size() - start);
                                     return sink.write(block.data() + start, n);
                                 });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    const QString url = QStringLiteral("http://127.0.0.1:%1/big.pdf").arg(port);

    const double rssBefore = peakRssMiB();
    qint64 bestService = std::numeric_limits<qint64>::max();
    qint64 bestCurl = std::numeric_limits<qint64>::max();
    bool ok = true;
    for (int run = 0; run < kRuns && ok; ++run) {
        qint64 serviceMs = 0;
        qint64 curlMs = 0;
        // Alternate who goes first so neither always meets a cold or a busy disk.
        if (run % 2 == 0)
            ok = viaService(url, &serviceMs) && viaCurl(dir.path(), url, &curlMs);
        else
            ok = viaCurl(dir.path(), url, &curlMs) && viaService(url, &serviceMs);
        bestService = std::min(bestService, serviceMs);
        bestCurl = std::min(bestCurl, curlMs);
        std::printf("run %d: DownloadService %lld ms, curl %lld ms\n", run + 1, static_cast<long long>(serviceMs),
                    static_cast<long long>(curlMs));
    }
    server.stop();
    thread.join();
    if (!ok) {
        std::fprintf(stderr, "a download failed\n");
        return 1;
    }

    const double service = mibPerSecond(bestService);
    const double curl = mibPerSecond(bestCurl);
    std::printf("file: %lld MiB, best of %d\n", static_cast<long long>(kSize / (1024LL * 1024)), kRuns);
    std::printf("DownloadService: %.0f MiB/s\n", service);
    std::printf("curl -o:         %.0f MiB/s\n", curl);
    std::printf("ratio (service / curl): %.2f (goal >= 0.80)\n", service / curl);
    std::printf("notifications shown: %d over %d downloads\n", counter->shown, kRuns);
    std::printf("peak RSS: %.1f MiB (%.1f MiB before the downloads, +%.1f MiB)\n", peakRssMiB(), rssBefore,
                peakRssMiB() - rssBefore);
    return 0;
}

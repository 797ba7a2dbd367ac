// Start-up: wall time from process start to the first painted window, for
// tavrin and for a minimal Qt Widgets program, alternating runs in one go.
// Goal: tavrin within 1.5x of the minimal program. Also the resident memory of
// tavrin on its home screen, read as its first frame is reported. Goal: <= 80 MB.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Resident memory of a running process in MB, 0 when it cannot be read.
double residentMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

double runOnce(const QString& program, const QString& home, double* rssMb = nullptr) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVRIN_EXIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    if (!env.contains(QStringLiteral("DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    while (process.waitForReadyRead(20000)) {
        if (process.readAllStandardOutput().contains("first-frame-ms")) {
            if (rssMb)
                *rssMb = residentMb(process.processId());
            break;
        }
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    process.kill();
    process.waitForFinished();
    return ms;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QString dir = QCoreApplication::applicationDirPath();
    const QString tavrin = QFileInfo(dir + QStringLiteral("/../tavrin")).absoluteFilePath();
    const QString minimal = dir + QStringLiteral("/bench_minimal_window");
    QTemporaryDir home;
    const int runs = 7;
    std::vector<double> tavrinMs, minimalMs, tavrinRss;
    runOnce(tavrin, home.path()); // warm the page cache for both
    runOnce(minimal, home.path());
    for (int i = 0; i < runs; ++i) {
        double rss = 0;
        tavrinMs.push_back(runOnce(tavrin, home.path(), &rss));
        tavrinRss.push_back(rss);
        minimalMs.push_back(runOnce(minimal, home.path()));
    }
    const double t = median(tavrinMs);
    const double m = median(minimalMs);
    std::printf("startup\ttavrin first frame %.1f ms\tminimal Qt window %.1f ms\tratio %.2f (goal <= 1.50)\n", t, m,
                t / m);
    const double rss = median(tavrinRss);
    std::printf("memory\ttavrin on the home screen %.1f MB resident (goal <= 80 MB: %s)\n", rss,
                rss > 0 && rss <= 80 ? "met" : "MISSED");
    return 0;
}

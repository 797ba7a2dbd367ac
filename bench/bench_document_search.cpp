// Search inside downloaded documents, over a generated folder of 100 PDFs of 50 text pages
// (drawn with QPdfWriter; the words "zebra quantum" planted on one known page of each).
// 1. Longest UI-thread stall while the folder is indexed with the search screen open and a query
//    typed (its results come again after every document). Goal: <= 16 ms. The window is drawn
//    before the screen opens, and the screen's first paint is reported on its own. Beside the wall
//    time, the UI thread's own CPU time between two ticks, and its longest handlings, tell its own
//    work from waiting for a core on a busy machine.
// 2. Indexing throughput in pages per second (QtPdf's page texts stored in the index), against
//    pdftotext extracting the same files, the two in turns per document. Goal: >= 0.5x pdftotext.
// 3. Query latency for a two-word query over the 5,000 pages (median of 50, on the index
//    directly and through the search's worker), against pdfgrep -r over the folder.
//    Goal: <= 20 ms and >= 100x faster than pdfgrep.

#include "documents/DocumentIndex.h"
#include "documents/DocumentSearch.h"
#include "documents/DocumentSearchScreen.h"
#include "documents/PdfTextReader.h"
#include "documents/SearchQuery.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Theme.h"
#include "support/PdfFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

constexpr int kDocuments = 100;
constexpr int kPages = 50;
constexpr int kLines = 30;
constexpr int kWordsPerLine = 10;

QString documentName(int document) {
    return QStringLiteral("Unit %1.pdf-tavrin.pdf").arg(document + 1, 3, 10, QLatin1Char('0'));
}

int plantedPage(int document) {
    return (document * 7) % kPages; // 0-based
}

// A document's page texts as the index takes them, from the helper process.
std::optional<QStringList> readPages(const QString& path) {
    PdfTextReader reader(PdfTextReader::Keep::Texts);
    std::optional<QStringList> pages;
    QEventLoop loop;
    QObject::connect(&reader, &PdfTextReader::finished, &loop, [&](const std::optional<QStringList>& read) {
        pages = read;
        loop.quit();
    });
    reader.readFile(path);
    loop.exec();
    return pages;
}

void writeFixture(const QString& folder) {
    static const QStringList vocabulary =
        QStringLiteral(
            "algorithm array binary cache compiler data distance education examination function graph hash "
            "heap index kernel learning memory network node number object operating pointer process queue "
            "recursion register semester sorting stack student study syllabus system table thread tree unit "
            "university variable vector assignment block chapter course lecture library matrix module theory")
            .split(QLatin1Char(' '));
    QRandomGenerator random(19);
    for (int document = 0; document < kDocuments; ++document) {
        QStringList pages;
        for (int page = 0; page < kPages; ++page) {
            QStringList lines;
            for (int line = 0; line < kLines; ++line) {
                QStringList words;
                for (int word = 0; word < kWordsPerLine; ++word)
                    words.append(vocabulary.at(random.bounded(int(vocabulary.size()))));
                lines.append(words.join(QLatin1Char(' ')));
            }
            if (page == plantedPage(document))
                lines[kLines / 2] = QStringLiteral("here the zebra quantum method is explained");
            pages.append(lines.join(QLatin1Char('\n')));
        }
        if (!writeTextPdf(folder + QLatin1Char('/') + documentName(document), pages))
            qFatal("cannot write the fixture");
    }
}

double msSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Times the events the UI thread handles (the outermost ones, which enclose the rest) by the
// thread's own CPU time, which does not count the waits for a core on a busy machine: the longest
// handlings, with their receiver and event type, show where a stall comes from.
class TimedApplication final : public QApplication {
public:
    using QApplication::QApplication;

    struct Handling {
        double cpuMs = 0;
        QString what;
    };

    bool notify(QObject* receiver, QEvent* event) override {
        if (!m_recording || QThread::currentThread() != thread() || m_depth > 0)
            return QApplication::notify(receiver, event);
        const double start = threadCpuMs();
        rusage before{};
        getrusage(RUSAGE_THREAD, &before);
        QElapsedTimer wall;
        wall.start();
        ++m_depth;
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        rusage after{};
        getrusage(RUSAGE_THREAD, &after);
        if (after.ru_nvcsw != before.ru_nvcsw) {
            ++m_waits;
            m_longestWaitingMs = std::max(m_longestWaitingMs, msSince(wall));
        }
        const double cpuMs = threadCpuMs() - start;
        if (m_longest.size() < 5 || cpuMs > m_longest.last().cpuMs) {
            m_longest.append({cpuMs, QString::fromLatin1(receiver->metaObject()->className()) + QLatin1Char(' ') +
                                         receiver->objectName() + QStringLiteral(", event type ") +
                                         QString::number(int(event->type()))});
            std::sort(m_longest.begin(), m_longest.end(),
                      [](const Handling& a, const Handling& b) { return a.cpuMs > b.cpuMs; });
            if (m_longest.size() > 5)
                m_longest.removeLast();
        }
        return handled;
    }

    void record(bool on) { m_recording = on; }
    const QList<Handling>& longest() const { return m_longest; }
    // Handlings in which the UI thread went to sleep (waiting on a lock or another thread), and
    // the longest of them in wall time.
    int waits() const { return m_waits; }
    double longestWaitingMs() const { return m_longestWaitingMs; }

private:
    bool m_recording = false;
    int m_waits = 0;
    double m_longestWaitingMs = 0;
    int m_depth = 0;
    QList<Handling> m_longest;
};

struct Stall {
    double wallMs = 0; // the longest gap between two ticks
    double cpuMs = 0;  // the most CPU time the UI thread spent between two ticks
};

// Runs an event loop, as the program's own does (sleeping while there is nothing to do), until
// `done` (or `limitMs`), and returns the longest gap between two ticks of a 1 ms timer on the UI
// thread, in wall time and in the thread's own CPU time.
template <typename Done> Stall longestStall(Done done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    double lastCpu = threadCpuMs();
    Stall worst;
    QEventLoop loop;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        const double cpu = threadCpuMs();
        worst.wallMs = std::max(worst.wallMs, double(now - last) / 1e6);
        worst.cpuMs = std::max(worst.cpuMs, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
        if (done() || clock.elapsed() >= limitMs)
            loop.quit();
    });
    probe.start();
    loop.exec();
    return worst;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Runs a program to its end; milliseconds taken, or -1 when it cannot run.
double timeProcess(const QString& program, const QStringList& arguments) {
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(600000))
        return -1;
    return msSince(clock);
}

// Notes the first paint of the widget it watches.
class PaintSeen final : public QObject {
public:
    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        seen = seen || event->type() == QEvent::Paint;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

struct IndexingRun {
    Stall firstPaint;
    Stall indexing;
    double indexingMs = 0;
};

// Opens the search screen on `folder`, types a query and lets the whole folder be indexed.
IndexingRun measureIndexing(TimedApplication& app, const QString& indexPath, const QString& folder) {
    IndexingRun run;
    DocumentSearch search(indexPath, folder);
    // Slots run in the order connected: these two enclose the screen's own handling of results.
    QElapsedTimer handling;
    double longestHandlingMs = 0;
    QObject::connect(&search, &DocumentSearch::resultsReady, &search, [&] { handling.start(); });
    // The window is up and drawn before the student opens the search (from the downloads page).
    Navigator navigator;
    navigator.resize(1280, 800);
    navigator.push(new Screen);
    navigator.show();
    if (!QTest::qWaitForWindowExposed(&navigator))
        qFatal("the window does not show");
    QTest::qWait(200);
    QElapsedTimer clock;
    clock.start();
    auto* screen = new DocumentSearchScreen(&search);
    PaintSeen painted;
    screen->installEventFilter(&painted);
    navigator.push(screen);
    QObject::connect(&search, &DocumentSearch::resultsReady, &search,
                     [&] { longestHandlingMs = std::max(longestHandlingMs, msSince(handling)); });
    // The screen's own check on opening starts the indexing; the query follows it as typed.
    QSignalSpy progress(&search, &DocumentSearch::progress);
    QTest::keyClicks(screen->findChild<QLineEdit*>(QStringLiteral("documentSearchField")),
                     QStringLiteral("zebra quantum"));
    app.record(true);
    // The screen's first frame is its first paint, a cost of opening it; the stalls that
    // indexing causes come after it.
    run.firstPaint = longestStall([&] { return painted.seen; }, 10000);
    run.indexing = longestStall(
        [&] {
            return !progress.isEmpty() && progress.last().at(1).toInt() == kDocuments &&
                   progress.last().at(0) == progress.last().at(1);
        },
        600000);
    run.indexingMs = msSince(clock);
    app.record(false);
    for (const auto& longest : app.longest())
        std::printf("UI thread, one of the longest handlings: %.2f ms of CPU: %s\n", longest.cpuMs,
                    qPrintable(longest.what));
    std::printf("UI thread went to sleep inside %d handlings, the longest of them %.2f ms\n", app.waits(),
                app.longestWaitingMs());
    std::printf("the screen's longest handling of new results: %.2f ms\n", longestHandlingMs);
    return run;
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    TimedApplication app(argc, argv);
    Theme::apply(app);
    PdfTextReader::setProgram(QStringLiteral(TAVRIN_PDFTEXT));

    QTemporaryDir folder;
    QTemporaryDir data;
    QElapsedTimer clock;
    clock.start();
    writeFixture(folder.path());
    const int totalPages = kDocuments * kPages;
    std::printf("fixture: %d PDFs of %d pages written in %.0f ms\n", kDocuments, kPages, msSince(clock));
    std::fflush(stdout);

    // What the machine itself gives: the UI thread's longest stall while nothing else of ours runs.
    QElapsedTimer idleClock;
    idleClock.start();
    const Stall idle = longestStall([&] { return idleClock.elapsed() >= 3000; }, 3000);

    // Indexing, with the screen open and a query typed.
    const QString indexPath = data.path() + QStringLiteral("/search-index.sqlite");
    const IndexingRun run = measureIndexing(app, indexPath, folder.path());
    const Stall& indexing = run.indexing;
    const Stall& firstPaint = run.firstPaint;
    const double indexingMs = run.indexingMs;
    const double ourRate = totalPages / (indexingMs / 1000);

    // Throughput against pdftotext, document by document in turns so that both see the same load
    // of the machine: reading the pages with QtPdf and storing them in a fresh index, then
    // pdftotext extracting the same file.
    double extractMs = 0;
    double pdftotextMs = 0;
    {
        auto fresh = DocumentIndex::open(data.path() + QStringLiteral("/throughput.sqlite"));
        for (int document = 0; document < kDocuments && pdftotextMs >= 0; ++document) {
            const QString path = folder.path() + QLatin1Char('/') + documentName(document);
            clock.restart();
            const auto pages = readPages(path);
            if (!pages || !fresh->putDocument({documentName(document), 1, 1}, *pages))
                qFatal("cannot index the fixture");
            extractMs += msSince(clock);
            const double ms = timeProcess(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
            pdftotextMs = ms < 0 ? -1 : pdftotextMs + ms;
        }
    }
    const double turnRate = totalPages / (extractMs / 1000);
    const double pdftotextRate = pdftotextMs > 0 ? totalPages / (pdftotextMs / 1000) : 0;
    std::printf("indexing on the worker, screen open with a query: %.0f pages/s (%d pages in %.0f ms)\n", ourRate,
                totalPages, indexingMs);
    std::printf("indexing: %.0f pages/s (read with QtPdf and stored, in turns with pdftotext)\n", turnRate);
    std::printf("pdftotext: %.0f pages/s (%.0f ms for the same files)\n", pdftotextRate, pdftotextMs);
    const double rateRatio = pdftotextRate > 0 ? turnRate / pdftotextRate : 0;
    std::printf("indexing ratio (index / pdftotext): %.2f (goal >= 0.5: %s)\n", rateRatio,
                rateRatio >= 0.5 ? "met" : "MISSED");
    std::printf("longest UI-thread stall while indexing %.2f ms (goal <= 16 ms: %s); idle, the same probe: %.2f ms\n",
                indexing.wallMs, indexing.wallMs <= 16 ? "met" : "MISSED", idle.wallMs);
    std::printf("UI thread's own CPU time between two ticks, at most: %.2f ms while indexing, %.2f ms idle\n",
                indexing.cpuMs, idle.cpuMs);
    std::printf("the screen's first paint, once the window is drawn: longest stall %.2f ms (%.2f ms of CPU)\n",
                firstPaint.wallMs, firstPaint.cpuMs);

    // Query latency.
    const SearchQuery query(QStringLiteral("zebra quantum "));
    auto index = DocumentIndex::open(indexPath);
    QList<double> direct;
    int found = 0;
    int rightPages = 0;
    for (int trial = 0; trial < 50; ++trial) {
        clock.restart();
        const QList<SearchHit> hits = index->search(query, DocumentSearch::kResultLimit);
        direct.append(msSince(clock));
        found = int(hits.size());
        rightPages = 0;
        for (const SearchHit& hit : hits) {
            const int document = hit.name.mid(5, 3).toInt() - 1;
            rightPages += hit.page == plantedPage(document) + 1 ? 1 : 0;
        }
    }
    index.reset();
    QList<double> roundTrips;
    {
        DocumentSearch search(indexPath, folder.path());
        QSignalSpy results(&search, &DocumentSearch::resultsReady);
        for (int trial = 0; trial < 50; ++trial) {
            clock.restart();
            search.search(trial % 2 ? QStringLiteral("zebra quantum") : QStringLiteral("zebra quantum "));
            if (!results.wait(5000))
                qFatal("no results");
            roundTrips.append(msSince(clock));
        }
    }
    const double pdfgrepMs =
        timeProcess(QStringLiteral("pdfgrep"), {QStringLiteral("-r"), QStringLiteral("-i"), QStringLiteral("-c"),
                                                QStringLiteral("zebra quantum"), folder.path()});
    const double queryMs = median(direct);
    const double roundTripMs = median(roundTrips);
    const double speedUp = pdfgrepMs > 0 ? pdfgrepMs / roundTripMs : 0;
    std::printf("query: planted pages found %d of %d (hits %d)\n", rightPages, kDocuments, found);
    std::printf("query latency: %.2f ms on the index, %.2f ms through the worker (median of 50, two words over %d "
                "pages)\n",
                queryMs, roundTripMs, totalPages);
    std::printf("pdfgrep -r: %.0f ms\n", pdfgrepMs);
    std::printf("query ratio (pdfgrep / search): %.0fx (goal <= 20 ms and >= 100x: %s)\n", speedUp,
                roundTripMs <= 20 && speedUp >= 100 ? "met" : "MISSED");
    return 0;
}

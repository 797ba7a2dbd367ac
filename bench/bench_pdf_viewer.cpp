// The PDF viewer screen against a bare QPdfView in the same window, on generated PDFs of 1,000 and
// of 50 text pages (QPdfWriter), five turns each, medians with the worst beside them.
// 1. First drawn page: from opening the screen until the first page's text shows in the window.
//    Goal: <= 1.5x the bare view.
// 2. Scrolling 50 pages, a quarter of a page every 16 ms: the longest frame (scroll and repaint)
//    and the longest UI-thread stall meanwhile, with the UI thread's own CPU time within it. Goal: no
//    frame over 16 ms, and no stall with more than 16 ms of the thread's own work.

#include "StallDetector.h"
#include "documents/PDFViewerScreen.h"
#include "documents/PdfTextReader.h"
#include "documents/PdfViewer.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Theme.h"
#include "support/PdfFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPdfDocument>
#include <QPdfView>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr double kFrameMs = 16.0;
constexpr int kTurns = 5;
constexpr int kScrolledPages = 50;
constexpr int kStepsPerPage = 4;

bool writeFixture(const QString& path, int pageCount) {
    QStringList pages;
    pages.reserve(pageCount);
    for (int page = 0; page < pageCount; ++page) {
        QStringList lines;
        for (int line = 0; line < 30; ++line)
            lines.append(QStringLiteral("Page %1, line %2 of the generated study unit.").arg(page + 1).arg(line + 1));
        pages.append(lines.join(QLatin1Char('\n')));
    }
    return writeTextPdf(path, pages);
}

// The stock view alone, as an application would use it.
class BareViewScreen final : public Screen {
public:
    explicit BareViewScreen(const QString& path) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        m_view = new QPdfView(this);
        m_view->setPageMode(QPdfView::PageMode::MultiPage);
        m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        column->addWidget(m_view);
        m_document.load(path);
        m_view->setDocument(&m_document);
    }
    QPdfView* view() const { return m_view; }

private:
    QPdfDocument m_document;
    QPdfView* m_view;
};

struct Candidate {
    const char* name;
    std::function<Screen*(const QString& path)> open;
    std::function<QAbstractScrollArea*(Screen*)> view;
};

// Whether the top of the view shows text: some pixel is nearly black.
bool showsText(QAbstractScrollArea* view) {
    QWidget* viewport = view->viewport();
    const QImage band = viewport->grab(QRect(0, 0, viewport->width(), qMin(viewport->height(), 160))).toImage();
    for (int y = 0; y < band.height(); y += 2)
        for (int x = 0; x < band.width(); ++x)
            if (qGray(band.pixel(x, y)) < 64)
                return true;
    return false;
}

// Milliseconds from pushing the screen until its first page's text is drawn.
double firstDrawnPage(Navigator& navigator, const Candidate& candidate, const QString& path) {
    QElapsedTimer clock;
    clock.start();
    Screen* screen = candidate.open(path);
    navigator.push(screen);
    QAbstractScrollArea* view = candidate.view(screen);
    while (!showsText(view)) {
        if (clock.elapsed() > 60000)
            return -1;
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

struct ScrollFigures {
    double longestFrame = 0;
    double longestStall = 0;
    double stallCpu = 0; // the UI thread's own CPU time within a stall, at most
};

// Scrolls the view a quarter of a page every frame for kScrolledPages pages.
ScrollFigures scroll(QAbstractScrollArea* view, int pageCount) {
    QScrollBar* bar = view->verticalScrollBar();
    const int pageHeight = (bar->maximum() + view->viewport()->height()) / pageCount;
    const int step = qMax(1, pageHeight / kStepsPerPage);
    ScrollFigures figures;
    StallDetector stalls;
    stalls.start();
    QEventLoop loop;
    QTimer frames;
    frames.setTimerType(Qt::PreciseTimer);
    frames.setInterval(int(kFrameMs));
    int done = 0;
    QObject::connect(&frames, &QTimer::timeout, &loop, [&] {
        QElapsedTimer frame;
        frame.start();
        bar->setValue(bar->value() + step);
        view->viewport()->repaint();
        figures.longestFrame = std::max(figures.longestFrame, double(frame.nsecsElapsed()) / 1e6);
        if (++done >= kScrolledPages * kStepsPerPage || bar->value() >= bar->maximum())
            loop.quit();
    });
    frames.start();
    loop.exec();
    figures.longestStall = stalls.stop();
    figures.stallCpu = stalls.worstBusyMs();
    return figures;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double worst(const QList<double>& values) {
    return *std::max_element(values.cbegin(), values.cend());
}

const char* verdict(bool met) {
    return met ? "met" : "MISSED";
}

void benchmark(Navigator& navigator, const QString& path, int pageCount, const QList<Candidate>& candidates) {
    QHash<QString, QList<double>> firstPage;
    QHash<QString, QList<double>> frames;
    QHash<QString, QList<double>> stalls;
    QHash<QString, QList<double>> stallCpu;
    for (int turn = 0; turn < kTurns; ++turn) {
        for (const Candidate& candidate : candidates) {
            const double first = firstDrawnPage(navigator, candidate, path);
            QAbstractScrollArea* view = candidate.view(static_cast<Screen*>(navigator.top()));
            const ScrollFigures figures = scroll(view, pageCount);
            firstPage[QLatin1String(candidate.name)].append(first);
            frames[QLatin1String(candidate.name)].append(figures.longestFrame);
            stalls[QLatin1String(candidate.name)].append(figures.longestStall);
            stallCpu[QLatin1String(candidate.name)].append(figures.stallCpu);
            navigator.pop();
            QApplication::processEvents();
        }
    }
    for (const Candidate& candidate : candidates) {
        std::fprintf(stderr, "%d pages, %s, first drawn page in each turn (ms):", pageCount, candidate.name);
        for (const double ms : std::as_const(firstPage[QLatin1String(candidate.name)]))
            std::fprintf(stderr, " %.1f", ms);
        std::fprintf(stderr, "\n");
    }
    const QString ours = QLatin1String(candidates.at(0).name);
    const QString bare = QLatin1String(candidates.at(1).name);
    const double ratio = median(firstPage[ours]) / median(firstPage[bare]);
    std::printf("pdf viewer\t%d pages\tfirst drawn page %.1f ms (worst %.1f)\tbare QPdfView %.1f ms (worst %.1f)\t"
                "ratio %.2f (goal <= 1.5: %s)\n",
                pageCount, median(firstPage[ours]), worst(firstPage[ours]), median(firstPage[bare]),
                worst(firstPage[bare]), ratio, verdict(ratio <= 1.5));
    // A stall on a busy machine is mostly waiting for a core: the goal takes the thread's own work within one.
    const double longest = std::max(worst(frames[ours]), worst(stallCpu[ours]));
    std::printf("pdf viewer\t%d pages\tscroll %d pages: longest frame %.1f ms (median of turns %.1f), longest UI "
                "stall %.1f ms (median %.1f; UI-thread CPU within it at most %.1f ms) (goal <= 16 ms: %s)\t"
                "bare QPdfView: longest frame %.1f ms, longest stall %.1f ms (CPU %.1f ms)\n",
                pageCount, kScrolledPages, worst(frames[ours]), median(frames[ours]), worst(stalls[ours]),
                median(stalls[ours]), worst(stallCpu[ours]), verdict(longest <= kFrameMs), worst(frames[bare]),
                worst(stalls[bare]), worst(stallCpu[bare]));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    Theme::apply(app);
    PdfTextReader::setProgram(QStringLiteral(TAVRIN_PDFTEXT));
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir folder;
    Navigator navigator;
    navigator.resize(800, 900);
    navigator.push(new Screen);
    navigator.show();
    QApplication::processEvents();

    const QList<Candidate> candidates = {
        {"PDFViewerScreen", [](const QString& path) { return new PDFViewerScreen(path, QStringLiteral("Unit")); },
         [](Screen* screen) -> QAbstractScrollArea* { return static_cast<PDFViewerScreen*>(screen)->viewer(); }},
        {"QPdfView", [](const QString& path) { return new BareViewScreen(path); },
         [](Screen* screen) -> QAbstractScrollArea* { return static_cast<BareViewScreen*>(screen)->view(); }},
    };
    for (const int pageCount : {1000, 50}) {
        const QString path = folder.path() + QStringLiteral("/unit-%1.pdf").arg(pageCount);
        if (!writeFixture(path, pageCount)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return 1;
        }
        benchmark(navigator, path, pageCount, candidates);
    }
    return 0;
}

// The window while screens read pages and show long lists.
//
// 1. Each notice screen loads a 2 MB page, then a 100 KB page of 20,000 nested
//    elements, from a server on 127.0.0.1, while a stall detector watches the
//    UI thread. Goal: no stall over 16 ms.
// 2. The four long lists (admit cards, regional centres, courses, downloads)
//    with 2,000 entries: the first paint of the list, and each keystroke of a
//    search typed into it (filter and repaint). Goal: <= 16 ms each.
// 3. The chat history drawer with 500 chats: built, opened and painted.
//    Goal: <= 16 ms.

#include "StallDetector.h"
#include "assistant/ChatRecord.h"
#include "assistant/HistoryDrawer.h"
#include "documents/DownloadService.h"
#include "documents/DownloadsPage.h"
#include "materials/CourseListScreen.h"
#include "notices/AdmitCardScreen.h"
#include "notices/AlertsScreen.h"
#include "notices/DateSheetScreen.h"
#include "notices/MaterialStatus.h"
#include "notices/RCWebsitesScreen.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/Theme.h"
#include "support/LoopbackServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr double frameMs = 16.0;

const char* verdict(double ms) {
    return ms <= frameMs ? "met" : "MISSED";
}

// Every notice page's lists (60 entries each) inside 2 MB of table rows.
QByteArray makeLargePage() {
    QByteArray page("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Notices</title></head><body>\n");
    QByteArray items;
    for (int i = 0; i < 60; ++i)
        items += "<li><a href=\"/docs/notice-" + QByteArray::number(i) + ".pdf\">Notice number " +
                 QByteArray::number(i) + " about the term-end examination</a></li>\n";
    page += "<div id=\"alerts\"><ul>" + items + "</ul></div>\n";
    page += "<div class=\"middleconten2column\"><ul>" + items + "</ul></div>\n";
    page += "<div class=\"innercol2\"><ol>" + items + "</ol><ul>" + items + "</ul></div>\n";
    page += "<table class=\"table Regional-table\">";
    for (int i = 0; i < 30; ++i)
        page += "<tr><td><a href=\"/rc/" + QByteArray::number(i) + "\">RC Centre " + QByteArray::number(i) +
                "</a></td></tr>";
    page += "</table>\n<table class=\"filler\">";
    for (int i = 0; page.size() < qsizetype{2} * 1024 * 1024; ++i)
        page += "<tr class=\"row\"><td headers=\"t1\">" + QByteArray::number(i) +
                "</td><td headers=\"t2\"><a href=\"/handle/123456789/" + QByteArray::number(i) +
                "\">Topic title number " + QByteArray::number(i) +
                " with some words</a></td><td headers=\"t3\">2024-01-01</td></tr>\n";
    page += "</table></body></html>\n";
    return page;
}

// 20,000 unclosed nested elements: about 100 KB.
QByteArray makeNestedPage() {
    QByteArray page("<!DOCTYPE html><html><body>");
    for (int i = 0; i < 20000; ++i)
        page += "<div>";
    return page + "</body></html>";
}

// Serves `body` at every path, as it stands. A body set with set_content would be
// compressed for every request (brotli, since Qt accepts it): seconds of CPU on
// the server's threads, which share this machine's cores with the UI thread,
// where a real university server would spend them on its own machine. A body
// of known length from a content provider is sent uncompressed.
void serveEverywhere(LoopbackServer& server, const QByteArray& body) {
    server.http().Get(R"(/.*)", [body](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(size_t(body.size()), "text/html; charset=utf-8",
                                      [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                          return sink.write(body.constData() + offset,
                                                            std::min(length, size_t(body.size()) - offset));
                                      });
    });
}

// Runs the event loop for `ms`, asleep while there is nothing to do, as the app's
// own loop is: a wait that spins would take a core from the workers and the server.
void runEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct NoticeScreen {
    const char* name;
    std::function<Screen*()> make;
};

QList<NoticeScreen> noticeScreens() {
    return {
        {"alerts", [] { return new AlertsScreen; }},
        {"admit cards", [] { return new AdmitCardScreen; }},
        {"date sheets", [] { return new DateSheetScreen; }},
        {"material status", [] { return new MaterialStatus; }},
        {"regional centres", [] { return new RCWebsitesScreen; }},
    };
}

struct Stall {
    double wallMs; // the longest gap between ticks
    double busyMs; // the most UI-thread CPU time within one gap
};

// Opens the screen and watches the UI thread until its page has been read and shown (or given up).
Stall loadStall(Navigator& navigator, const NoticeScreen& notice, LoopbackServer& server) {
    const qsizetype served = server.requests().size();
    // Opening the screen is not the page's load: the detector starts once it is drawn,
    // before any answer can be handled.
    QPointer<Screen> screen = navigator.pushNew(notice.make);
    navigator.repaint();
    StallDetector stalls;
    stalls.start();
    QElapsedTimer clock;
    clock.start();
    // The answer, then time for the worker and the delivery (the reading limit is 5 s).
    while (server.requests().size() == served && clock.elapsed() < 10000)
        runEventsFor(5);
    while (clock.elapsed() < 6000)
        runEventsFor(5);
    const double worst = stalls.stop();
    navigator.pop();
    QApplication::processEvents();
    return {worst, stalls.worstBusyMs()};
}

// The longest stall of an idle UI thread over the same time: what the machine's load alone costs.
Stall idleStall() {
    StallDetector stalls;
    stalls.start();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 6000)
        runEventsFor(5);
    return {stalls.stop(), stalls.worstBusyMs()};
}

void benchmarkPageLoads(Navigator& navigator) {
    const Stall idle = idleStall();
    std::printf("idle UI thread\tlongest stall %.2f ms over 6 s\tUI-thread CPU within it %.2f ms\n", idle.wallMs,
                idle.busyMs);
    struct Page {
        const char* name;
        QByteArray body;
    };
    for (const Page& page : {Page{"2 MB page", makeLargePage()}, Page{"20,000 nested elements", makeNestedPage()}}) {
        LoopbackServer server;
        serveEverywhere(server, page.body);
        server.start();
        Settings::setForTesting(QStringLiteral("university.website"), server.url(QString()).toString());
        for (const NoticeScreen& notice : noticeScreens()) {
            const Stall worst = loadStall(navigator, notice, server);
            std::printf("page load\t%s\t%s (%lld KB)\tlongest UI-thread stall %.2f ms (goal <= 16 ms: %s)\t"
                        "UI-thread CPU within a stall at most %.2f ms\n",
                        notice.name, page.name, static_cast<long long>(page.body.size() / 1024), worst.wallMs,
                        verdict(worst.wallMs), worst.busyMs);
        }
    }
}

// The time `work` and a full repaint of the window take.
double paintedWithin(QWidget& window, const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    work();
    window.repaint();
    return double(clock.nsecsElapsed()) / 1e6;
}

// One keystroke and the repaint it causes. Replaced rows are deleted once the event is
// over; the app's event loop does that before the next key, so this does it too.
double keystroke(QWidget& window, const std::function<void()>& key) {
    const double ms = paintedWithin(window, key);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ms;
}

// Types `query` into the search field, one key at a time; the slowest keystroke.
double slowestKeystroke(QWidget& window, SearchField* field, const QString& query) {
    field->setFocus();
    double worst = 0;
    for (const QChar character : query)
        worst = std::max(worst, keystroke(window, [&] { QTest::keyClicks(field, QString(character)); }));
    // And back to the whole list, one deletion at a time.
    for (qsizetype i = 0; i < query.size(); ++i)
        worst = std::max(worst, keystroke(window, [&] { QTest::keyClick(field, Qt::Key_Backspace); }));
    return worst;
}

// Each list is measured this many times, on a new screen each time: one sample on a shared
// machine varies by half its value from run to run.
constexpr int listTrials = 5;

struct ListTrials {
    QList<double> firstPaints;
    QList<double> keystrokes;
};

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double worst(const QList<double>& values) {
    return *std::max_element(values.begin(), values.end());
}

void report(const char* list, const ListTrials& trials) {
    const double firstPaint = median(trials.firstPaints);
    const double keystroke = median(trials.keystrokes);
    std::printf("list\t%s\t2000 entries\tfirst paint %.2f ms (goal <= 16 ms: %s)\tslowest keystroke %.2f ms "
                "(goal <= 16 ms: %s)\tmedian of %d trials; worst first paint %.2f ms, worst keystroke %.2f ms\n",
                list, firstPaint, verdict(firstPaint), keystroke, verdict(keystroke), listTrials,
                worst(trials.firstPaints), worst(trials.keystrokes));
}

// A screen that reads its 2,000 entries from a page: first paint is the delivery of the
// read page (measured from the moment the page is in) to the painted list.
template <typename ScreenType>
void benchmarkPageList(Navigator& navigator, const char* name, const QByteArray& page,
                       const std::function<bool(ScreenType*)>& loaded, const QString& query) {
    LoopbackServer server;
    serveEverywhere(server, page);
    server.start();
    Settings::setForTesting(QStringLiteral("university.website"), server.url(QString()).toString());
    ListTrials trials;
    for (int trial = 0; trial < listTrials; ++trial) {
        auto* screen = navigator.pushNew<ScreenType>();
        QElapsedTimer clock;
        clock.start();
        while (!loaded(screen) && clock.elapsed() < 20000)
            runEventsFor(5);
        // The list drawn from scratch, as when the page arrives.
        trials.firstPaints.append(
            paintedWithin(navigator, [&] { screen->searchField()->setText(QStringLiteral(" ")); }));
        trials.keystrokes.append(slowestKeystroke(navigator, screen->searchField(), query));
        navigator.pop();
        QApplication::processEvents();
    }
    report(name, trials);
}

QByteArray admitCardPage() {
    QByteArray page("<html><body><div class=\"middleconten2column\"><ul>");
    for (int i = 0; i < 2000; ++i)
        page += "<li><a href=\"/admit/" + QByteArray::number(i) + ".pdf\">Term-end examination admit card " +
                QByteArray::number(i) + "</a></li>";
    return page + "</ul></div></body></html>";
}

QByteArray centresPage() {
    QByteArray page("<html><body><table class=\"table Regional-table\">");
    for (int i = 0; i < 1000; ++i)
        page += "<tr><td><a href=\"/rc/" + QByteArray::number(2 * i) + "\">RC Centre " + QByteArray::number(2 * i) +
                "</a></td><td><a href=\"/rc/" + QByteArray::number(2 * i + 1) + "\">RC Centre " +
                QByteArray::number(2 * i + 1) + "</a></td></tr>";
    return page + "</table></body></html>";
}

// A screen that is given its 2,000 entries: first paint is building, pushing and painting it.
void benchmarkBuiltList(Navigator& navigator, const char* name, const std::function<Screen*()>& make,
                        const QString& query) {
    ListTrials trials;
    for (int trial = 0; trial < listTrials; ++trial) {
        Screen* screen = nullptr;
        trials.firstPaints.append(paintedWithin(navigator, [&] { screen = navigator.pushNew(make); }));
        trials.keystrokes.append(slowestKeystroke(navigator, screen->findChild<SearchField*>(), query));
        navigator.pop();
        QApplication::processEvents();
    }
    report(name, trials);
}

void benchmarkCourseList(Navigator& navigator) {
    QList<Course> courses;
    for (int i = 0; i < 2000; ++i)
        courses.append({QStringLiteral("Bachelor of Course Number %1").arg(i), QStringLiteral("/course/%1").arg(i)});
    benchmarkBuiltList(
        navigator, "courses", [&courses] { return new CourseListScreen(QStringLiteral("UG"), courses); },
        QStringLiteral("er 12"));
}

void benchmarkDownloads(Navigator& navigator) {
    QTemporaryDir documents;
    Paths::setDocumentsDirForTesting(documents.path());
    for (int i = 0; i < 2000; ++i) {
        QFile file(
            documents.filePath(QStringLiteral("Study material %1").arg(i) + DownloadService::kSuffix.toString()));
        if (!file.open(QIODevice::WriteOnly))
            std::printf("could not write %s\n", qPrintable(file.fileName()));
    }
    benchmarkBuiltList(
        navigator, "downloads", [] { return new DownloadsPage; }, QStringLiteral("al 12"));
}

void benchmarkHistoryDrawer(Navigator& navigator) {
    QList<ChatRecord> chats;
    const QDateTime start = QDateTime::currentDateTime();
    for (int i = 0; i < 500; ++i) {
        ChatRecord record;
        record.id = QString::number(i);
        record.title = QStringLiteral("Question number %1 about the course").arg(i);
        record.timestamp = start.addSecs(-qint64{i} * 3600).toString(Qt::ISODate);
        chats.append(record);
    }
    QList<double> opened;
    for (int trial = 0; trial < listTrials; ++trial) {
        auto* host = navigator.pushNew<Screen>();
        QApplication::processEvents();
        HistoryDrawer* drawer = nullptr;
        opened.append(paintedWithin(navigator, [&] {
            drawer = new HistoryDrawer(host);
            drawer->setChats(chats);
            drawer->open();
        }));
        // Gone before its chat screen closes, as in the app (the drawer holds the keyboard while it is
        // open); a drawer left open would be painted again under every later trial's.
        delete drawer;
        navigator.pop();
        QApplication::processEvents();
    }
    const double ms = median(opened);
    std::printf("history drawer\t500 chats\topened and painted in %.2f ms (goal <= 16 ms: %s)\tmedian of %d trials; "
                "worst %.2f ms\n",
                ms, verdict(ms), listTrials, worst(opened));
}

void benchmarkLists(Navigator& navigator) {
    benchmarkPageList<AdmitCardScreen>(
        navigator, "admit cards", admitCardPage(), [](AdmitCardScreen* s) { return !s->isLoading(); },
        QStringLiteral("card 12"));
    benchmarkPageList<RCWebsitesScreen>(
        navigator, "regional centres", centresPage(), [](RCWebsitesScreen* s) { return !s->isLoading(); },
        QStringLiteral("tre 12"));
    benchmarkCourseList(navigator);
    benchmarkDownloads(navigator);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    Theme::apply(app);
    QStandardPaths::setTestModeEnabled(true);
    Navigator navigator;
    navigator.resize(1280, 800);
    navigator.show();
    QApplication::processEvents();

    // A repaint of the whole window with nothing changed: the floor of every list figure.
    double unchanged = 1e9;
    for (int i = 0; i < 5; ++i)
        unchanged = std::min(unchanged, paintedWithin(navigator, [] {}));
    std::printf("repaint\twhole window unchanged %.2f ms\n", unchanged);

    // Sections may be named on the command line ("pages", "lists", "drawer"), e.g. to profile one of them.
    const QStringList sections = app.arguments().mid(1);
    const auto wanted = [&sections](const char* section) {
        return sections.isEmpty() || sections.contains(QLatin1String(section));
    };
    if (wanted("pages"))
        benchmarkPageLoads(navigator);
    if (wanted("lists"))
        benchmarkLists(navigator);
    if (wanted("drawer"))
        benchmarkHistoryDrawer(navigator);
    return 0;
}

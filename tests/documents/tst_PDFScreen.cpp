/*
 * Drives PDFScreen and PDFViewerScreen inside a Navigator, against a loopback HTTP server that
 * serves a generated three-page PDF and a slow, deeply nested one, and checks loading, search,
 * painting, sharing and the limits on the text-reading helper. init builds a fresh documents
 * folder, fake platform, server and navigator for each test, with a plain Screen pushed first so
 * back() always has somewhere to go. cleanup puts the reader limits back and destroys these in
 * turn. openScreen is the shared entry point: it pushes a PDFScreen for /doc.pdf and returns it
 * only once the viewer has reported a successful load.
 */
#include "documents/PDFScreen.h"
#include "documents/PDFViewerScreen.h"
#include "documents/PdfTextReader.h"
#include "documents/PdfViewer.h"
#include "platform/Paths.h"
#include "platform/ui/IconButton.h"
#include "platform/ui/Navigator.h"
#include "support/Fakes.h"
#include "support/LoopbackServer.h"
#include "support/PdfFixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

namespace {

// Three pages with known words: "apple" three times (twice on page 2), "cherry" once.
QByteArray makeFixture() {
    // The PDF is written into memory through a QBuffer, so nothing reaches disk; at a resolution
    // of 72 one painter unit is one PDF point, so the text drawn at (40, 80) sits at the same spot
    // on every A5 page.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A5));
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(24);
    painter.setFont(font);
    const QStringList pages = {QStringLiteral("Page one says apple and banana."),
                               QStringLiteral("An apple a day, a cherry, an Apple."),
                               QStringLiteral("Nothing to find on page three.")};
    // newPage is called before each page but the first, so the three strings give exactly three
    // pages, not four.
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        painter.drawText(QPointF(40, 80), pages.at(i));
    }
    // Ending the painter finishes the PDF; the returned bytes are complete only after this call.
    painter.end();
    return bytes;
}

} // namespace

class PDFScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void loadsRemoteDocumentIntoMemory();
    void searchRunsForEveryLetter();
    void searchHighlightsEveryMatch();
    void paintDoesNotWaitForThePdfLibrary();
    void backActionEndsSearchFirst();
    void clearButtonEmptiesTheField();
    void shareSendsTheAddress();
    void unloadableAddressShowsMessage();
    void viewerScreenShowsLocalFile();
    void documentBeyondTheLimitsIsNotShown_data();
    void documentBeyondTheLimitsIsNotShown();
    void closingWhileReadingKillsTheHelper();
    void longDocumentShowsOnlyThePagesRead();

private:
    PDFScreen* openScreen(); // pushed on m_navigator and loaded
    // Finds the field by object name; a screen without one, such as PDFViewerScreen, gives null.
    QLineEdit* field(PDFScreen* screen) { return screen->findChild<QLineEdit*>(QStringLiteral("searchField")); }
    IconButton* button(PDFScreen* screen, const QString& name) { return screen->findChild<IconButton*>(name); }

    // Built once in initTestCase and served by /doc.pdf to every test; viewerScreenShowsLocalFile
    // also writes it to disk.
    QByteArray m_fixture;
    // A fresh folder per test, set as the documents folder, so loadsRemoteDocumentIntoMemory can
    // check that a fetched PDF left nothing in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<Navigator> m_navigator;
};

void PDFScreenTest::initTestCase() {
    // The helper program that reads PDF text is set once for the whole run, from a path given at
    // build time.
    PdfTextReader::setProgram(QStringLiteral(TAVRIN_PDFTEXT));
    m_fixture = makeFixture();
    // A quick check that the writer produced a PDF header before any test relies on the fixture.
    QVERIFY(m_fixture.startsWith("%PDF"));
}

void PDFScreenTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    Paths::setDocumentsDirForTesting(m_dir->path());
    m_platform = std::make_unique<FakePlatform>();
    m_server = std::make_unique<LoopbackServer>();
    // The handler captures this, so it serves whatever m_fixture holds; /deep.pdf is rebuilt on
    // each request and is the document the limit tests expect the helper to refuse.
    m_server->http().Get("/doc.pdf", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(m_fixture.toStdString(), "application/pdf");
    });
    m_server->http().Get("/deep.pdf", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(nestedFormsPdf(30).toStdString(), "application/pdf");
    });
    m_server->start();
    m_navigator = std::make_unique<Navigator>();
    m_navigator->resize(600, 900);
    // A plain Screen under the one each test pushes, so a back() that pops the tested screen
    // leaves a different top, which several tests check with top() != screen.
    m_navigator->push(new Screen);
    m_navigator->show();
}

void PDFScreenTest::cleanup() {
    // Limits set by a test are reset here, so closingWhileReadingKillsTheHelper runs with the
    // default limits whatever ran before it.
    PdfTextReader::setLimits({});
    // The navigator and its screens go first, while the server and folder they may still be using
    // exist.
    m_navigator.reset();
    m_server.reset();
    m_platform.reset();
    m_dir.reset();
}

PDFScreen* PDFScreenTest::openScreen() {
    auto* screen = new PDFScreen(m_server->url(QStringLiteral("/doc.pdf")).toString(), QStringLiteral("Fruit"));
    // The spy is created before the push, since the load may begin on push and its loaded signal
    // must not be missed.
    QSignalSpy loaded(screen->viewer(), &PdfViewer::loaded);
    m_navigator->push(screen);
    // Gives null when no load is reported within five seconds or the first loaded signal carried
    // false; every caller QVERIFYs the result.
    if (!loaded.wait(5000) || !loaded.first().first().toBool())
        return nullptr;
    return screen;
}

void PDFScreenTest::loadsRemoteDocumentIntoMemory() {
    PDFScreen* screen = openScreen();
    QVERIFY(screen);
    QCOMPARE(screen->viewer()->pdf()->pageCount(), 3);
    QVERIFY(!screen->isSearching());
    QVERIFY(!field(screen)->isVisible());
    QVERIFY(button(screen, QStringLiteral("searchButton"))->isVisible());
    QVERIFY(button(screen, QStringLiteral("shareButton"))->isVisible());
    QVERIFY(QDir(m_dir->path()).isEmpty()); // nothing saved
    // Pages fill the width (less the view's margins) and follow each other.
    const QRect first = screen->viewer()->pageRect(0);
    const QRect second = screen->viewer()->pageRect(1);
    // With the 600-wide navigator, the first page must be at least the viewport width less 16, the
    // margins on both sides.
    QVERIFY(first.width() >= screen->viewer()->viewport()->width() - 16);
    // Pages are stacked downwards without overlapping.
    QVERIFY(second.top() > first.bottom());
}

void PDFScreenTest::searchRunsForEveryLetter() {
    PDFScreen* screen = openScreen();
    QVERIFY(screen);
    QTest::mouseClick(button(screen, QStringLiteral("searchButton")), Qt::LeftButton);
    QVERIFY(screen->isSearching());
    QVERIFY(field(screen)->isVisible());
    QVERIFY(field(screen)->text().isEmpty());
    QCOMPARE(field(screen)->placeholderText(), QStringLiteral("Search"));
    QVERIFY(!button(screen, QStringLiteral("searchButton"))->isVisible());
    QVERIFY(button(screen, QStringLiteral("clearSearchButton"))->isVisible());

    const QString word = QStringLiteral("che");
    // One key at a time: the viewer's search text must follow each key, "c", "ch", then "che", not
    // only the final word.
    for (qsizetype i = 0; i < word.size(); ++i) {
        QTest::keyClick(field(screen), word.at(i).toLatin1());
        QCOMPARE(screen->viewer()->searchText(), word.left(i + 1));
    }
    // Searches wait for the helper to have read the whole document.
    QTRY_COMPARE(screen->viewer()->matchCount(), 1);
}

void PDFScreenTest::searchHighlightsEveryMatch() {
    PDFScreen* screen = openScreen();
    QVERIFY(screen);
    PdfViewer* viewer = screen->viewer();
    // Grabbed before the search, to compare the pixels under each highlight afterwards.
    const QImage before = viewer->viewport()->grab().toImage();

    QTest::mouseClick(button(screen, QStringLiteral("searchButton")), Qt::LeftButton);
    QTest::keyClicks(field(screen), QStringLiteral("APPLE"));
    QTRY_COMPARE(viewer->matchCount(), 3); // case-blind, over all pages
    const QList<QRect> rects = viewer->highlightRects();
    QVERIFY(!rects.isEmpty());
    const QImage after = viewer->viewport()->grab().toImage();
    // Counts the highlights inside the viewport; at least one must be, or the pixel check below
    // would test nothing.
    int visible = 0;
    for (const QRect& r : rects) {
        // Matches further down the document lie below the viewport until scrolled to.
        if (viewer->viewport()->rect().intersects(r))
            ++visible;
        bool onAPage = false;
        for (int page = 0; page < 3; ++page)
            onAPage = onAPage || viewer->pageRect(page).contains(r);
        QVERIFY(onAPage);
        // The highlight is painted: the pixels under it changed.
        const QPoint probe = r.center() * after.devicePixelRatio();
        // Rectangles are in logical pixels and the grab is in device pixels, hence the scaling;
        // probes outside the grab, for highlights below the viewport, are skipped.
        if (after.rect().contains(probe))
            QVERIFY(after.pixelColor(probe) != before.pixelColor(probe));
    }
    QVERIFY(visible > 0);
    // The page geometry matches where the view draws: white page, grey margin around it.
    const QRect page = viewer->pageRect(0);
    // Two pixels inside the page's top-left corner must be white, three pixels outside must not,
    // so pageRect agrees with what is drawn.
    QCOMPARE(after.pixelColor((page.topLeft() + QPoint(2, 2)) * after.devicePixelRatio()), QColor(Qt::white));
    QVERIFY(after.pixelColor((page.topLeft() - QPoint(3, 3)) * after.devicePixelRatio()) != QColor(Qt::white));
}

void PDFScreenTest::paintDoesNotWaitForThePdfLibrary() {
    PDFScreen* screen = openScreen();
    QVERIFY(screen);
    PdfViewer* viewer = screen->viewer();
    QTest::mouseClick(button(screen, QStringLiteral("searchButton")), Qt::LeftButton);
    QTest::keyClicks(field(screen), QStringLiteral("apple"));
    QTRY_COMPARE(viewer->matchCount(), 3); // every page searched
    // Highlights are awaited too, so the measured paint later has them to draw and is not an empty
    // view.
    QTRY_VERIFY(!viewer->highlightRects().isEmpty());

    // The PDF library serialises all its calls: while it reads a slow page of another document,
    // anything that calls into it waits. A paint must not be among them.
    const QString slowPath = m_dir->path() + QStringLiteral("/slow.pdf");
    // A separate QPdfDocument, not the viewer's, whose first page keeps the library busy; if it
    // reads too fast, busyBefore fails with the hint below.
    QVERIFY(writeNestedFormsPdf(slowPath, 18));
    QPdfDocument slow;
    QCOMPARE(slow.load(slowPath), QPdfDocument::Error::None);
    std::atomic_bool started{false};
    std::atomic_bool busy{true};
    // The thread holds the library in getAllText on page 0; busy turns false only when that call
    // returns.
    std::thread reader([&] {
        started = true;
        (void)slow.getAllText(0);
        busy = false;
    });
    // Without running the event loop: a paint due now would wait as well.
    while (!started)
        std::this_thread::yield();
    // The 100 ms pause lets the thread get inside the library before the repaint.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // busy is read before and after a synchronous repaint: had the paint called into the library,
    // it would block until the reader finished and busyAfter would be false.
    const bool busyBefore = busy;
    viewer->viewport()->repaint();
    const bool busyAfter = busy;
    // Joined before the checks, so the thread never outlives slow and the captured atomics when a
    // QVERIFY returns early.
    reader.join();
    QVERIFY2(busyBefore, "the slow page was read before the paint: make the fixture deeper");
    QVERIFY2(busyAfter, "the paint waited for the PDF library");
}

void PDFScreenTest::backActionEndsSearchFirst() {
    PDFScreen* screen = openScreen();
    QVERIFY(screen);
    QTest::mouseClick(button(screen, QStringLiteral("searchButton")), Qt::LeftButton);
    QTest::keyClicks(field(screen), QStringLiteral("apple"));

    // The first back() only ends the search, clearing the field and the viewer's search text; the
    // screen stays on top.
    QVERIFY(m_navigator->back());
    QCOMPARE(m_navigator->top(), screen);
    QVERIFY(!screen->isSearching());
    QVERIFY(field(screen)->text().isEmpty());
    QVERIFY(screen->viewer()->searchText().isEmpty());
    QVERIFY(button(screen, QStringLiteral("searchButton"))->isVisible());

    // The second back() pops the screen itself.
    QVERIFY(m_navigator->back());
    QVERIFY(m_navigator->top() != screen);
}

void PDFScreenTest::clearButtonEmptiesTheField() {
    PDFScreen* screen = openScreen();
    QVERIFY(screen);
    QTest::mouseClick(button(screen, QStringLiteral("searchButton")), Qt::LeftButton);
    QTest::keyClicks(field(screen), QStringLiteral("cherry"));
    // Clearing ends search mode and its highlights; opening search again starts with no text and
    // no matches.
    QTest::mouseClick(button(screen, QStringLiteral("clearSearchButton")), Qt::LeftButton);
    QVERIFY(!screen->isSearching());
    QVERIFY(screen->viewer()->highlightRects().isEmpty());
    QTest::mouseClick(button(screen, QStringLiteral("searchButton")), Qt::LeftButton);
    QVERIFY(field(screen)->text().isEmpty());
    QCOMPARE(screen->viewer()->matchCount(), 0);
}

void PDFScreenTest::shareSendsTheAddress() {
    PDFScreen* screen = openScreen();
    QVERIFY(screen);
    QTest::mouseClick(button(screen, QStringLiteral("shareButton")), Qt::LeftButton);
    // The share sends the fetched address as its text and the title given to PDFScreen inside the
    // subject.
    QCOMPARE(m_platform->share().texts, QStringList{m_server->url(QStringLiteral("/doc.pdf")).toString()});
    QCOMPARE(m_platform->share().subjects, QStringList{QStringLiteral("Sharing PDF: Fruit")});
}

void PDFScreenTest::unloadableAddressShowsMessage() {
    // No handler serves /missing.pdf, so the load fails, yet loaded must still arrive, carrying
    // false.
    auto* screen = new PDFScreen(m_server->url(QStringLiteral("/missing.pdf")).toString(), QStringLiteral("Gone"));
    QSignalSpy loaded(screen->viewer(), &PdfViewer::loaded);
    m_navigator->push(screen);
    QVERIFY(loaded.wait(5000));
    QCOMPARE(loaded.first().first().toBool(), false);
    auto* message = screen->findChild<QWidget*>(QStringLiteral("pdfMessage"));
    QVERIFY(message && message->isVisible());
    QVERIFY(m_navigator->back()); // still closes normally
}

void PDFScreenTest::viewerScreenShowsLocalFile() {
    const QString path = m_dir->path() + QStringLiteral("/local.pdf-tavrin.pdf");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(m_fixture);
    file.close();
    auto* screen = new PDFViewerScreen(path, QStringLiteral("Local"));
    m_navigator->push(screen);
    // Waits on the document status rather than on a loaded signal.
    QTRY_COMPARE(screen->viewer()->pdf()->status(), QPdfDocument::Status::Ready);
    QCOMPARE(screen->viewer()->pdf()->pageCount(), 3);
    // PDFViewerScreen has no search field at all.
    QVERIFY(!screen->findChild<QLineEdit*>());
}

void PDFScreenTest::documentBeyondTheLimitsIsNotShown_data() {
    // The same refusal is checked for a PDFScreen fetching /deep.pdf and a PDFViewerScreen opening
    // a file written here.
    QTest::addColumn<bool>("fetched");
    QTest::newRow("fetched") << true;
    QTest::newRow("local file") << false;
}

void PDFScreenTest::documentBeyondTheLimitsIsNotShown() {
    QFETCH(bool, fetched);
    // First limit 1 here, 3 in longDocumentShowsOnlyThePagesRead; qint64(16) << 30 is 17179869184.
    PdfTextReader::setLimits({1, qint64(16) << 30, 60000});
    const QString path = m_dir->path() + QStringLiteral("/deep.pdf-tavrin.pdf");
    // Written in both rows, though only the local row opens it.
    QVERIFY(writeNestedFormsPdf(path, 30));
    Screen* screen = nullptr;
    PdfViewer* viewer = nullptr;
    if (fetched) {
        auto* pdf = new PDFScreen(m_server->url(QStringLiteral("/deep.pdf")).toString(), QStringLiteral("Deep"));
        screen = pdf;
        viewer = pdf->viewer();
    } else {
        auto* local = new PDFViewerScreen(path, QStringLiteral("Deep"));
        screen = local;
        viewer = local->viewer();
    }
    QSignalSpy loaded(viewer, &PdfViewer::loaded);
    m_navigator->push(screen);
    // A long wait, as the deep document takes a while to be refused.
    QVERIFY(loaded.wait(20000));
    QCOMPARE(loaded.first().first().toBool(), false);
    auto* message = screen->findChild<QLabel*>(QStringLiteral("pdfMessage"));
    QVERIFY(message && message->isVisible());
    QCOMPARE(message->text(), QStringLiteral("The document could not be loaded."));
    // The view never had the document, so nothing drew or searched its page.
    QVERIFY(!viewer->document());
    // No helper process may be left running once the document is refused.
    QVERIFY(runningPdfHelpers().isEmpty());
    QVERIFY(m_navigator->back());
    QVERIFY(m_navigator->top() != screen);
}

void PDFScreenTest::closingWhileReadingKillsTheHelper() {
    // The limits as shipped: the helper would read for seconds.
    const QString path = m_dir->path() + QStringLiteral("/deep.pdf-tavrin.pdf");
    QVERIFY(writeNestedFormsPdf(path, 30));
    auto* screen = new PDFViewerScreen(path, QStringLiteral("Deep"));
    m_navigator->push(screen);
    // Waits until the helper has started, so the close below happens in the middle of a read.
    QTRY_VERIFY(!runningPdfHelpers().isEmpty());
    QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("pdfMessage"))->text(), QStringLiteral("Loading..."));
    // The QPointer turns null when the screen is deleted, which is what the wait after back()
    // looks for.
    QPointer<PDFViewerScreen> closing(screen);
    QVERIFY(m_navigator->back());
    QTRY_VERIFY(!closing);
    // Closing the screen must also have ended the helper.
    QVERIFY(runningPdfHelpers().isEmpty());
}

void PDFScreenTest::longDocumentShowsOnlyThePagesRead() {
    PdfTextReader::setLimits({3, qint64(16) << 30, 60000});
    const QString path = m_dir->path() + QStringLiteral("/long.pdf-tavrin.pdf");
    QVERIFY(writeNestedFormsPdf(path, 30, 8)); // eight sound pages, then one that never finishes
    auto* screen = new PDFViewerScreen(path, QStringLiteral("Long"));
    PdfViewer* viewer = screen->viewer();
    QSignalSpy loaded(viewer, &PdfViewer::loaded);
    m_navigator->push(screen);
    // Shown as soon as the pages read fill the view, while the helper is still at the last one.
    QVERIFY(loaded.wait(10000));
    QCOMPARE(loaded.first().first().toBool(), true);
    // The helper still runs after loaded(true): the document is shown before reading ends.
    QVERIFY(!runningPdfHelpers().isEmpty());
    // The document shown is the one still being read.
    QCOMPARE(viewer->document(), viewer->pdf());
    // Nine pages: the eight sound ones plus the deep one.
    QCOMPARE(viewer->pdf()->pageCount(), 9);
    // Scrolled to the end, the view stops at the last page read: the deep one never comes in sight.
    QScrollBar* bar = viewer->verticalScrollBar();
    bar->setValue(bar->maximum());
    QVERIFY(bar->value() < bar->maximum());
    // Page index 8, the deep page, starts at or below the viewport's bottom edge while page 7
    // reaches it, so the deep page is never drawn.
    QVERIFY(viewer->pageRect(8).top() >= viewer->viewport()->height());
    QVERIFY(viewer->pageRect(7).bottom() >= viewer->viewport()->height() - 1);
    // A search waits for the whole document (searching now would read the deep page here).
    viewer->search(QStringLiteral("sound"));
    // Zero at once: no match is counted while the document is incomplete.
    QCOMPARE(viewer->matchCount(), 0);
    // A view grown taller than the pages read would show the deep one: it waits for more instead.
    m_navigator->resize(600, 8000);
    // The view drops the document and shows its loading message again.
    QTRY_VERIFY(!viewer->document());
    QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("pdfMessage"))->text(), QStringLiteral("Loading..."));
    // Then the helper gives up, and the document goes.
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.last().first().toBool(), 20000);
    QCOMPARE(loaded.last().first().toBool(), false);
    QVERIFY(!viewer->document());
    QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("pdfMessage"))->text(),
             QStringLiteral("The document could not be loaded."));
}

QTEST_MAIN(PDFScreenTest)
#include "tst_PDFScreen.moc"

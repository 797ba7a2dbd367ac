/*
 * Drives the document search screen end to end against a real PDF and a real index. Each test
 * starts from a temporary folder holding one three-page PDF and a navigator with a plain screen
 * pushed first. `open()` then builds a `DocumentSearch` whose index lives in a second temporary
 * folder and pushes a `DocumentSearchScreen` over it. The tests type into the screen's field, wait
 * for its stacked body to switch, and read the result list through its model roles and its
 * accessibility interfaces. `open()` must come after `init()`. `cleanup()` resets the navigator
 * before the `DocumentSearch` whose raw pointer the screen was given.
 */
#include "documents/DocumentSearch.h"
#include "documents/DocumentSearchScreen.h"
#include "documents/DownloadsPage.h"
#include "documents/PDFViewerScreen.h"
#include "documents/PdfTextReader.h"
#include "documents/PdfViewer.h"
#include "platform/Paths.h"
#include "platform/ui/EmptyState.h"
#include "platform/ui/IconButton.h"
#include "platform/ui/Label.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/PassageList.h"
#include "support/PdfFixture.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPdfPageNavigator>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The one document every test searches; its name ends in the "-tavrin.pdf" suffix that
// `DownloadService` gives saved files.
const QString kUnit = QStringLiteral("Unit 4.pdf-tavrin.pdf");

} // namespace

class DocumentSearchScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Test mode points `QStandardPaths` at test locations, so the index that `DownloadsPage`
        // creates under `AppDataLocation` stays out of the user's real data.
        QStandardPaths::setTestModeEnabled(true);
        // Text is extracted by the program whose path the build passes in as `TAVRIN_PDFTEXT`; no
        // test can index without it.
        PdfTextReader::setProgram(QStringLiteral(TAVRIN_PDFTEXT));
    }
    void init();
    void cleanup();

    void resultsShowNamePageAndPassageInBold();
    void resultsAreAnAccessibleList();
    void activatingAResultOpensThatPageWithTheWords();
    void emptyStatesSayWhy_data();
    void emptyStatesSayWhy();
    void unreadableDocumentsAreListedAtTheEnd();
    void progressCountsTheDocuments();
    void downloadsPageOpensTheScreen();

private:
    DocumentSearchScreen* open(); // pushed on m_navigator, shown
    // Full path of a file in the searched folder, for writing fixtures and for comparing with the
    // viewer's path.
    QString document(const QString& name) const { return m_folder->path() + QLatin1Char('/') + name; }
    QLineEdit* field() const { return m_screen->findChild<QLineEdit*>(QStringLiteral("documentSearchField")); }
    PassageList* list() const { return m_screen->findChild<PassageList*>(QStringLiteral("searchResults")); }
    // The current page of the screen's first `QStackedWidget`: the result list, or one of the
    // `EmptyState` bodies that the tests tell apart by object name.
    QWidget* shownBody() const { return m_screen->findChild<QStackedWidget*>()->currentWidget(); }
    // Reads one role of a result row in column 0 as a string; a row past the end gives an invalid
    // index and so an empty string.
    static QString data(PassageList* list, int row, int role) {
        return list->model()->index(row, 0).data(role).toString();
    }

    // Folder the search looks in; removing its file turns the screen into the "no documents"
    // state.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Folder that holds only the index database, kept apart so the index is never one of the
    // searched files.
    std::unique_ptr<QTemporaryDir> m_data;
    // Created by `open()` or by the downloads page path; the screen keeps a raw pointer to it.
    std::unique_ptr<DocumentSearch> m_search;
    std::unique_ptr<Navigator> m_navigator;
    // Not owned here; set by `open()` or taken from the navigator's top screen, and cleared in
    // `cleanup()` once the navigator is gone.
    DocumentSearchScreen* m_screen = nullptr;
};

// Runs before every test, so each one indexes a fresh copy of the fixture.
void DocumentSearchScreenTest::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    m_data = std::make_unique<QTemporaryDir>();
    // One string per page: "hashing" lands on page 2 and "binary" on page 3, as the captions
    // checked below expect. The third page carries `<`, `>` and `&` to test escaping.
    QVERIFY(
        writeTextPdf(document(kUnit), {QStringLiteral("Sorting comes first."), QStringLiteral("Then hashing."),
                                       QStringLiteral("A binary search tree keeps <smaller> keys & values left.")}));
    m_navigator = std::make_unique<Navigator>();
    m_navigator->resize(800, 600);
    // A plain base screen, so the search screen pushed later sits above another screen and the
    // tests can check which one is on top.
    m_navigator->push(new Screen);
    m_navigator->show();
}

void DocumentSearchScreenTest::cleanup() {
    // The navigator goes first, while the `DocumentSearch` that the screen points at still exists.
    m_navigator.reset();
    m_screen = nullptr;
    m_search.reset();
    m_folder.reset();
    m_data.reset();
}

DocumentSearchScreen* DocumentSearchScreenTest::open() {
    // The index database goes in `m_data` and the searched folder is `m_folder`.
    m_search = std::make_unique<DocumentSearch>(m_data->path() + QStringLiteral("/index.sqlite"), m_folder->path());
    m_screen = new DocumentSearchScreen(m_search.get());
    m_navigator->push(m_screen);
    return m_screen;
}

void DocumentSearchScreenTest::resultsShowNamePageAndPassageInBold() {
    open();
    // Focus arrives only once the screen is shown, hence the retrying check.
    QTRY_VERIFY(field()->hasFocus());
    // "binary" and "tree" are not adjacent on page 3 ("binary search tree"), so the one hit shows
    // that words are matched separately, not as a phrase.
    QTest::keyClicks(field(), QStringLiteral("binary tree"));
    // Until results come in, another body is current; the list becomes current only when there is
    // something to show.
    QTRY_COMPARE(shownBody(), list());
    QCOMPARE(list()->count(), 1);
    QCOMPARE(data(list(), 0, Qt::DisplayRole), kUnit);
    // Page 3, because the matching sentence is the third string written in `init()`.
    QCOMPARE(data(list(), 0, PassageList::CaptionRole), QStringLiteral("Page 3"));
    // Matched words bold, the page's own markup characters shown as text.
    QCOMPARE(PassageList::passageHtml({{QStringLiteral("A ")}, {QStringLiteral("binary"), true}}),
             QStringLiteral("A <b>binary</b>"));
    const QString html = data(list(), 0, PassageList::PassageRole);
    // Both query words are bolded while the unmatched "search" between them stays plain.
    QVERIFY2(html.contains(QStringLiteral("<b>binary</b> search <b>tree</b>")), qPrintable(html));
    // The markup characters in the page text come back as entities, so they are shown as text and
    // never taken as tags.
    QVERIFY2(html.contains(QStringLiteral("&lt;smaller&gt; keys &amp; values")), qPrintable(html));
}

void DocumentSearchScreenTest::resultsAreAnAccessibleList() {
    open();
    QTest::keyClicks(field(), QStringLiteral("hashing"));
    QTRY_COMPARE(list()->count(), 1);
    // The accessible interface is queried from the widget itself, as a screen reader would see it.
    QAccessibleInterface* results = QAccessible::queryAccessibleInterface(list());
    QVERIFY(results);
    QCOMPARE(results->role(), QAccessible::List);
    QCOMPARE(results->text(QAccessible::Name), QStringLiteral("Results"));
    QAccessibleInterface* item = results->child(0);
    QVERIFY(item);
    QCOMPARE(item->role(), QAccessible::ListItem);
    // A row's accessible name joins the document name, the page caption and the plain passage
    // without its bold markup.
    QCOMPARE(item->text(QAccessible::Name), kUnit + QStringLiteral(", Page 2: Then hashing."));
    // The field has its own accessible name, since it has no visible label to be read with.
    QCOMPARE(QAccessible::queryAccessibleInterface(field())->text(QAccessible::Name),
             QStringLiteral("Words to find in your PDFs"));
}

void DocumentSearchScreenTest::activatingAResultOpensThatPageWithTheWords() {
    open();
    // Typed with a capital while the page has "binary": the viewer keeps the typed word, and the
    // single match below shows that matching ignores case.
    QTest::keyClicks(field(), QStringLiteral("Binary"));
    QTRY_COMPARE(list()->count(), 1);
    list()->setFocus();
    // Return activates the current index, so one must be set first; the list also needs focus to
    // get the key.
    list()->setCurrentIndex(list()->model()->index(0, 0));
    QTest::keyClick(list(), Qt::Key_Return);
    // Activation pushes the viewer on the navigator, so it is now the top screen.
    auto* viewer = qobject_cast<PDFViewerScreen*>(m_navigator->top());
    QVERIFY(viewer);
    QCOMPARE(viewer->path(), document(kUnit));
    QCOMPARE(viewer->title(), kUnit);
    QCOMPARE(viewer->viewer()->highlightedWords(), QStringList{"Binary"});
    // `QPdfPageNavigator` counts pages from zero, so page 3 is index 2.
    QTRY_COMPARE(viewer->viewer()->pageNavigator()->currentPage(), 2);
    // Scrolled so that the page starts at the top of the view.
    QTRY_VERIFY(qAbs(viewer->viewer()->pageRect(2).top()) <= viewer->viewer()->pageSpacing());
    QTRY_COMPARE(viewer->viewer()->matchCount(), 1);
    // The word is highlighted on the page in sight.
    QTRY_VERIFY(!viewer->viewer()->highlightRects().isEmpty());
    const QList<QRect> highlights = viewer->viewer()->highlightRects();
    // Every highlight must fall inside page 3's rectangle, so none was placed on a neighbouring
    // page.
    for (const QRect& rect : highlights)
        QVERIFY(viewer->viewer()->pageRect(2).contains(rect));
}

// `documents` false deletes the fixture before opening; `shown` names the expected body and `text`
// its message.
void DocumentSearchScreenTest::emptyStatesSayWhy_data() {
    QTest::addColumn<bool>("documents");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("text");
    QTest::newRow("no downloads") << false << "tree"
                                  << "noDocuments"
                                  << "No downloaded PDFs";
    // The trailing space is typed but left out of the quoted word in the message.
    QTest::newRow("nothing found") << true << "zebra "
                                   << "searchMessage"
                                   << "No matches for “zebra”";
    // An empty string types nothing, so this row checks the screen's first state.
    QTest::newRow("nothing typed") << true << ""
                                   << "searchMessage"
                                   << "Type words to find them in your downloaded PDFs";
}

void DocumentSearchScreenTest::emptyStatesSayWhy() {
    QFETCH(bool, documents);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, text);
    // Removing the only PDF leaves the folder empty, which gives the "no downloaded PDFs" body
    // whatever is typed.
    if (!documents)
        QVERIFY(QFile::remove(document(kUnit)));
    open();
    QTest::keyClicks(field(), typed);
    QTRY_COMPARE(shownBody()->objectName(), shown);
    // Both object names used in the data belong to `EmptyState` bodies, which the cast relies on.
    QTRY_COMPARE(static_cast<EmptyState*>(shownBody())->text(), text);
}

void DocumentSearchScreenTest::unreadableDocumentsAreListedAtTheEnd() {
    // Written with the download suffix so it counts as a document. It holds only a PDF header, so
    // it cannot be read.
    QFile damaged(document(QStringLiteral("A damaged.pdf-tavrin.pdf")));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("%PDF-1.4 nothing more");
    damaged.close();
    open();
    QTest::keyClicks(field(), QStringLiteral("sorting"));
    // Three rows: the one match, a heading, and the damaged file.
    QTRY_COMPARE(list()->count(), 3);
    QCOMPARE(data(list(), 0, Qt::DisplayRole), kUnit);
    QCOMPARE(data(list(), 1, Qt::DisplayRole), QStringLiteral("Could not be searched"));
    // "A damaged…" sorts before "Unit 4…" by name, yet it comes last, so unreadable files follow
    // the results instead of being sorted in with them.
    QCOMPARE(data(list(), 2, Qt::DisplayRole), QStringLiteral("A damaged.pdf-tavrin.pdf"));
    // Both are read by the keyboard and screen readers like the results.
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(list());
    // The heading and the file row must both take keyboard focus, so they can be reached and read
    // out like result rows.
    for (int row : {1, 2})
        QVERIFY(rows->child(row) && rows->child(row)->state().focusable);
    // Neither the heading nor the damaged file opens anything.
    for (int row : {1, 2}) {
        list()->setCurrentIndex(list()->model()->index(row, 0));
        QTest::keyClick(list(), Qt::Key_Return);
        // After Return on either row the search screen is still on top, so no viewer was pushed.
        QCOMPARE(m_navigator->top(), m_screen);
    }
}

void DocumentSearchScreenTest::progressCountsTheDocuments() {
    open();
    auto* row = m_screen->findChild<QWidget*>(QStringLiteral("indexingProgress"));
    auto* text = m_screen->findChild<Label*>(QStringLiteral("indexingText"));
    // The row hides once the one fixture document is indexed; the signals emitted next then drive
    // it by hand.
    QTRY_VERIFY(!row->isVisible()); // the one document indexed
    Q_EMIT m_search->progress(11, 40);
    QVERIFY(row->isVisible());
    // The label shows the first argument plus one: 11 of 40 reads as "12 of 40".
    QCOMPARE(text->text(), QStringLiteral("Indexing 12 of 40 documents"));
    // Equal counts mean indexing is done, and the row hides again.
    Q_EMIT m_search->progress(40, 40);
    QVERIFY(!row->isVisible());
}

void DocumentSearchScreenTest::downloadsPageOpensTheScreen() {
    // The downloads page lists this folder, and the search it opens looks in it too.
    Paths::setDocumentsDirForTesting(m_folder->path());
    auto* page = new DownloadsPage;
    m_navigator->push(page);
    auto* button = page->findChild<IconButton*>(QStringLiteral("searchDocumentsButton"));
    QVERIFY(button);
    QCOMPARE(button->accessibleName(), QStringLiteral("Search in documents"));
    button->click();
    auto* screen = qobject_cast<DocumentSearchScreen*>(m_navigator->top());
    QVERIFY(screen);
    // Kept so that `field()` and `list()` search this screen, which the page created itself.
    m_screen = screen;
    QTest::keyClicks(field(), QStringLiteral("hashing"));
    QTRY_COMPARE(list()->count(), 1);
    // The screen the page opens keeps its index as `search-index.sqlite` under the app data
    // location, here the test-mode one.
    QVERIFY(QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                              QStringLiteral("/search-index.sqlite")));
}

QTEST_MAIN(DocumentSearchScreenTest)
#include "tst_DocumentSearchScreen.moc"

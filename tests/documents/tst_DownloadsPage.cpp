/*
 * Qt Test cases for DownloadsPage, the view of downloaded PDFs in the documents directory. Before
 * each test, a fresh temporary directory is set as that directory. Each test writes files into it,
 * builds a shown page and drives it through the search field, card clicks, emitted long-press
 * signals and toolbar buttons. It then checks the page's file lists, its selection state and the
 * files left on disk. The last test first saves a file through DownloadService from a local HTTP
 * server, then checks that the page lists it.
 */
#include "documents/DownloadService.h"
#include "documents/DownloadsPage.h"
#include "platform/Paths.h"
#include "platform/ui/Card.h"
#include "platform/ui/EmptyState.h"
#include "platform/ui/IconButton.h"
#include "platform/ui/Label.h"
#include "platform/ui/LazyRows.h"
#include "support/Fakes.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

class DownloadsPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function, so each test starts with a new empty directory and a new
    // fake platform.
    void init();
    void cleanup();

    void listsOnlyDownloadedFilesOfTheDirectory();
    void emptyDirectoryShowsEmptyState();
    void searchIsCaseBlindOnDisplayName_data();
    void searchIsCaseBlindOnDisplayName();
    void clickOpensFileOutsideSelectionMode();
    void longPressEntersSelectionWithThatFile();
    void selectAllHonoursSearch();
    void deleteRemovesSelectedAndLeavesSelectionMode();
    void failedDeletionStopsAndKeepsSelection();
    void backRequestInSelectionModeOnlyLeavesIt();
    void listsWhatTheServiceSaves();

private:
    // Writes the file directly under the temporary directory; subfolders in the name must exist
    // first, as the subdirectory case shows.
    void touch(const QString& name, const QByteArray& content = "%PDF");
    QString path(const QString& name) const { return m_dir->path() + QLatin1Char('/') + name; }
    std::unique_ptr<DownloadsPage> makePage();
    // Only rows the lazy list has actually built are returned, in row order.
    static QList<Card*> cards(DownloadsPage& page);
    static Card* card(DownloadsPage& page, const QString& name);
    // Keeps the text after the last slash and sorts the result, so comparisons do not depend on
    // listing order. A name with no slash is kept whole, because lastIndexOf returns -1 and the
    // slice starts at 0.
    static QStringList names(const QStringList& paths);
    static QLineEdit* searchField(DownloadsPage& page) {
        return page.findChild<QLineEdit*>(QStringLiteral("searchField"));
    }
    // Toolbar buttons are found by object name, such as deleteButton or selectAllButton.
    static IconButton* button(DownloadsPage& page, const QString& name) { return page.findChild<IconButton*>(name); }

    // Deleting the QTemporaryDir removes the directory and everything the test left in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakePlatform> m_platform;
};

void DownloadsPageTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The page reads the documents directory when it is built, so this must come before makePage.
    Paths::setDocumentsDirForTesting(m_dir->path());
    m_platform = std::make_unique<FakePlatform>();
}

void DownloadsPageTest::cleanup() {
    // Torn down in the reverse order of init.
    m_platform.reset();
    m_dir.reset();
}

void DownloadsPageTest::touch(const QString& name, const QByteArray& content) {
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The QFile closes at the end of scope, so the bytes are on disk before any page lists the
    // directory.
    file.write(content);
}

std::unique_ptr<DownloadsPage> DownloadsPageTest::makePage() {
    auto page = std::make_unique<DownloadsPage>();
    // The page is shown so that isVisible checks on its children can pass; a widget only counts as
    // visible when its ancestors are shown.
    page->resize(800, 600);
    page->show();
    return page;
}

// The cards the page shows now (replaced ones wait hidden for their deletion).
QList<Card*> DownloadsPageTest::cards(DownloadsPage& page) {
    QList<Card*> shown;
    for (int i = 0; i < page.rows()->made(); ++i)
        shown.append(qobject_cast<Card*>(page.rows()->row(i)));
    return shown;
}

Card* DownloadsPageTest::card(DownloadsPage& page, const QString& name) {
    // Cards are matched by their accessible name, which the tests expect to be the bare file name;
    // nullptr means no built card has that name.
    for (Card* c : cards(page))
        if (c->accessibleName() == name)
            return c;
    return nullptr;
}

QStringList DownloadsPageTest::names(const QStringList& paths) {
    QStringList result;
    for (const QString& p : paths)
        result.append(p.mid(p.lastIndexOf(QLatin1Char('/')) + 1));
    result.sort();
    return result;
}

void DownloadsPageTest::listsOnlyDownloadedFilesOfTheDirectory() {
    // Only names ending in "-tavrin.pdf" in exactly that case should be listed. The plain PDF, the
    // upper-case suffix and the file in a subdirectory are all left out.
    touch(QStringLiteral("notes.pdf"));
    touch(QStringLiteral("notes.pdf-tavrin.pdf"));
    touch(QStringLiteral("Unit 1.pdf-tavrin.pdf"));
    touch(QStringLiteral("shout.pdf-TAVRIN.PDF"));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("sub")));
    touch(QStringLiteral("sub/deep.pdf-tavrin.pdf"));

    auto page = makePage();
    // Sorting puts "Unit 1..." first, because the default case-sensitive sort places 'U' (0x55)
    // before 'n' (0x6E).
    QCOMPARE(names(page->files()), (QStringList{"Unit 1.pdf-tavrin.pdf", "notes.pdf-tavrin.pdf"}));
    const auto shown = cards(*page);
    QCOMPARE(shown.size(), 2);
    // Titles are the names as they stand, subtitles the 1-based positions in list order.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const auto labels = shown.at(i)->findChildren<Label*>();
        QStringList texts;
        for (Label* label : labels)
            texts.append(label->text());
        // The path is wrapped in a one-item list so that names() can strip its directory.
        QVERIFY(texts.contains(names({page->filteredPdfs().at(i)}).first()));
        QVERIFY(texts.contains(QString::number(i + 1)));
    }
    auto* body = page->findChild<QStackedWidget*>();
    // The page body is a stack that switches between the list and the empty state.
    QVERIFY(body->currentWidget() != page->findChild<EmptyState*>(QStringLiteral("emptyState")));
}

void DownloadsPageTest::emptyDirectoryShowsEmptyState() {
    // A PDF without the download suffix does not count, so the directory still looks empty.
    touch(QStringLiteral("notes.pdf"));
    auto page = makePage();
    QVERIFY(page->files().isEmpty());
    auto* empty = page->findChild<EmptyState*>(QStringLiteral("emptyState"));
    QVERIFY(empty);
    QVERIFY(empty->isVisible());
    QCOMPARE(empty->text(), QStringLiteral("No downloaded PDFs"));
}

void DownloadsPageTest::searchIsCaseBlindOnDisplayName_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    // "UNIT" becomes "unit", which only "unit 2" contains.
    QTest::newRow("upper-case query") << "UNIT" << QStringList{"unit 2.pdf-tavrin.pdf"};
    // Every listed name contains the suffix, so matching covers the whole file name.
    QTest::newRow("suffix matches every file")
        << "TAVRIN" << QStringList{"Algebra.pdf-tavrin.pdf", "History Notes.pdf-tavrin.pdf", "unit 2.pdf-tavrin.pdf"};
    // "history notes" contains "ry no" across the space, so matching is by substring, not by word
    // start.
    QTest::newRow("inner text") << "ry no" << QStringList{"History Notes.pdf-tavrin.pdf"};
    QTest::newRow("no match") << "physics" << QStringList{};
}

void DownloadsPageTest::searchIsCaseBlindOnDisplayName() {
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    touch(QStringLiteral("unit 2.pdf-tavrin.pdf"));
    touch(QStringLiteral("Algebra.pdf-tavrin.pdf"));
    touch(QStringLiteral("History Notes.pdf-tavrin.pdf"));
    auto page = makePage();
    searchField(*page)->setText(query);
    // The page stores the query lower-cased, which is what makes matching case-blind.
    QCOMPARE(page->searchQuery(), query.toLower());
    QCOMPARE(names(page->filteredPdfs()), expected);
    QCOMPARE(cards(*page).size(), expected.size());
    // With no matches the empty state replaces the list.
    QCOMPARE(page->findChild<EmptyState*>(QStringLiteral("emptyState"))->isVisible(), expected.isEmpty());
}

void DownloadsPageTest::clickOpensFileOutsideSelectionMode() {
    touch(QStringLiteral("a.pdf-tavrin.pdf"));
    auto page = makePage();
    QTest::mouseClick(card(*page, QStringLiteral("a.pdf-tavrin.pdf")), Qt::LeftButton);
    QCOMPARE(m_platform->fileOpener().opened, QStringList{path(QStringLiteral("a.pdf-tavrin.pdf"))});
    QVERIFY(!page->isSelectionMode());
}

void DownloadsPageTest::longPressEntersSelectionWithThatFile() {
    touch(QStringLiteral("a.pdf-tavrin.pdf"));
    touch(QStringLiteral("b.pdf-tavrin.pdf"));
    auto page = makePage();
    IconButton* remove = button(*page, QStringLiteral("deleteButton"));
    QVERIFY(!remove->isVisible());

    // The signal is emitted directly instead of simulating a timed press.
    Q_EMIT card(*page, QStringLiteral("b.pdf-tavrin.pdf"))->longPressed();
    QVERIFY(page->isSelectionMode());
    QCOMPARE(page->selectedFiles(), QStringList{path(QStringLiteral("b.pdf-tavrin.pdf"))});
    QVERIFY(remove->isVisible());
    QVERIFY(remove->isEnabled());
    // In selection mode the search field is hidden and the delete button is shown.
    QVERIFY(!searchField(*page)->isVisible());
    // There is one checkbox per card, and only the long-pressed file's box is checked.
    const auto checks = page->findChildren<QCheckBox*>(QStringLiteral("fileCheck"));
    QCOMPARE(checks.size(), 2);
    QCOMPARE(std::count_if(checks.begin(), checks.end(), [](QCheckBox* c) { return c->isChecked(); }), 1);

    // A click now selects instead of opening; a second long press changes nothing.
    QTest::mouseClick(card(*page, QStringLiteral("a.pdf-tavrin.pdf")), Qt::LeftButton);
    QCOMPARE(page->selectedFiles().size(), 2);
    QVERIFY(m_platform->fileOpener().opened.isEmpty());
    Q_EMIT card(*page, QStringLiteral("a.pdf-tavrin.pdf"))->longPressed();
    QCOMPARE(page->selectedFiles().size(), 2);

    // Deselecting all keeps the page in selection mode but disables delete while nothing is
    // selected.
    QTest::mouseClick(button(*page, QStringLiteral("deselectButton")), Qt::LeftButton);
    QVERIFY(page->selectedFiles().isEmpty());
    QVERIFY(!remove->isEnabled());
    QVERIFY(page->isSelectionMode());
    page->findChildren<QCheckBox*>(QStringLiteral("fileCheck")).first()->click();
    QCOMPARE(page->selectedFiles().size(), 1);
    QVERIFY(remove->isEnabled());
}

void DownloadsPageTest::selectAllHonoursSearch() {
    touch(QStringLiteral("unit 1.pdf-tavrin.pdf"));
    touch(QStringLiteral("unit 2.pdf-tavrin.pdf"));
    touch(QStringLiteral("exam.pdf-tavrin.pdf"));
    auto page = makePage();
    // "Unit" narrows the list to the two unit files before selection starts.
    searchField(*page)->setText(QStringLiteral("Unit"));
    Q_EMIT card(*page, QStringLiteral("unit 1.pdf-tavrin.pdf"))->longPressed();
    // Select-all adds only the files that pass the current filter, so exam stays unselected.
    QTest::mouseClick(button(*page, QStringLiteral("selectAllButton")), Qt::LeftButton);
    QCOMPARE(names(page->selectedFiles()), (QStringList{"unit 1.pdf-tavrin.pdf", "unit 2.pdf-tavrin.pdf"}));

    // The query survives the mode change; clearing it shows the other file unselected.
    QCOMPARE(page->searchQuery(), QStringLiteral("unit"));
    searchField(*page)->clear();
    QCOMPARE(cards(*page).size(), 3);
    const auto exam = card(*page, QStringLiteral("exam.pdf-tavrin.pdf"));
    QVERIFY(!exam->findChild<QCheckBox*>()->isChecked());
    QVERIFY(card(*page, QStringLiteral("unit 2.pdf-tavrin.pdf"))->findChild<QCheckBox*>()->isChecked());
}

void DownloadsPageTest::deleteRemovesSelectedAndLeavesSelectionMode() {
    touch(QStringLiteral("a.pdf-tavrin.pdf"));
    touch(QStringLiteral("b.pdf-tavrin.pdf"));
    touch(QStringLiteral("c.pdf-tavrin.pdf"));
    auto page = makePage();
    Q_EMIT card(*page, QStringLiteral("a.pdf-tavrin.pdf"))->longPressed();
    // A click toggles selection here, so a and c are selected and b is not.
    QTest::mouseClick(card(*page, QStringLiteral("c.pdf-tavrin.pdf")), Qt::LeftButton);
    QTest::mouseClick(button(*page, QStringLiteral("deleteButton")), Qt::LeftButton);

    QVERIFY(!QFile::exists(path(QStringLiteral("a.pdf-tavrin.pdf"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("c.pdf-tavrin.pdf"))));
    QVERIFY(QFile::exists(path(QStringLiteral("b.pdf-tavrin.pdf"))));
    QVERIFY(!page->isSelectionMode());
    QVERIFY(page->selectedFiles().isEmpty());
    // After a successful delete the directory is read again, leaving only b.
    QCOMPARE(names(page->files()), QStringList{"b.pdf-tavrin.pdf"});
    QCOMPARE(cards(*page).size(), 1);
}

void DownloadsPageTest::failedDeletionStopsAndKeepsSelection() {
    touch(QStringLiteral("a.pdf-tavrin.pdf"));
    touch(QStringLiteral("b.pdf-tavrin.pdf"));
    touch(QStringLiteral("c.pdf-tavrin.pdf"));
    auto page = makePage();
    Q_EMIT card(*page, QStringLiteral("a.pdf-tavrin.pdf"))->longPressed();
    QTest::mouseClick(card(*page, QStringLiteral("b.pdf-tavrin.pdf")), Qt::LeftButton);
    QTest::mouseClick(card(*page, QStringLiteral("c.pdf-tavrin.pdf")), Qt::LeftButton);
    const QStringList selected = page->selectedFiles();
    // b becomes something a file removal cannot delete.
    QVERIFY(QFile::remove(path(QStringLiteral("b.pdf-tavrin.pdf"))));
    // The selection order is a, b, c, so deletion removes a and then stops at b.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("b.pdf-tavrin.pdf/inner")));

    LogCapture log;
    QTest::mouseClick(button(*page, QStringLiteral("deleteButton")), Qt::LeftButton);
    QVERIFY(!QFile::exists(path(QStringLiteral("a.pdf-tavrin.pdf"))));
    QVERIFY(QFile::exists(path(QStringLiteral("c.pdf-tavrin.pdf")))); // never reached
    QVERIFY(page->isSelectionMode());
    QCOMPARE(page->selectedFiles(), selected);
    QCOMPARE(page->files().size(), 3); // not read again
    // Exactly one error is logged, for b, which confirms that c was never attempted.
    QCOMPARE(log.startingWith(QStringLiteral("Error deleting file: ")).size(), 1);
}

void DownloadsPageTest::backRequestInSelectionModeOnlyLeavesIt() {
    touch(QStringLiteral("a.pdf-tavrin.pdf"));
    auto page = makePage();
    Q_EMIT card(*page, QStringLiteral("a.pdf-tavrin.pdf"))->longPressed();
    QVERIFY(page->isSelectionMode());
    // The result is false while the request only leaves selection mode, and true once the page is
    // no longer in it.
    QCOMPARE(page->handleBackRequest(), false);
    QVERIFY(!page->isSelectionMode());
    QVERIFY(page->selectedFiles().isEmpty());
    QVERIFY(searchField(*page)->isVisible());
    QCOMPARE(page->handleBackRequest(), true);

    // The close button does the same.
    Q_EMIT card(*page, QStringLiteral("a.pdf-tavrin.pdf"))->longPressed();
    QTest::mouseClick(button(*page, QStringLiteral("closeButton")), Qt::LeftButton);
    QVERIFY(!page->isSelectionMode());
    QVERIFY(page->selectedFiles().isEmpty());
}

void DownloadsPageTest::listsWhatTheServiceSaves() {
    LoopbackServer server;
    // The route serves a small body with a PDF content type, enough for the service to save it.
    server.http().Get("/u.pdf", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("%PDF unit", "application/pdf");
    });
    server.start();
    DownloadService service;
    QSignalSpy finished(&service, &DownloadService::downloadFinished);
    // The slash in the requested name cannot be kept in a file name. The expected saved name is
    // "Unit 1_2.pdf-tavrin.pdf", with the slash turned into an underscore and the download suffix
    // appended.
    service.downloadFile(server.url(QStringLiteral("/u.pdf")).toString(), QStringLiteral("Unit 1/2.pdf"));
    // Waits up to 5000 ms for the service to report completion.
    QVERIFY(finished.wait(5000));
    // The third argument of the first downloadFinished emission is read as the success flag.
    QVERIFY(finished.first().at(2).toBool());

    // The page is built after the download, so its first listing already includes the saved file.
    auto page = makePage();
    QCOMPARE(names(page->files()), QStringList{"Unit 1_2.pdf-tavrin.pdf"});
    QVERIFY(card(*page, QStringLiteral("Unit 1_2.pdf-tavrin.pdf")));
}

// QTEST_MAIN provides main() and the application object; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(DownloadsPageTest)
#include "tst_DownloadsPage.moc"

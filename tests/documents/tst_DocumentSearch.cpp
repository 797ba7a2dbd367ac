/*
 * Tests DocumentSearch end to end. init writes the two documents named by kAlgorithms and
 * kNetworks, plus a notes.pdf without their suffix, into one temporary folder. Each test builds a
 * DocumentSearch over that folder and an index file in a second folder. It runs refresh until
 * progress reports everything done, then searches, and places turns the hits into document:page
 * strings for comparison. Besides query handling, the tests cover removed, changed and damaged
 * documents, a damaged index, skipping unchanged documents, the PdfTextReader limits, killing the
 * helper on destruction, and the index's file permissions.
 */
#include "documents/DocumentIndex.h"
#include "documents/DocumentSearch.h"
#include "documents/PdfTextReader.h"
#include "support/PdfFixture.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Only files with this suffix are indexed; notes.pdf, written in init, lacks it and stays out.
const QString kAlgorithms = QStringLiteral("algorithms.pdf-tavrin.pdf");
const QString kNetworks = QStringLiteral("networks.pdf-tavrin.pdf");

// Known words on known pages. "tree" is on algorithms page 3 three times and on networks page 1
// once; "binary" on algorithms page 3 and networks page 2; "NOT" and "C++" once each.
const QStringList kAlgorithmsPages = {
    QStringLiteral("Unit one introduces sorting with insertion and merge steps."),
    QStringLiteral("Hash tables keep keys in buckets; collisions are chained. This is NOT hard."),
    QStringLiteral("A binary search tree keeps smaller keys left.\nEvery tree node has two children,\n"
                   "so the tree stays ordered. Binary halves."),
    QStringLiteral("Graphs close the unit with breadth first traversal."),
};
// Second document. "tree" appears once on its page 1, and "binary" and "C++" on its page 2.
const QStringList kNetworksPages = {
    QStringLiteral("Routing protocols build a spanning tree across bridges."),
    QStringLiteral("Packets carry binary headers; the examples are written in C++ for speed."),
};

} // namespace

class DocumentSearchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The text helper's path comes from a build definition and is set once for every test.
    void initTestCase() { PdfTextReader::setProgram(QStringLiteral(TAVRIN_PDFTEXT)); }
    void init();
    void cleanup();

    void queriesFindTheirPages_data();
    void queriesFindTheirPages();
    void passageMarksTheMatchedWords();
    void removedDocumentLeavesTheResults();
    void changedDocumentIsIndexedAgain();
    void damagedDocumentIsReportedAndSkipped();
    void damagedIndexIsBuiltAgain();
    void unchangedDocumentsAreNotReadAgain();
    void documentBeyondALimitIsUnreadableUntilItChanges_data();
    void documentBeyondALimitIsUnreadableUntilItChanges();
    void stoppingKillsTheHelperAtOnce();
    void moreTextThanTheLimitIsUnreadable();
    void theIndexIsTheUsersAlone_data();
    void theIndexIsTheUsersAlone();

private:
    // Absolute path of a file in the document folder.
    QString document(const QString& name) const { return m_folder->path() + QLatin1Char('/') + name; }
    // The index lives in a separate temporary folder, so document listings never see it.
    QString indexPath() const { return m_data->path() + QStringLiteral("/search-index.sqlite"); }
    // Runs a folder check to its end.
    void refresh(DocumentSearch& search);
    // Starts a search and waits up to 10 s for resultsReady; returns empty results on timeout.
    DocumentSearchResults find(DocumentSearch& search, const QString& text);
    // Reduces hits to "name:page" strings, best first, so expectations fit on one line.
    static QStringList places(const DocumentSearchResults& results);

    // Recreated in init and destroyed in cleanup, so each test gets empty folders and no old
    // index.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QTemporaryDir> m_data;
};

void DocumentSearchTest::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    m_data = std::make_unique<QTemporaryDir>();
    QVERIFY(writeTextPdf(document(kAlgorithms), kAlgorithmsPages));
    QVERIFY(writeTextPdf(document(kNetworks), kNetworksPages));
    // Not a download: never indexed.
    QVERIFY(writeTextPdf(document(QStringLiteral("notes.pdf")), {QStringLiteral("binary tree notes")}));
}

void DocumentSearchTest::cleanup() {
    // A default-constructed limits value replaces whatever a test set.
    PdfTextReader::setLimits({});
    m_folder.reset();
    m_data.reset();
}

void DocumentSearchTest::refresh(DocumentSearch& search) {
    QSignalSpy progress(&search, &DocumentSearch::progress);
    search.refresh();
    // progress carries (done, total). The wait ends once the last emission has both equal, or
    // after 20 s. For example, a folder with nothing to read emits (0, 0) and passes at once.
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last().at(0) == progress.last().at(1), 20000);
}

DocumentSearchResults DocumentSearchTest::find(DocumentSearch& search, const QString& text) {
    QSignalSpy spy(&search, &DocumentSearch::resultsReady);
    search.search(text);
    if (!spy.wait(10000))
        return {};
    // The spy may have recorded several emissions, so the last holds the answer to this search.
    return spy.last().at(0).value<DocumentSearchResults>();
}

QStringList DocumentSearchTest::places(const DocumentSearchResults& results) {
    QStringList list;
    for (const SearchHit& hit : results.hits)
        list.append(hit.name.section(QLatin1Char('.'), 0, 0) + QLatin1Char(':') + QString::number(hit.page));
    return list;
}

void DocumentSearchTest::queriesFindTheirPages_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected"); // document:page, best first

    QTest::newRow("a word on a known page") << "hash" << QStringList{"algorithms:2"};
    QTest::newRow("any case") << "ROUTING" << QStringList{"networks:1"};
    QTest::newRow("a two-word phrase") << "binary search" << QStringList{"algorithms:3"};
    // Every word is required, and no page holds both.
    QTest::newRow("all words required") << "binary routing" << QStringList{};
    // Three occurrences on algorithms page 3 outrank the single one on networks page 1.
    QTest::newRow("ranked by frequency") << "tree" << QStringList{"algorithms:3", "networks:1"};
    QTest::newRow("in two documents") << "binary" << QStringList{"algorithms:3", "networks:2"};
    // The last word, still being typed, matches as a prefix: "collis" finds "collisions".
    QTest::newRow("the word being typed") << "collis" << QStringList{"algorithms:2"};
    // A trailing space ends the word, so it must match whole, and nothing does.
    QTest::newRow("a finished word is whole") << "collis " << QStringList{};
    // Upper-case NOT is searched as a word instead of acting as an operator; it occurs on
    // algorithms page 2.
    QTest::newRow("an operator is a word") << "NOT" << QStringList{"algorithms:2"};
    // OR is searched as a word as well, so all three words are required and no page has them.
    QTest::newRow("OR is a word too") << "hash OR routing" << QStringList{};
    // The stray quote does not stop "hash" from matching.
    QTest::newRow("unbalanced quote") << "\"hash" << QStringList{"algorithms:2"};
    // A quote inside a word gives no match for "binary".
    QTest::newRow("quotes inside") << "bin\"ary" << QStringList{};
    // A typed star does not give a prefix match, so "rout" is not extended to "routing".
    QTest::newRow("a star is no prefix") << "rout*" << QStringList{};
    // A column prefix does not act as a filter; the input matches nothing.
    QTest::newRow("column filter") << "body:hash" << QStringList{};
    // Brackets and a caret around a word still let that word match.
    QTest::newRow("brackets and caret") << "(^hash)" << QStringList{"algorithms:2"};
    // Finds networks page 2, where the text reads "C++".
    QTest::newRow("plus signs") << "C++" << QStringList{"networks:2"};
    // No proximity group is formed; the input matches nothing.
    QTest::newRow("NEAR group") << "NEAR(binary tree)" << QStringList{};
    // Searched as plain text. The check after the query shows that the index still works.
    QTest::newRow("SQL") << "'; DROP TABLE documents; --" << QStringList{};
    QTest::newRow("symbols alone") << "\" * ( ) -" << QStringList{};
    // A lone emoji holds no word and matches nothing, without an error.
    QTest::newRow("emoji") << QString::fromUtf8("\xF0\x9F\x93\x9A") << QStringList{};
    // An emoji beside a word leaves that word searchable.
    QTest::newRow("emoji beside a word") << QString::fromUtf8("\xF0\x9F\x93\x9A hash") << QStringList{"algorithms:2"};
    // Length 8 keeps the NUL and the "NOT" after it, where the literal alone would stop at the
    // NUL. "hash" still finds its page.
    QTest::newRow("a NUL between words") << QString::fromLatin1("hash\0NOT", 8) << QStringList{"algorithms:2"};
    // notes.pdf contains "binary tree notes" but lacks the download suffix, so it is not indexed.
    QTest::newRow("not downloaded") << "notes" << QStringList{};
}

void DocumentSearchTest::queriesFindTheirPages() {
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    DocumentSearch search(indexPath(), m_folder->path());
    refresh(search);
    const DocumentSearchResults results = find(search, query);
    QCOMPARE(results.text, query);
    QCOMPARE(places(results), expected);
    // documents counts the indexed documents: the two downloads, not notes.pdf.
    QCOMPARE(results.documents, 2);
    // Whatever was typed, the index still answers.
    QCOMPARE(places(find(search, QStringLiteral("hash"))), QStringList{"algorithms:2"});
}

void DocumentSearchTest::passageMarksTheMatchedWords() {
    DocumentSearch search(indexPath(), m_folder->path());
    refresh(search);
    const DocumentSearchResults results = find(search, QStringLiteral("binary search"));
    QCOMPARE(results.hits.size(), 1);
    QStringList matched;
    QString whole;
    for (const PassageRun& run : results.hits.first().passage) {
        if (run.matched)
            matched.append(run.text);
        whole += run.text;
    }
    // Exactly the two query words are marked, in page order.
    QCOMPARE(matched, (QStringList{"binary", "search"}));
    QVERIFY2(whole.contains(QStringLiteral("binary search tree keeps")), qPrintable(whole));
    // The page's line breaks are not carried into the passage text.
    QVERIFY(!whole.contains(QLatin1Char('\n')));
}

void DocumentSearchTest::removedDocumentLeavesTheResults() {
    DocumentSearch search(indexPath(), m_folder->path());
    refresh(search);
    QCOMPARE(places(find(search, QStringLiteral("tree"))), (QStringList{"algorithms:3", "networks:1"}));
    QVERIFY(QFile::remove(document(kNetworks)));
    refresh(search);
    const DocumentSearchResults results = find(search, QStringLiteral("tree"));
    // The removed document's hit is gone and the count drops to one.
    QCOMPARE(places(results), QStringList{"algorithms:3"});
    QCOMPARE(results.documents, 1);
}

void DocumentSearchTest::changedDocumentIsIndexedAgain() {
    {
        DocumentSearch search(indexPath(), m_folder->path());
        refresh(search);
        QCOMPARE(places(find(search, QStringLiteral("routing"))), QStringList{"networks:1"});
    }
    // Replaces the networks document with a single page of new text.
    QVERIFY(writeTextPdf(document(kNetworks), {QStringLiteral("Switching replaces it all.")}));
    QFile file(document(kNetworks));
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Moves the modification time a minute ahead, so the change shows even if the rewrite fell
    // within the same timestamp as the first write.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    file.close();

    // A new DocumentSearch over the index left by the block above.
    DocumentSearch search(indexPath(), m_folder->path());
    refresh(search);
    QCOMPARE(places(find(search, QStringLiteral("routing"))), QStringList{});
    // The old words are gone, and the new page is found at page 1.
    QCOMPARE(places(find(search, QStringLiteral("switching"))), QStringList{"networks:1"});
}

void DocumentSearchTest::damagedDocumentIsReportedAndSkipped() {
    const QString damaged = QStringLiteral("broken.pdf-tavrin.pdf");
    QFile file(document(damaged));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A PDF header and one object with no proper trailer, which the reader cannot read.
    file.write("%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\ntrailer garbage");
    file.close();
    // The damaged file sorts first, so the others are indexed after it.
    DocumentSearch search(indexPath(), m_folder->path());
    refresh(search);
    const DocumentSearchResults results = find(search, QStringLiteral("tree"));
    QCOMPARE(places(results), (QStringList{"algorithms:3", "networks:1"}));
    // Reported under its full file name.
    QCOMPARE(results.unreadable, QStringList{damaged});
    // The unreadable file is counted as a document too, which makes three.
    QCOMPARE(results.documents, 3);
}

void DocumentSearchTest::damagedIndexIsBuiltAgain() {
    QFile garbage(indexPath());
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    // 8 KiB of 'x' is not an SQLite database.
    garbage.write(QByteArray(8192, 'x'));
    garbage.close();

    // The first open replaces the garbage and reports a rebuild; the second finds a valid index
    // and reports none.
    QVERIFY(DocumentIndex::open(indexPath())->wasRebuilt());
    QVERIFY(!DocumentIndex::open(indexPath())->wasRebuilt());

    garbage.open(QIODevice::WriteOnly);
    // WriteOnly truncates, so the file is now just this 15-byte string, another damaged form the
    // search must get past.
    garbage.write("SQLite format 3");
    garbage.close();
    DocumentSearch search(indexPath(), m_folder->path());
    refresh(search);
    QCOMPARE(places(find(search, QStringLiteral("hash"))), QStringList{"algorithms:2"});
}

void DocumentSearchTest::unchangedDocumentsAreNotReadAgain() {
    {
        DocumentSearch search(indexPath(), m_folder->path());
        refresh(search);
    }
    DocumentSearch search(indexPath(), m_folder->path());
    QSignalSpy progress(&search, &DocumentSearch::progress);
    search.refresh();
    QVERIFY(progress.wait(10000));
    // The first emission is (0, 0): nothing needed reading.
    QCOMPARE(progress.first(), (QVariantList{0, 0}));
    QCOMPARE(places(find(search, QStringLiteral("hash"))), QStringList{"algorithms:2"});
}

void DocumentSearchTest::documentBeyondALimitIsUnreadableUntilItChanges_data() {
    QTest::addColumn<int>("cpuSeconds");
    QTest::addColumn<qint64>("memoryBytes");
    QTest::addColumn<int>("wallMs");
    // Each row lets one limit stop the reading; the sound documents stay well within all three.
    QTest::newRow("CPU time") << 1 << (qint64(16) << 30) << 60000;
    // 400 MiB (400<<20) of memory with 60 s of CPU and wall time.
    QTest::newRow("memory") << 60 << (qint64(400) << 20) << 60000;
    // 1500 ms of wall time with the other two limits generous.
    QTest::newRow("time") << 60 << (qint64(16) << 30) << 1500;
}

void DocumentSearchTest::documentBeyondALimitIsUnreadableUntilItChanges() {
    QFETCH(int, cpuSeconds);
    QFETCH(qint64, memoryBytes);
    QFETCH(int, wallMs);
    // limitsMemory reports false in AddressSanitizer builds, so the memory row is skipped there.
    if (QByteArray(QTest::currentDataTag()) == "memory" && !PdfTextReader::limitsMemory())
        QSKIP("a build with AddressSanitizer has no memory limit");
    // Three limits; the text-size limit is left at its default.
    PdfTextReader::setLimits({cpuSeconds, memoryBytes, wallMs});
    // A few kilobytes that the PDF library would read for ever, taking all memory.
    const QString deep = QStringLiteral("deep.pdf-tavrin.pdf");
    QVERIFY(writeNestedFormsPdf(document(deep), 30));
    {
        DocumentSearch search(indexPath(), m_folder->path());
        refresh(search);
        const DocumentSearchResults results = find(search, QStringLiteral("tree"));
        // Whichever limit stopped it, the deep file is reported as unreadable and the other
        // documents still index.
        QCOMPARE(results.unreadable, QStringList{deep});
        QCOMPARE(places(results), (QStringList{"algorithms:3", "networks:1"}));
    }
    {
        // Unchanged, it is not read again.
        DocumentSearch search(indexPath(), m_folder->path());
        QSignalSpy progress(&search, &DocumentSearch::progress);
        search.refresh();
        QVERIFY(progress.wait(10000));
        // Nothing is read: the unreadable result is kept while the file stays unchanged.
        QCOMPARE(progress.first(), (QVariantList{0, 0}));
    }
    // Changed, it is.
    QVERIFY(writeTextPdf(document(deep), {QStringLiteral("A shallow tree now.")}));
    QFile file(document(deep));
    QVERIFY(file.open(QIODevice::ReadWrite));
    // A later modification time marks the file as changed.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    DocumentSearch search(indexPath(), m_folder->path());
    refresh(search);
    const DocumentSearchResults results = find(search, QStringLiteral("shallow"));
    // Indexed normally now, at page 1.
    QCOMPARE(places(results), QStringList{"deep:1"});
    // The earlier unreadable mark is cleared.
    QVERIFY(results.unreadable.isEmpty());
}

void DocumentSearchTest::stoppingKillsTheHelperAtOnce() {
    // The limits as shipped: the helper would go on for seconds.
    QVERIFY(writeNestedFormsPdf(document(QStringLiteral("a deep one.pdf-tavrin.pdf")), 30));
    // Held by pointer so it can be destroyed while a refresh is under way.
    auto search = std::make_unique<DocumentSearch>(indexPath(), m_folder->path());
    search->refresh();
    // Waits until a helper process is actually running.
    QTRY_VERIFY_WITH_TIMEOUT(!runningPdfHelpers().isEmpty(), 10000);
    QTest::qWait(300); // well into the document
    QElapsedTimer clock;
    clock.start();
    // Destroying the search while the helper is still reading.
    search.reset();
    // A wait for the document would take until a limit ends the helper (seconds): this is a kill.
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
    // No helper process is left behind.
    QVERIFY(runningPdfHelpers().isEmpty());
}

void DocumentSearchTest::moreTextThanTheLimitIsUnreadable() {
    // The helper gives 137 bytes for networks (its page count and two short pages), over 300 for algorithms.
    PdfTextReader::setLimits({30, qint64(2) << 30, 90000, 200});
    DocumentSearch search(indexPath(), m_folder->path());
    refresh(search);
    const DocumentSearchResults results = find(search, QStringLiteral("routing"));
    QCOMPARE(places(results), QStringList{"networks:1"});
    // Only algorithms went over the text limit.
    QCOMPARE(results.unreadable, QStringList{kAlgorithms});
}

// What the student's documents say is the student's business: the index, its journals and its folder are
// the user's alone, also when an earlier version left them open.
void DocumentSearchTest::theIndexIsTheUsersAlone_data() {
    QTest::addColumn<bool>("leftOpen");
    QTest::newRow("new index") << false;
    QTest::newRow("left readable by others") << true;
}
void DocumentSearchTest::theIndexIsTheUsersAlone() {
    QFETCH(bool, leftOpen);
    // The index sits in its own subfolder, so the folder's mode can be checked as well.
    const QString folder = m_data->path() + QStringLiteral("/Tavrin");
    const QString path = folder + QStringLiteral("/search-index.sqlite");
    if (leftOpen) {
        // Creates the index first, then loosens the folder to 0755 and the database, WAL and
        // shared-memory files to 0644.
        QVERIFY(DocumentIndex::open(path));
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        for (const char* suffix : {"", "-wal", "-shm"})
            ::chmod(QFile::encodeName(path + QLatin1String(suffix)).constData(), 0644);
    }
    // Opening again must tighten the permissions without rebuilding the index.
    const auto index = DocumentIndex::open(path);
    QVERIFY(index);
    QVERIFY(!index->wasRebuilt());
    const auto permissions = [](const QString& file) {
        struct stat info {};
        // Keeps the permission bits only; a failed stat gives 0, which fails the comparisons
        // below.
        return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
    };
    // Owner-only access to the folder.
    QCOMPARE(permissions(folder), mode_t(0700));
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // The WAL file must exist, so that its mode is among those checked.
    QVERIFY2(files.contains(QStringLiteral("search-index.sqlite-wal")), qPrintable(files.join(QLatin1Char(' '))));
    for (const QString& file : files)
        QVERIFY2(permissions(folder + QLatin1Char('/') + file) == 0600, qPrintable(file));
}

QTEST_MAIN(DocumentSearchTest)
#include "tst_DocumentSearch.moc"

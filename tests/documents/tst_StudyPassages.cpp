/*
 * Builds four small PDFs in a temporary folder, indexes them once with DocumentSearch, and checks
 * which pages and passages a question brings back, how QuestionQuery splits a question into words,
 * and how titleOf cuts a file name. initTestCase must finish indexing before any test runs: it
 * waits for a progress report whose two values are equal and reach 4, one per file. passages wraps
 * the asynchronous findPassages in a wait of up to ten seconds and returns an empty list, with a
 * warning, when no answer comes. Expected hits are written as title:page, counting pages from 1.
 */
#include "documents/DocumentSearch.h"
#include "documents/PdfTextReader.h"
#include "documents/QuestionQuery.h"
#include "support/PdfFixture.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Names carry the download suffix, which titleOf strips, so expected hits read "Unit 3
// Functions:3".
const QString kFunctions = QStringLiteral("Unit 3 Functions.pdf-tavrin.pdf");
const QString kHindi = QStringLiteral("Unit 5 Bharat.pdf-tavrin.pdf");
const QString kFrench = QStringLiteral("Unit 7 Cuisine.pdf-tavrin.pdf");
const QString kChapters = QStringLiteral("Chapters.pdf-tavrin.pdf");

// About 60 characters a line, none of the words asked about below.
QString fillerLine(int n) {
    return QStringLiteral("Line %1 keeps the reader company with plain words only here.").arg(n);
}

// Sixty lines; "memoisation" on lines 5 and 40, "tabulation" on line 42: the window with both
// different words is the one far from the start.
QString longPage() {
    QStringList lines;
    for (int n = 1; n <= 60; ++n) {
        if (n == 5)
            lines.append(QStringLiteral("Memoisation stores the answers of earlier calls."));
        else if (n == 40)
            lines.append(QStringLiteral("Memoisation works from the top of the problem down."));
        else if (n == 42)
            lines.append(QStringLiteral("Tabulation fills a table from the bottom up."));
        else
            lines.append(fillerLine(n));
    }
    // Lines are joined with newlines; the passage test compares against this page simplified,
    // where each newline becomes one space.
    return lines.join(QLatin1Char('\n'));
}

// Page order matters: hits count pages from 1, so the recursion page is "Unit 3 Functions:3" and
// the long page is 2.
const QStringList kFunctionsPages = {
    QStringLiteral("Functions map every input to exactly one output.\nA graph of a function passes the vertical line."),
    longPage(),
    QStringLiteral("A recursive function calls itself.\nRecursion needs a base case, or recursion never ends."),
    QStringLiteral("Composition of functions applies one function to the result of another."),
};
// भारत is on both pages; दिल्ली appears, but the shorter दिल never does as a whole word, which the
// prefix row relies on.
const QStringList kHindiPages = {
    QString::fromUtf8("भारत की राजधानी दिल्ली है।\nसंसद भवन दिल्ली में है।"),
    QString::fromUtf8("गंगा भारत की सबसे लंबी नदी है।"),
};
// Page 1 has accented "café" and "résumé", page 2 "cafe" twice without accents, so accent-blind
// search must find both forms.
const QStringList kFrenchPages = {
    QString::fromUtf8("Le résumé du cours parle du café et de la crème."),
    QStringLiteral("Un cafe sans accent reste un cafe."),
};

// Seven pages with "outline", more than the five hits a search returns, so the cut-off shows.
QStringList chapterPages() {
    QStringList pages;
    for (int n = 1; n <= 7; ++n)
        pages.append(QStringLiteral("Chapter %1 opens with an outline.").arg(n));
    return pages;
}

// Joins the runs back into the passage text; the matched flags mark which runs are the question's
// words.
QString passageText(const SearchHit& hit) {
    QString text;
    for (const PassageRun& run : hit.passage)
        text += run.text;
    return text;
}

QStringList matchedWords(const SearchHit& hit) {
    QStringList words;
    for (const PassageRun& run : hit.passage)
        if (run.matched)
            words.append(run.text);
    return words;
}

} // namespace

// The passages the study assistant sends with a question, read from a real index of small PDFs.
class StudyPassagesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void questionsFindTheirPages_data();
    void questionsFindTheirPages();
    void passageIsCutAroundTheMostMatchedWords();
    void shortPageIsWholeWithTheWordsMarked();
    void onlyTheWordsOfTheQuestionAreMatched_data();
    void onlyTheWordsOfTheQuestionAreMatched();
    void titleDropsTheDownloadSuffix_data();
    void titleDropsTheDownloadSuffix();

private:
    QList<SearchHit> passages(const QString& question);

    QTemporaryDir m_folder;
    QTemporaryDir m_data;
    std::unique_ptr<DocumentSearch> m_search;
};

void StudyPassagesTest::initTestCase() {
    PdfTextReader::setProgram(QStringLiteral(TAVRIN_PDFTEXT));
    const auto write = [this](const QString& name, const QStringList& pages) {
        return writeTextPdf(m_folder.path() + QLatin1Char('/') + name, pages);
    };
    QVERIFY(write(kFunctions, kFunctionsPages));
    QVERIFY(write(kHindi, kHindiPages));
    QVERIFY(write(kFrench, kFrenchPages));
    QVERIFY(write(kChapters, chapterPages()));
    m_search = std::make_unique<DocumentSearch>(m_data.path() + QStringLiteral("/index.sqlite"), m_folder.path());
    QSignalSpy progress(m_search.get(), &DocumentSearch::progress);
    m_search->refresh();
    // progress carries (done, total); the wait ends when both equal 4, that is, all four files
    // indexed.
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last().at(0) == progress.last().at(1) &&
                                 progress.last().at(1).toInt() == 4,
                             30000);
}

QList<SearchHit> StudyPassagesTest::passages(const QString& question) {
    QList<SearchHit> found;
    bool answered = false;
    // The callback has this as its context; it sets answered, which the wait below polls.
    m_search->findPassages(question, this, [&](const QList<SearchHit>& hits) {
        found = hits;
        answered = true;
    });
    // A timeout only warns, so the caller then compares an empty list and fails with its own
    // message.
    if (!QTest::qWaitFor([&] { return answered; }, 10000))
        qWarning("no answer for %s", qPrintable(question));
    return found;
}

void StudyPassagesTest::questionsFindTheirPages_data() {
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("expected"); // title:page, best first

    QTest::newRow("one word") << "What is recursion?" << QStringList{"Unit 3 Functions:3"};
    QTest::newRow("any of the words, the page with more first")
        << "How does recursion relate to a base graph?" << QStringList{"Unit 3 Functions:3", "Unit 3 Functions:1"};
    // "memoisation" is on one page, "outline" on seven: the rarer word's page leads, and the cap
    // of five drops Chapters 5 to 7.
    QTest::newRow("the rarer word ranks first")
        << "memoisation outline"
        << QStringList{"Unit 3 Functions:2", "Chapters:1", "Chapters:2", "Chapters:3", "Chapters:4"};
    // Seven pages match and only five come back, one passage per page.
    QTest::newRow("five pages at most, one passage each")
        << "Which chapter has an outline?"
        << QStringList{"Chapters:1", "Chapters:2", "Chapters:3", "Chapters:4", "Chapters:5"};
    // Every word here is a stop word, so nothing is searched.
    QTest::newRow("stop words alone ask for nothing") << "What is it, and why would they do that?" << QStringList{};
    QTest::newRow("case does not matter") << "TABULATION" << QStringList{"Unit 3 Functions:2"};
    QTest::newRow("no page holds the word") << "photosynthesis" << QStringList{};
    QTest::newRow("Devanagari word, function words dropped")
        << QString::fromUtf8("राजधानी क्या है?") << QStringList{"Unit 5 Bharat:1"};
    QTest::newRow("Devanagari word on two pages")
        << QString::fromUtf8("भारत के बारे में") << QStringList{"Unit 5 Bharat:2", "Unit 5 Bharat:1"};
    // दिल is only the start of दिल्ली, which whole-word matching must not count.
    QTest::newRow("a Devanagari word is not the start of a longer one") << QString::fromUtf8("दिल") << QStringList{};
    QTest::newRow("accents typed find the page without them")
        << QString::fromUtf8("Qu'est-ce qu'un café?") << QStringList{"Unit 7 Cuisine:2", "Unit 7 Cuisine:1"};
    QTest::newRow("no accents typed find the accented page") << "resume" << QStringList{"Unit 7 Cuisine:1"};
    // Quotes, NOT, OR, brackets and * carry no query meaning: "recursion" and "tabulation" are
    // simply both sought.
    QTest::newRow("operators and quotes are plain words")
        << "\"recursion\" NOT (tabulation) OR *" << QStringList{"Unit 3 Functions:3", "Unit 3 Functions:2"};
}

void StudyPassagesTest::questionsFindTheirPages() {
    QFETCH(QString, question);
    QFETCH(QStringList, expected);
    QStringList found;
    for (const SearchHit& hit : passages(question))
        found.append(DocumentSearch::titleOf(hit.name) + QLatin1Char(':') + QString::number(hit.page));
    QCOMPARE(found, expected);
}

void StudyPassagesTest::passageIsCutAroundTheMostMatchedWords() {
    // Only page 2 has "memoisation" or "tabulation", hence exactly one hit.
    const QList<SearchHit> hits = passages(QStringLiteral("Explain memoisation versus tabulation"));
    QCOMPARE(hits.size(), 1);
    const SearchHit& hit = hits.first();
    QCOMPARE(hit.page, 2);
    const QString text = passageText(hit);
    // A passage cut from inside the page is framed by an ellipsis at each end.
    QVERIFY2(text.startsWith(QStringLiteral("…")) && text.endsWith(QStringLiteral("…")), qPrintable(text));
    const QString inner = text.mid(1, text.size() - 2);
    // The inner text is at most kPassageLength and less than 80 characters short of it, since the
    // cut falls between words.
    QVERIFY2(inner.size() > DocumentSearch::kPassageLength - 80 && inner.size() <= DocumentSearch::kPassageLength,
             qPrintable(QString::number(inner.size())));
    // Whole words of the page, spaces as one: a piece of the page cut between two words.
    const QString page = kFunctionsPages.at(1).simplified();
    const qsizetype at = page.indexOf(inner);
    // Index 0 would mean the passage starts the page, which the leading ellipsis rules out.
    QVERIFY2(at > 0, qPrintable(inner));
    QCOMPARE(page.at(at - 1), u' ');
    QCOMPARE(page.at(at + inner.size()), u' ');
    // The window with both words (lines 40 and 42), not the lone first "Memoisation" of line 5.
    QCOMPARE(matchedWords(hit), (QStringList{"Memoisation", "Tabulation"}));
    QVERIFY(!inner.contains(QStringLiteral("earlier calls")));
    // Centred on them: page text on both sides.
    QVERIFY(inner.indexOf(QStringLiteral("Memoisation")) > 300);
    QVERIFY(inner.size() - inner.indexOf(QStringLiteral("bottom up.")) > 300);
}

void StudyPassagesTest::shortPageIsWholeWithTheWordsMarked() {
    const QList<SearchHit> hits = passages(QStringLiteral("why does recursion need a base case"));
    QVERIFY(!hits.isEmpty());
    QCOMPARE(hits.first().page, 3);
    // Page 3 is shorter than a passage, so it comes whole, with no ellipsis and its newline turned
    // into a space.
    QCOMPARE(passageText(hits.first()), kFunctionsPages.at(2).simplified());
    // Runs keep the page's own case and order; "needs" is not matched by "need", as matching is by
    // whole word.
    QCOMPARE(matchedWords(hits.first()), (QStringList{"Recursion", "base", "case", "recursion"}));
}

void StudyPassagesTest::onlyTheWordsOfTheQuestionAreMatched_data() {
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("stop words and punctuation dropped")
        << "What's the base case of a recursive function?" << QStringList{"base", "case", "recursive", "function"};
    // Repeats in any case fold into one lower-cased word, while "trees" stays separate: there is
    // no stemming.
    QTest::newRow("each word once, lower-cased") << "Tree TREE tree trees" << QStringList{"tree", "trees"};
    QTest::newRow("Devanagari function words dropped, vowel signs kept")
        << QString::fromUtf8("भारत की राजधानी क्या है?")
        << QStringList{QString::fromUtf8("भारत"), QString::fromUtf8("राजधानी")};
    QTest::newRow("accents kept, one word in either form")
        << QString::fromUtf8("Caf\u00e9 cafe\u0301") << QStringList{QString::fromUtf8("café")};
    // "one" is not a stop word, so it alone remains.
    QTest::newRow("only stop words") << "is it the one?" << QStringList{"one"};
}

void StudyPassagesTest::onlyTheWordsOfTheQuestionAreMatched() {
    QFETCH(QString, question);
    QFETCH(QStringList, words);
    // QuestionQuery is tested on its own, with no index involved.
    QCOMPARE(QuestionQuery(question).words(), words);
}

void StudyPassagesTest::titleDropsTheDownloadSuffix_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("title");

    QTest::newRow("a unit") << "Unit 3 Functions.pdf-tavrin.pdf"
                            << "Unit 3 Functions";
    QTest::newRow("upper-case extension") << "Notes.PDF-tavrin.pdf"
                                          << "Notes";
    // With no ".pdf" before the suffix, only the suffix goes.
    QTest::newRow("no extension before the suffix") << "Block 2-tavrin.pdf"
                                                    << "Block 2";
    // A name that is only the suffix stays whole, so the title is never empty.
    QTest::newRow("nothing but the suffix") << "-tavrin.pdf"
                                            << "-tavrin.pdf";
}

void StudyPassagesTest::titleDropsTheDownloadSuffix() {
    QFETCH(QString, fileName);
    QFETCH(QString, title);
    QCOMPARE(DocumentSearch::titleOf(fileName), title);
}

QTEST_MAIN(StudyPassagesTest)
#include "tst_StudyPassages.moc"

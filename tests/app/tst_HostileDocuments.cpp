// A downloaded PDF that the PDF library would read for ever (a few kilobytes of nested forms),
// met the ways a student meets it in the whole window on the sample backend: the search in the
// downloaded documents lists it as not searchable, the viewer of a solved assignment says it could
// not be loaded, and the program ends at once while the helper still reads it.

#include "assignments/PDFList.h"
#include "documents/DocumentSearch.h"
#include "documents/DocumentSearchScreen.h"
#include "documents/DownloadsPage.h"
#include "documents/PDFViewerScreen.h"
#include "documents/PdfTextReader.h"
#include "platform/Paths.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/PassageList.h"
#include "support/AppTestSupport.h"
#include "support/PdfFixture.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace {

const QString kDeep = QStringLiteral("Deep Unit.pdf-tavrin.pdf");
const QString kSound = QStringLiteral("Sound Unit.pdf-tavrin.pdf");

// One course, one year, one semester, two solved assignments, both already downloaded.
const QByteArray kCatalogue = "{\"courses\": [{\"name\": \"BCA\", \"years\": [{\"year\": \"2023-24\", \"semesters\": "
                              "[{\"pdfs\": [{\"name\": \"Deep Unit\", \"url\": \"http://127.0.0.1:9/deep.pdf\"},"
                              " {\"name\": \"Deeper Unit\", \"url\": \"http://127.0.0.1:9/deeper.pdf\"}]}]}]}]}";

} // namespace

class TestHostileDocuments : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void searchListsItAsNotSearchable();
    void solvedAssignmentViewerSaysItCouldNotBeLoaded();
    void programEndsAtOnceWhileItIsRead();

private:
    Navigator* navigator() const { return m_app->navigator(); }
    QString document(const QString& name) const { return Paths::documentsDir() + QLatin1Char('/') + name; }
    void click(const QString& objectName);
    void openSolvedAssignment(int row);

    std::unique_ptr<SampleApp> m_app;
};

void TestHostileDocuments::initTestCase() {
    m_app = std::make_unique<SampleApp>();
    QVERIFY(m_app->start());
    // The app's documents folder is its own.
    QVERIFY(writeNestedFormsPdf(document(kDeep), 30));
    QVERIFY(writeTextPdf(document(kSound), {QStringLiteral("A sound unit on sorting.")}));
    QFile catalogue(document(QStringLiteral("SolvedAssignments.json")));
    QVERIFY(catalogue.open(QIODevice::WriteOnly) && catalogue.write(kCatalogue) > 0);
}

void TestHostileDocuments::cleanupTestCase() {
    m_app.reset();
}

void TestHostileDocuments::cleanup() {
    PdfTextReader::setLimits({});
    if (m_app && navigator())
        m_app->reset();
}

void TestHostileDocuments::click(const QString& objectName) {
    QVERIFY2(QTest::qWaitFor([&] { return m_app->click(objectName); }, 10000),
             qPrintable(objectName + QStringLiteral(" is missing")));
}

// Home, "Solved Assignments", the course, the year, the semester, then the row's view button.
void TestHostileDocuments::openSolvedAssignment(int row) {
    click(QStringLiteral("solvedAssignmentsCard"));
    QTRY_COMPARE(navigator()->top()->objectName(), QStringLiteral("solvedAssignmentsScreen"));
    click(QStringLiteral("courseCard0"));
    click(QStringLiteral("yearCard0"));
    click(QStringLiteral("semesterCard0"));
    QTRY_VERIFY(qobject_cast<PDFList*>(navigator()->top()));
    click(QStringLiteral("viewButton%1").arg(row));
}

void TestHostileDocuments::searchListsItAsNotSearchable() {
    PdfTextReader::setLimits({1, qint64(16) << 30, 60000});
    m_app->destination(2);
    QTRY_VERIFY(qobject_cast<DownloadsPage*>(m_app->home().currentDestination()));
    click(QStringLiteral("searchDocumentsButton"));
    QTRY_VERIFY(qobject_cast<DocumentSearchScreen*>(navigator()->top()));
    auto* screen = qobject_cast<DocumentSearchScreen*>(navigator()->top());
    QTest::keyClicks(screen->findChild<QLineEdit*>(QStringLiteral("documentSearchField")), QStringLiteral("sorting"));
    auto* results = screen->findChild<PassageList*>(QStringLiteral("searchResults"));
    const auto row = [results](int index) { return results->model()->index(index, 0).data().toString(); };
    // The sound document is found; the other is read no further than the limit allows.
    QTRY_COMPARE_WITH_TIMEOUT(results->count(), 3, 20000);
    QCOMPARE(row(0), kSound);
    QCOMPARE(row(1), QStringLiteral("Could not be searched"));
    QCOMPARE(row(2), kDeep);
    QCOMPARE(results->model()->index(2, 0).data(PassageList::CaptionRole).toString(),
             QStringLiteral("Damaged, protected by a password, or too slow to read"));
}

void TestHostileDocuments::solvedAssignmentViewerSaysItCouldNotBeLoaded() {
    PdfTextReader::setLimits({1, qint64(16) << 30, 60000});
    openSolvedAssignment(0);
    auto* viewer = qobject_cast<PDFViewerScreen*>(navigator()->top());
    QVERIFY(viewer);
    QCOMPARE(viewer->path(), document(kDeep));
    QLabel* message = nullptr;
    QTRY_VERIFY(message = viewer->findChild<QLabel*>(QStringLiteral("pdfMessage")));
    QTRY_COMPARE_WITH_TIMEOUT(message->text(), QStringLiteral("The document could not be loaded."), 20000);
    QVERIFY(message->isVisible());
    QVERIFY(runningPdfHelpers().isEmpty());
}

void TestHostileDocuments::programEndsAtOnceWhileItIsRead() {
    // The limits as shipped: reading the new document would go on for seconds.
    QVERIFY(writeNestedFormsPdf(document(QStringLiteral("Deeper Unit.pdf-tavrin.pdf")), 30));
    openSolvedAssignment(1);
    QVERIFY(qobject_cast<PDFViewerScreen*>(navigator()->top()));
    DocumentSearch::shared().refresh();
    // Both the viewer's and the index's helper are reading it.
    QTRY_COMPARE(runningPdfHelpers().size(), 2);
    QTest::qWait(300);
    QElapsedTimer clock;
    clock.start();
    // What the end of the program does: the window goes, then the application object with the
    // search it owns.
    m_app.reset();
    delete &DocumentSearch::shared();
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(runningPdfHelpers().isEmpty());
}

QTEST_MAIN(TestHostileDocuments)
#include "tst_HostileDocuments.moc"

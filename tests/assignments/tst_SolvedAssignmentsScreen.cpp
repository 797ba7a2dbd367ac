/*
 * Exercises the solved-assignments flow: parsing the catalogue JSON in the documents folder with
 * parseSolvedCatalogue, the course, year, semester and PDF list screens pushed onto a Navigator,
 * PDF download and viewing, and the notice dialog that opens the upload form in a bottom sheet.
 * Before each test, init sets up fresh documents and temp directories, a FakePlatform, a
 * LoopbackServer and an anonymous Firebase session, and cleanup removes them afterwards. Upload
 * tests point the Telegram relay setting at the loopback server, whose handler can be held back
 * through a shared release flag. They then check the request, the message bar, the captured log
 * and that the temp directory is left empty.
 */
#include "LayoutCheck.h"
#include "assignments/AcademicYearGrid.h"
#include "assignments/AddAssignmentForm.h"
#include "assignments/CourseGrid.h"
#include "assignments/PDFList.h"
#include "assignments/SemesterGrid.h"
#include "assignments/SolvedAssignmentsScreen.h"
#include "documents/PDFViewerScreen.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/Card.h"
#include "platform/ui/CenteredSpinner.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/EmptyState.h"
#include "platform/ui/IconButton.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/ResponsiveGrid.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Theme.h"
#include "support/Fakes.h"
#include "support/FirebaseTestSupport.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// The student's silent session, whose ID token the Telegram relay takes.
const QString kSessionToken = QStringLiteral("123456:SECRET-session-token");

// One course with one year of three semesters, where only the second semester has a PDF, plus a
// second course with no years. The third semester's extra key shows that unknown keys do not drop
// a semester, so three semester cells are expected. None of the tests that use this catalogue
// fetch its PDF address.
const QByteArray kCatalogue = "{\"courses\": ["
                              " {\"name\": \"BCA\", \"years\": ["
                              "  {\"year\": \"2023-24\", \"semesters\": ["
                              "   {\"pdfs\": []},"
                              "   {\"pdfs\": [{\"name\": \"Unit 1\", \"url\": \"http://127.0.0.1:1/u1.pdf\"}]},"
                              "   {\"ignored\": true, \"pdfs\": []}]}]},"
                              " {\"name\": \"MCA\", \"years\": []}]}";

// Stops the whole run with qFatal when the file cannot be opened, because every later check would
// depend on it. WriteOnly truncates any earlier content, so a test can rewrite the catalogue in
// place.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write fixture");
    file.write(bytes);
}

// "course{year{[pdf@url,…][…]},…};…" of a parsed catalogue, to compare whole catalogues in one line.
QString describe(const SolvedCatalogue& catalogue) {
    QStringList courses;
    for (const SolvedCourse& course : catalogue.courses) {
        QStringList years;
        for (const SolvedYear& year : course.years) {
            // Semesters are joined with no separator, so six semesters give six bracket pairs and
            // an empty semester shows as "[]".
            QString semesters;
            for (const SolvedSemester& semester : year.semesters) {
                QStringList pdfs;
                for (const SolvedPdf& pdf : semester.pdfs)
                    pdfs << pdf.name + QLatin1Char('@') + pdf.url;
                semesters += QLatin1Char('[') + pdfs.join(QLatin1Char(',')) + QLatin1Char(']');
            }
            years << year.year + QLatin1Char('{') + semesters + QLatin1Char('}');
        }
        courses << course.name + QLatin1Char('{') + years.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    return courses.join(QLatin1Char(';'));
}

// Finds the first descendant of type T with that objectName (an empty name matches any). Callers
// use the result with no null check, so the warning is the only hint when a lookup comes back
// empty.
template <typename T> T* child(QWidget* parent, const QString& name = {}) {
    T* found = parent->findChild<T*>(name);
    if (!found)
        qWarning("no child %s", qPrintable(name));
    return found;
}

// Matches on the inner editor's objectName, because the names these tests use are set on the
// editors and not on the TextField wrappers. Returns nullptr when no field matches.
TextField* field(QWidget* form, const QString& editName) {
    for (TextField* candidate : form->findChildren<TextField*>()) {
        if (candidate->edit()->objectName() == editName)
            return candidate;
    }
    return nullptr;
}

// Null-tolerant visibility check. isVisible is true only when the widget and all its ancestors are
// shown.
bool shown(QWidget* widget) {
    return widget && widget->isVisible();
}

// Saves a picture of the window when SOLVED_SHOTS_DIR is set (for looking at the screens).
void shoot(QWidget* window, const QString& name) {
    // An unset or empty variable skips the screenshot, so normal runs don't wait.
    const QString dir = qEnvironmentVariable("SOLVED_SHOTS_DIR");
    if (dir.isEmpty())
        return;
    QTest::qWait(400); // let the overlays finish sliding in
    window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

// Fixture state lives in members that init rebuilds and cleanup releases, so no test sees
// another's files, server or widgets.
class TestSolvedAssignmentsScreen : public QObject {
    Q_OBJECT
private:
    // Stands in for the documents folder, where the catalogue file and downloaded PDFs are placed.
    std::unique_ptr<QTemporaryDir> m_documents;
    // The temp folder that upload archives go to; upload tests require it to be empty at the end.
    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<LoopbackServer> m_server;
    // Replaced on every navigator() call, which destroys the previous navigator and everything
    // under it.
    std::unique_ptr<Navigator> m_navigator;
    // Shared with the server handler, which reads it on the server's thread; true lets the handler
    // answer at once, false holds the answer back.
    std::shared_ptr<std::atomic<bool>> m_release = std::make_shared<std::atomic<bool>>(true);

    // The height stays at 760 so only the width varies between tests.
    Navigator* navigator(int width = 900) {
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(width, 760);
        m_navigator->show();
        return m_navigator.get();
    }

    // The catalogue file is read on a worker.
    static void waitForCatalogue(SolvedAssignmentsScreen* screen) { QTRY_VERIFY(!screen->isLoading()); }

    // Waits until loading ends so that callers check the settled state rather than the spinner
    // shown during the read.
    SolvedAssignmentsScreen* openScreen(int width = 900) {
        auto* screen = new SolvedAssignmentsScreen;
        navigator(width)->push(screen);
        waitForCatalogue(screen);
        return screen;
    }

    // The catalogue screen with the upload form opened through the notice dialog.
    AddAssignmentForm* openForm() {
        // Goes through the notice dialog by clicking its Continue button. Returns nullptr when no
        // form appears, which validationMessages checks.
        SolvedAssignmentsScreen* screen = openScreen();
        child<QAbstractButton>(screen, QStringLiteral("addAssignmentsButton"))->click();
        Dialog* dialog = child<Dialog>(m_navigator.get());
        for (Button* button : dialog->buttons()) {
            if (button->label() == QStringLiteral("Continue"))
                button->click();
        }
        return m_navigator->findChild<AddAssignmentForm*>();
    }

    // Each file gets its own numbered subfolder, so base names stay exactly as given. For example,
    // {"a.pdf", "b.pdf"} gives picked/0/a.pdf and picked/1/b.pdf. The counter restarts on each
    // call, so later files share folders with earlier ones under different names. Each file's
    // content is a PDF header followed by its name, so no two files are alike.
    QStringList pdfFiles(const QStringList& names) {
        QStringList paths;
        for (const QString& name : names) {
            QDir().mkpath(m_documents->filePath(QStringLiteral("picked/%1").arg(paths.size())));
            const QString path = m_documents->filePath(QStringLiteral("picked/%1/").arg(paths.size()) + name);
            writeFile(path, "%PDF-1.4 " + name.toUtf8());
            paths.append(path);
        }
        return paths;
    }

    // Fills the four required fields, then answers the fake file dialog with two PDFs and presses
    // the pick button. The upload tests derive the expected archive name from these values.
    void fillForm(AddAssignmentForm* form) {
        field(form, QStringLiteral("courseNameField"))->setText(QStringLiteral("Data Structures"));
        field(form, QStringLiteral("semesterField"))->setText(QStringLiteral("3"));
        field(form, QStringLiteral("yearField"))->setText(QStringLiteral("2024"));
        field(form, QStringLiteral("yourNameField"))->setText(QStringLiteral("Asha Rao"));
        m_platform->fileDialogs().pdfAnswer = pdfFiles({QStringLiteral("unit1.pdf"), QStringLiteral("unit2.pdf")});
        child<QAbstractButton>(form, QStringLiteral("pickFilesButton"))->click();
        // Each picked file is checked off the UI thread.
        QTRY_COMPARE(form->selectedFiles().size(), 2);
    }

    // The Bot API stand-in: answers sendDocument with `status`, after the test releases it.
    void serveBot(int status) {
        // The lambda keeps its own copy of the shared flag rather than `this`, so it never reaches
        // into the fixture from the server thread.
        auto release = m_release;
        m_server->http().Post("/telegram/sendDocument",
                              [status, release](const httplib::Request&, httplib::Response& response) {
                                  // Waits at most 1000 × 5 ms, about five seconds, and then
                                  // answers anyway, so a held request still gets a reply if a test
                                  // never releases it.
                                  for (int i = 0; i < 1000 && !release->load(); ++i)
                                      std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                  response.status = status;
                                  response.set_content("{\"ok\": true}", "application/json");
                              });
        m_server->start();
        // The relay base is the "/telegram" address, and the handler's route is that base plus
        // "/sendDocument".
        Settings::setForTesting(QStringLiteral("services.telegram_relay"),
                                m_server->url(QStringLiteral("/telegram")).toString());
    }

    // Returns an empty string when no message bar is showing.
    QString messageBarText() const {
        MessageBar* bar = MessageBar::current(m_navigator.get());
        return bar ? bar->text() : QString();
    }

private Q_SLOTS:
    void initTestCase() {
        // Test mode points QStandardPaths at test locations instead of the user's own folders.
        QStandardPaths::setTestModeEnabled(true);
        Theme::apply(*qApp);
    }

    // The directory overrides are set before any screen exists, so catalogue reads, downloads and
    // archives all land in these temporary folders.
    void init() {
        m_documents = std::make_unique<QTemporaryDir>();
        m_temp = std::make_unique<QTemporaryDir>();
        Paths::setDocumentsDirForTesting(m_documents->path());
        Paths::setTempDirForTesting(m_temp->path());
        m_platform = std::make_unique<FakePlatform>();
        m_server = std::make_unique<LoopbackServer>();
        // Each test starts with the handler free to answer; cancelDuringUploadStillFinishes clears
        // it before serving.
        m_release->store(true);
        FirebaseAuthTestAccess::signInAnonymouslyAs(QStringLiteral("student-1"), kSessionToken, 3600);
    }

    // Releasing first lets any held handler return before the server is destroyed. The navigator
    // goes before the server so that no widget outlives the server it talks to. The empty strings
    // clear the path overrides.
    void cleanup() {
        m_release->store(true);
        m_navigator.reset();
        m_server.reset();
        m_platform.reset();
        Paths::setDocumentsDirForTesting(QString());
        Paths::setTempDirForTesting(QString());
        FirebaseAuthTestAccess::reset();
    }

    // ---- Catalogue ----

    void catalogueStates_data() {
        // Each row gives the file content, whether the spinner shows, how many course cells the
        // grid has, and whether the error message is shown.
        QTest::addColumn<QByteArray>("file"); // empty: no file at all
        QTest::addColumn<bool>("spinner");
        QTest::addColumn<int>("courses"); // -1: no grid
        QTest::addColumn<bool>("errorShown");
        // Both a missing file and an empty object leave the spinner up with no grid and no error;
        // only the missing file logs "File does not exist".
        QTest::newRow("missing") << QByteArray() << true << -1 << false;
        QTest::newRow("empty object") << QByteArray("{}") << true << -1 << false;
        QTest::newRow("empty courses") << QByteArray("{\"courses\": []}") << false << 0 << false;
        QTest::newRow("two courses") << kCatalogue << false << 2 << false;
        // A course without a name is dropped while its valid sibling stays, so one cell is shown
        // and no error.
        QTest::newRow("an odd course among good ones")
            << QByteArray(R"({"courses": [{"title": "BCA"}, {"name": "MCA", "years": []}]})") << false << 1 << false;
        QTest::newRow("wrong shape") << QByteArray(R"({"courses": {"name": "BCA"}})") << false << -1 << true;
        QTest::newRow("not JSON") << QByteArray("courses") << false << -1 << true;
    }
    // The file is written only for non-empty rows, so the "missing" row really has no file.
    void catalogueStates() {
        QFETCH(QByteArray, file);
        QFETCH(bool, spinner);
        QFETCH(int, courses);
        QFETCH(bool, errorShown);
        if (!file.isEmpty())
            writeFile(m_documents->filePath(QStringLiteral("SolvedAssignments.json")), file);
        // The capture starts before the screen opens so that the message from the worker's read is
        // caught.
        LogCapture log;
        SolvedAssignmentsScreen* screen = openScreen();
        QCOMPARE(log.contains(QStringLiteral("File does not exist")), file.isEmpty());
        QCOMPARE(shown(screen->findChild<CenteredSpinner*>()), spinner);
        QCOMPARE(shown(screen->courseGrid()), courses >= 0);
        if (courses >= 0)
            QCOMPARE(screen->courseGrid()->grid()->count(), courses);
        QCOMPARE(shown(screen->findChild<EmptyState*>(QStringLiteral("catalogueError"))), errorShown);
        // The add button shows in every catalogue state, including errors and the spinner.
        QVERIFY(shown(child<QAbstractButton>(screen, QStringLiteral("addAssignmentsButton"))));
    }

    // Narrowed to 420 px, the message about an unreadable catalogue wraps and keeps its first and last lines.
    void unreadableCatalogueMessageFitsANarrowWindow() {
        writeFile(m_documents->filePath(QStringLiteral("SolvedAssignments.json")), QByteArray("courses"));
        SolvedAssignmentsScreen* screen = openScreen(1000);
        auto* message = screen->findChild<EmptyState*>(QStringLiteral("catalogueError"));
        QVERIFY(shown(message));
        // Events are processed before and after the resize so the layout settles at each width
        // before clippedTexts looks for cut-off text.
        QCoreApplication::processEvents();
        m_navigator->resize(420, 760);
        QCoreApplication::processEvents();
        const QStringList clipped = clippedTexts(m_navigator.get());
        // Any clipped text is joined into the failure message so it is clear which lines did not
        // fit.
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
    }

    // Each row gives the value of "courses" and the describe() string it must parse to, showing
    // what each level keeps or drops.
    void catalogueLevelsReadTolerantly_data() {
        QTest::addColumn<QByteArray>("courses"); // the value of "courses"
        QTest::addColumn<QString>("read");
        const QByteArray pdf = R"({"name": "U1", "url": "u1"})";
        // Every semester entry counts, even null, a number or a non-array "pdfs": six entries give
        // six bracket pairs, and only the first holds U1.
        QTest::newRow("semesters whatever they contain")
            << R"([{"name": "BCA", "years": [{"year": "Y", "semesters": [{"pdfs": [)" + pdf +
                   R"(]}, {}, {"pdfs": "none"}, null, 3, {"pdfs": {}}]}]}])"
            << "BCA{Y{[U1@u1][][][][][]}}";
        QTest::newRow("year without semesters")
            << QByteArray(R"([{"name": "BCA", "years": [{"year": "Y"}, {"year": "Z", "semesters": 1}]}])")
            << "BCA{Y{},Z{}}";
        // A year needs a string "year"; entries without one, plain strings and numeric years are
        // dropped.
        QTest::newRow("years that cannot be named are left out")
            << R"([{"name": "BCA", "years": [{"semesters": []}, "2023", {"year": 2024}, {"year": "Y", "semesters": [{"pdfs": [)" +
                   pdf + R"(]}]}]}])"
            << "BCA{Y{[U1@u1]}}";
        QTest::newRow("course without years")
            << QByteArray(R"([{"name": "BCA"}, {"name": "MCA", "years": {"year": "Y"}}])") << "BCA{};MCA{}";
        QTest::newRow("courses that cannot be named are left out")
            << QByteArray(R"([{"years": []}, "BCA", {"name": ["MCA"]}, {"name": "MA", "years": []}])") << "MA{}";
        // A PDF needs both a string name and a string url; extra keys such as "size" are ignored.
        QTest::newRow("PDFs without a name or an address are left out")
            << R"([{"name": "BCA", "years": [{"year": "Y", "semesters": [{"pdfs": [{"name": "U0"}, {"url": "u"}, )"
               R"({"name": 1, "url": "u"}, "U", null, )" +
                   pdf + R"(, {"name": "U2", "url": "u2", "size": 3}]}]}]}])"
            << "BCA{Y{[U1@u1,U2@u2]}}";
    }
    void catalogueLevelsReadTolerantly() {
        QFETCH(QByteArray, courses);
        QFETCH(QString, read);
        // Wraps the row's value in an object. The state must stay Loaded even when entries were
        // dropped.
        const SolvedCatalogue catalogue = parseSolvedCatalogue("{\"courses\": " + courses + "}");
        QCOMPARE(catalogue.state, SolvedCatalogue::State::Loaded);
        QCOMPARE(describe(catalogue), read);
    }

    // An empty object is Empty and an empty courses array is Loaded. A non-array value, a missing
    // "courses" key beside other keys, a top-level array or non-JSON text are all Invalid.
    void catalogueTopLevel_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<SolvedCatalogue::State>("state");
        QTest::newRow("empty object") << QByteArray("{}") << SolvedCatalogue::State::Empty;
        QTest::newRow("empty courses") << QByteArray(R"({"courses": []})") << SolvedCatalogue::State::Loaded;
        QTest::newRow("courses not an array")
            << QByteArray(R"({"courses": {"name": "BCA"}})") << SolvedCatalogue::State::Invalid;
        QTest::newRow("no courses") << QByteArray(R"({"course": []})") << SolvedCatalogue::State::Invalid;
        QTest::newRow("an array") << QByteArray(R"([{"courses": []}])") << SolvedCatalogue::State::Invalid;
        QTest::newRow("not JSON") << QByteArray("courses") << SolvedCatalogue::State::Invalid;
    }
    void catalogueTopLevel() {
        QFETCH(QByteArray, file);
        QFETCH(SolvedCatalogue::State, state);
        QCOMPARE(parseSolvedCatalogue(file).state, state);
    }

    // Two columns below 600 px, three from 600 to 1199, and four from 1200; each level follows the
    // same breakpoints.
    void gridColumnsFollowWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("599") << 599 << 2;
        QTest::newRow("600") << 600 << 3;
        QTest::newRow("1199") << 1199 << 3;
        QTest::newRow("1200") << 1200 << 4;
    }
    void gridColumnsFollowWidth() {
        QFETCH(int, width);
        QFETCH(int, columns);
        writeFile(m_documents->filePath(QStringLiteral("SolvedAssignments.json")), kCatalogue);
        SolvedAssignmentsScreen* screen = openScreen(width);
        QCOMPARE(screen->courseGrid()->grid()->columnCount(), columns);
        // Emitting Card::clicked directly opens the next level without needing mouse geometry.
        child<Card>(screen, QStringLiteral("courseCard0"))->clicked();
        auto* years = qobject_cast<AcademicYearGrid*>(m_navigator->top());
        QVERIFY(years);
        QCOMPARE(years->grid()->columnCount(), columns);
        child<Card>(years, QStringLiteral("yearCard0"))->clicked();
        auto* semesters = qobject_cast<SemesterGrid*>(m_navigator->top());
        QVERIFY(semesters);
        QCOMPARE(semesters->grid()->columnCount(), columns);
        // Course cells are square, year and semester cells 1.5 times as wide as high.
        QWidget* course = screen->courseGrid()->grid()->widgetAt(0);
        // The tolerances of 1 and 2 px allow for rounding when the cell size is divided.
        QVERIFY(qAbs(course->width() - course->height()) <= 1);
        QWidget* semester = semesters->grid()->widgetAt(0);
        QVERIFY(qAbs(semester->width() - semester->height() * 1.5) <= 2);
    }

    // Checks the title format at each level: "course - Academic Years", then "course - year", then
    // "course - Sem n - year".
    void chainTitlesAndCells() {
        writeFile(m_documents->filePath(QStringLiteral("SolvedAssignments.json")), kCatalogue);
        SolvedAssignmentsScreen* screen = openScreen();
        shoot(m_navigator.get(), QStringLiteral("1-courses"));
        child<Card>(screen, QStringLiteral("courseCard0"))->clicked();
        auto* years = qobject_cast<AcademicYearGrid*>(m_navigator->top());
        QVERIFY(years);
        QCOMPARE(years->title(), QStringLiteral("BCA - Academic Years"));
        QCOMPARE(years->grid()->count(), 1);
        QCOMPARE(years->grid()->widgetAt(0)->accessibleName(), QStringLiteral("2023-24"));
        shoot(m_navigator.get(), QStringLiteral("2-years"));

        child<Card>(years, QStringLiteral("yearCard0"))->clicked();
        auto* semesters = qobject_cast<SemesterGrid*>(m_navigator->top());
        QVERIFY(semesters);
        QCOMPARE(semesters->title(), QStringLiteral("BCA - 2023-24"));
        QCOMPARE(semesters->grid()->count(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(semesters->grid()->widgetAt(i)->accessibleName(), QStringLiteral("Semester %1").arg(i + 1));
        shoot(m_navigator.get(), QStringLiteral("3-semesters"));

        // Card index 1 is the second semester, which is why the title says "Sem 2". Its single PDF
        // gives a row 0 but no row 1.
        child<Card>(semesters, QStringLiteral("semesterCard1"))->clicked();
        auto* pdfs = qobject_cast<PDFList*>(m_navigator->top());
        QVERIFY(pdfs);
        QCOMPARE(pdfs->title(), QStringLiteral("BCA - Sem 2 - 2023-24"));
        QVERIFY(pdfs->rowButton(0));
        QVERIFY(!pdfs->rowButton(1));

        // Back down the chain; opening the catalogue again reads the file again.
        m_navigator->back();
        // Three back steps lead from the PDF list back to the catalogue. QTRY is used because the
        // pops may not be finished at once.
        m_navigator->back();
        m_navigator->back();
        QTRY_COMPARE(m_navigator->depth(), 1);
        // The file is rewritten before a new screen is pushed, so an empty grid shows that the
        // screen read the file again rather than reusing the earlier catalogue.
        writeFile(m_documents->filePath(QStringLiteral("SolvedAssignments.json")), "{\"courses\": []}");
        auto* again = new SolvedAssignmentsScreen;
        m_navigator->push(again);
        waitForCatalogue(again);
        QCOMPARE(again->courseGrid()->grid()->count(), 0);
    }

    // ---- PDF list ----

    void localFileNaming_data() {
        // ".pdf" is added when missing, "%20" becomes "_", and "-tavrin.pdf" is appended. For
        // example, "Unit 1" and "Unit 1.pdf" both map to "Unit 1.pdf-tavrin.pdf".
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("no extension") << "Unit 1"
                                      << "Unit 1.pdf-tavrin.pdf";
        QTest::newRow("with extension") << "Unit 1.pdf"
                                        << "Unit 1.pdf-tavrin.pdf";
        QTest::newRow("encoded space") << "a%20b.pdf"
                                       << "a_b.pdf-tavrin.pdf";
    }
    // The row icon depends on whether the local file exists when the list is built. The first list
    // sees no file, while the second is built after the file is written.
    void localFileNaming() {
        QFETCH(QString, name);
        QFETCH(QString, file);
        const SolvedPdf pdf{name, QStringLiteral("http://127.0.0.1:1/x.pdf")};
        auto* missing = new PDFList({pdf}, QStringLiteral("BCA"), 1, QStringLiteral("2024"));
        navigator()->push(missing);
        QCOMPARE(missing->rowButton(0)->iconName(), QStringLiteral("download"));

        const QString path = m_documents->filePath(file);
        writeFile(path, "%PDF-1.4");
        auto* present = new PDFList({pdf}, QStringLiteral("BCA"), 1, QStringLiteral("2024"));
        m_navigator->push(present);
        QCOMPARE(present->rowButton(0)->iconName(), QStringLiteral("visibility"));
        // Clicking a present file opens the viewer on the local path, titled with the catalogue
        // name rather than the file name.
        present->rowButton(0)->click();
        auto* viewer = qobject_cast<PDFViewerScreen*>(m_navigator->top());
        QVERIFY(viewer);
        QCOMPARE(viewer->path(), path);
        QCOMPARE(viewer->title(), name);
    }

    // After the click, the icon changes to visibility only once the download has been saved, and
    // the file under the derived name holds exactly the served bytes.
    void downloadTurnsIntoView() {
        m_server->http().Get("/u1.pdf", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("%PDF-1.4 unit one", "application/pdf");
        });
        m_server->start();
        const SolvedPdf pdf{QStringLiteral("Unit 1"), m_server->url(QStringLiteral("/u1.pdf")).toString()};
        auto* list = new PDFList({pdf}, QStringLiteral("BCA"), 2, QStringLiteral("2023-24"));
        navigator()->push(list);
        shoot(m_navigator.get(), QStringLiteral("4-pdf-list-before"));
        list->rowButton(0)->click();
        QTRY_COMPARE(list->rowButton(0)->iconName(), QStringLiteral("visibility"));
        QFile saved(m_documents->filePath(QStringLiteral("Unit 1.pdf-tavrin.pdf")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("%PDF-1.4 unit one"));
        shoot(m_navigator.get(), QStringLiteral("4-pdf-list-after"));
    }

    // The QPointer tracks the original button, which is deleted when the row is rebuilt; the new
    // row must still offer a download.
    void failedDownloadKeepsDownloadIcon() {
        m_server->http().Get("/u1.pdf",
                             [](const httplib::Request&, httplib::Response& response) { response.status = 500; });
        m_server->start();
        const SolvedPdf pdf{QStringLiteral("Unit 1"), m_server->url(QStringLiteral("/u1.pdf")).toString()};
        auto* list = new PDFList({pdf}, QStringLiteral("BCA"), 2, QStringLiteral("2023-24"));
        navigator()->push(list);
        IconButton* before = list->rowButton(0);
        QPointer<IconButton> watch(before);
        before->click();
        // The row is drawn again when the download has ended.
        QTRY_VERIFY(!watch);
        QCOMPARE(list->rowButton(0)->iconName(), QStringLiteral("download"));
    }

    // ---- Notice dialog and sheet ----

    void noticeDialogLeadsToSheet() {
        SolvedAssignmentsScreen* screen = openScreen();
        auto* add = child<QAbstractButton>(screen, QStringLiteral("addAssignmentsButton"));
        add->click();
        QPointer<Dialog> dialog = child<Dialog>(m_navigator.get());
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Important Notice"));
        const QList<Label*> labels = dialog->findChildren<Label*>();
        const auto hasText = [&labels](const QString& text) {
            return std::any_of(labels.begin(), labels.end(), [&](Label* label) { return label->text() == text; });
        };
        QVERIFY(hasText(QStringLiteral("Please do not upload personal, false, or irrelevant files.")));
        QVERIFY(hasText(QStringLiteral("Assignments will be added as soon as possible after review.")));
        QStringList buttons;
        for (Button* button : dialog->buttons())
            buttons << button->label();
        QCOMPARE(buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Continue")}));
        shoot(m_navigator.get(), QStringLiteral("5-notice"));
        dialog->buttons().at(0)->click();
        QTRY_VERIFY(!dialog);
        QVERIFY(!m_navigator->findChild<BottomSheet*>());

        add->click();
        child<Dialog>(m_navigator.get())->buttons().at(1)->click();
        QPointer<BottomSheet> sheet = m_navigator->findChild<BottomSheet*>();
        QVERIFY(sheet);
        QVERIFY(sheet->findChild<AddAssignmentForm*>());
        QVERIFY(!sheet->isDismissibleByOutsideClick());
        // A click on the scrim above the sheet leaves it open; the back action closes it.
        QTest::qWait(350);
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::qWait(50);
        QVERIFY(sheet && !sheet->isClosing());
        // The navigator's back action closes the sheet, and the screen underneath is on top again.
        m_navigator->back();
        QTRY_VERIFY(!sheet);
        QCOMPARE(m_navigator->top(), screen);
    }

    // ---- Upload form ----

    void validationMessages_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fails");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("spaces only pass") << "   " << false;
    }
    void validationMessages() {
        QFETCH(QString, text);
        QFETCH(bool, fails);
        AddAssignmentForm* form = openForm();
        QVERIFY(form);
        const QStringList names{QStringLiteral("courseNameField"), QStringLiteral("semesterField"),
                                QStringLiteral("yearField"), QStringLiteral("yourNameField")};
        const QStringList messages{QStringLiteral("Please enter a course name"),
                                   QStringLiteral("Please enter a semester"), QStringLiteral("Please enter a year"),
                                   QStringLiteral("Please enter your name")};
        for (const QString& name : names)
            field(form, name)->setText(text);
        child<QAbstractButton>(form, QStringLiteral("uploadButton"))->click();
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(field(form, names.at(i))->error(), fails ? messages.at(i) : QString());
        // The description is optional and never gets an error.
        QCOMPARE(field(form, QStringLiteral("descriptionField"))->error(), QString());
        // No files picked: nothing starts either way.
        QVERIFY(!form->isCompressing());
        QCOMPARE(form->overlayText(), QString());
        QCOMPARE(m_server->requestCount(), 0);
    }

    // A second pick replaces the earlier files rather than adding to them. A cancelled pick (an
    // empty answer) keeps the current ones. Removing index 1 drops the middle file.
    void pickingReplacesAndRemovingDropsOne() {
        AddAssignmentForm* form = openForm();
        auto* pick = child<QAbstractButton>(form, QStringLiteral("pickFilesButton"));
        m_platform->fileDialogs().pdfAnswer = pdfFiles({QStringLiteral("a.pdf"), QStringLiteral("b.pdf")});
        pick->click();
        QTRY_COMPARE(form->selectedFiles().size(), 2);
        const QStringList second =
            pdfFiles({QStringLiteral("c.pdf"), QStringLiteral("d.pdf"), QStringLiteral("e.pdf")});
        m_platform->fileDialogs().pdfAnswer = second;
        pick->click();
        QTRY_COMPARE(form->selectedFiles().size(), 3);
        QCOMPARE(form->selectedFiles().at(0).baseName, QStringLiteral("c.pdf"));
        QCOMPARE(form->selectedFiles().at(2).path, second.at(2));

        m_platform->fileDialogs().pdfAnswer.clear(); // cancelled: the choice stays
        pick->click();
        QTest::qWait(50);
        QCOMPARE(form->selectedFiles().size(), 3);
        shoot(m_navigator.get(), QStringLiteral("6-form-files"));

        child<QAbstractButton>(form, QStringLiteral("removeFileButton1"))->click();
        QTRY_COMPARE(form->selectedFiles().size(), 2);
        QCOMPARE(form->selectedFiles().at(0).baseName, QStringLiteral("c.pdf"));
        QCOMPARE(form->selectedFiles().at(1).baseName, QStringLiteral("e.pdf"));
        // The rows are rebuilt after a removal, so the third row's widget disappears once two
        // files remain.
        QTRY_VERIFY(!form->findChild<QWidget*>(QStringLiteral("fileRow2")));
        // All three picks are counted, including the cancelled one.
        QCOMPARE(m_platform->fileDialogs().pdfRequests, 3);
    }

    // "Compressing Files..." shows as soon as the button is clicked, and the button stays disabled
    // while the work runs.
    void uploadSendsArchiveAndCloses() {
        serveBot(200);
        LogCapture log;
        AddAssignmentForm* form = openForm();
        QPointer<BottomSheet> sheet = m_navigator->findChild<BottomSheet*>();
        fillForm(form);
        child<QAbstractButton>(form, QStringLiteral("uploadButton"))->click();
        QCOMPARE(form->overlayText(), QStringLiteral("Compressing Files..."));
        QVERIFY(!child<QAbstractButton>(form, QStringLiteral("uploadButton"))->isEnabled());

        QTRY_VERIFY(!sheet);
        QCOMPARE(messageBarText(), QStringLiteral("File uploaded successfully"));
        QVERIFY(log.contains(QStringLiteral("File uploaded successfully")));

        const std::optional<LoopbackServer::Request> request = m_server->lastRequest();
        QVERIFY(request);
        QCOMPARE(request->method, QByteArray("POST"));
        QVERIFY(request->header("content-type").startsWith("multipart/form-data"));
        // The bearer token is the signed-in session's token from init.
        QCOMPARE(request->header("authorization"), "Bearer " + kSessionToken.toUtf8());
        // The relay names the chat.
        QCOMPARE(request->parts.keys(), QList<QString>{QStringLiteral("document")});
        const LoopbackServer::Part document = request->parts.value(QStringLiteral("document"));
        // The archive name joins course, semester, year and name with underscores, and spaces also
        // become underscores.
        QCOMPARE(document.fileName, QStringLiteral("Data_Structures_3_2024_Asha_Rao.zip"));
        QCOMPARE(document.contentType, QByteArray("application/octet-stream"));
        // "PK" is the signature at the start of a zip archive.
        QVERIFY(document.content.startsWith("PK"));
        // The archive and its private folder are gone once the send is done.
        QTRY_COMPARE(QDir(m_temp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                     QStringList());

        // No logged line may contain the marker text of the session token.
        for (const QString& message : log.messages())
            QVERIFY2(!message.contains(QStringLiteral("SECRET")), qPrintable(message));
    }

    // The handler is held back so the upload is still running when cancel is pressed.
    void cancelDuringUploadStillFinishes() {
        m_release->store(false);
        serveBot(200);
        AddAssignmentForm* form = openForm();
        QPointer<BottomSheet> sheet = m_navigator->findChild<BottomSheet*>();
        fillForm(form);
        auto* upload = child<QAbstractButton>(form, QStringLiteral("uploadButton"));
        upload->click();
        QTRY_COMPARE(form->overlayText(), QStringLiteral("Uploading Files..."));
        shoot(m_navigator.get(), QStringLiteral("7-overlay"));
        child<QAbstractButton>(form, QStringLiteral("cancelUploadButton"))->click();
        // Cancel only hides the overlay and enables the button again. The sheet, the files and the
        // running request all stay.
        QCOMPARE(form->overlayText(), QString());
        QVERIFY(upload->isEnabled());
        QVERIFY(sheet && !sheet->isClosing());
        QCOMPARE(form->selectedFiles().size(), 2);

        // Once the held request is answered, the upload finishes as usual: the sheet closes and
        // the success message shows.
        m_release->store(true);
        QTRY_VERIFY(!sheet);
        QCOMPARE(messageBarText(), QStringLiteral("File uploaded successfully"));
    }

    void refusedOrFailedUploadKeepsForm_data() {
        // Each row gives the status the server answers with (0 means nothing is listening) and the
        // start of the line that must be logged.
        QTest::addColumn<int>("status"); // 0: no server listening
        QTest::addColumn<QString>("logged");
        QTest::newRow("403") << 403 << "Failed to upload file. Status code: 403";
        QTest::newRow("500") << 500 << "Failed to upload file. Status code: 500";
        QTest::newRow("no connection") << 0 << "Uncaught failure: AddAssignmentForm.uploadFiles";
    }
    void refusedOrFailedUploadKeepsForm() {
        QFETCH(int, status);
        QFETCH(QString, logged);
        if (status) {
            serveBot(status);
        } else {
            // A LoopbackServer built and destroyed inside the inner scope leaves an address that
            // nothing listens on.
            QUrl closed;
            {
                LoopbackServer gone;
                closed = gone.url(QString());
            }
            Settings::setForTesting(QStringLiteral("services.telegram_relay"), closed.toString());
        }
        LogCapture log;
        AddAssignmentForm* form = openForm();
        QPointer<BottomSheet> sheet = m_navigator->findChild<BottomSheet*>();
        fillForm(form);
        child<QAbstractButton>(form, QStringLiteral("uploadButton"))->click();
        // startingWith matches by prefix, so any text the log adds after the status code or the
        // failure name does not matter.
        QTRY_VERIFY(!log.startingWith(logged).isEmpty());
        // The flow stops: the overlay ends with a message, nothing is emptied, the sheet stays open.
        QTRY_COMPARE(form->overlayText(), QString());
        QVERIFY(child<QAbstractButton>(form, QStringLiteral("uploadButton"))->isEnabled());
        // After a failure the entries and files are kept, and the temp folder is still emptied.
        QCOMPARE(messageBarText(), QStringLiteral("The upload failed. Your entries are kept; please try again."));
        QVERIFY(sheet && !sheet->isClosing());
        QCOMPARE(field(form, QStringLiteral("courseNameField"))->text(), QStringLiteral("Data Structures"));
        QCOMPARE(form->selectedFiles().size(), 2);
        for (const QString& message : log.messages())
            QVERIFY2(!message.contains(QStringLiteral("SECRET")), qPrintable(message));
        QTRY_COMPARE(QDir(m_temp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                     QStringList());
    }

    void noSessionSendsNothing() {
        serveBot(200);
        // Nobody signed in and no Firebase project to sign in to anonymously.
        FirebaseAuthTestAccess::reset();
        LogCapture log;
        AddAssignmentForm* form = openForm();
        fillForm(form);
        child<QAbstractButton>(form, QStringLiteral("uploadButton"))->click();
        QTRY_VERIFY(log.contains(QStringLiteral("No session for the relay")));
        QTRY_COMPARE(form->overlayText(), QString());
        QCOMPARE(messageBarText(), QStringLiteral("The upload failed. Your entries are kept; please try again."));
        // The short wait gives any stray request time to arrive before the count is checked.
        QTest::qWait(50);
        QCOMPARE(m_server->requestCount(), 0);
    }

    // Both "/" and "\" in the fields become "_" while dots stay, so "../../escape" gives
    // ".._.._escape" and the archive stays inside its own temp folder.
    void archiveNameWithSeparatorsStaysInTemp() {
        serveBot(200);
        AddAssignmentForm* form = openForm();
        QPointer<BottomSheet> sheet = m_navigator->findChild<BottomSheet*>();
        fillForm(form);
        field(form, QStringLiteral("courseNameField"))->setText(QStringLiteral("../../escape"));
        field(form, QStringLiteral("yourNameField"))->setText(QStringLiteral("a\\b"));
        child<QAbstractButton>(form, QStringLiteral("uploadButton"))->click();
        QTRY_VERIFY(!sheet);
        const QString name = QStringLiteral(".._.._escape_3_2024_a_b.zip");
        QCOMPARE(m_server->lastRequest()->parts.value(QStringLiteral("document")).fileName, name);
        // Nothing was written beside the upload's own folder, and that is gone.
        QTRY_COMPARE(QDir(m_temp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                     QStringList());
    }
};

// Runs the private slots in order, calling init before and cleanup after each test function and
// each data row.
QTEST_MAIN(TestSolvedAssignmentsScreen)
#include "tst_SolvedAssignmentsScreen.moc"

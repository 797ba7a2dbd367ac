/*
 * Tests the books catalogue screen, the course list and its course request sheet, each pushed on a
 * Navigator against a loopback server. init points the settings for the course catalogue, the
 * Telegram relay and the material repository at that server, installs a /telegram/sendMessage
 * handler whose reply status tests change through m_telegramStatus, and signs in an anonymous
 * Firebase session whose token the relay request must carry. showNavigator starts the server, so
 * each test registers its catalogue handler before opening a screen. Request tests also read the
 * captured log and require that no line holds any part of the session token.
 */
#include "materials/BooksScreen.h"
#include "materials/CourseListScreen.h"
#include "materials/CourseRequestForm.h"
#include "materials/EntryCard.h"
#include "materials/SemestersScreen.h"
#include "platform/Settings.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/Card.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/PullToRefresh.h"
#include "platform/ui/ResponsiveGrid.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/TextField.h"
#include "support/Fakes.h"
#include "support/FirebaseTestSupport.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"
#include "support/MaterialsTestSupport.h"

#include <QAbstractButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

// The student's silent session, whose ID token the Telegram relay takes.
const QString kSessionToken = QStringLiteral("987654:SECRET-session_x");

// Empty when no message bar is showing for the widget.
QString messageBarText(QWidget* widget) {
    MessageBar* bar = MessageBar::current(widget);
    return bar ? bar->text() : QString();
}

// The first name has spaces around it; the list test expects it trimmed, as "1 Bachelor of Arts
// (BAG)".
QList<Course> sampleCourses() {
    return {{QStringLiteral("  Bachelor of Arts (BAG)  "), QStringLiteral("/programmes/bag")},
            {QStringLiteral("Bachelor of Commerce (BCOMG)"), QStringLiteral("/programmes/bcomg")},
            {QStringLiteral("Bachelor of Computer Applications (BCA)"), QStringLiteral("/programmes/bca")}};
}

} // namespace

class TestBooksAndCourses : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<Navigator> m_navigator;
    std::unique_ptr<FakePlatform> m_platform;
    // Shared with the relay handler, which keeps it alive through its own copy; atomic since the
    // handler reads it while tests write it.
    std::shared_ptr<std::atomic<int>> m_telegramStatus;

    // The server starts here, after any handler a test registered, and before any screen fetches.
    void showNavigator(int width = 900) {
        m_server->start();
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(width, 700);
        m_navigator->show();
    }

    BooksScreen* openBooks(int width = 900) {
        showNavigator(width);
        auto* screen = new BooksScreen;
        m_navigator->push(screen);
        return screen;
    }

    CourseListScreen* openCourses(const QList<Course>& courses = sampleCourses()) {
        showNavigator();
        auto* screen = new CourseListScreen(QStringLiteral("Bachelor"), courses);
        // A 120 ms refresh delay, long enough for refreshShowsSpinnerThenSameList to see the
        // loading view before the list returns.
        screen->setRefreshDelay(120);
        m_navigator->push(screen);
        return screen;
    }

    // Opens the request sheet and fills it.
    CourseRequestForm* fillRequest(CourseListScreen* screen, const QString& course, const QString& student,
                                   const QString& email) {
        // Presses the request button only when no sheet is open, so a later call refills the same
        // form.
        if (!screen->requestForm())
            screen->findChild<QAbstractButton*>(QStringLiteral("requestCourseButton"))->click();
        CourseRequestForm* form = screen->requestForm();
        // Null when the button did not open a sheet.
        if (!form)
            return nullptr;
        form->courseName()->setText(course);
        form->studentName()->setText(student);
        form->email()->setText(email);
        return form;
    }

    QList<LoopbackServer::Request> telegramRequests() const {
        QList<LoopbackServer::Request> found;
        // Only requests whose path ends in /sendMessage count as relay messages.
        for (const LoopbackServer::Request& request : m_server->requests()) {
            if (request.path.endsWith("/sendMessage"))
                found.append(request);
        }
        return found;
    }

private Q_SLOTS:
    // Test mode sends QStandardPaths locations to test folders, away from the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        m_platform = std::make_unique<FakePlatform>();
        m_server = std::make_unique<LoopbackServer>();
        // Each test starts with the relay accepting, status 200.
        m_telegramStatus = std::make_shared<std::atomic<int>>(200);
        Settings::setForTesting(QStringLiteral("codehost.course_catalogue"),
                                m_server->url(QStringLiteral("/tavrin/Books-Courses.json")).toString());
        Settings::setForTesting(QStringLiteral("services.telegram_relay"),
                                m_server->url(QStringLiteral("/telegram")).toString());
        Settings::setForTesting(QStringLiteral("university.material_repository"), m_server->url(QString()).toString());
        m_server->http().Post("/telegram/sendMessage", [status = m_telegramStatus](const httplib::Request&,
                                                                                   httplib::Response& response) {
            // A 200 gets a success body; any other status gets the same failure body, whatever
            // code was set.
            response.status = status->load();
            response.set_content(status->load() == 200 ? R"({"ok":true,"result":{"message_id":1}})"
                                                       : R"({"ok":false,"error_code":400,"description":"Bad Request"})",
                                 "application/json");
        });
        // Signed in as student-1 with a token valid for 3600 seconds; requestSent expects it as a
        // Bearer header.
        FirebaseAuthTestAccess::signInAnonymouslyAs(QStringLiteral("student-1"), kSessionToken, 3600);
    }

    void cleanup() {
        m_navigator.reset();
        m_server.reset();
        m_platform.reset();
        // The session is reset so the next test signs in afresh.
        FirebaseAuthTestAccess::reset();
    }

    // ---- Books ----

    void booksGridFollowsWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("fourByThree");
        // Rows on either side of 1200 and 600: 1201 gives 6 columns, 1200 gives 5, 601 gives 4 and
        // 600 gives 3, with 4:3 cells only above 600.
        QTest::newRow("1201") << 1201 << 6 << true;
        QTest::newRow("1200") << 1200 << 5 << true;
        QTest::newRow("601") << 601 << 4 << true;
        QTest::newRow("600") << 600 << 3 << false;
        QTest::newRow("400") << 400 << 2 << false;
    }

    void booksGridFollowsWidth() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(bool, fourByThree);
        // Served as plain text rather than JSON, and the screen still reads it.
        servePage(m_server->http(), "/tavrin/Books-Courses.json", 200,
                  materialsFixture(QStringLiteral("catalogue.json")), "text/plain; charset=utf-8");
        BooksScreen* screen = openBooks(width);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(shownView(screen), QStringLiteral("pullToRefresh"));
        ResponsiveGrid* grid = screen->grid();
        QCOMPARE(grid->count(), 4);
        QTRY_COMPARE(grid->width(), width);
        QCOMPARE(grid->columnCount(), columns);
        const QWidget* cell = grid->widgetAt(0);
        QTRY_VERIFY(cell->height() > 0);
        // Worked: a 200-wide cell must be 150 high when fourByThree, 200 otherwise, with one pixel
        // of rounding allowed.
        const qreal expectedHeight = fourByThree ? cell->width() * 3.0 / 4.0 : cell->width();
        QVERIFY2(qAbs(cell->height() - expectedHeight) <= 1.0,
                 qPrintable(QStringLiteral("%1x%2").arg(cell->width()).arg(cell->height())));
        // 8 px at the sides, 16 between cells.
        QCOMPARE(cell->x(), 8);
        QCOMPARE(grid->widgetAt(1)->x() - (cell->x() + cell->width()), 16);
    }

    void booksCardOpensCourseList() {
        servePage(m_server->http(), "/tavrin/Books-Courses.json", 200,
                  materialsFixture(QStringLiteral("catalogue.json")));
        BooksScreen* screen = openBooks();
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->grid()->widgetAt(0)->accessibleName(), QStringLiteral("Bachelor"));
        // clicked() is invoked directly to open the first type, "Bachelor", whose list has three
        // courses.
        static_cast<Card*>(screen->grid()->widgetAt(0))->clicked();
        auto* courses = qobject_cast<CourseListScreen*>(m_navigator->top());
        QVERIFY(courses);
        QCOMPARE(courses->shownCourses().size(), 3);
        m_navigator->pop();
        // QTRY, because top() may not change at once after pop.
        QTRY_COMPARE(m_navigator->top(), screen);

        // "Certificate" has no member in "courses": its list is empty.
        static_cast<Card*>(screen->grid()->widgetAt(3))->clicked();
        auto* none = qobject_cast<CourseListScreen*>(m_navigator->top());
        QVERIFY(none);
        QVERIFY(none->shownCourses().isEmpty());
        QCOMPARE(shownView(none), QStringLiteral("emptyView"));
    }

    void booksStates_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("logged");
        // An empty courseTypes list or an empty object shows the empty view, while an object with
        // no courseTypes key shows the list view with no cards; none of these log an error.
        QTest::newRow("empty courseTypes")
            << 200 << QByteArray(R"({"courseTypes": [], "courses": {}})") << QStringLiteral("emptyView") << QString();
        QTest::newRow("empty object") << 200 << QByteArray("{}") << QStringLiteral("emptyView") << QString();
        QTest::newRow("no courseTypes") << 200 << QByteArray(R"({"courses": {}})") << QStringLiteral("pullToRefresh")
                                        << QString();
        // A non-200 status logs the fetch message with its code; bodies that are not a JSON object
        // log the load message.
        QTest::newRow("404") << 404 << QByteArray("404: Not Found") << QStringLiteral("networkErrorView")
                             << QStringLiteral("Error fetching courses data from GitHub: 404");
        QTest::newRow("not json") << 200 << QByteArray("<html>") << QStringLiteral("networkErrorView")
                                  << QStringLiteral("Error loading courses data from GitHub: ");
        QTest::newRow("not an object") << 200 << QByteArray("[]") << QStringLiteral("networkErrorView")
                                       << QStringLiteral("Error loading courses data from GitHub: ");
        // 200000 nested brackets under an unused key must end in the error view with the load
        // message.
        QTest::newRow("nested too deep") << 200
                                         << R"({"courses":{},"x":)" + QByteArray(200000, '[') +
                                                QByteArray(200000, ']') + R"(,"courseTypes":[]})"
                                         << QStringLiteral("networkErrorView")
                                         << QStringLiteral("Error loading courses data from GitHub: ");
    }

    void booksStates() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, view);
        QFETCH(QString, logged);
        servePage(m_server->http(), "/tavrin/Books-Courses.json", status, body);
        LogCapture log;
        BooksScreen* screen = openBooks();
        // Straight after the push, before any reply, the loading view shows.
        QCOMPARE(shownView(screen), QStringLiteral("loadingView"));
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(shownView(screen), view);
        QCOMPARE(screen->grid()->count(), 0);
        // Rows without a message must log no "Error " line; the others exactly one matching line.
        if (logged.isEmpty())
            QVERIFY(log.startingWith(QStringLiteral("Error ")).isEmpty());
        else
            QCOMPARE(log.startingWith(logged).size(), 1);
    }

    void booksFailedRefreshShowsError() {
        auto status = std::make_shared<std::atomic<int>>(200);
        const QByteArray catalogue = materialsFixture(QStringLiteral("catalogue.json"));
        // The status is read at each request, so the first load succeeds and the refresh after
        // store(500) fails.
        m_server->http().Get("/tavrin/Books-Courses.json", [=](const httplib::Request&, httplib::Response& response) {
            response.status = status->load();
            response.set_content(status->load() == 200 ? catalogue.toStdString() : std::string("boom"), "text/plain");
        });
        BooksScreen* screen = openBooks();
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->grid()->count(), 4);
        status->store(500);
        auto* pull = screen->findChild<PullToRefresh*>();
        // refresh() shows the loading view at once, before the request returns.
        pull->refresh();
        QCOMPARE(shownView(screen), QStringLiteral("loadingView"));
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(shownView(screen), QStringLiteral("networkErrorView"));
        QVERIFY(screen->hasError());
        // The pull indicator stops even when the refresh fails.
        QVERIFY(!pull->isRefreshing());
        // The earlier catalogue is still held, only not shown.
        QCOMPARE(screen->catalogue().types().size(), 4);
    }

    // ---- Course list ----

    void courseListShowsAndFilters() {
        CourseListScreen* screen = openCourses();
        QCOMPARE(shownView(screen), QStringLiteral("pullToRefresh"));
        // Titles are numbered in order and the padded first name is trimmed.
        QTRY_COMPARE(
            visibleCardTitles(screen),
            QStringList({QStringLiteral("1 Bachelor of Arts (BAG)"), QStringLiteral("2 Bachelor of Commerce (BCOMG)"),
                         QStringLiteral("3 Bachelor of Computer Applications (BCA)")}));
        auto* search = screen->findChild<SearchField*>(QStringLiteral("courseSearch"));
        QCOMPARE(search->label(), QStringLiteral("Search Courses"));
        // Filtering ignores case: "COMPUTER" finds the BCA course, renumbered 1.
        search->setText(QStringLiteral("COMPUTER"));
        QTRY_COMPARE(visibleCardTitles(screen),
                     QStringList({QStringLiteral("1 Bachelor of Computer Applications (BCA)")}));
        search->setText(QStringLiteral("physics"));
        // No course matches "physics", so the empty view shows at once.
        QCOMPARE(shownView(screen), QStringLiteral("emptyView"));
        search->clear();
        QTRY_COMPARE(visibleCardTitles(screen).size(), 3);
    }

    void courseOpensSemesters() {
        CourseListScreen* screen = openCourses();
        // The third card is BCA; its name and address pass on to the semesters screen.
        EntryCard* card = screen->findChildren<EntryCard*>().at(2);
        card->clicked();
        auto* semesters = qobject_cast<SemestersScreen*>(m_navigator->top());
        QVERIFY(semesters);
        QCOMPARE(semesters->name(), QStringLiteral("Bachelor of Computer Applications (BCA)"));
        QCOMPARE(semesters->address(), QStringLiteral("/programmes/bca"));
    }

    void emptyCourseList() {
        CourseListScreen* screen = openCourses({});
        QCOMPARE(shownView(screen), QStringLiteral("emptyView"));
        QVERIFY(screen->findChildren<EntryCard*>().isEmpty());
    }

    void refreshShowsSpinnerThenSameList() {
        CourseListScreen* screen = openCourses();
        auto* search = screen->findChild<SearchField*>(QStringLiteral("courseSearch"));
        // The filter set before the refresh still applies to the list shown after it.
        search->setText(QStringLiteral("commerce"));
        screen->findChild<PullToRefresh*>()->refresh();
        // The 120 ms delay keeps isLoading true right after refresh().
        QVERIFY(screen->isLoading());
        QCOMPARE(shownView(screen), QStringLiteral("loadingView"));
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(shownView(screen), QStringLiteral("pullToRefresh"));
        QTRY_COMPARE(visibleCardTitles(screen), QStringList({QStringLiteral("1 Bachelor of Commerce (BCOMG)")}));
        QVERIFY(!screen->findChild<PullToRefresh*>()->isRefreshing());
    }

    void requestValidation_data() {
        QTest::addColumn<QString>("course");
        QTest::addColumn<QString>("student");
        QTest::addColumn<QString>("courseError");
        QTest::addColumn<QString>("studentError");
        QTest::newRow("both missing") << QString() << QString() << QStringLiteral("Course name is required")
                                      << QStringLiteral("Your name is required");
        // A name of spaces counts as missing, so the check trims first.
        QTest::newRow("course of spaces") << QStringLiteral("   ") << QStringLiteral("Asha")
                                          << QStringLiteral("Course name is required") << QString();
        QTest::newRow("no student") << QStringLiteral("MCA") << QStringLiteral(" ") << QString()
                                    << QStringLiteral("Your name is required");
    }

    void requestValidation() {
        QFETCH(QString, course);
        QFETCH(QString, student);
        QFETCH(QString, courseError);
        QFETCH(QString, studentError);
        CourseListScreen* screen = openCourses();
        CourseRequestForm* form = fillRequest(screen, course, student, QString());
        QVERIFY(form);
        // No error shows before the first press.
        QCOMPARE(form->courseName()->error(), QString());
        form->sendButton()->click();
        QCOMPARE(form->courseName()->error(), courseError);
        QCOMPARE(form->studentName()->error(), studentError);
        // Gives any request a moment to reach the server before checking that none did.
        QTest::qWait(50);
        QVERIFY(telegramRequests().isEmpty());
        QVERIFY(screen->requestForm());

        // Fixed and pressed again: the errors go and the request leaves.
        form->courseName()->setText(QStringLiteral("MCA"));
        form->studentName()->setText(QStringLiteral("Asha"));
        form->sendButton()->click();
        QCOMPARE(form->courseName()->error(), QString());
        QCOMPARE(form->studentName()->error(), QString());
        QTRY_COMPARE(telegramRequests().size(), 1);
    }

    void requestSent() {
        LogCapture log;
        CourseListScreen* screen = openCourses();
        // QPointer so the test can see the sheet deleted after a successful send; the course has
        // padding, "+" and "&", and the email is blank.
        QPointer<CourseRequestForm> form = fillRequest(screen, QStringLiteral(" C++ & Data+Structures "),
                                                       QStringLiteral("Asha"), QStringLiteral("  "));
        form->sendButton()->click();
        // Success shows this message bar text and then closes the sheet.
        QTRY_COMPARE(messageBarText(screen), QStringLiteral("Request sent successfully"));
        QTRY_VERIFY(!form);
        const QList<LoopbackServer::Request> sent = telegramRequests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().method, QByteArray("POST"));
        QCOMPARE(sent.first().path, QByteArray("/telegram/sendMessage"));
        // The session's ID token goes out as a Bearer header.
        QCOMPARE(sent.first().header("authorization"), "Bearer " + kSessionToken.toUtf8());
        // Form-encoded body; the "&" and "+" in the course name must survive encoding, as the text
        // check below shows.
        QVERIFY(sent.first().header("content-type").startsWith("application/x-www-form-urlencoded"));
        // The relay names the chat.
        QCOMPARE(sent.first().params.size(), 1);
        // The course name arrives trimmed, and a blank email becomes "Not provided".
        QCOMPARE(
            sent.first().param(QStringLiteral("text")),
            QStringLiteral("New course request:\nCourse Name: C++ & Data+Structures\nRequested by: Asha\nEmail: Not "
                           "provided\n"));
        // No log line may contain the token's text.
        for (const QString& line : log.messages())
            QVERIFY2(!line.contains(QStringLiteral("SECRET")), qPrintable(line));
        // A new sheet starts empty.
        screen->showAddCourseBottomSheet();
        QVERIFY(screen->requestForm()->courseName()->text().isEmpty());
    }

    void requestRefused_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("400") << 400;
        QTest::newRow("401") << 401;
        QTest::newRow("500") << 500;
    }

    void requestRefused() {
        QFETCH(int, status);
        // Set before the screen opens, so the relay refuses this send.
        m_telegramStatus->store(status);
        LogCapture log;
        CourseListScreen* screen = openCourses();
        CourseRequestForm* form =
            fillRequest(screen, QStringLiteral("MCA"), QStringLiteral("Asha"), QStringLiteral("a@b.in"));
        form->sendButton()->click();
        // Every refused status gives the same message, and the sheet stays open with its entries.
        QTRY_COMPARE(messageBarText(screen), QStringLiteral("Failed to send request. Please try again."));
        QCOMPARE(screen->requestForm(), form);
        QCOMPARE(form->courseName()->text(), QStringLiteral("MCA"));
        QCOMPARE(form->email()->text(), QStringLiteral("a@b.in"));
        for (const QString& line : log.messages())
            QVERIFY2(!line.contains(QStringLiteral("SECRET")), qPrintable(line));
    }

    // Each press sends its own request: two quick presses give two messages.
    void twoPressesSendTwoMessages() {
        CourseListScreen* screen = openCourses();
        CourseRequestForm* form = fillRequest(screen, QStringLiteral("MCA"), QStringLiteral("Asha"), QString());
        form->sendButton()->click();
        form->sendButton()->click();
        QTRY_COMPARE(telegramRequests().size(), 2);
    }

    void missingTelegramConfiguration() {
        // No relay address and no Firebase project whose relay could serve.
        Settings::setForTesting(QStringLiteral("services.telegram_relay"), QString());
        Settings::setForTesting(QStringLiteral("firebase.project_id"), QString());
        CourseListScreen* screen = openCourses();
        CourseRequestForm* form = fillRequest(screen, QStringLiteral("MCA"), QStringLiteral("Asha"), QString());
        form->sendButton()->click();
        // QCOMPARE, not QTRY: the message is expected immediately.
        QCOMPARE(messageBarText(screen), QStringLiteral("Error: Missing Telegram configuration"));
        QCOMPARE(screen->requestForm(), form);
        QTest::qWait(50);
        QVERIFY(telegramRequests().isEmpty());
    }

    void unreachableTelegramKeepsSheetAndSecret() {
        // The relay address belongs to a server that is then destroyed, so nothing answers there.
        auto gone = std::make_unique<LoopbackServer>();
        Settings::setForTesting(QStringLiteral("services.telegram_relay"), gone->url(QString()).toString());
        gone.reset();
        LogCapture log;
        CourseListScreen* screen = openCourses();
        CourseRequestForm* form = fillRequest(screen, QStringLiteral("MCA"), QStringLiteral("Asha"), QString());
        form->sendButton()->click();
        // A failed connection is only logged as an uncaught failure: no message bar shows and the
        // sheet stays.
        QTRY_VERIFY(!log.startingWith(QStringLiteral("Uncaught failure: ")).isEmpty());
        QVERIFY(!MessageBar::current(screen));
        QCOMPARE(screen->requestForm(), form);
        // Neither part of the token may appear in any log line.
        for (const QString& line : log.messages()) {
            QVERIFY2(!line.contains(QStringLiteral("SECRET")), qPrintable(line));
            QVERIFY2(!line.contains(QStringLiteral("987654")), qPrintable(line));
        }
    }
};

QTEST_MAIN(TestBooksAndCourses)
#include "tst_BooksAndCourses.moc"

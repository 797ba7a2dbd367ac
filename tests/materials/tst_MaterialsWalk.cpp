/*
 * Drives the real screens through a Navigator from the books grid down to one topic's download
 * page, with every remote address pointed at a loopback HTTP server that serves fixtures and
 * generated list pages. init points the settings at the server's base address, installs fake ads,
 * platform and sign-in, and registers every route before starting the server, and cleanup tears
 * these down again. Each step of the walk taps a card, takes the navigator's top screen as the
 * expected type and waits for its entries before tapping on. shoot saves a screenshot only when
 * the environment asks for one.
 */
#include "materials/BooksScreen.h"
#include "materials/ChaptersScreen.h"
#include "materials/CourseListScreen.h"
#include "materials/CourseRequestForm.h"
#include "materials/DownloadScreen.h"
#include "materials/EntryCard.h"
#include "materials/SemestersScreen.h"
#include "materials/SubjectsScreen.h"
#include "materials/TopicsScreen.h"
#include "platform/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Card.h"
#include "platform/ui/Label.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/ResponsiveGrid.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Theme.h"
#include "platform/ui/TitleBar.h"
#include "support/Fakes.h"
#include "support/FirebaseTestSupport.h"
#include "support/LoopbackServer.h"
#include "support/MaterialsTestSupport.h"

#include <QDir>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {

// Builds a list-group page with one heading link per title, numbered from 1: titles {"Semester-1",
// "Semester-2"} with prefix "/handle/sem" link to /handle/sem1 and /handle/sem2, which is how init
// chains each level's first card to the next path it serves.
QByteArray headingsPage(const QStringList& titles, const QString& linkPrefix) {
    QByteArray html = "<html><body><div class=\"list-group\">";
    for (qsizetype i = 0; i < titles.size(); ++i)
        html += "<div class=\"list-group-item\"><h4 class=\"list-group-item-heading\"><a href=\"" +
                linkPrefix.toUtf8() + QByteArray::number(i + 1) + "\">" + titles[i].toUtf8() + "</a></h4></div>";
    return html + "</div></body></html>";
}

} // namespace

// A student's walk from the catalogue to one topic's download, against a
// loopback repository. With MATERIALS_SHOTS_DIR set, each screen is saved as a PNG.
class TestMaterialsWalk : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<Navigator> m_navigator;
    std::unique_ptr<FakePlatform> m_platform;

    // Returns at once unless MATERIALS_SHOTS_DIR is non-empty, so ordinary runs pay no wait; a
    // failing QVERIFY here returns only from this helper, marking the test failed while the caller
    // carries on.
    void shoot(const QString& name) {
        const QString dir = qEnvironmentVariable("MATERIALS_SHOTS_DIR");
        if (dir.isEmpty())
            return;
        // Long enough for sheets and message bars to finish sliding in.
        QTest::qWait(500);
        // mkpath also creates missing parents and succeeds when the directory already exists.
        QDir().mkpath(dir);
        QVERIFY(m_navigator->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    // Null when the top screen is not a T, which each caller's QVERIFY then reports.
    template <typename T> T* topAs() { return qobject_cast<T*>(m_navigator->top()); }

    // Entries arrive asynchronously, so this waits until at least index + 1 cards exist before
    // calling clicked on the chosen one.
    static void tapCard(QWidget* screen, int index) {
        QList<EntryCard*> cards;
        // The assignment sits inside the retried condition so the card list is searched afresh on
        // every attempt.
        QTRY_VERIFY((cards = screen->findChildren<EntryCard*>()).size() > index);
        cards[index]->clicked();
    }

private Q_SLOTS:
    void initTestCase() {
        // Test mode keeps standard paths apart from the user's own locations.
        QStandardPaths::setTestModeEnabled(true);
        Theme::apply(*qApp);
    }

    void init() {
        m_platform = std::make_unique<FakePlatform>();
        m_server = std::make_unique<LoopbackServer>();
        AdsService::setInstance(std::make_unique<FakeAdsService>());
        // The base address has no path, so each setting below appends its own route to it.
        const QString base = m_server->url(QString()).toString();
        Settings::setForTesting(QStringLiteral("university.material_repository"), base);
        Settings::setForTesting(QStringLiteral("codehost.course_catalogue"),
                                base + QStringLiteral("/tavrin/Books-Courses.json"));
        Settings::setForTesting(QStringLiteral("services.telegram_relay"), base + QStringLiteral("/telegram"));
        FirebaseAuthTestAccess::signInAnonymouslyAs(QStringLiteral("student-1"), QStringLiteral("walk-token"), 3600);

        QByteArray catalogue = materialsFixture(QStringLiteral("catalogue.json"));
        // Makes the catalogue's relative "/programmes/ links absolute on the loopback server, so
        // that a course card reaches the /programmes/bca route served below.
        catalogue.replace("\"/programmes/", "\"" + base.toUtf8() + "/programmes/");
        servePage(m_server->http(), "/tavrin/Books-Courses.json", 200, catalogue, "text/plain; charset=utf-8");
        servePage(
            m_server->http(), "/programmes/bca", 200,
            headingsPage({QStringLiteral("Semester-1"), QStringLiteral("Semester-2"), QStringLiteral("Semester-3"),
                          QStringLiteral("Semester-4"), QStringLiteral("Semester-5"), QStringLiteral("Semester-6")},
                         QStringLiteral("/handle/sem")));
        servePage(m_server->http(), "/handle/sem1", 200,
                  headingsPage({QStringLiteral("BCS-011 Computer Basics and PC Software"),
                                QStringLiteral("BCS-012 Basic Mathematics"),
                                QStringLiteral("FEG-02 Foundation Course in English-2")},
                               QStringLiteral("/handle/sub")));
        servePage(m_server->http(), "/handle/sub1", 200,
                  headingsPage({QStringLiteral("Block-1 Computer Basics"), QStringLiteral("Block-2 Software"),
                                QStringLiteral("Block-3 Internet Technologies")},
                               QStringLiteral("/handle/block")));
        servePage(m_server->http(), "/handle/block1", 200, materialsFixture(QStringLiteral("topics.html")));
        QByteArray topic = materialsFixture(QStringLiteral("topic.html"));
        topic.replace("PDFURL", (base + QStringLiteral("/bitstream/unit1.pdf")).toUtf8());
        servePage(m_server->http(), "/handle/123/45", 200, topic);
        // The provider declares 2411724 bytes but writes nothing and returns true, so only the
        // announced length is on offer; 2411724 / (1024 × 1024) rounds to the 2.30 MB the download
        // screen is expected to show.
        m_server->http().Get("/bitstream/unit1.pdf", [](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(2411724, "application/pdf",
                                          [](size_t, size_t, httplib::DataSink&) { return true; });
        });
        // Any post to the relay gets a success reply.
        m_server->http().Post("/telegram/sendMessage", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"({"ok":true})", "application/json");
        });
        // Started only after every route is registered.
        m_server->start();
        m_navigator = std::make_unique<Navigator>();
        // At this width the books grid is expected to lay out differently from the 400 px case in
        // narrowBooks.
        m_navigator->resize(1100, 760);
        m_navigator->show();
    }

    void cleanup() {
        m_navigator.reset();
        m_server.reset();
        AdsService::setInstance(nullptr);
        FirebaseAuthTestAccess::reset();
        m_platform.reset();
    }

    void booksToDownload() {
        auto* books = new BooksScreen;
        m_navigator->push(books);
        QTRY_VERIFY(!books->isLoading());
        QCOMPARE(books->grid()->count(), 4);
        shoot(QStringLiteral("1-books"));

        // The first grid cell is taken as a Card and opens the bachelor course list.
        static_cast<Card*>(books->grid()->widgetAt(0))->clicked();
        auto* courses = topAs<CourseListScreen>();
        QVERIFY(courses);
        QCOMPARE(courses->findChild<TitleBar*>()->title(), QStringLiteral("Bachelor Courses"));
        shoot(QStringLiteral("2-courses"));

        // The third course card leads to the programme page at /programmes/bca, whose six headings
        // become the six semesters checked next.
        tapCard(courses, 2);
        auto* semesters = topAs<SemestersScreen>();
        QVERIFY(semesters);
        QTRY_COMPARE(semesters->shownEntries().size(), 6);
        shoot(QStringLiteral("3-semesters"));

        tapCard(semesters, 0);
        auto* subjects = topAs<SubjectsScreen>();
        QVERIFY(subjects);
        QCOMPARE(subjects->findChild<TitleBar*>()->title(), QStringLiteral("Semester-1 Subjects"));
        QTRY_COMPARE(subjects->shownEntries().size(), 3);
        shoot(QStringLiteral("4-subjects"));

        tapCard(subjects, 0);
        auto* chapters = topAs<ChaptersScreen>();
        QVERIFY(chapters);
        QTRY_COMPARE(chapters->shownEntries().size(), 3);
        shoot(QStringLiteral("5-chapters"));

        tapCard(chapters, 0);
        auto* topics = topAs<TopicsScreen>();
        QVERIFY(topics);
        // The title is the tapped chapter's name followed by " Topics".
        QCOMPARE(topics->findChild<TitleBar*>()->title(), QStringLiteral("Block-1 Computer Basics Topics"));
        QTRY_COMPARE(topics->shownEntries().size(), 3);
        shoot(QStringLiteral("6-topics"));

        tapCard(topics, 0);
        auto* download = topAs<DownloadScreen>();
        QVERIFY(download);
        QTRY_VERIFY(!download->isLoading());
        QCOMPARE(download->fileSize(), std::optional<QString>(QStringLiteral("2.30 MB")));
        // The download title is "Download " followed by the first topic's name from topic.html.
        QCOMPARE(download->findChild<TitleBar*>()->title(), QStringLiteral("Download Unit-1 Introduction to C"));
        QTRY_VERIFY(download->isBannerReady());
        shoot(QStringLiteral("7-download"));
        // Seven screens are stacked: books, courses, semesters, subjects, chapters, topics and
        // download.
        QCOMPARE(m_navigator->depth(), 7);
    }

    // A Master course list built with no entries; sending the request form with only the student
    // name filled puts an error on the course name field.
    void requestSheet() {
        auto* courses = new CourseListScreen(QStringLiteral("Master"), {});
        m_navigator->push(courses);
        shoot(QStringLiteral("8-courses-empty"));
        courses->showAddCourseBottomSheet();
        CourseRequestForm* form = courses->requestForm();
        QVERIFY(form);
        form->studentName()->setText(QStringLiteral("Asha"));
        form->sendButton()->click();
        QCOMPARE(form->courseName()->error(), QStringLiteral("Course name is required"));
        shoot(QStringLiteral("9-request-sheet"));
    }

    void narrowBooks() {
        // At 400 px the grid is expected to settle on two columns; the retried comparison allows
        // for relayout after the resize.
        m_navigator->resize(400, 760);
        auto* books = new BooksScreen;
        m_navigator->push(books);
        QTRY_VERIFY(!books->isLoading());
        QTRY_COMPARE(books->grid()->columnCount(), 2);
        shoot(QStringLiteral("10-books-narrow"));
    }
};

// QTEST_MAIN builds a full application object, which these widget tests need.
QTEST_MAIN(TestMaterialsWalk)
#include "tst_MaterialsWalk.moc"

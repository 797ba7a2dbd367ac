// Every screen each home destination (Home, Updates, Downloads, Profile) can open, opened the way a student
// does: in the real window on the sample backend, from the home screen, by clicking what the student clicks.
// A screen that only opens when it is pushed by hand fails here.

#include "support/AppTestSupport.h"

#include <QTest>

class TestHomeDestinations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The sample app starts once for the whole test; each row resets it instead of starting it
    // again.
    void initTestCase() {
        QVERIFY(m_app.start());
        m_app.settle();
    }

    // Each row gives the destination index, the title its root screen must show, the object names
    // to click in order, the expected title of the opened screen, and a window size.
    void eachDestinationOpensItsScreens_data() {
        QTest::addColumn<int>("destination");
        QTest::addColumn<QString>("destinationTitle");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        const QString home = QStringLiteral("Tavrin");
        // Adds every case twice, once at 1280x800 and once at 420x800, with tags such as
        // "faq-wide" and "faq-narrow".
        const auto row = [](const char* tag, int index, const QString& below, const QStringList& clicks,
                            const char* title) {
            for (const auto& [layout, size] :
                 {std::pair{"wide", QSize(1280, 800)}, std::pair{"narrow", QSize(420, 800)}})
                QTest::addRow("%s-%s", tag, layout) << index << below << clicks << QString::fromUtf8(title) << size;
        };
        row("alerts", 0, home, {QStringLiteral("alertsOption")}, "DARNU Alerts");
        row("regional-centres", 0, home, {QStringLiteral("rcInformationOption")}, "DARNU Regional Centers");
        row("books", 0, home, {QStringLiteral("booksOption")}, "DARNU Courses");
        row("material-status", 0, home, {QStringLiteral("materialStatusOption")}, "Material Status");
        row("prospectus", 0, home, {QStringLiteral("prospectusOption")}, "Prospectus 2024");
        row("date-sheet", 0, home, {QStringLiteral("dateSheetOption")}, "Date Sheets");
        row("admit-card", 0, home, {QStringLiteral("admitCardOption")}, "Admit Card");
        row("front-page", 0, home, {QStringLiteral("frontPageOption")}, "Assignment Front page");
        row("assignments", 0, home, {QStringLiteral("assignmentsCard")}, "Assignments Questions");
        row("solved-assignments", 0, home, {QStringLiteral("solvedAssignmentsCard")}, "Solved Assignments");
        row("chat", 0, home, {QStringLiteral("aiCard")}, "Tavrin Ai");
        // The menu button opens a drawer, and its item is clicked next.
        const QString menu = QStringLiteral("navigationButton");
        row("id-card", 0, home, {menu, QStringLiteral("idCardItem")}, "DARNU ID Card Download");
        row("faq", 0, home, {menu, QStringLiteral("faqItem")}, "FAQs");
        row("about", 0, home, {menu, QStringLiteral("aboutItem")}, "About Tavrin");
        // Indices 1, 2 and 3 select the Updates, Downloaded Files and Profile destinations, each
        // checked by the title of its root screen.
        row("post-detail", 1, QStringLiteral("Updates"), {QStringLiteral("postCard")},
            "Sample post: study centre open day");
        row("search-in-documents", 2, QStringLiteral("Downloaded Files"), {QStringLiteral("searchDocumentsButton")},
            "Search in documents");
        row("sign-in", 3, QStringLiteral("Profile"), {QStringLiteral("adminLoginRow")}, "Admin Login");
    }

    void eachDestinationOpensItsScreens() {
        QFETCH(int, destination);
        QFETCH(QString, destinationTitle);
        QFETCH(QStringList, clicks);
        QFETCH(QString, title);
        QFETCH(QSize, size);
        // The resize comes first, so the reset and the choice of destination happen at this row's
        // width.
        m_app.window().resize(size);
        m_app.reset();
        m_app.destination(destination);
        m_app.settle();
        QCOMPARE(m_app.shownTitle(), destinationTitle);

        for (const QString& control : std::as_const(clicks)) {
            // click() returns false until the control is shown; qWaitFor retries it for up to 10
            // seconds.
            QVERIFY2(QTest::qWaitFor([&] { return m_app.click(control); }, 10000),
                     qPrintable(control + QStringLiteral(" is not shown")));
            QTest::qWait(400); // a drawer slides in before its items can be clicked
        }
        // Depth 2 means the destination's root plus exactly one pushed screen, so each click chain
        // must open exactly one screen.
        QTRY_COMPARE(m_app.navigator()->depth(), 2);
        QCOMPARE(m_app.shownTitle(), title);
        m_app.reset();
    }

private:
    SampleApp m_app;
};

QTEST_MAIN(TestHomeDestinations)
#include "tst_HomeDestinations.moc"

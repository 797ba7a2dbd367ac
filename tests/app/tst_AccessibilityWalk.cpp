// Opens every screen reachable from the home screen against the sample backend (a loopback stand-in
// for every service) and walks what a screen reader sees of it; then walks the home screen with the
// keyboard alone. A new screen joins the walk with one line in screenTable().

#include "accounts/AuthScreen.h"
#include "accounts/IdCardScreen.h"
#include "app/AboutScreen.h"
#include "app/FAQScreen.h"
#include "app/HomePage.h"
#include "app/HomeTargets.h"
#include "app/TavrinApp.h"
#include "materials/ChaptersScreen.h"
#include "materials/CourseListScreen.h"
#include "materials/DownloadScreen.h"
#include "materials/InterstitialView.h"
#include "materials/SemestersScreen.h"
#include "materials/SubjectsScreen.h"
#include "materials/TopicsScreen.h"
#include "platform/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Card.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/Screen.h"
#include "support/AccessibilityAudit.h"
#include "support/AppTestSupport.h"
#include "updates/FullScreenImage.h"
#include "updates/PostDetailScreen.h"
#include "updates/UpdatesCollections.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSet>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace {

class Walk;
using Opener = std::function<void(Walk&)>;

struct ScreenCase {
    const char* name;
    Opener open;
    // The title of the screen (or the name of the overlay) the row must reach before it is audited.
    const char* reached;
};

// Drives the window: opens a screen as a student would, waits for it to settle, closes it again.
class Walk final {
public:
    explicit Walk(SampleApp& app)
        : m_app(app) {}

    TavrinApp& window() { return m_app.window(); }
    HomePage& home() { return m_app.home(); }
    Navigator* navigator() { return m_app.navigator(); }
    static QString base() { return SampleApp::base(); }

    void push(Screen* screen) { navigator()->push(screen); }

    // Clicks a control by its object name, wherever it is in the window.
    void click(const QString& objectName) {
        auto* target = window().findChild<QWidget*>(objectName);
        QVERIFY2(target, qPrintable(objectName + QStringLiteral(" is missing")));
        QVERIFY2(target->isEnabled(), qPrintable(objectName + QStringLiteral(" is disabled")));
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }

    void destination(int index) {
        m_app.destination(index);
        QCOMPARE(home().selectedIndex(), index);
    }

    void settle() { m_app.settle(); }
    void reset() { m_app.reset(); }

    // What the student now looks at: the open overlay (drawer, sheet) by its name, else the screen by its title.
    QString reached() {
        if (QWidget* overlay = navigator()->topOverlay())
            return overlay->accessibleName();
        return m_app.shownTitle();
    }

private:
    SampleApp& m_app;
};

Opener option(const char* objectName) {
    return [objectName](Walk& walk) { walk.click(QString::fromLatin1(objectName)); };
}

Opener target(HomeTargets::ScreenFactory HomeTargets::*factory) {
    return [factory](Walk& walk) { walk.push((HomeTargets::instance().*factory)()); };
}

QString programme() {
    return Walk::base() + QStringLiteral("/repository/programme/bca");
}

// A post of the sample feed with a picture, read once.
std::optional<Post> picturedPost(QWidget* context) {
    static std::optional<Post> pictured;
    static bool read = false;
    if (!read) {
        bool answered = false;
        UpdatesCollections::fetchPosts(context, [&](const std::optional<QList<Post>>& posts, const CloudError&) {
            answered = true;
            for (const Post& post : posts.value_or(QList<Post>()))
                if (!pictured && !post.text(QStringLiteral("imageUrl")).isEmpty())
                    pictured = post;
        });
        read = QTest::qWaitFor([&] { return answered; }, 15000);
    }
    return pictured;
}

// The chat options dialog that a stored chat brings up when the chat opens; null when none comes.
Dialog* chatOptions(Walk& w) {
    Dialog* dialog = nullptr;
    (void)QTest::qWaitFor(
        [&] { return (dialog = w.window().findChild<Dialog*>(QStringLiteral("chatOptionsDialog"))) != nullptr; }, 4000);
    return dialog;
}

// The chat screen itself: with a chat stored, the student first answers the options dialog.
void openChat(Walk& w) {
    w.push(HomeTargets::instance().chat());
    if (Dialog* dialog = chatOptions(w))
        for (Button* button : dialog->buttons())
            if (button->text() == QLatin1String("Continue Previous Chat"))
                QTest::mouseClick(button, Qt::LeftButton);
}

// The chat opened again once a chat is stored (the "chat" row stores one): the options dialog.
void openChatOptions(Walk& w) {
    w.push(HomeTargets::instance().chat());
    QVERIFY(chatOptions(w));
}

// Openers for the states that take more than one step.
void openChatHistory(Walk& w) {
    openChat(w);
    w.settle();
    w.click(QStringLiteral("menuButton"));
}

void openCourseList(Walk& w) {
    w.push(new CourseListScreen(QStringLiteral("Bachelor Programmes"),
                                {Course{QStringLiteral("Bachelor of Computer Applications (sample)"), programme()}}));
}

void openCourseRequest(Walk& w) {
    auto* screen = new CourseListScreen(QStringLiteral("Bachelor Programmes"), {});
    w.push(screen);
    w.settle();
    screen->showAddCourseBottomSheet();
}

void openDownload(Walk& w) {
    w.push(new DownloadScreen(QStringLiteral("Unit 1"),
                              Walk::base() + QStringLiteral("/repository/topic/bca/"
                                                            "semester-1/SCS-011/block-1/SCS-011-u1")));
    // The sample feed's interstitial covers the screen at once; a student closes it first.
    if (QTest::qWaitFor([&] { return w.navigator()->findChild<InterstitialView*>(); }, 8000)) {
        QTest::qWait(400);
        QTest::keyClick(w.navigator()->findChild<InterstitialView*>(), Qt::Key_Escape);
    }
}

void openPostDetail(Walk& w) {
    const auto post = picturedPost(&w.window());
    QVERIFY(post);
    w.push(new PostDetailScreen(*post));
}

void openFullScreenImage(Walk& w) {
    const auto post = picturedPost(&w.window());
    QVERIFY(post);
    w.push(new FullScreenImage(post->text(QStringLiteral("imageUrl"))));
}

template <typename T> Opener pushed(const char* title, const char* below = "") {
    return [title, below](Walk& w) {
        w.push(new T(QString::fromLatin1(title), programme() + QString::fromLatin1(below)));
    };
}

// Every screen state a student reaches from the home screen, one line each.
const QList<ScreenCase>& screenTable() {
    static const QList<ScreenCase> table = {
        {"home", [](Walk&) {}, "Tavrin"},
        {"updates", [](Walk& w) { w.destination(1); }, "Updates"},
        {"downloads", [](Walk& w) { w.destination(2); }, "Downloaded Files"},
        {"search-in-documents",
         [](Walk& w) {
             w.destination(2);
             w.click(QStringLiteral("searchDocumentsButton"));
         },
         "Search in documents"},
        {"profile", [](Walk& w) { w.destination(3); }, "Profile"},
        {"drawer", [](Walk& w) { w.home().openDrawer(); }, "Menu"},
        {"alerts", option("alertsOption"), "DARNU Alerts"},
        {"regional-centres", option("rcInformationOption"), "DARNU Regional Centers"},
        {"books", option("booksOption"), "DARNU Courses"},
        {"material-status", option("materialStatusOption"), "Material Status"},
        {"prospectus-pdf", option("prospectusOption"), "Prospectus 2024"},
        {"date-sheets", option("dateSheetOption"), "Date Sheets"},
        {"admit-card", option("admitCardOption"), "Admit Card"},
        {"assignments", target(&HomeTargets::assignments), "Assignments Questions"},
        {"solved-assignments", target(&HomeTargets::solvedAssignments), "Solved Assignments"},
        {"chat", openChat, "Tavrin Ai"},
        {"chat-options", openChatOptions, "Chat Options"},
        {"chat-history", openChatHistory, "Chat history"},
        {"about", target(&HomeTargets::about), "About Tavrin"},
        {"faq", target(&HomeTargets::faq), "FAQs"},
        {"id-card", target(&HomeTargets::idCard), "DARNU ID Card Download"},
        {"sign-in", [](Walk& w) { w.push(new AuthScreen); }, "Admin Login"},
        {"course-list", openCourseList, "Bachelor Programmes Courses"},
        {"course-request", openCourseRequest, "Request to Add a Course"},
        {"semesters", pushed<SemestersScreen>("BCA"), "BCA Semesters"},
        {"subjects", pushed<SubjectsScreen>("Semester 1", "/semester-1"), "Semester 1 Subjects"},
        {"chapters", pushed<ChaptersScreen>("SCS-011", "/semester-1/SCS-011"), "SCS-011 Chapters"},
        {"topics", pushed<TopicsScreen>("Block 1", "/semester-1/SCS-011/block-1"), "Block 1 Topics"},
        {"download", openDownload, "Download Unit 1"},
        {"post-detail", openPostDetail, "Sample post: study centre open day"},
        {"full-screen-image", openFullScreenImage, "Picture"},
    };
    return table;
}

} // namespace

class TestAccessibilityWalk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_app.start());
        m_window = &m_app.window();
        m_home = &m_app.home();
        m_walk = std::make_unique<Walk>(m_app);
        m_walk->settle();
    }

    void everyScreenIsNamedForScreenReaders_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QSize>("size");
        const QList<ScreenCase>& table = screenTable();
        for (const auto& [layout, size] : {std::pair{"wide", QSize(1280, 800)}, std::pair{"narrow", QSize(420, 800)}})
            for (int i = 0; i < table.size(); ++i)
                QTest::addRow("%s-%s", layout, table[i].name) << i << size;
    }

    void everyScreenIsNamedForScreenReaders() {
        QFETCH(int, row);
        QFETCH(QSize, size);
        const ScreenCase& screen = screenTable().at(row);
        m_window->resize(size);
        m_walk->reset();
        screen.open(*m_walk);
        if (QTest::currentTestFailed())
            return;
        m_walk->settle();
        QCOMPARE(m_walk->reached(), QString::fromUtf8(screen.reached));
        const AccessibilityAudit::Report report = AccessibilityAudit::audit(m_window);
        m_walk->reset();
        qInfo("accessibility %s: %d interactive, %d unnamed, %d mis-roled, %d out of keyboard reach, %d unlisted, "
              "%d list items",
              QTest::currentDataTag(), report.interactive, report.unnamed, report.misroled, report.unreachable,
              report.unlisted, report.listed);
        QVERIFY2(report.findings.isEmpty(), qPrintable(AccessibilityAudit::format(report.findings)));
    }

    // The home screen with the keyboard alone: Tab reaches every option, Return opens one.
    void homeKeyboardWalk() {
        m_window->resize(1280, 800);
        m_walk->reset();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QSet<QWidget*> options;
        const QList<Card*> cards = m_home->findChildren<Card*>();
        for (Card* card : cards)
            if (card->objectName().endsWith(QLatin1String("Option")) && card->isVisible() && card->isEnabled())
                options.insert(card);
        QVERIFY(options.size() > 10);

        m_home->setFocus();
        QSet<QWidget*> reached;
        QWidget* alerts = nullptr;
        for (int i = 0; i < 300 && reached.size() < options.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_window, Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            if (options.contains(focused))
                reached.insert(focused);
            if (focused && focused->objectName() == QLatin1String("alertsOption"))
                alerts = focused;
        }
        QStringList missed;
        for (QWidget* option : std::as_const(options))
            if (!reached.contains(option))
                missed << option->objectName();
        QVERIFY2(missed.isEmpty(),
                 qPrintable(QStringLiteral("Tab never reached: ") + missed.join(QLatin1String(", "))));

        QVERIFY(alerts);
        alerts->setFocus(Qt::TabFocusReason);
        shoot(QStringLiteral("focus-card"));
        QTest::keyClick(alerts, Qt::Key_Return);
        QTRY_COMPARE(m_window->navigator()->depth(), 2);
        QCOMPARE(m_window->navigator()->top()->accessibleName(), QStringLiteral("DARNU Alerts"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(m_window->navigator()->depth(), 1);
        QCOMPARE(QApplication::focusWidget(), alerts);
        const QList<QAbstractButton*> buttons = m_home->findChildren<QAbstractButton*>();
        for (QAbstractButton* button : buttons)
            if (button->accessibleName() == QLatin1String("Open menu"))
                button->setFocus(Qt::BacktabFocusReason);
        shoot(QStringLiteral("focus-menu"));
    }

private:
    // With TAVRIN_SHOTS naming a folder, saves the window there (to look at the focus ring).
    void shoot(const QString& name) {
        const QString dir = qEnvironmentVariable("TAVRIN_SHOTS");
        if (dir.isEmpty())
            return;
        QTest::qWait(200);
        m_window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    SampleApp m_app;
    TavrinApp* m_window = nullptr;
    HomePage* m_home = nullptr;
    std::unique_ptr<Walk> m_walk;
};

QTEST_MAIN(TestAccessibilityWalk)
#include "tst_AccessibilityWalk.moc"

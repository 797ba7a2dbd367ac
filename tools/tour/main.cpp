// tavrin-tour: opens every screen of the real application window, in the wide and the narrow
// layout, and saves one PNG per screen. Run it against the sample backend (scripts/tour does).
//
//   tavrin-tour OUTDIR [--layouts wide,narrow]
//
// Home options open their screens through the app's own wiring (wireHomeTargets); the screens
// deeper in (materials chain, post detail, sign-in, ID card, about, FAQ) are opened directly.
// Every step first checks the title of the screen it reached (or the name of the open overlay) and fails on another.
// Fails (exit 1) when a screen shows the network-error view, a card or grid cuts off its text
// or shows a character its fonts cannot draw (LayoutCheck.h), or the debug log gets an "Uncaught failure" line. An
// option that opens nothing yet is listed as skipped. With TAVRIN_TOUR_SECRETS naming the sample backend's key-file
// values (run-tour sets it), it also fails when one of them shows in the debug log, in any text on screen, or in any
// file under the app's home, XDG and temporary folders.

#include "LayoutCheck.h"
#include "SecretCheck.h"
#include "accounts/AuthScreen.h"
#include "accounts/IdCardScreen.h"
#include "app/AboutScreen.h"
#include "app/FAQScreen.h"
#include "app/HomePage.h"
#include "app/HomeTargets.h"
#include "app/HomeWiring.h"
#include "app/IntroductionScreenWrapper.h"
#include "app/RestartTriggers.h"
#include "app/SplashScreen.h"
#include "app/TavrinApp.h"
#include "assistant/ChatScreen.h"
#include "cloud/FirebaseAuth.h"
#include "documents/DownloadService.h"
#include "materials/ChaptersScreen.h"
#include "materials/CourseListScreen.h"
#include "materials/DownloadScreen.h"
#include "materials/InterstitialView.h"
#include "materials/SemestersScreen.h"
#include "materials/SubjectsScreen.h"
#include "materials/TopicsScreen.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"
#include "platform/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Screen.h"
#include "updates/FullScreenImage.h"
#include "updates/PostDetailScreen.h"
#include "updates/UpdatesCollections.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <optional>

namespace {

QStringList& uncaughtLines() {
    static QStringList lines;
    return lines;
}

QtMessageHandler previousHandler = nullptr;
SecretCheck* secrets = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("Uncaught failure")))
        uncaughtLines().append(message);
    if (secrets)
        secrets->checkText(QStringLiteral("the debug log"), message);
    previousHandler(type, context, message);
}

// The sample backend's address, from the university site it serves under "/university".
QString backendBase() {
    QString site = Settings::value(QStringLiteral("university.website"));
    site.chop(QStringLiteral("/university").size());
    return site;
}

bool anyVisible(QWidget* root, const QStringList& names) {
    const QList<QWidget*> children = root->findChildren<QWidget*>();
    for (QWidget* child : children)
        if (names.contains(child->objectName()) && child->isVisible())
            return true;
    return false;
}

// The solved-assignment catalogue is put into the documents folder from outside; the tour brings a sample one.
void writeSolvedCatalogue() {
    const QString base = backendBase();
    const QString json = QString::fromUtf8(R"json({"courses": [
  {"name": "BCA (sample)", "years": [
    {"year": "2024-25", "semesters": [
      {"pdfs": [{"name": "Sample solved SCS-011", "url": "%1/university/solved/Sample-Solved-SCS-011.pdf"},
                {"name": "Sample solved SCS-012", "url": "%1/university/solved/Sample-Solved-SCS-012.pdf"}]},
      {"pdfs": [{"name": "Sample solved SCS-021", "url": "%1/university/solved/Sample-Solved-SCS-021.pdf"}]}]}]},
  {"name": "MCA (sample)", "years": [{"year": "2024-25", "semesters": [{"pdfs": []}]}]}
]}
)json")
                             .arg(base);
    QDir().mkpath(Paths::documentsDir());
    QFile file(Paths::documentsDir() + QStringLiteral("/SolvedAssignments.json"));
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.write(json.toUtf8());
}

// Study units downloaded as a student would, so that there is something to search inside.
void downloadSampleUnits(QObject* context) {
    const QString base = backendBase();
    const QStringList units = {QStringLiteral("SCS-011-u1"), QStringLiteral("SCS-011-u2"),
                               QStringLiteral("SCS-012-u1")};
    DownloadService service;
    int pending = int(units.size());
    for (const QString& unit : units)
        service.downloadFile(base + QStringLiteral("/repository/bitstream/") + unit + QStringLiteral(".pdf"),
                             QStringLiteral("Study unit ") + unit + QStringLiteral(".pdf"), context,
                             [&pending](bool, const QString&) { --pending; });
    (void)QTest::qWaitFor([&] { return pending == 0; }, 15000);
}

class Tour final {
public:
    Tour(TavrinApp& window, QString outDir)
        : m_window(window)
        , m_outDir(std::move(outDir)) {}

    Navigator* navigator() const { return m_window.navigator(); }

    void settle(int limitMs = 8000) {
        // A screen is ready when no spinner shows any more; some keep one by design, so the wait is capped.
        QTest::qWait(150);
        const bool done = QTest::qWaitFor(
            [this] {
                return !anyVisible(&m_window,
                                   {QStringLiteral("spinner"), QStringLiteral("loadingView"),
                                    QStringLiteral("startAnimation"), QStringLiteral("replyWaitingAnimation")});
            },
            limitMs);
        if (!done)
            m_notes << QStringLiteral("%1: still loading after %2 ms").arg(m_current).arg(limitMs);
        QTest::qWait(250);
    }

    // What the student looks at: the open overlay (drawer, sheet, dialog) by its name, else the screen by its
    // title (on the home screen, the shown destination's).
    QString reachedTitle() const {
        if (QWidget* overlay = navigator()->topOverlay())
            return overlay->accessibleName();
        Screen* top = navigator()->top();
        if (auto* home = qobject_cast<HomePage*>(top))
            if (auto* destination = qobject_cast<Screen*>(home->currentDestination()))
                return destination->accessibleName();
        return top ? top->accessibleName() : QString();
    }

    // Saves the window as NAME once it shows the screen titled `title`; a step that reached another screen
    // fails and is not saved under a name that is not its own.
    void shoot(const QString& name, const QString& title) {
        m_current = m_layout + QLatin1Char('-') + name;
        if (const QString reached = reachedTitle(); reached != title) {
            m_failures << m_current + QStringLiteral(": reached \"%1\", not \"%2\"").arg(reached, title);
            return;
        }
        const QString file =
            QStringLiteral("%1/%2-%3.png").arg(m_outDir).arg(++m_count, 2, 10, QLatin1Char('0')).arg(m_current);
        m_window.grab().save(file);
        if (secrets) {
            const QList<QWidget*> windows = QApplication::topLevelWidgets();
            for (QWidget* window : windows)
                if (window->isVisible())
                    secrets->checkWidgets(m_current, window);
        }
        for (const QString& clipped : clippedTexts(&m_window))
            m_failures << m_current + QStringLiteral(": text cut off: ") + clipped;
        for (const QString& boxes : textsWithMissingGlyphs(&m_window))
            m_failures << m_current + QStringLiteral(": text drawn as boxes: ") + boxes;
        if (anyVisible(&m_window, {QStringLiteral("networkErrorView")}))
            m_failures << m_current + QStringLiteral(": shows the network-error view");
        std::printf("  %s\n", qPrintable(file));
        std::fflush(stdout);
    }

    // Pushes a screen, waits for it, saves it and goes back.
    // `act`, when given, runs once the screen has settled (typing a question, say); the tour settles again after it.
    void visit(const QString& name, const QString& title, const std::function<Screen*()>& make, int limitMs = 8000,
               const std::function<void(Screen*)>& act = {}) {
        if (!make) {
            m_skipped << m_layout + QLatin1Char('-') + name;
            return;
        }
        const int depth = navigator()->depth();
        Screen* screen = make();
        navigator()->push(screen);
        m_current = m_layout + QLatin1Char('-') + name;
        settle(limitMs);
        if (act) {
            act(screen);
            settle(limitMs);
        }
        shoot(name, title);
        while (navigator()->depth() > depth)
            navigator()->pop();
        QTest::qWait(100);
    }

    // Clicks a home option by its object name, as a student would.
    // `act`, when given, runs on the opened screen once it has settled; the tour settles again after it.
    void tapOption(const QString& name, const QString& title, const QString& objectName, int limitMs = 8000,
                   const std::function<void(Screen*)>& act = {}) {
        // Option cards are plain widgets that react to a click; unwired ones are disabled.
        auto* card = m_window.findChild<QWidget*>(objectName);
        if (!card || !card->isEnabled()) {
            m_skipped << m_layout + QLatin1Char('-') + name;
            return;
        }
        const int depth = navigator()->depth();
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        if (!QTest::qWaitFor([&] { return navigator()->depth() > depth; }, 3000)) {
            m_failures << m_layout + QLatin1Char('-') + name + QStringLiteral(": the option opened nothing");
            return;
        }
        m_current = m_layout + QLatin1Char('-') + name;
        settle(limitMs);
        if (act) {
            act(navigator()->top());
            settle(limitMs);
        }
        shoot(name, title);
        while (navigator()->depth() > depth)
            navigator()->pop();
        QTest::qWait(100);
    }

    void setLayout(const QString& layout) { m_layout = layout; }

    QStringList m_failures;
    QStringList m_skipped;
    QStringList m_notes;

private:
    TavrinApp& m_window;
    QString m_outDir;
    QString m_layout = QStringLiteral("start");
    QString m_current;
    int m_count = 0;
};

// Start-up: splash, the introduction pages on a first run, then the home screen; null if it never opens.
HomePage* openHome(Tour& tour, TavrinApp& window, const QStringList& layouts) {
    QTest::qWait(300);
    tour.shoot(QStringLiteral("splash"), QStringLiteral("Tavrin"));
    (void)QTest::qWaitFor(
        [&] {
            Screen* top = tour.navigator() ? tour.navigator()->top() : nullptr;
            return qobject_cast<IntroductionScreenWrapper*>(top) || qobject_cast<HomePage*>(top);
        },
        20000);
    if (auto* intro = qobject_cast<IntroductionScreenWrapper*>(tour.navigator()->top())) {
        QTest::qWait(500);
        tour.shoot(QStringLiteral("introduction"), QStringLiteral("Introduction"));
        // The last page with "Get Started", in the narrow window too.
        if (auto* skip = intro->findChild<QAbstractButton*>(QStringLiteral("skipButton")))
            skip->click();
        (void)QTest::qWaitFor([&] { return !intro->isMoving(); }, 3000);
        if (layouts.contains(QLatin1String("narrow"))) {
            window.resize(420, 800);
            QTest::qWait(300);
            tour.setLayout(QStringLiteral("narrow"));
        }
        tour.shoot(QStringLiteral("introduction-last"), QStringLiteral("Introduction"));
        tour.setLayout(QStringLiteral("start"));
        Preferences::setBool(QStringLiteral("isFirstLaunch"), false);
        tour.navigator()->replace(new HomePage);
    }
    return qobject_cast<HomePage*>(tour.navigator()->top());
}

// "Search in documents" from the Downloads destination, searching the sample units the tour downloaded.
void searchInDocuments(Tour& tour) {
    tour.tapOption(
        QStringLiteral("search-in-documents"), QStringLiteral("Search in documents"),
        QStringLiteral("searchDocumentsButton"), 8000, [&tour](Screen* screen) {
            auto* field = screen->findChild<QLineEdit*>(QStringLiteral("documentSearchField"));
            auto* results = screen->findChild<QListView*>(QStringLiteral("searchResults"));
            if (!field || !results)
                return;
            QTest::keyClicks(field, QStringLiteral("check your progress"));
            if (!QTest::qWaitFor([&] { return results->isVisible() && results->model()->rowCount() > 0; }, 8000))
                tour.m_failures << QStringLiteral("search-in-documents: no results for the sample units");
        });
}

// The home screen, its destinations and its drawer in one layout.
void shootHome(Tour& tour, TavrinApp& window, HomePage* home, const QString& layout) {
    tour.setLayout(layout);
    window.resize(layout == QLatin1String("narrow") ? QSize(420, 800) : QSize(1280, 800));
    QTest::qWait(300);
    home->setSelectedIndex(0);
    tour.settle();
    tour.shoot(QStringLiteral("home"), QStringLiteral("Tavrin"));

    const QList<std::pair<QString, QString>> destinations = {
        {QStringLiteral("updates"), QStringLiteral("Updates")},
        {QStringLiteral("downloads"), QStringLiteral("Downloaded Files")},
        {QStringLiteral("profile"), QStringLiteral("Profile")}};
    for (int i = 0; i < destinations.size(); ++i) {
        const auto& [name, title] = destinations[i];
        home->setSelectedIndex(i + 1);
        if (home->selectedIndex() != i + 1) {
            tour.m_skipped << layout + QLatin1Char('-') + name;
            continue;
        }
        tour.settle();
        tour.shoot(name, title);
        if (name == QLatin1String("downloads"))
            searchInDocuments(tour);
    }
    home->setSelectedIndex(0);
    QTest::qWait(200);

    home->openDrawer();
    QTest::qWait(600);
    tour.shoot(QStringLiteral("drawer"), QStringLiteral("Menu"));
    if (home->drawer())
        home->drawer()->close();
    QTest::qWait(400);
}

void tapHomeOptions(Tour& tour) {
    struct Option {
        const char* name;
        const char* title; // of the screen it opens
        const char* objectName;
    };
    static const Option options[] = {
        {"alerts", "DARNU Alerts", "alertsOption"},
        {"regional-centres", "DARNU Regional Centers", "rcInformationOption"},
        {"books", "DARNU Courses", "booksOption"},
        {"material-status", "Material Status", "materialStatusOption"},
        {"prospectus-pdf", "Prospectus 2024", "prospectusOption"},
        {"date-sheets", "Date Sheets", "dateSheetOption"},
        {"admit-card", "Admit Card", "admitCardOption"},
        {"front-page-pdf", "Assignment Front page", "frontPageOption"},
    };
    for (const Option& option : options)
        tour.tapOption(QString::fromLatin1(option.name), QString::fromLatin1(option.title),
                       QString::fromLatin1(option.objectName));
}

// The screens the home screen's targets and the drawer open.
void visitTargetScreens(Tour& tour) {
    const HomeTargets& targets = HomeTargets::instance();
    tour.visit(QStringLiteral("assignments"), QStringLiteral("Assignments Questions"), targets.assignments);
    tour.visit(QStringLiteral("solved-assignments"), QStringLiteral("Solved Assignments"), targets.solvedAssignments);
    tour.visit(QStringLiteral("chat"), QStringLiteral("Tavrin Ai"), targets.chat, 12000, [](Screen* chat) {
        // Chats kept from the first layout are offered first; the tour goes on with the latest one.
        if (auto* options = chat->window()->findChild<Dialog*>(QStringLiteral("chatOptionsDialog"))) {
            for (Button* button : options->buttons())
                if (button->text() == QLatin1String("Continue Previous Chat"))
                    button->click();
            QTest::qWait(400);
        }
        // One question, so the picture shows a turn of the sample assistant and not only its greeting.
        auto* input = chat->findChild<QPlainTextEdit*>(QStringLiteral("messageInput"));
        auto* send = chat->findChild<QAbstractButton*>(QStringLiteral("sendButton"));
        if (!input || !send)
            return;
        input->setPlainText(QStringLiteral("How should I write my assignment?"));
        send->click();
        // The answer is typed at one character per millisecond.
        QTest::qWait(1500);
    });
    tour.visit(QStringLiteral("about"), QStringLiteral("About Tavrin"), [] { return new AboutScreen; });
    tour.visit(QStringLiteral("faq"), QStringLiteral("FAQs"), [] { return new FAQScreen; });
    tour.visit(QStringLiteral("id-card"), QStringLiteral("DARNU ID Card Download"), [] { return new IdCardScreen; });
    tour.visit(QStringLiteral("sign-in"), QStringLiteral("Admin Login"), [] { return new AuthScreen; });
}

// The assistant answering from the downloaded units: the switch on, an answer citing its sources with
// their chips, and the viewer at the first source's page.
void askTheStudyUnits(Tour& tour) {
    const HomeTargets& targets = HomeTargets::instance();
    if (!targets.chat) {
        tour.m_skipped << QStringLiteral("chat-study-units");
        return;
    }
    const int depth = tour.navigator()->depth();
    auto* chat = static_cast<ChatScreen*>(targets.chat());
    tour.navigator()->push(chat);
    tour.settle(12000);
    // A chat of its own, where the switch starts off.
    if (auto* options = chat->window()->findChild<Dialog*>(QStringLiteral("chatOptionsDialog"))) {
        for (Button* button : options->buttons())
            if (button->text() == QLatin1String("Start New Chat"))
                button->click();
        tour.settle(12000);
    }
    auto* studyUnits = chat->findChild<QAbstractButton*>(QStringLiteral("studyUnitsSwitch"));
    auto* input = chat->findChild<QPlainTextEdit*>(QStringLiteral("messageInput"));
    auto* send = chat->findChild<QAbstractButton*>(QStringLiteral("sendButton"));
    if (studyUnits && input && send) {
        studyUnits->click();
        input->setPlainText(QStringLiteral("What should I do in a check your progress exercise?"));
        send->click();
        (void)QTest::qWaitFor([chat] { return !chat->state().isLoading(); }, 12000);
        tour.settle(12000);
    }
    tour.shoot(QStringLiteral("chat-study-units"), QStringLiteral("Tavrin Ai"));
    const QList<StudySource> sources =
        chat->state().chatHistory().isEmpty() ? QList<StudySource>{} : chat->state().chatHistory().first().sources;
    const auto chips = chat->findChildren<QWidget*>(QStringLiteral("sourceChip"));
    if (sources.isEmpty() || chips.isEmpty()) {
        tour.m_failures << QStringLiteral("chat-study-units: the answer has no sources from the sample units");
    } else {
        QTest::mouseClick(chips.constFirst(), Qt::LeftButton);
        tour.settle();
        tour.shoot(QStringLiteral("study-unit-source"), sources.constFirst().unit);
    }
    while (tour.navigator()->depth() > depth)
        tour.navigator()->pop();
    QTest::qWait(100);
}

// The study-material repository, level by level.
void visitRepositoryScreens(Tour& tour, const QString& base, const QString& programme) {
    tour.visit(QStringLiteral("course-list"), QStringLiteral("Bachelor Programmes Courses"), [&] {
        return new CourseListScreen(
            QStringLiteral("Bachelor Programmes"),
            {Course{QStringLiteral("Bachelor of Computer Applications (sample)"), programme},
             Course{QStringLiteral("Bachelor of Arts (sample)"), base + QStringLiteral("/repository/programme/ba")}});
    });
    tour.visit(QStringLiteral("semesters"), QStringLiteral("Bachelor of Computer Applications Semesters"),
               [&] { return new SemestersScreen(QStringLiteral("Bachelor of Computer Applications"), programme); });
    tour.visit(QStringLiteral("subjects"), QStringLiteral("Semester 1 Subjects"), [&] {
        return new SubjectsScreen(QStringLiteral("Semester 1"), programme + QStringLiteral("/semester-1"));
    });
    tour.visit(QStringLiteral("chapters"), QStringLiteral("SCS-011 Chapters"), [&] {
        return new ChaptersScreen(QStringLiteral("SCS-011"), programme + QStringLiteral("/semester-1/SCS-011"));
    });
    tour.visit(QStringLiteral("topics"), QStringLiteral("Block 1 Topics"), [&] {
        return new TopicsScreen(QStringLiteral("Block 1"), programme + QStringLiteral("/semester-1/SCS-011/block-1"));
    });
}

void visitDownload(Tour& tour, const QString& base) {
    tour.visit(
        QStringLiteral("download"), QStringLiteral("Download Unit 1: Introduction to Computer Basics"),
        [&] {
            return new DownloadScreen(
                QStringLiteral("Unit 1: Introduction to Computer Basics"),
                base + QStringLiteral("/repository/topic/bca/semester-1/SCS-011/block-1/SCS-011-u1"));
        },
        8000,
        [&tour](Screen* screen) {
            // The sample feed's interstitial covers the screen at once; the banner waits below it.
            auto* download = static_cast<DownloadScreen*>(screen);
            if (!QTest::qWaitFor([&] { return tour.navigator()->findChild<InterstitialView*>(); }, 8000)) {
                tour.m_failures << QStringLiteral("download: the sample interstitial did not show");
                return;
            }
            QTest::qWait(400); // let it finish growing in
            tour.shoot(QStringLiteral("download-interstitial"), QStringLiteral("Advertisement"));
            QTest::keyClick(tour.navigator()->findChild<InterstitialView*>(), Qt::Key_Escape);
            if (!QTest::qWaitFor([&] { return !tour.navigator()->findChild<InterstitialView*>(); }, 3000))
                tour.m_failures << QStringLiteral("download: Escape did not close the interstitial");
            if (!QTest::qWaitFor([&] { return download->isBannerReady(); }, 8000))
                tour.m_failures << QStringLiteral("download: the sample banner did not show");
        });
}

// A sample post with a picture, and the picture full screen.
void visitPostScreens(Tour& tour, TavrinApp& window, const QString& layout) {
    std::optional<Post> pictured;
    bool answered = false;
    UpdatesCollections::fetchPosts(&window, [&](const std::optional<QList<Post>>& posts, const CloudError&) {
        answered = true;
        for (const Post& post : posts.value_or(QList<Post>()))
            if (!pictured && !post.text(QStringLiteral("imageUrl")).isEmpty())
                pictured = post;
    });
    (void)QTest::qWaitFor([&] { return answered; }, 15000);
    if (pictured) {
        const Post post = *pictured;
        tour.visit(QStringLiteral("post-detail"), post.text(QStringLiteral("title")),
                   [post] { return new PostDetailScreen(post); });
        const QString image = post.text(QStringLiteral("imageUrl"));
        tour.visit(QStringLiteral("full-screen-image"), QStringLiteral("Picture"),
                   [image] { return new FullScreenImage(image); });
    } else {
        tour.m_failures << layout + QStringLiteral("-post-detail: no sample post with a picture was read");
    }
}

// Checks the log and the written files, prints what the tour found; the exit code.
int report(Tour& tour, const QString& outDir) {
    QTest::qWait(300);
    for (const QString& line : std::as_const(uncaughtLines()))
        tour.m_failures << QStringLiteral("debug log: ") + line;
    if (secrets) {
        // Everything the app may have written: its home (with the documents), the XDG folders, the temporary folder.
        QStringList folders{QDir::homePath(), QDir::tempPath()};
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            folders << qEnvironmentVariable(variable);
        secrets->checkFiles(folders);
        tour.m_failures << secrets->failures();
        std::printf("secrets check: %s\n", secrets->failures().isEmpty() ? "no key-file value found" : "FOUND");
    } else {
        std::printf("secrets check: skipped (TAVRIN_TOUR_SECRETS is not set)\n");
    }
    for (const QString& note : std::as_const(tour.m_notes))
        std::printf("note: %s\n", qPrintable(note));
    for (const QString& skipped : std::as_const(tour.m_skipped))
        std::printf("skipped (not wired yet): %s\n", qPrintable(skipped));
    for (const QString& failure : std::as_const(tour.m_failures))
        std::fprintf(stderr, "FAILED: %s\n", qPrintable(failure));
    std::printf("%s: screenshots in %s\n", tour.m_failures.isEmpty() ? "tour passed" : "tour failed",
                qPrintable(outDir));
    return tour.m_failures.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: tavrin-tour OUTDIR [--layouts wide,narrow]\n");
        return 2;
    }
    const QString outDir = QDir(args.at(1)).absolutePath();
    QDir().mkpath(outDir);
    QStringList layouts = {QStringLiteral("wide"), QStringLiteral("narrow")};
    const qsizetype layoutsAt = args.indexOf(QStringLiteral("--layouts"));
    if (layoutsAt > 0 && layoutsAt + 1 < args.size())
        layouts = args.at(layoutsAt + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);

    std::optional<SecretCheck> secretCheck;
    if (const QString valuesFile = qEnvironmentVariable("TAVRIN_TOUR_SECRETS"); !valuesFile.isEmpty()) {
        secretCheck.emplace(valuesFile);
        if (!secretCheck->isActive()) {
            std::fprintf(stderr, "tavrin-tour: cannot read the key-file values in %s\n", qPrintable(valuesFile));
            return 1;
        }
        secrets = &*secretCheck;
    }
    previousHandler = qInstallMessageHandler(recordMessage);
    Settings::load();
    TavrinApp::configure(app);
    FirebaseAuth::instance();
    wireHomeTargets();
    restartOnAccountChanges();
    writeSolvedCatalogue();

    TavrinApp window([] { return new SplashScreen; });
    window.resize(1280, 800);
    window.show();
    Tour tour(window, outDir);

    auto* home = openHome(tour, window, layouts);
    if (!home) {
        std::fprintf(stderr, "tavrin-tour: the home screen did not open\n");
        return 1;
    }
    downloadSampleUnits(&window);

    const QString base = backendBase();
    const QString programme = base + QStringLiteral("/repository/programme/bca");
    for (const QString& layout : std::as_const(layouts)) {
        shootHome(tour, window, home, layout);
        tapHomeOptions(tour);
        visitTargetScreens(tour);
        askTheStudyUnits(tour);
        visitRepositoryScreens(tour, base, programme);
        visitDownload(tour, base);
        visitPostScreens(tour, window, layout);
    }
    return report(tour, outDir);
}

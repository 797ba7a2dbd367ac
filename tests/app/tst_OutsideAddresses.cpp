// Addresses from outside data, from the home screen through the real window: a post's link, a scraped
// link, a scraped PDF link and a model answer in the chat carry every hostile address in turn, and none
// of them may reach the desktop's opener, the viewer or the file system; a web address still opens.

#include "app/HomePage.h"
#include "app/HomeWiring.h"
#include "app/TavrinApp.h"
#include "assistant/ChatScreen.h"
#include "assistant/ChatWidgets.h"
#include "assistant/DeviceKey.h"
#include "cloud/EnvVariables.h"
#include "documents/PDFScreen.h"
#include "documents/PdfTextReader.h"
#include "notices/AdmitCardScreen.h"
#include "notices/DateSheetScreen.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ui/Card.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/Navigator.h"
#include "support/AppTestSupport.h"
#include "support/CloudStandIn.h"
#include "support/Fakes.h"
#include "support/FirebaseTestSupport.h"
#include "support/HostileAddresses.h"
#include "support/KeyringStandIn.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"
#include "support/PdfFixture.h"
#include "updates/PostDetailScreen.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <map>
#include <memory>
#include <mutex>

namespace {

constexpr const char* WebRow = "web address";

// Declares the two columns that every address test fetches, then adds one row per entry of
// hostileAddresses(), named by its name and expecting the address not to open; callers that have a
// web case append that row themselves.
void addressRows() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");
    for (const HostileAddress& hostile : hostileAddresses())
        QTest::addRow("%s", hostile.name) << hostile.address << false;
}

// Wraps the text in the JSON shape the chat reads from the model,
// candidates[0].content.parts[0].text; for "hi" the dump is
// {"candidates":[{"content":{"parts":[{"text":"hi"}]}}]}.
std::string chatAnswer(const std::string& text) {
    return OrderedJson{{"candidates", {{{"content", {{"parts", {{{"text", text}}}}}}}}}}.dump();
}

} // namespace

// The servers, platform and window are rebuilt for every row in init and torn down in cleanup,
// with the window first, so each data row starts on the home screen.
class TestOutsideAddresses : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<CloudStandIn> m_cloud;
    // One loopback server plays two parts: GET answers the scraped university pages from m_pages,
    // and POST answers as the model with m_answer. Its address is set as both the university
    // website and the model relay.
    std::unique_ptr<LoopbackServer> m_site;
    // A fresh window, cloud, site and documents directory are built for every row in init, so each
    // row starts on the home screen with nothing left by the row before.
    std::unique_ptr<QTemporaryDir> m_documents; // a fresh one a row: no chat of an earlier row comes back
    std::unique_ptr<TavrinApp> m_window;
    HomePage* m_home = nullptr;
    std::string m_answer; // what the model stand-in says, under m_mutex
    // The server answers on its own threads while the test thread writes m_answer and m_pages, so
    // both sides take this lock.
    std::mutex m_mutex;
    std::map<std::string, std::pair<std::string, std::string>> m_pages; // path -> (content type, body)

    // Adds or replaces a page. A path that is served twice keeps only its last body.
    void serve(const std::string& path, const std::string& contentType, const std::string& body) {
        std::lock_guard lock(m_mutex);
        m_pages[path] = {contentType, body};
    }

    // The base address with no trailing slash, so a path such as "/sheet.pdf" can be appended
    // directly.
    QString site() const { return m_site->url({}).toString(QUrl::StripTrailingSlash); }

    HomePage* home() const { return m_home; }

    // Null while the top screen is not a T, which lets QTRY_VERIFY(top<T>()) wait for the screen
    // to be pushed.
    template <typename T> T* top() const { return qobject_cast<T*>(m_window->navigator()->top()); }

    // Clicks a control of the window by its object name, as a student would.
    void click(const QString& objectName) {
        auto* target = m_window->findChild<QWidget*>(objectName);
        // QVERIFY2 returns only from this helper. The test is marked failed, but the caller's next
        // line still runs.
        QVERIFY2(target && target->isVisible(), qPrintable(objectName + QStringLiteral(" is not shown")));
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }

    // Waits up to 10 s for the first visible child with that type and name. The immediately
    // invoked lambda gives the QTRY macro a void function to return from, so on timeout the test
    // fails and null comes back.
    template <typename T> T* shownChild(QWidget* root, const QString& name) {
        T* found = nullptr;
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    for (T* child : root->findChildren<T*>(name))
                        if (child->isVisible())
                            return (found = child) != nullptr;
                    return false;
                }(),
                10000);
        }();
        return found;
    }

    // Empty when the top screen shows no bar, so QTRY_COMPARE keeps polling until the bar appears.
    QString messageBarText() const {
        const MessageBar* bar = MessageBar::current(m_window->navigator()->top());
        return bar ? bar->text() : QString();
    }

private Q_SLOTS:
    void initTestCase() {
        // Test mode sends QStandardPaths' writable locations to test folders, away from the user's
        // real ones. It is set before the settings are loaded.
        QStandardPaths::setTestModeEnabled(true);
        Settings::load();
        TavrinApp::configure(*qApp);
        wireHomeTargets();
        // The PDF helper lives beside the program, not beside the tests.
        PdfTextReader::setProgram(QStringLiteral(TAVRIN_PDFTEXT));
    }

    // The order matters: the documents directory is in place before anything writes chats, the
    // handlers are registered before start(), and the settings point at the server before the
    // window opens.
    void init() {
        m_documents = std::make_unique<QTemporaryDir>();
        Paths::setDocumentsDirForTesting(m_documents->path());
        m_platform = std::make_unique<FakePlatform>();
        m_cloud = std::make_unique<CloudStandIn>();
        m_site = std::make_unique<LoopbackServer>();
        m_site->http().set_keep_alive_timeout(1);
        // Looks up each GET by request.path. A path no test served gets 404, so it behaves like a
        // page missing from the site.
        m_site->http().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(m_mutex);
            const auto page = m_pages.find(request.path);
            if (page == m_pages.end()) {
                response.status = 404;
                return;
            }
            response.set_content(page->second.second, page->second.first);
        });
        // Every model request gets the current m_answer wrapped by chatAnswer, whatever it asks.
        // While m_answer is empty, the reply carries an empty text part.
        m_site->http().Post(R"(/v1beta/models/.*)", [this](const httplib::Request&, httplib::Response& response) {
            std::lock_guard lock(m_mutex);
            response.set_content(chatAnswer(m_answer), "application/json");
        });
        m_site->start();
        Settings::setForTesting(QStringLiteral("university.website"), site());
        // Points the asset store at loopback port 9, the well-known discard port, rather than at
        // any real host.
        Settings::setForTesting(QStringLiteral("codehost.asset_store"), QStringLiteral("http://127.0.0.1:9/store"));
        Settings::setForTesting(QStringLiteral("services.gemini_relay"), site());
        // Cleared first, so no variable from an earlier row or from the environment stays in
        // effect.
        EnvVariables::clearForTesting();
        EnvVariables::insert(QStringLiteral("ENCRYPTION_PASSWORD"), QStringLiteral("pw"));

        m_window = openWindowOnHome(QSize(1100, 760));
        QVERIFY(m_window);
        m_home = qobject_cast<HomePage*>(m_window->navigator()->top());
    }

    void cleanup() {
        // The window goes before the site, cloud and platform it uses. The sign-in reset keeps
        // modelAnswer's anonymous session from reaching the next row.
        m_window.reset();
        m_site.reset();
        m_cloud.reset();
        m_platform.reset();
        m_documents.reset();
        FirebaseAuthTestAccess::reset();
        m_pages.clear();
        m_home = nullptr;
    }

    // Updates destination, a post, its link.
    void postLink_data() {
        addressRows();
        QTest::newRow(WebRow) << QStringLiteral("https://example.org/results") << true;
    }

    // Index 1 selects the Updates destination. The test opens the post's detail and clicks its
    // link. Only the web row may reach the launcher; every other row must leave allLaunched empty
    // and log "Could not launch " followed by the address.
    void postLink() {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        m_cloud->putPost(QStringLiteral("P1"),
                         {{QStringLiteral("title"), CloudStandIn::text(QStringLiteral("Exam"))},
                          {QStringLiteral("description"), CloudStandIn::text(QStringLiteral("x"))},
                          {QStringLiteral("url"), CloudStandIn::text(address)},
                          {QStringLiteral("timestamp"), CloudStandIn::time(QDateTime::currentDateTime())}});
        home()->setSelectedIndex(1);
        Card* card = shownChild<Card>(m_window.get(), QStringLiteral("postCard"));
        QVERIFY(card);
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        QTRY_VERIFY(top<PostDetailScreen>());

        // Capture starts just before the click, so only messages from handling the link are
        // searched.
        LogCapture log;
        click(QStringLiteral("postLink"));
        if (opens) {
            QCOMPARE(m_platform->launcher().allLaunched, QList<QUrl>({QUrl(address)}));
            return;
        }
        QCOMPARE(m_platform->launcher().allLaunched, QList<QUrl>());
        QVERIFY2(log.contains(QStringLiteral("Could not launch ") + address), qPrintable(log.messages().join('\n')));
    }

    // Admit card: a scraped exam link.
    void scrapedLink_data() {
        addressRows();
        QTest::newRow(WebRow) << QStringLiteral("https://example.org/exam/june") << true;
    }

    void scrapedLink() {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        // This is the admit-card page that the screen scrapes. The address is HTML-escaped, so
        // quotes or angle brackets in it stay inside the href and the scraper reads back exactly
        // the row's address.
        serve("/darnu/studentzone/results/6", "text/html",
              "<div class=\"middleconten2column\"><ul><li><a href=\"" + address.toHtmlEscaped().toStdString() +
                  "\">June exams</a></li></ul></div>");
        click(QStringLiteral("admitCardOption"));
        QTRY_VERIFY(top<AdmitCardScreen>());
        Card* card = shownChild<Card>(top<AdmitCardScreen>(), QStringLiteral("examCard"));
        QVERIFY(card);
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());

        if (opens) {
            QCOMPARE(m_platform->launcher().launched, QList<QUrl>({QUrl(address)}));
            return;
        }
        QCOMPARE(m_platform->launcher().allLaunched, QList<QUrl>());
        // A refused scraped link is reported to the student in the message bar, not only in the
        // log.
        QTRY_COMPARE(messageBarText(), QStringLiteral("Could not launch ") + address);
    }

    // Date sheet: a scraped PDF link, shown in the viewer. A local PDF is the one that would show.
    void pdfLink_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        for (const HostileAddress& hostile : hostileAddresses())
            QTest::addRow("%s", hostile.name) << hostile.address << false;
        // LOCAL and WEB are replaced in pdfLink by addresses that exist only at run time: a
        // temporary file and the loopback site. The local row names a real, valid PDF and is still
        // expected not to load.
        QTest::newRow("local PDF") << QStringLiteral("LOCAL") << false;
        QTest::newRow(WebRow) << QStringLiteral("WEB") << true;
    }

    void pdfLink() {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        // The same PDF is written to disk and served at /sheet.pdf, so the local and web rows
        // differ only in where the address points.
        QTemporaryDir dir;
        const QString local = dir.filePath(QStringLiteral("sheet.pdf"));
        QVERIFY(writeTextPdf(local, {QStringLiteral("Date sheet")}));
        QFile pdf(local);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        serve("/sheet.pdf", "application/pdf", pdf.readAll().toStdString());
        if (address == QLatin1String("LOCAL"))
            address = QUrl::fromLocalFile(local).toString();
        else if (address == QLatin1String("WEB"))
            address = site() + QStringLiteral("/sheet.pdf");
        serve("/darnu/aboutdarnu/division/sed/datesheet", "text/html",
              "<div class=\"innercol2\"><ol><li><a href=\"" + address.toHtmlEscaped().toStdString() +
                  "\">June 2025</a></li></ol></div>");

        click(QStringLiteral("dateSheetOption"));
        QTRY_VERIFY(top<DateSheetScreen>());
        Card* item = shownChild<Card>(top<DateSheetScreen>(), QStringLiteral("dateSheetItem"));
        QVERIFY(item);
        QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
        // The viewer is pushed on every row. Whether the address was refused shows in its message
        // label, not in whether the screen appears.
        QTRY_VERIFY(top<PDFScreen>());

        auto* message = top<PDFScreen>()->findChild<QLabel*>(QStringLiteral("pdfMessage"));
        QVERIFY(message);
        if (opens) {
            // A hidden message means the document loaded.
            QTRY_VERIFY(!message->isVisible());
            return;
        }
        QTRY_COMPARE(message->text(), QStringLiteral("The document could not be loaded."));
        QVERIFY(message->isVisible());
    }

    // The chat: a model answer with links, a local picture and raw HTML. Nothing is loaded or
    // opened, and the HTML stays text.
    void modelAnswer_data() { addressRows(); }

    // The answer carries the row's address as a markdown link, a local picture as a markdown
    // image, and the same picture as a raw img tag.
    void modelAnswer() {
        QFETCH(QString, address);
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("p.png"));
        QImage image(300, 300, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(picture));
        const QString pictureUrl = QUrl::fromLocalFile(picture).toString();
        {
            std::lock_guard lock(m_mutex);
            // %2 appears twice, and QString::arg fills every occurrence with pictureUrl.
            m_answer = QStringLiteral("Read [the notes](%1) first.\n\n![diagram](%2)\n\n<img src=\"%2\">")
                           .arg(address, pictureUrl)
                           .toStdString();
        }

        // A student's silent session for the model's relay, and a keyring for the chat store.
        FirebaseAuthTestAccess::signInAnonymouslyAs(QStringLiteral("student-1"), QStringLiteral("token"), 3600);
        auto keyring = std::make_shared<KeyringStandIn::Store>();
        // The keyring holds "pw", the same value that init sets for ENCRYPTION_PASSWORD.
        keyring->entries.insert(DeviceKey::keyringName(), QStringLiteral("pw"));
        DeviceKey::instance().resetForTesting(
            std::make_unique<KeyringStandIn>(KeyringStandIn::Mode::Working, std::move(keyring)));
        click(QStringLiteral("aiCard"));
        QTRY_VERIFY(top<ChatScreen>());
        MarkdownView* view = nullptr;
        // Waits up to 15 s for the visible view whose markdown holds the link text. The greeting
        // and other bubbles do not match.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (MarkdownView* candidate : top<ChatScreen>()->findChildren<MarkdownView*>())
                    if (candidate->isVisible() && candidate->markdownText().contains(QLatin1String("the notes")))
                        return (view = candidate) != nullptr;
                return false;
            }(),
            15000);

        QTextDocument* document = view->document();
        // The img tag appears as literal text, so it was not parsed as HTML.
        QVERIFY(document->toPlainText().contains(QLatin1String("<img src=")));
        // A picture the layout had loaded would be kept by the document.
        QVERIFY(document->resource(QTextDocument::ImageResource, QUrl(pictureUrl)).isNull());
        // A 300x300 picture laid out inline would make the view at least 300 pixels high.
        QVERIFY(view->height() < 300);

        // Press on the link text itself.
        QTextCursor link = document->find(QStringLiteral("the notes"));
        QVERIFY(!link.isNull());
        QCOMPARE(link.charFormat().anchorHref(), address);
        QTextCursor inLink(document);
        // Two characters into the link, so the click lands inside the anchor and not on its edge.
        inLink.setPosition(link.selectionStart() + 2);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cursorRect(inLink).center());
        // The short wait lets any queued launch run before both lists are checked.
        QTest::qWait(50);
        QCOMPARE(m_platform->launcher().allLaunched, QList<QUrl>());
        QCOMPARE(m_platform->fileOpener().opened, QStringList());
    }
};

QTEST_MAIN(TestOutsideAddresses)
#include "tst_OutsideAddresses.moc"

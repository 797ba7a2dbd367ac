// Every body the app reads into memory has a limit: each kind of fetch, reached from the home
// screen of the real window, meets a server that never stops sending, and must end on its screen's
// failure path once it has taken in its limit (and not much more: the server counts what it sent).

#include "app/HomePage.h"
#include "app/HomeWiring.h"
#include "app/TavrinApp.h"
#include "materials/EntryCard.h"
#include "platform/HttpClient.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ui/Card.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/NetworkImage.h"
#include "platform/ui/Screen.h"
#include "support/AppTestSupport.h"
#include "support/Fakes.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"
#include "support/PictureFixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace {

// What Qt's buffers and the sockets hold between the server and the limit check, with room to spare.
constexpr qint64 kSlack = 64LL * 1024 * 1024;
// An endless stream is cut off here by the server itself, so a test that fails still ends.
constexpr qint64 kServerCap = 1024LL * 1024 * 1024;

// Serves a few real answers and an endless chunked body at every other address; counts the bytes
// it sent per first path segment.
class EndlessServer final {
public:
    EndlessServer() {
        const auto endless = [this](const httplib::Request& request, httplib::Response& response) {
            const std::string segment = request.path.substr(0, request.path.find('/', 1));
            response.set_chunked_content_provider(
                "application/octet-stream", [this, segment](size_t, httplib::DataSink& sink) {
                    static const std::string chunk(size_t{64} * 1024, 'x');
                    if (sentTo(segment) > kServerCap || !sink.write(chunk.data(), chunk.size()))
                        return false;
                    add(segment, qint64(chunk.size()));
                    return true;
                });
        };
        m_server.http().Get("/good/catalogue.json", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(catalogue(), "application/json");
        });
        m_server.http().Post("/good-firestore/.*", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(postWithPicture("/picture/p1"), "application/json");
        });
        m_server.http().Post("/huge-firestore/.*", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(postWithPicture("/huge/p1"), "application/json");
        });
        // The model is reached through the relay, which needs a session: an anonymous one.
        m_server.http().Post("/auth/accounts:signUp", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"({"idToken": "e30.e30.c2ln", "refreshToken": "limits-refresh", "expiresIn": "3600",)"
                                 R"( "localId": "limits-anonymous"})",
                                 "application/json");
        });
        m_server.http().Get("/huge/.*", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(pngClaiming(10000, 10000).toStdString(), "image/png");
        });
        m_server.http().Get(".*", endless);
        m_server.http().Post(".*", endless);
        m_server.start();
    }

    QString base() const { return m_server.url(QString()).toString(); }

    qint64 sentTo(const std::string& segment) {
        const std::lock_guard lock(m_mutex);
        return m_sent[segment];
    }

private:
    void add(const std::string& segment, qint64 bytes) {
        const std::lock_guard lock(m_mutex);
        m_sent[segment] += bytes;
    }

    std::string catalogue() const {
        return R"({"courseTypes": ["Bachelor"], "courses": {"Bachelor": [{"name": "BCA", "url": ")" +
               base().toStdString() + R"(/repository/bca"}]}})";
    }

    std::string postWithPicture(const std::string& picturePath) const {
        return R"([{"document": {"name": "projects/limits/databases/(default)/documents/updates/p1", "fields": {)"
               R"("title": {"stringValue": "Pictured"}, "description": {"stringValue": "A post"},)"
               R"("timestamp": {"timestampValue": "2025-01-05T10:00:00Z"},)"
               R"("imageUrl": {"stringValue": ")" +
               base().toStdString() + picturePath + R"("}}}, "readTime": "2025-01-05T10:00:00Z"}])";
    }

    LoopbackServer m_server;
    std::mutex m_mutex;
    std::map<std::string, qint64> m_sent;
};

struct Fetch {
    const char* name;
    std::function<void(TavrinApp&, HomePage&)> open;
    const char* screen;      // the class of the screen reached, checked first
    std::string segment;     // where on the server the endless body was asked for
    qint64 limit;            // what the fetch may take in
    QString failure;         // the log line of the screen's failure path starts with this
    const char* failureView; // shown on the failure path, when the screen shows one
};

void click(QWidget& window, const QString& name) {
    auto* target = waitForVisible(window, name);
    QVERIFY2(target, qPrintable(name + QStringLiteral(" is missing")));
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
}

bool showsScreen(QWidget& window, const char* className) {
    const QList<Screen*> screens = window.findChildren<Screen*>();
    return std::any_of(screens.begin(), screens.end(),
                       [className](Screen* screen) { return screen->inherits(className) && screen->isVisible(); });
}

std::function<void(TavrinApp&, HomePage&)> option(const char* name) {
    return [name](TavrinApp& window, HomePage&) { click(window, QString::fromLatin1(name)); };
}

// The window's services, each on its own path of the endless server.
const std::map<QString, QString>& services() {
    static const std::map<QString, QString> paths = {
        {QStringLiteral("university.website"), QStringLiteral("/site")},
        {QStringLiteral("university.webservices"), QStringLiteral("/webservices")},
        {QStringLiteral("university.material_repository"), QStringLiteral("/repository")},
        {QStringLiteral("codehost.course_catalogue"), QStringLiteral("/catalogue/Books-Courses.json")},
        {QStringLiteral("services.gemini_relay"), QStringLiteral("/model")},
        {QStringLiteral("firebase.firestore_endpoint"), QStringLiteral("/firestore")},
        {QStringLiteral("firebase.storage_endpoint"), QStringLiteral("/storage")},
        {QStringLiteral("firebase.auth_endpoint"), QStringLiteral("/auth")},
        {QStringLiteral("firebase.token_endpoint"), QStringLiteral("/token")},
        {QStringLiteral("ads.feed"), QStringLiteral("/ads/feed.json")},
    };
    return paths;
}

// The endless server's address, read back from a service that stays on it.
QString serverBase() {
    QString base = Settings::value(QStringLiteral("services.gemini_relay"));
    base.chop(QStringLiteral("/model").size());
    return base;
}

const QList<Fetch>& fetches() {
    static const QList<Fetch> table = {
        {"notice page", option("alertsOption"), "AlertsScreen", "/site", BodyLimit::Page,
         QStringLiteral("Error fetching alerts: Response larger than"), nullptr},
        {"centre directory", option("rcInformationOption"), "RCWebsitesScreen", "/site", BodyLimit::Page,
         QStringLiteral("Error fetching RC data: Response larger than"), nullptr},
        {"book catalogue", option("booksOption"), "BooksScreen", "/catalogue", BodyLimit::Page,
         QStringLiteral("Error loading courses data from GitHub: Response larger than"), "networkErrorView"},
        {"repository page",
         [](TavrinApp& window, HomePage&) {
             Settings::setForTesting(QStringLiteral("codehost.course_catalogue"),
                                     serverBase() + QStringLiteral("/good/catalogue.json"));
             click(window, QStringLiteral("booksOption"));
             click(window, QStringLiteral("courseTypeCard"));
             auto* course = waitForVisible<EntryCard>(window, QString());
             QVERIFY(course);
             Q_EMIT course->clicked();
         },
         "SemestersScreen", "/repository", BodyLimit::Page,
         QStringLiteral("Error fetching semesters: Response larger than"), "networkErrorView"},
        {"assignments page", option("assignmentsCard"), "AssignmentsScreen", "/webservices", BodyLimit::Page,
         QStringLiteral("Error fetching assignments: Response larger than"), nullptr},
        {"document in the viewer", option("prospectusOption"), "PDFScreen", "/site", BodyLimit::Document,
         QStringLiteral("Error loading PDF: Response larger than"), "pdfMessage"},
        {"model answer", option("aiCard"), "ChatScreen", "/model", BodyLimit::ModelAnswer,
         QStringLiteral("Error sending initial message: Response larger than"), nullptr},
        {"Firestore answer", [](TavrinApp&, HomePage& home) { home.setSelectedIndex(1); }, "UpdatesScreen",
         "/firestore", BodyLimit::Page,
         QStringLiteral("Error fetching posts: network-request-failed: Response larger than"), "networkErrorView"},
        {"post picture",
         [](TavrinApp& window, HomePage& home) {
             Settings::setForTesting(QStringLiteral("firebase.firestore_endpoint"),
                                     serverBase() + QStringLiteral("/good-firestore"));
             home.setSelectedIndex(1);
             auto* post = waitForVisible<Card>(window, QStringLiteral("postCard"));
             QVERIFY(post);
             Q_EMIT post->clicked();
         },
         "PostDetailScreen", "/picture", BodyLimit::Picture, QStringLiteral("Could not load image"),
         "postPictureFallback"},
    };
    return table;
}

} // namespace

class TestBodyLimits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        loadOfflineSettings();
        QVERIFY(m_documents.isValid() && m_data.isValid());
        Paths::setDocumentsDirForTesting(m_documents.path());
        // A folder of its own: the updates feed falls back on the copy another test kept in a shared one.
        Paths::setDataDirForTesting(m_data.path());
        m_server = std::make_unique<EndlessServer>();
        // Nothing leaves the machine: every service is the endless server.
        for (const auto& [key, path] : services())
            Settings::setForTesting(key, m_server->base() + path);
        Settings::setForTesting(QStringLiteral("firebase.api_key"), QStringLiteral("limits-key"));
        Settings::setForTesting(QStringLiteral("firebase.project_id"), QStringLiteral("limits"));
        Settings::setForTesting(QStringLiteral("firebase.storage_bucket"), QStringLiteral("limits.appspot.com"));
        TavrinApp::configure(*qApp);
        wireHomeTargets();
        m_window = openWindowOnHome(QSize(1100, 760));
        QVERIFY(m_window);
        m_home = qobject_cast<HomePage*>(m_window->navigator()->top());
    }

    void cleanupTestCase() {
        m_window.reset();
        m_server.reset();
    }

    void endlessBodyTakesTheFailurePath_data() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < fetches().size(); ++i)
            QTest::newRow(fetches().at(i).name) << i;
    }

    void endlessBodyTakesTheFailurePath() {
        QFETCH(int, row);
        const Fetch& fetch = fetches().at(row);
        for (const auto& [key, path] : services())
            Settings::setForTesting(key, m_server->base() + path);
        const qint64 before = m_server->sentTo(fetch.segment);
        LogCapture log;
        fetch.open(*m_window, *m_home);
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY_WITH_TIMEOUT(showsScreen(*m_window, fetch.screen), 10000);

        QTRY_VERIFY2_WITH_TIMEOUT(!log.startingWith(fetch.failure).isEmpty(),
                                  qPrintable(log.messages().join(QLatin1Char('\n'))), 60000);
        if (fetch.failureView)
            QVERIFY(waitForVisible(*m_window, QString::fromLatin1(fetch.failureView)));
        const qint64 sent = m_server->sentTo(fetch.segment) - before;
        qInfo("%s: %lld bytes sent for a limit of %lld", fetch.name, sent, fetch.limit);
        QVERIFY2(sent >= fetch.limit, qPrintable(QString::number(sent)));
        QVERIFY2(sent < fetch.limit + kSlack, qPrintable(QString::number(sent)));
    }

    // A picture whose few bytes claim 100 megapixels is refused before it is decoded, on the post's
    // detail and in full screen, which then show their failure views.
    void pictureClaimingTooManyPixelsIsRefused() {
        Settings::setForTesting(QStringLiteral("firebase.firestore_endpoint"),
                                serverBase() + QStringLiteral("/huge-firestore"));
        LogCapture log;
        m_home->setSelectedIndex(1);
        auto* post = waitForVisible<Card>(*m_window, QStringLiteral("postCard"));
        QVERIFY(post);
        Q_EMIT post->clicked();
        QTRY_VERIFY(showsScreen(*m_window, "PostDetailScreen"));
        QVERIFY(waitForVisible(*m_window, QStringLiteral("postPictureFallback")));
        const QString refused = QStringLiteral("10000 x 10000 pixels is more than 40000000 pixels");
        QTRY_COMPARE(log.messages().filter(refused).size(), 1);

        click(*m_window, QStringLiteral("fullScreenButton"));
        QTRY_VERIFY(showsScreen(*m_window, "FullScreenImage"));
        auto* picture = waitForVisible<NetworkImage>(*m_window, QStringLiteral("fullScreenPicture"));
        QVERIFY(picture);
        QTRY_COMPARE(picture->state(), NetworkImage::State::Failed);
        QCOMPARE(log.messages().filter(refused).size(), 2);
    }

    // Back to the home screen, whatever the row left open.
    void cleanup() {
        while (m_window->navigator()->depth() > 1)
            m_window->navigator()->pop();
        m_home->setSelectedIndex(0);
        QTest::qWait(100);
    }

private:
    QTemporaryDir m_documents;
    QTemporaryDir m_data;
    std::unique_ptr<EndlessServer> m_server;
    std::unique_ptr<TavrinApp> m_window;
    HomePage* m_home = nullptr;
};

QTEST_MAIN(TestBodyLimits)
#include "tst_BodyLimits.moc"

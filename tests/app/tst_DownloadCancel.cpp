// A student starts a material download from the home screen and cancels it on the download screen.

#include "app/HomePage.h"
#include "app/HomeWiring.h"
#include "app/TavrinApp.h"
#include "documents/DownloadService.h"
#include "materials/DownloadScreen.h"
#include "materials/EntryCard.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/Navigator.h"
#include "support/AppTestSupport.h"
#include "support/Fakes.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"

#include <QAbstractButton>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

// Builds a page with a single list-group heading that links the title to the link. The programme
// page uses it so exactly one semester card appears.
std::string headings(const std::string& title, const std::string& link) {
    return R"(<html><body><div class="list-group"><div class="list-group-item"><h4 class="list-group-item-heading">)"
           R"(<a href=")" +
           link + R"(">)" + title + "</a></h4></div></div></body></html>";
}

// Builds a one-row table whose cell, marked headers="t2", links the title to the link. The
// semester page uses it to list its single topic directly.
std::string topicRows(const std::string& title, const std::string& link) {
    return R"(<html><body><table class="table"><tr><th id="t2">Title</th></tr><tr><td headers="t2"><a href=")" + link +
           R"(">)" + title + "</a></td></tr></table></body></html>";
}

} // namespace

class TestDownloadCancel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The loopback server acts as the whole backend. The catalogue JSON points to /programme,
    // which leads to /semester, then /topic, whose citation_pdf_url meta tag names /unit1.pdf.
    // Settings are pointed at the server before TavrinApp is configured and the window opens.
    void initTestCase() {
        loadOfflineSettings();
        QVERIFY(m_documents.isValid());
        Paths::setDocumentsDirForTesting(m_documents.path());
        const std::string base = m_server.url(QString()).toString().toStdString();
        // base is captured by value, so every handler builds absolute links back to this same
        // server.
        m_server.http().Get("/catalogue.json", [base](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"courseTypes": ["Bachelor"], "courses": {"Bachelor": [{"name": "BCA", "url": ")" +
                                base + R"(/programme"}]}})",
                            "application/json");
        });
        m_server.http().Get("/programme", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(headings("Semester-1", "/semester"), "text/html");
        });
        // No subjects: the semester's page lists its topics at once.
        m_server.http().Get("/semester", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(topicRows("Unit-1 Basics", "/topic"), "text/html");
        });
        m_server.http().Get("/topic", [base](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"(<html><head><meta name="citation_pdf_url" content=")" + base +
                                R"(/unit1.pdf"></head></html>)",
                            "text/html");
        });
        // A large file that trickles in, so it is still running when the student cancels.
        m_server.http().Get("/unit1.pdf", [this](const httplib::Request&, httplib::Response& res) {
            // The response declares 100 MiB but sends 16 KiB every 20 ms, about 800 KiB/s, so the
            // whole file would take about 128 s. The download is therefore still running when the
            // test cancels it. Returning false once m_stop is set ends the stream, and the
            // completion callback records that it ended.
            res.set_content_provider(
                size_t{100} << 20, "application/pdf",
                [this](size_t, size_t, httplib::DataSink& sink) {
                    if (m_stop)
                        return false;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    static const std::string chunk(size_t{16} * 1024, 'u');
                    return sink.write(chunk.data(), chunk.size());
                },
                [this](bool) { m_streamEnded = true; });
        });
        m_server.start();
        Settings::setForTesting(QStringLiteral("codehost.course_catalogue"),
                                m_server.url(QStringLiteral("/catalogue.json")).toString());
        Settings::setForTesting(QStringLiteral("university.material_repository"), m_server.url(QString()).toString());

        TavrinApp::configure(*qApp);
        wireHomeTargets();
        m_window = openWindowOnHome(QSize(1100, 760));
        QVERIFY(m_window);
    }

    void cleanupTestCase() {
        // m_stop is set before the window closes, so a provider still running on the server thread
        // returns false on its next call.
        m_stop = true;
        m_window.reset();
    }

    void cancelOnTheDownloadScreen() {
        // A QVERIFY2 failure inside this lambda returns only from the lambda, not from the test.
        // The test then goes on and fails at a later check.
        const auto press = [this](const QString& name) {
            auto* control = waitForVisible(*m_window, name);
            QVERIFY2(control, qPrintable(name + QStringLiteral(" is missing")));
            QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
        };
        press(QStringLiteral("booksOption"));
        press(QStringLiteral("courseTypeCard"));
        // The course, the semester and the topic: each a card on the screen on top.
        for (const char* below : {"CourseListScreen", "SemestersScreen", "TopicsScreen"}) {
            QTRY_VERIFY2(m_window->navigator()->top()->inherits(below), below);
            EntryCard* entry = nullptr;
            QTRY_VERIFY((entry = m_window->navigator()->top()->findChild<EntryCard*>()));
            Q_EMIT entry->clicked();
        }
        DownloadScreen* screen = nullptr;
        QTRY_VERIFY((screen = qobject_cast<DownloadScreen*>(m_window->navigator()->top())));
        QTRY_VERIFY(!screen->isLoading());
        // The cancel button stays hidden until a download has started.
        QVERIFY(!screen->findChild<QAbstractButton*>(QStringLiteral("cancelDownloadButton"))->isVisible());

        press(QStringLiteral("downloadButton"));
        auto* cancel = waitForVisible<QAbstractButton>(*m_window, QStringLiteral("cancelDownloadButton"));
        QVERIFY(cancel);
        QCOMPARE(cancel->accessibleName(), QStringLiteral("Cancel download"));
        // Exactly one file, hidden ones included, shows that the partial download is being written
        // before the cancel.
        QTRY_VERIFY(QDir(m_documents.path()).entryList(QDir::Files | QDir::Hidden).size() == 1);

        // The capture starts just before the cancel click, so only messages logged from the cancel
        // onward are checked.
        LogCapture log;
        QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
        QTRY_COMPARE(m_platform.notifier().shown.constLast().title, QStringLiteral("Download Cancelled"));
        QCOMPARE(m_platform.notifier().shown.constLast().body,
                 QStringLiteral("Cancelled the download of Unit-1 Basics.pdf"));
        QVERIFY(!cancel->isVisible());
        // Said on the screen as well, in place of "Starting download", and not as a failure.
        QVERIFY(MessageBar::current(screen));
        QCOMPARE(MessageBar::current(screen)->text(), QStringLiteral("Download cancelled"));
        QVERIFY(!screen->downloadService()->isDownloading());
        // After cancelling, the partial file must be removed and the documents directory left
        // empty.
        QCOMPARE(QDir(m_documents.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        // The server's completion callback must fire as well, showing that the transfer stopped on
        // the server side too.
        QTRY_VERIFY(m_streamEnded);
        // A cancelled download must not be logged as a download error.
        QVERIFY(log.startingWith(QStringLiteral("Error downloading file: ")).isEmpty());
    }

private:
    FakePlatform m_platform;
    QTemporaryDir m_documents;
    LoopbackServer m_server;
    // Both flags are atomic because the server thread writes or reads them while the test thread
    // does the other.
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_streamEnded = false;
    // The window is created in initTestCase and destroyed in cleanupTestCase, after m_stop is set.
    std::unique_ptr<TavrinApp> m_window;
};

QTEST_MAIN(TestDownloadCancel)
#include "tst_DownloadCancel.moc"

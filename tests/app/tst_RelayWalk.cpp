// A student on the sample backend, which stands in for the relay: the start signs in anonymously without a word,
// the session counts as nobody signed in, and the chat and a course request go through the relay with it.
#include "app/HomePage.h"
#include "app/HomeWiring.h"
#include "app/SplashScreen.h"
#include "app/TavrinApp.h"
#include "assistant/ChatScreen.h"
#include "cloud/EnvVariables.h"
#include "materials/BooksScreen.h"
#include "materials/CourseListScreen.h"
#include "materials/CourseRequestForm.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"
#include "platform/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Card.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/ResponsiveGrid.h"
#include "platform/ui/TextField.h"
#include "support/AppTestSupport.h"
#include "support/FirebaseTestSupport.h"

#include <QAbstractButton>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestRelayWalk : public QObject {
    Q_OBJECT

    template <typename T> T* topAs() {
        // Polls for up to 15 s until the navigator's top screen is a T and returns that screen, or
        // null if the wait runs out, so each caller follows it with QVERIFY.
        T* screen = nullptr;
        (void)QTest::qWaitFor([&] { return (screen = qobject_cast<T*>(m_window->navigator()->top())) != nullptr; },
                              15000);
        return screen;
    }

    // Clicks the centre of the named descendant of root, as a user would, so the widget's own
    // click handling runs. A missing name fails the check with the name in the message.
    void click(QWidget* root, const QString& objectName) {
        auto* target = root->findChild<QWidget*>(objectName);
        QVERIFY2(target, qPrintable(objectName + QStringLiteral(" is missing")));
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }

    // The sample backend's list of what its Telegram relay received.
    QByteArray telegramReceived() {
        // The relay's record is served by the same backend as the university site. The setting's
        // trailing "/university" is chopped, so a value of X/university becomes X and the request
        // goes to X/telegram/.
        QString base = Settings::value(QStringLiteral("university.website"));
        base.chop(QStringLiteral("/university").size());
        QNetworkReply* reply = HttpClient::shared().manager().get(QNetworkRequest(QUrl(base + "/telegram/")));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // Waits at most 10 s. If the reply has not finished by then, whatever it holds so far is
        // returned.
        finished.wait(10000);
        // deleteLater deletes only once control returns to the event loop, so the readAll on the
        // next line still reads a live reply.
        reply->deleteLater();
        return reply->readAll();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_state.isValid());
        // The backend runs from the temporary folder and hands back the path of a settings file.
        // That path must be in the environment before Settings::load reads it.
        const QString settings = m_backend.start(m_state.path());
        QVERIFY(!settings.isEmpty());

        QStandardPaths::setTestModeEnabled(true);
        // Folders of its own: the chat store and its key are not shared with tests running beside it.
        Paths::setDocumentsDirForTesting(m_state.filePath(QStringLiteral("documents")));
        Paths::setDataDirForTesting(m_state.filePath(QStringLiteral("data/Tavrin")));
        qputenv("TAVRIN_SETTINGS", settings.toUtf8());
        Settings::load();
        TavrinApp::configure(*qApp);
        wireHomeTargets();
        // With the first-launch flag false, the splash goes on to the home page rather than the
        // introduction.
        Preferences::setBool(QStringLiteral("isFirstLaunch"), false);
        SplashScreen::setTimingForTesting({.stepMs = 50, .iconMs = 50, .fadeMs = 10});
        // One window serves every test slot in declaration order, so each test must leave the home
        // page on top for the next one.
        m_window = std::make_unique<TavrinApp>([] { return new SplashScreen; });
        m_window->resize(1280, 800);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase() {
        // The window goes first, while its folders and the backend still exist.
        m_window.reset();
        Paths::setDocumentsDirForTesting(QString());
        Paths::setDataDirForTesting(QString());
        m_backend.stop();
    }

    void theStartSignsInAnonymouslyAndNobodyCountsAsSignedIn() {
        HomePage* home = topAs<HomePage>();
        QVERIFY(home);
        // A non-empty ID token shows the silent anonymous sign-in has finished. No current user
        // shows that the session still counts as nobody signed in.
        QTRY_VERIFY_WITH_TIMEOUT(!FirebaseAuthTestAccess::idToken().isEmpty(), 15000);
        QVERIFY(!FirebaseAuth::instance().currentUser());
        // The key file served no relay secret, and the app needs none.
        QVERIFY(!EnvVariables::contains(QStringLiteral("GEMINI_API_KEY")));
        QVERIFY(!EnvVariables::contains(QStringLiteral("TELEGRAM_API_KEY")));

        // Tab 3 must offer the admin login and no logout row, as it does for someone not signed
        // in.
        home->setSelectedIndex(3);
        QTRY_VERIFY(home->findChild<QWidget*>(QStringLiteral("adminLoginRow")));
        QVERIFY(!home->findChild<QWidget*>(QStringLiteral("logoutRow")));
        home->setSelectedIndex(1);
        QWidget* create = nullptr;
        // Tab 1 builds the create-post button, but it must stay hidden. The 300 ms pause gives it
        // time to appear before the visibility check.
        QTRY_VERIFY((create = home->findChild<QWidget*>(QStringLiteral("createPostButton"))));
        QTest::qWait(300);
        QVERIFY(!create->isVisible());
        // Back to the first tab, where the next test looks for the AI card.
        home->setSelectedIndex(0);
    }

    void theChatGreetsThroughTheRelay() {
        QVERIFY(topAs<HomePage>());
        click(m_window.get(), QStringLiteral("aiCard"));
        auto* chat = topAs<ChatScreen>();
        QVERIFY(chat);
        // The greeting comes back through the relay. The wait lasts until the history holds a
        // message and the new-chat load has ended, for up to 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(!chat->state().chatHistory().isEmpty() && !chat->state().isNewChatLoading(), 20000);
        QVERIFY2(chat->state().chatHistory().constFirst().text.value_or(QString()).contains(
                     QStringLiteral("sample study assistant")),
                 qPrintable(chat->state().chatHistory().constFirst().text.value_or(QString())));
        // Popping the chat returns the home page to the top for the next test.
        m_window->navigator()->pop();
    }

    void aCourseRequestGoesThroughTheRelay() {
        QVERIFY(topAs<HomePage>());
        click(m_window.get(), QStringLiteral("booksOption"));
        auto* books = topAs<BooksScreen>();
        QVERIFY(books);
        // Waits until the books grid has loaded and holds at least one card, then opens the first
        // card by emitting its clicked signal directly.
        QTRY_VERIFY_WITH_TIMEOUT(!books->isLoading() && books->grid()->count() > 0, 15000);
        static_cast<Card*>(books->grid()->widgetAt(0))->clicked();
        auto* courses = topAs<CourseListScreen>();
        QVERIFY(courses);
        click(courses, QStringLiteral("requestCourseButton"));
        CourseRequestForm* form = nullptr;
        QTRY_VERIFY((form = courses->requestForm()));
        // The current time in ms makes the course name unique per run. Finding it in the relay's
        // record therefore proves this request arrived, not one from an earlier run.
        const QString course = QStringLiteral("Relay Walk %1").arg(QDateTime::currentMSecsSinceEpoch());
        form->courseName()->setText(course);
        form->studentName()->setText(QStringLiteral("Asha"));
        form->sendButton()->click();
        // Success shows on the course list's message bar. While no bar exists the left side is an
        // empty string, so the comparison keeps retrying for up to 15 s.
        QTRY_COMPARE_WITH_TIMEOUT(MessageBar::current(courses) ? MessageBar::current(courses)->text() : QString(),
                                  QStringLiteral("Request sent successfully"), 15000);
        // The course name's bytes must appear in what the relay recorded, confirming that the
        // form's send really went through it.
        QVERIFY(telegramReceived().contains(course.toUtf8()));
    }

private:
    QTemporaryDir m_state;
    SampleBackendProcess m_backend;
    std::unique_ptr<TavrinApp> m_window;
};

QTEST_MAIN(TestRelayWalk)
#include "tst_RelayWalk.moc"

// Who may write the updates feed, as a person finds out through the real window: the whole app on the
// sample backend, signing in against the official Auth emulator and writing to the official Firestore
// emulator, which enforces firebase/firestore.rules (both started by the CTest fixture in
// tests/updates/extra.cmake). An account anyone can make with the public API key is told it is not an
// administrator; one named by scripts/make-admin gets the form and its writes are taken.
#include "accounts/AuthScreen.h"
#include "accounts/ProfileScreen.h"
#include "app/HomePage.h"
#include "app/HomeWiring.h"
#include "app/RestartTriggers.h"
#include "app/SplashScreen.h"
#include "app/TavrinApp.h"
#include "cloud/FirebaseAuth.h"
#include "platform/HttpClient.h"
#include "platform/Preferences.h"
#include "platform/Settings.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/Card.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/Navigator.h"
#include "support/AppTestSupport.h"
#include "support/Fakes.h"
#include "updates/UpdatesScreen.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Project id shared by every emulator URL and by the TAVRIN_FIREBASE_PROJECT variable given to the
// make-admin script.
const QString Project = QStringLiteral("demo-tavrin");

// Reads a port number the emulator fixture wrote to a file. An unreadable file gives an empty
// string, which initTestCase takes to mean the emulators are not running.
QString portIn(const QString& file) {
    QFile port(file);
    return port.open(QIODevice::ReadOnly) ? QString::fromLatin1(port.readAll()).trimmed() : QString();
}

} // namespace

class TestAdministratorClaim : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void aSelfMadeAccountIsToldItIsNoAdministrator();
    void anAdministratorWritesThroughTheFeed();
    void aRefusedWriteEndsTheFormsProgress();

private:
    // Sends a raw JSON request to an emulator and returns the HTTP status, or 0 when no reply
    // comes within 30 seconds.
    int call(const QByteArray& verb, const QString& url, const QJsonObject& body = {});
    void makeAdmin(const QString& email);
    HomePage* home();
    AuthScreen* openSignIn();
    void signIn(AuthScreen* screen, const QString& email, const QString& password);
    void longPress(QWidget* widget);

    // Holds the sample backend's state and, later, the picture file made by
    // aRefusedWriteEndsTheFormsProgress.
    QTemporaryDir m_state;
    // Started with the Auth emulator's address and stopped at the end of cleanupTestCase.
    SampleBackendProcess m_backend;
    // Base URLs of the Auth and Firestore emulators, built from the ports the fixture wrote.
    QString m_auth;
    QString m_firestore;
    // The whole application window, destroyed first in cleanupTestCase.
    std::unique_ptr<TavrinApp> m_window;
    // Answers the picture picker.
    std::unique_ptr<FakePlatform> m_platform;
};

void TestAdministratorClaim::initTestCase() {
    // The folder where the fixture leaves the auth.port and firestore.port files.
    const QString emulators = qEnvironmentVariable("TAVRIN_RULES_EMULATOR_STATE");
    const QString authPort = portIn(emulators + QStringLiteral("/auth.port"));
    const QString firestorePort = portIn(emulators + QStringLiteral("/firestore.port"));
    // Fails the whole test case at once when either port file is missing or empty.
    if (authPort.isEmpty() || firestorePort.isEmpty())
        QFAIL("The Auth and Firestore emulators are not running (see the updates/rules-emulators-start output)");
    m_auth = QStringLiteral("http://127.0.0.1:") + authPort;
    m_firestore = QStringLiteral("http://127.0.0.1:") + firestorePort;

    // Empty emulators, then the two accounts: one of anyone's making, one named an administrator.
    QCOMPARE(call("DELETE", m_auth + QStringLiteral("/emulator/v1/projects/%1/accounts").arg(Project)), 200);
    // Deleting every document starts the feed empty, which anAdministratorWritesThroughTheFeed
    // relies on when it expects exactly one post.
    QCOMPARE(call("DELETE",
                  m_firestore + QStringLiteral("/emulator/v1/projects/%1/databases/(default)/documents").arg(Project)),
             200);
    // The public sign-up call, open to any caller; both accounts below are made through it.
    const QString signUp = m_auth + QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:signUp?key=demo");
    QCOMPARE(call("POST", signUp,
                  {{QStringLiteral("email"), QStringLiteral("mallory@example.com")},
                   {QStringLiteral("password"), QStringLiteral("mallory1")}}),
             200);
    // Only this account gets a display name.
    QCOMPARE(call("POST", signUp,
                  {{QStringLiteral("email"), QStringLiteral("admin@tavrin.test")},
                   {QStringLiteral("password"), QStringLiteral("admin-pass")},
                   {QStringLiteral("displayName"), QStringLiteral("Asha Rao")}}),
             200);
    // Only this account receives the administrator claim; the other stays as it was signed up.
    makeAdmin(QStringLiteral("admin@tavrin.test"));

    QVERIFY(m_state.isValid());
    // The backend is pointed at the Auth emulator and returns the path of its settings file, or an
    // empty string on failure.
    const QString settings = m_backend.start(m_state.path(), {QStringLiteral("--auth-emulator"), m_auth});
    QVERIFY(!settings.isEmpty());

    QStandardPaths::setTestModeEnabled(true);
    // The variable is set before Settings::load() so that the load sees it.
    qputenv("TAVRIN_SETTINGS", settings.toUtf8());
    Settings::load();
    // The feed is kept by the official emulator, which judges every write by the project's rules.
    Settings::setForTesting(QStringLiteral("firebase.firestore_endpoint"), m_firestore + QStringLiteral("/v1"));
    // Short splash timings let the window reach the home page quickly.
    SplashScreen::setTimingForTesting({.stepMs = 10, .iconMs = 20, .fadeMs = 5});
    TavrinApp::configure(*qApp);
    // After configure, which names the application and so the preferences' folder.
    Preferences::clear();
    // With the introduction marked as seen, the splash leads straight to the home page.
    Preferences::setBool(QStringLiteral("isFirstLaunch"), false);
    // Called here so the auth singleton exists before the window is built.
    FirebaseAuth::instance();
    wireHomeTargets();
    // Restarts the window on account changes; the administrator test counts the one
    // generationStarted this causes.
    restartOnAccountChanges();

    m_platform = std::make_unique<FakePlatform>();
    // The window starts from a splash screen made by this factory.
    m_window = std::make_unique<TavrinApp>([] { return new SplashScreen; });
    m_window->resize(1280, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Waits up to 10 seconds for HomePage to be on top. On failure, the message names the class of
    // whatever page is on top instead.
    QTRY_VERIFY2_WITH_TIMEOUT(home(), m_window->navigator()->top()->metaObject()->className(), 10000);
}

void TestAdministratorClaim::cleanupTestCase() {
    // The window goes first, then the shared auth state is signed out, then the backend stops.
    m_window.reset();
    bool signedOut = false;
    // A local context for the sign-out callback; the wait below keeps it alive until the callback
    // has run.
    QObject context;
    FirebaseAuth::instance().signOut(&context, [&](const auto&) { signedOut = true; });
    QTRY_VERIFY(signedOut);
    m_backend.stop();
}

int TestAdministratorClaim::call(const QByteArray& verb, const QString& url, const QJsonObject& body) {
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer owner"); // the emulators' own administrator
    QNetworkReply* reply = HttpClient::shared().manager().sendCustomRequest(
        request, verb, body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // A reply that has already finished will not emit finished again, so it is checked before
    // waiting.
    if (!reply->isFinished() && !finished.wait(30000))
        return 0;
    // The status is read before deleteLater. A reply without a status attribute gives 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

void TestAdministratorClaim::makeAdmin(const QString& email) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // authority() gives the host:port form this environment variable takes.
    environment.insert(QStringLiteral("FIREBASE_AUTH_EMULATOR_HOST"), QUrl(m_auth).authority());
    environment.insert(QStringLiteral("TAVRIN_FIREBASE_PROJECT"), Project);
    process.setProcessEnvironment(environment);
    // The script's path comes from TAVRIN_MAKE_ADMIN, and the email is its only argument.
    process.start(qEnvironmentVariable("TAVRIN_MAKE_ADMIN"), {email});
    QVERIFY2(process.waitForFinished(60000), "scripts/make-admin did not finish");
    // On failure, the script's standard error becomes the message.
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             process.readAllStandardError().constData());
}

HomePage* TestAdministratorClaim::home() {
    // Null whenever another page is on top, so it also serves as a wait condition.
    return qobject_cast<HomePage*>(m_window->navigator()->top());
}

// Home, the Profile destination, "Admin Login": the one way to the sign-in screen.
AuthScreen* TestAdministratorClaim::openSignIn() {
    HomePage* page = home();
    if (!page)
        return nullptr;
    // Index 3 selects the profile destination, whose page must be a ProfileScreen.
    page->setSelectedIndex(3);
    if (!qobject_cast<ProfileScreen*>(page->currentDestination()))
        return nullptr;
    auto* entry = page->currentDestination()->findChild<Card*>(QStringLiteral("adminLoginRow"));
    if (!entry)
        return nullptr;
    // A real mouse click at the card's centre, so the whole path a person takes is exercised.
    QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
    (void)QTest::qWaitFor([this] { return qobject_cast<AuthScreen*>(m_window->navigator()->top()) != nullptr; }, 5000);
    return qobject_cast<AuthScreen*>(m_window->navigator()->top());
}

void TestAdministratorClaim::signIn(AuthScreen* screen, const QString& email, const QString& password) {
    QTest::keyClicks(screen->findChild<QLineEdit*>(QStringLiteral("emailField")), email);
    QTest::keyClicks(screen->findChild<QLineEdit*>(QStringLiteral("passwordField")), password);
    // The login button is pressed only once the screen reports a connection, waiting up to 10
    // seconds for it.
    QTRY_VERIFY_WITH_TIMEOUT(screen->isConnected(), 10000);
    auto* login = screen->findChild<Button*>(QStringLiteral("adminLoginButton"));
    QVERIFY(login->isEnabled());
    QTest::mouseClick(login, Qt::LeftButton, {}, login->rect().center());
}

void TestAdministratorClaim::longPress(QWidget* widget) {
    QTest::mousePress(widget, Qt::LeftButton, {}, widget->rect().center());
    // Held for 700 ms so the press counts as a long one and opens the post options sheet.
    QTest::qWait(700);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, widget->rect().center());
}

void TestAdministratorClaim::aSelfMadeAccountIsToldItIsNoAdministrator() {
    AuthScreen* screen = openSignIn();
    QVERIFY2(screen, "Profile > Admin Login did not open the sign-in screen");
    // The spy is set before signing in because a refused account must cause no restart.
    QSignalSpy restarted(m_window.get(), &TavrinApp::generationStarted);
    signIn(screen, QStringLiteral("mallory@example.com"), QStringLiteral("mallory1"));
    // The refusal shows as an error on the email field. It leaves no user signed in and the
    // sign-in screen on top.
    QTRY_COMPARE_WITH_TIMEOUT(screen->emailError(), QStringLiteral("This account is not an administrator."), 15000);
    QVERIFY(!FirebaseAuth::instance().currentUser());
    QCOMPARE(m_window->navigator()->top(), screen);
    // A short wait gives any late restart time to show before the count is checked.
    QTest::qWait(100);
    QCOMPARE(restarted.count(), 0);

    // Back on the feed nothing offers to write.
    m_window->navigator()->pop();
    QTRY_VERIFY(home());
    home()->setSelectedIndex(1);
    auto* feed = qobject_cast<UpdatesScreen*>(home()->currentDestination());
    QVERIFY(feed);
    // Without administrator rights, the create button stays hidden.
    QVERIFY(!feed->findChild<QWidget*>(QStringLiteral("createPostButton"))->isVisible());
}

void TestAdministratorClaim::anAdministratorWritesThroughTheFeed() {
    AuthScreen* screen = openSignIn();
    QVERIFY2(screen, "Profile > Admin Login did not open the sign-in screen");
    QSignalSpy restarted(m_window.get(), &TavrinApp::generationStarted);
    signIn(screen, QStringLiteral("admin@tavrin.test"), QStringLiteral("admin-pass"));
    // The administrator's sign-in restarts the window once and rebuilds its pages, so home() is
    // waited for again.
    QTRY_COMPARE_WITH_TIMEOUT(restarted.count(), 1, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(home(), 10000);
    QVERIFY(FirebaseAuth::instance().isAdministrator());

    home()->setSelectedIndex(1);
    // The feed is the destination at index 1.
    auto* feed = qobject_cast<UpdatesScreen*>(home()->currentDestination());
    QVERIFY(feed);
    auto* create = feed->findChild<QAbstractButton*>(QStringLiteral("createPostButton"));
    QVERIFY(create->isVisible());
    QTest::mouseClick(create, Qt::LeftButton, {}, create->rect().center());
    // The click opens the form at once.
    QVERIFY(feed->isFormVisible());
    QTest::keyClicks(feed->findChild<QLineEdit*>(QStringLiteral("postTitleField")), QStringLiteral("Hall open"));
    QTest::keyClicks(feed->findChild<QPlainTextEdit*>(QStringLiteral("postDescriptionField")),
                     QStringLiteral("The new exam hall opens on Monday."));
    auto* save = feed->findChild<Button*>(QStringLiteral("savePostButton"));
    QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
    // Until a message bar exists, the comparison sees an empty string and keeps polling.
    QTRY_COMPARE_WITH_TIMEOUT(MessageBar::current(feed) ? MessageBar::current(feed)->text() : QString(),
                              QStringLiteral("Post created successfully!"), 15000);
    // Read back from the emulator: the rules took it.
    QTRY_COMPARE_WITH_TIMEOUT(feed->allPosts().size(), 1, 15000);
    // The stored post's authorId must be the signed-in administrator's uid.
    QCOMPARE(feed->allPosts().first().text(QStringLiteral("authorId")), FirebaseAuth::instance().currentUser()->uid);

    Card* card = feed->findChild<Card*>(QStringLiteral("postCard"));
    QVERIFY(card);
    longPress(card);
    // The sheet is looked up in the window, not in the feed.
    auto* sheet = m_window->findChild<BottomSheet*>(QStringLiteral("postOptionsSheet"));
    QVERIFY(sheet);
    auto* remove = sheet->findChild<Card*>(QStringLiteral("deleteOption"));
    // On the administrator's own post, the sheet offers both Delete and Edit.
    QVERIFY2(remove, "an administrator's own post offers Delete");
    QVERIFY(sheet->findChild<Card*>(QStringLiteral("editOption")));
    QTest::qWait(400); // the sheet slides in
    QTest::mouseClick(remove, Qt::LeftButton, {}, remove->rect().center());
    // The delete also goes through the emulator's rules; once they take it, the feed is empty
    // again.
    QTRY_COMPARE_WITH_TIMEOUT(feed->allPosts().size(), 0, 15000);
}

// Follows the administrator's sign-in above. The sample backend stores the picture, but its download address is
// not one of the project's bucket, so the official emulator's rules refuse the post: the form says so and ends.
void TestAdministratorClaim::aRefusedWriteEndsTheFormsProgress() {
    // This test relies on running after anAdministratorWritesThroughTheFeed, which leaves the
    // administrator signed in; QtTest runs test slots in declaration order.
    QVERIFY2(FirebaseAuth::instance().isAdministrator(), "follows the administrator's sign-in");
    const QString picture = m_state.filePath(QStringLiteral("hall.png"));
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(picture));
    // The fake picker answers with this file when Add photo is clicked.
    m_platform->fileDialogs().imageAnswer = picture;

    QVERIFY(home());
    home()->setSelectedIndex(1);
    auto* feed = qobject_cast<UpdatesScreen*>(home()->currentDestination());
    QVERIFY(feed);
    auto* create = feed->findChild<QAbstractButton*>(QStringLiteral("createPostButton"));
    QTest::mouseClick(create, Qt::LeftButton, {}, create->rect().center());
    QTest::keyClicks(feed->findChild<QLineEdit*>(QStringLiteral("postTitleField")), QStringLiteral("Hall photo"));
    QTest::keyClicks(feed->findChild<QPlainTextEdit*>(QStringLiteral("postDescriptionField")),
                     QStringLiteral("The new hall from outside."));
    auto* addPhoto = feed->findChild<Button*>(QStringLiteral("addPhotoButton"));
    QTest::mouseClick(addPhoto, Qt::LeftButton, {}, addPhoto->rect().center());
    // The picker's answer has reached the form.
    QCOMPARE(feed->chosenPicture(), picture);
    auto* save = feed->findChild<Button*>(QStringLiteral("savePostButton"));
    QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
    // Saving starts at once; the refusal comes later from the emulator.
    QVERIFY(feed->isSaving());
    QTRY_COMPARE_WITH_TIMEOUT(MessageBar::current(feed) ? MessageBar::current(feed)->text() : QString(),
                              QStringLiteral("Post not created: permission denied."), 15000);
    // After the refusal, saving has ended and the progress bar is hidden. The form stays open with
    // the typed title, and no post exists.
    QVERIFY(!feed->isSaving());
    QVERIFY(!feed->findChild<QProgressBar*>(QStringLiteral("uploadProgress"))->isVisible());
    QVERIFY(feed->isFormVisible());
    QCOMPARE(feed->findChild<QLineEdit*>(QStringLiteral("postTitleField"))->text(), QStringLiteral("Hall photo"));
    QVERIFY(feed->allPosts().isEmpty());
}

QTEST_MAIN(TestAdministratorClaim)
#include "tst_AdministratorClaim.moc"

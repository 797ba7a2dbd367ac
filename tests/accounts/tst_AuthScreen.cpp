/*
 * Exercises the sign-in screen by pushing a fresh AuthScreen onto a visible Navigator, filling its
 * e-mail and password fields by object name and clicking its login button. Results are read back
 * from the screen's own accessors, Preferences, the FirebaseAuth singleton's current user, the
 * navigator's MessageBar and top screen, and a LogCapture. Before each test, init clears
 * Preferences and builds a new cloud object holding three accounts and a new platform object;
 * cleanup signs out and destroys all three. Sign-in and the connection probe answer
 * asynchronously, so results are awaited with the QTRY_ macros rather than checked at once.
 */
#include "accounts/AccountEvents.h"
#include "accounts/AuthScreen.h"
#include "accounts/ProfileScreen.h"
#include "cloud/FirebaseAuth.h"
#include "platform/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Theme.h"
#include "support/CloudStandIn.h"
#include "support/Fakes.h"
#include "support/LogCapture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

class TestAuthScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void probeSetsConnected();
    void buttonFollowsTheFields_data();
    void buttonFollowsTheFields();
    void untickedBoxStopsTheSignIn();
    void noNetworkStopsTheSignIn();
    void signInSavesTheUserAndAnnouncesIt_data();
    void signInSavesTheUserAndAnnouncesIt();
    void failuresShowUnderTheirField();
    void nonAdministratorIsToldAndSignedOut();
    void forgotPasswordExplains();
    void hiddenPasswordShowsBullets();
    void privacyLinkOpensOrLogs();
    void signedInUserGoesToTheProfile();

private:
    // Returns the new screen after pushing it, so it is the navigator's top screen when the test
    // starts.
    AuthScreen* open();
    void fill(AuthScreen* screen, const QString& email, const QString& password);
    void press(AuthScreen* screen);

    std::unique_ptr<CloudStandIn> m_cloud;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<Navigator> m_navigator;
};

void TestAuthScreen::initTestCase() {
    // Test mode makes the standard locations resolve to test directories, kept apart from a real
    // user's files.
    QStandardPaths::setTestModeEnabled(true);
    Theme::apply(*qApp);
}

void TestAuthScreen::init() {
    // Cleared before every test, because a stored userName and userEmail decide whether a
    // signed-in user is sent on to the profile.
    Preferences::clear();
    m_cloud = std::make_unique<CloudStandIn>();
    m_cloud->addAccount(QStringLiteral("admin@example.com"),
                        {QStringLiteral("secret1"), QStringLiteral("admin-uid"), QStringLiteral("Asha Rao")});
    m_cloud->addAccount(QStringLiteral("plain@example.com"),
                        {QStringLiteral("secret2"), QStringLiteral("plain-uid"), QString()});
    // The only account built with a fourth argument, false; nonAdministratorIsToldAndSignedOut
    // expects signing in with it to be refused as not an administrator.
    m_cloud->addAccount(QStringLiteral("self-made@example.com"),
                        {QStringLiteral("secret3"), QStringLiteral("self-uid"), QStringLiteral("Mallory"), false});
    m_platform = std::make_unique<FakePlatform>();
    m_navigator = std::make_unique<Navigator>();
    m_navigator->resize(480, 900);
    m_navigator->show();
}

void TestAuthScreen::cleanup() {
    // Signs out first so the FirebaseAuth singleton carries no user into the next test, then
    // destroys the objects in the reverse of the order init made them.
    signOutAndWait();
    m_navigator.reset();
    m_platform.reset();
    m_cloud.reset();
}

AuthScreen* TestAuthScreen::open() {
    auto* screen = new AuthScreen;
    m_navigator->push(screen);
    return screen;
}

void TestAuthScreen::fill(AuthScreen* screen, const QString& email, const QString& password) {
    screen->findChild<QLineEdit*>(QStringLiteral("emailField"))->setText(email);
    screen->findChild<QLineEdit*>(QStringLiteral("passwordField"))->setText(password);
}

void TestAuthScreen::press(AuthScreen* screen) {
    auto* login = screen->findChild<Button*>(QStringLiteral("adminLoginButton"));
    // Asserting before the click makes a test fail here if the button is disabled, because
    // clicking a disabled button would do nothing.
    QVERIFY(login->isEnabled());
    login->click();
}

void TestAuthScreen::probeSetsConnected() {
    AuthScreen* screen = open();
    // The screen starts unconnected, and only the probe's answer, which arrives later, sets the
    // connection.
    QVERIFY(!screen->isConnected());
    QTRY_VERIFY(screen->isConnected());
    auto* timer = screen->findChild<QTimer*>(QStringLiteral("probeTimer"));
    QVERIFY(timer && timer->isActive());
    QCOMPARE(timer->interval(), 3000);
    // Each run of the timer probes again; the latest answer counts.
    m_cloud->probeStatus = 503;
    timer->setInterval(10);
    QTRY_VERIFY(!screen->isConnected());
}

void TestAuthScreen::buttonFollowsTheFields_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("both empty") << ""
                                << "" << false;
    QTest::newRow("no password") << "a@b.c"
                                 << "" << false;
    QTest::newRow("no e-mail") << ""
                               << "pw" << false;
    // Both fields count as filled when they hold only spaces, so the input is not trimmed before
    // the check.
    QTest::newRow("spaces count as content") << " "
                                             << " " << true;
}

void TestAuthScreen::buttonFollowsTheFields() {
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(bool, enabled);
    AuthScreen* screen = open();
    fill(screen, email, password);
    QCOMPARE(screen->isInputValid(), enabled);
    QCOMPARE(screen->findChild<Button*>(QStringLiteral("adminLoginButton"))->isEnabled(), enabled);
}

void TestAuthScreen::untickedBoxStopsTheSignIn() {
    AuthScreen* screen = open();
    QTRY_VERIFY(screen->isConnected());
    fill(screen, QStringLiteral("admin@example.com"), QStringLiteral("secret1"));
    screen->findChild<QCheckBox*>(QStringLiteral("privacyCheckBox"))->click();
    QVERIFY(!screen->isPrivacyAccepted());
    // With the requests cleared, a count of 0 after the 50 ms wait shows that pressing sent
    // nothing to the server.
    m_cloud->server().clearRequests();
    press(screen);
    QCOMPARE(MessageBar::current(m_navigator.get())->text(),
             QStringLiteral("Please accept the Terms, Conditions & the privacy policy to continue."));
    QTest::qWait(50);
    QCOMPARE(m_cloud->server().requestCount(), 0);
}

void TestAuthScreen::noNetworkStopsTheSignIn() {
    // Set before the screen opens, so the first probe fails and the screen is never connected when
    // the button is pressed.
    m_cloud->probeStatus = 503;
    AuthScreen* screen = open();
    fill(screen, QStringLiteral("admin@example.com"), QStringLiteral("secret1"));
    press(screen);
    QTRY_VERIFY(MessageBar::current(m_navigator.get()));
    QCOMPARE(MessageBar::current(m_navigator.get())->text(),
             QStringLiteral("No internet connection. Please check your network and try again."));
    QVERIFY(!FirebaseAuth::instance().currentUser());
    // A refused sign-in keeps what the person typed.
    QCOMPARE(screen->findChild<QLineEdit*>(QStringLiteral("passwordField"))->text(), QStringLiteral("secret1"));
}

void TestAuthScreen::signInSavesTheUserAndAnnouncesIt_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("name");
    QTest::newRow("with a display name") << "admin@example.com"
                                         << "secret1"
                                         << "Asha Rao";
    QTest::newRow("without one") << "plain@example.com"
                                 << "secret2"
                                 << "";
}

void TestAuthScreen::signInSavesTheUserAndAnnouncesIt() {
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, name);
    AuthScreen* screen = open();
    QTRY_VERIFY(screen->isConnected());
    fill(screen, email, password);
    QSignalSpy signedIn(&AccountEvents::instance(), &AccountEvents::signedIn);
    // Created before the press so it captures every line logged during the sign-in.
    LogCapture log;
    press(screen);
    QTRY_COMPARE(signedIn.count(), 1);
    // With no display name the stored userName is an empty string, not absent: the optional
    // compares equal to one holding "".
    QCOMPARE(Preferences::getString(QStringLiteral("userName")), std::optional<QString>(name));
    QCOMPARE(Preferences::getString(QStringLiteral("userEmail")), std::optional<QString>(email));
    QCOMPARE(Preferences::getBool(QStringLiteral("isEmailLogin")), std::optional<bool>(true));
    QVERIFY(FirebaseAuth::instance().currentUser());
    for (const QString& line : log.messages())
        QVERIFY2(!line.contains(password), "the password is never logged");
}

void TestAuthScreen::failuresShowUnderTheirField() {
    AuthScreen* screen = open();
    QTRY_VERIFY(screen->isConnected());
    LogCapture log;
    fill(screen, QStringLiteral("admin@example.com"), QStringLiteral("Hunter2-pass"));
    press(screen);
    // Waits for both conditions together, since the error may be set before loading ends.
    QTRY_VERIFY(!screen->isLoading() && !screen->passwordError().isEmpty());
    QCOMPARE(screen->passwordError(), QStringLiteral("Wrong password provided for that user."));
    QVERIFY(screen->emailError().isEmpty());

    // A later failure sets its own field and leaves the other as it was.
    fill(screen, QStringLiteral("nobody@example.com"), QStringLiteral("Hunter2-pass"));
    QCOMPARE(screen->passwordError(), QStringLiteral("Wrong password provided for that user."));
    press(screen);
    QTRY_COMPARE(screen->emailError(), QStringLiteral("No user found for that email."));
    QCOMPARE(screen->passwordError(), QStringLiteral("Wrong password provided for that user."));
    QTRY_VERIFY(!screen->isLoading());
    QVERIFY(screen->findChild<Button*>(QStringLiteral("adminLoginButton"))->isEnabled());
    QVERIFY2(!log.contains(QStringLiteral("Hunter2")), "the password is never logged");
}

void TestAuthScreen::nonAdministratorIsToldAndSignedOut() {
    AuthScreen* screen = open();
    QTRY_VERIFY(screen->isConnected());
    fill(screen, QStringLiteral("self-made@example.com"), QStringLiteral("secret3"));
    QSignalSpy signedIn(&AccountEvents::instance(), &AccountEvents::signedIn);
    press(screen);
    QTRY_COMPARE(screen->emailError(), QStringLiteral("This account is not an administrator."));
    QVERIFY(!screen->isLoading());
    QVERIFY(!FirebaseAuth::instance().currentUser());
    QCOMPARE(signedIn.count(), 0);
    QVERIFY(!Preferences::getString(QStringLiteral("userName")));
    QVERIFY(!Preferences::getBool(QStringLiteral("isEmailLogin")));
    // The refused user is not sent on, so the auth screen stays on top.
    QCOMPARE(m_navigator->top(), screen);
    // The message shows under the e-mail field, where a person reads it.
    auto* shown = screen->findChild<QWidget*>(QStringLiteral("emailField"))
                      ->parentWidget()
                      ->findChild<Label*>(QStringLiteral("textFieldError"));
    QVERIFY(shown->isVisible());
    QCOMPARE(shown->text(), QStringLiteral("This account is not an administrator."));
}

void TestAuthScreen::forgotPasswordExplains() {
    AuthScreen* screen = open();
    QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("forgotPasswordButton")), Qt::LeftButton);
    auto* dialog = m_navigator->findChild<Dialog*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("Contact Developer"));
    QCOMPARE(dialog->text(), QStringLiteral("Please contact the developer to reset your password."));
    QCOMPARE(dialog->buttons().size(), 1);
    QCOMPARE(dialog->buttons().first()->label(), QStringLiteral("OK"));
}

void TestAuthScreen::hiddenPasswordShowsBullets() {
    AuthScreen* screen = open();
    auto* password = screen->findChild<QLineEdit*>(QStringLiteral("passwordField"));
    password->setText(QStringLiteral("s3cret"));
    // Six characters typed show as six U+2022 bullets while the password is hidden.
    QCOMPARE(password->displayText(), QString(6, QChar(0x2022)));
    // From the keyboard: Tab from the password reaches "Show password", Space shows the password,
    // and the next Tab goes on to "Forgot Password?".
    m_navigator->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_navigator.get()));
    password->setFocus(Qt::TabFocusReason);
    QTest::keyClick(password, Qt::Key_Tab);
    QWidget* reveal = QApplication::focusWidget();
    QVERIFY(reveal);
    QCOMPARE(reveal->accessibleName(), QStringLiteral("Show password"));
    QTest::keyClick(reveal, Qt::Key_Space);
    QCOMPARE(password->displayText(), QStringLiteral("s3cret"));
    QTest::keyClick(reveal, Qt::Key_Space);
    QCOMPARE(password->displayText(), QString(6, QChar(0x2022)));
    QTest::keyClick(reveal, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("forgotPasswordButton"));
}

void TestAuthScreen::privacyLinkOpensOrLogs() {
    // The link is built from this setting with "/privacy-policies.html" added to it.
    Settings::setForTesting(QStringLiteral("product.maker_website"), QStringLiteral("https://maker.example"));
    AuthScreen* screen = open();
    auto* link = screen->findChild<QWidget*>(QStringLiteral("privacyPolicyLink"));
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(m_platform->launcher().allLaunched,
             QList<QUrl>{QUrl(QStringLiteral("https://maker.example/privacy-policies.html"))});

    // With the launcher refusing, the click is only logged: the launched list stays at one entry
    // and no message bar appears.
    m_platform->launcher().canLaunchAnswer = false;
    LogCapture log;
    QTest::mouseClick(link, Qt::LeftButton);
    QVERIFY(log.contains(QStringLiteral("Could not launch https://maker.example/privacy-policies.html")));
    QCOMPARE(m_platform->launcher().allLaunched.size(), 1);
    QVERIFY(!MessageBar::current(m_navigator.get()));
}

void TestAuthScreen::signedInUserGoesToTheProfile() {
    bool finished = false;
    QObject context;
    // Signs in directly through FirebaseAuth before any screen opens, so the screen finds a user
    // already signed in.
    FirebaseAuth::instance().signIn(QStringLiteral("admin@example.com"), QStringLiteral("secret1"), &context,
                                    [&](const auto&) { finished = true; });
    QTRY_VERIFY(finished);

    // Missing stored data: stays, and forgets what it had.
    Preferences::setString(QStringLiteral("userName"), QStringLiteral("Asha Rao"));
    open();
    QTest::qWait(20);
    QVERIFY(qobject_cast<AuthScreen*>(m_navigator->top()));
    QVERIFY(!Preferences::getString(QStringLiteral("userName")));
    m_navigator->pop();

    // With both userName and userEmail stored, the signed-in user is sent on to the ProfileScreen
    // and the e-mail is logged.
    Preferences::setString(QStringLiteral("userName"), QStringLiteral("Asha Rao"));
    Preferences::setString(QStringLiteral("userEmail"), QStringLiteral("admin@example.com"));
    LogCapture log;
    open();
    QTRY_VERIFY(qobject_cast<ProfileScreen*>(m_navigator->top()));
    QVERIFY(log.contains(QStringLiteral("User is logged in: admin@example.com")));
}

// QTEST_MAIN supplies main() with a QApplication, and the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestAuthScreen)
#include "tst_AuthScreen.moc"

#include "accounts/AccountEvents.h"
#include "accounts/AuthScreen.h"
#include "accounts/ProfileScreen.h"
#include "cloud/FirebaseAuth.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Card.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/IconButton.h"
#include "platform/ui/Label.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Theme.h"
#include "support/CloudStandIn.h"
#include "support/Fakes.h"
#include "support/LogCapture.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestProfileScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void typingGoesThroughTheFilters();
    void savedDetailsComeBack();
    void nameFollowsTheStoredUserName_data();
    void nameFollowsTheStoredUserName();
    void adminLoginOpensTheSignIn();
    void cancelledLogoutKeepsEverything();
    void logoutClearsEveryKeyAndAnnouncesIt();

private:
    ProfileScreen* open();
    void signIn();

    std::unique_ptr<CloudStandIn> m_cloud;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<Navigator> m_navigator;
    // This is replaced, not reset, by the next init(); the previous temporary directory is removed
    // when its QTemporaryDir is destroyed.
    std::unique_ptr<QTemporaryDir> m_documents;
};

void TestProfileScreen::initTestCase() {
    // Test mode makes QStandardPaths use test-only locations, so stored preferences stay apart
    // from the user's own.
    QStandardPaths::setTestModeEnabled(true);
    Theme::apply(*qApp);
}

void TestProfileScreen::init() {
    // Cleared first so that keys written by the previous test cannot show up in this one.
    Preferences::clear();
    m_documents = std::make_unique<QTemporaryDir>();
    Paths::setDocumentsDirForTesting(m_documents->path());
    m_cloud = std::make_unique<CloudStandIn>();
    m_cloud->addAccount(QStringLiteral("admin@example.com"),
                        {QStringLiteral("secret1"), QStringLiteral("admin-uid"), QStringLiteral("Admin")});
    m_platform = std::make_unique<FakePlatform>();
    m_navigator = std::make_unique<Navigator>();
    m_navigator->resize(480, 900);
    m_navigator->show();
}

void TestProfileScreen::cleanup() {
    signOutAndWait();
    m_navigator.reset();
    m_platform.reset();
    m_cloud.reset();
}

ProfileScreen* TestProfileScreen::open() {
    // The screen is built at this call, so the tests store any preferences before calling open().
    // savedDetailsComeBack opens a second, fresh screen to see what was stored.
    auto* screen = new ProfileScreen;
    m_navigator->push(screen);
    return screen;
}

void TestProfileScreen::signIn() {
    signInAndWait(QStringLiteral("admin@example.com"), QStringLiteral("secret1"));
}

void TestProfileScreen::typingGoesThroughTheFilters() {
    ProfileScreen* screen = open();
    // Editing mode is entered through the edit button before any field is typed into.
    screen->findChild<IconButton*>(QStringLiteral("editIdButton"))->click();
    QVERIFY(screen->isEditing());
    auto* programme = screen->findChild<QLineEdit*>(QStringLiteral("programmeField"));
    // keyClicks sends one key at a time, so the filter judges each keystroke: the full stop is
    // refused, leaving BTech.
    QTest::keyClicks(programme, QStringLiteral("B.Tech"));
    QCOMPARE(programme->text(), QStringLiteral("BTech"));
    auto* pincode = screen->findChild<QLineEdit*>(QStringLiteral("pincodeField"));
    // From 11a00017 the letter is dropped, then 1,1,0,0,0,1 fill the six places and the final 7 is
    // refused. That leaves 110001 and a counter of 6/6.
    QTest::keyClicks(pincode, QStringLiteral("11a00017"));
    QCOMPARE(pincode->text(), QStringLiteral("110001"));
    QCOMPARE(screen->findChild<Label*>(QStringLiteral("pincodeCounter"))->text(), QStringLiteral("6/6"));
}

void TestProfileScreen::savedDetailsComeBack() {
    ProfileScreen* screen = open();
    screen->findChild<IconButton*>(QStringLiteral("editIdButton"))->click();
    // Father name and programme are left untouched in this test.
    screen->findChild<QLineEdit*>(QStringLiteral("enrollmentField"))->setText(QStringLiteral("2101234567"));
    screen->findChild<QLineEdit*>(QStringLiteral("nameField"))->setText(QStringLiteral(" Asha Rao "));
    screen->findChild<QLineEdit*>(QStringLiteral("pincodeField"))->setText(QStringLiteral("110001"));
    screen->findChild<IconButton*>(QStringLiteral("saveIdButton"))->click();
    QVERIFY(!screen->isEditing());
    // Not trimmed; untouched fields saved as empty strings.
    QCOMPARE(Preferences::getString(QStringLiteral("name")), std::optional<QString>(QStringLiteral(" Asha Rao ")));
    QCOMPARE(Preferences::getString(QStringLiteral("fatherName")), std::optional<QString>(QString()));

    // Popping this screen and opening a new one shows that the values come back from Preferences,
    // not from the first screen's fields.
    m_navigator->pop();
    ProfileScreen* again = open();
    // The list holds enrolment first, name second and pincode last, with the two untouched fields
    // as empty strings between them.
    QCOMPARE(again->idTexts(), (QStringList{QStringLiteral("2101234567"), QStringLiteral(" Asha Rao "), QString(),
                                            QString(), QStringLiteral("110001")}));
    QCOMPARE(again->findChild<Label*>(QStringLiteral("pincodeValue"))->text(), QStringLiteral("110001"));
    QVERIFY(!again->isEditing());
    // A value can be selected for copying; an empty one is no place for the focus to land in silence.
    QVERIFY(again->findChild<Label*>(QStringLiteral("pincodeValue"))->focusPolicy() != Qt::NoFocus);
    auto* fatherName = again->findChild<Label*>(QStringLiteral("fatherNameValue"));
    QCOMPARE(fatherName->focusPolicy(), Qt::NoFocus);
    // The accessibility state must agree with the focus policy, so a screen reader is not told
    // that the empty label can take focus.
    QVERIFY(!QAccessible::queryAccessibleInterface(fatherName)->state().focusable);
}

void TestProfileScreen::nameFollowsTheStoredUserName_data() {
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    // With nobody signed in, the header shows Not logged in even though a userName is stored.
    QTest::newRow("nobody signed in") << false << true << "Asha"
                                      << "Not logged in";
    QTest::newRow("stored name") << true << true << "Asha"
                                 << "Asha";
    // An empty stored name is shown as it is; only the row with no stored key falls back to User.
    QTest::newRow("stored empty name") << true << true << ""
                                       << "";
    QTest::newRow("no stored name") << true << false << ""
                                    << "User";
}

void TestProfileScreen::nameFollowsTheStoredUserName() {
    QFETCH(bool, signedIn);
    QFETCH(bool, stored);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    if (signedIn)
        signIn();
    if (stored)
        Preferences::setString(QStringLiteral("userName"), value);
    ProfileScreen* screen = open();
    QCOMPARE(screen->findChild<Label*>(QStringLiteral("profileName"))->text(), shown);
    // Exactly one of the two rows exists: the logout row when signed in, the admin login row
    // otherwise.
    QCOMPARE(screen->findChild<Card*>(QStringLiteral("logoutRow")) != nullptr, signedIn);
    QCOMPARE(screen->findChild<Card*>(QStringLiteral("adminLoginRow")) != nullptr, !signedIn);
}

void TestProfileScreen::adminLoginOpensTheSignIn() {
    ProfileScreen* screen = open();
    // Emitting clicked directly stands for a tap on the card.
    Q_EMIT screen->findChild<Card*>(QStringLiteral("adminLoginRow"))->clicked();
    // The sign-in screen must now be on top of the navigator.
    QVERIFY(qobject_cast<AuthScreen*>(m_navigator->top()));
}

void TestProfileScreen::cancelledLogoutKeepsEverything() {
    signIn();
    Preferences::setString(QStringLiteral("enrollment"), QStringLiteral("42"));
    ProfileScreen* screen = open();
    Q_EMIT screen->findChild<Card*>(QStringLiteral("logoutRow"))->clicked();
    auto* dialog = m_navigator->findChild<Dialog*>(QStringLiteral("confirmLogoutDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("Confirm Logout"));
    QCOMPARE(dialog->text(), QStringLiteral("Are you sure you want to log out? This will clear all your local data."));
    // The spy is made after the dialog opens, so it counts only a logout that follows the answer.
    QSignalSpy loggedOut(&AccountEvents::instance(), &AccountEvents::loggedOut);
    // Back closes it: that counts as no.
    m_navigator->back();
    // A short wait gives any logout work time to run before the checks show that none happened.
    QTest::qWait(50);
    QVERIFY(FirebaseAuth::instance().currentUser());
    QCOMPARE(Preferences::getString(QStringLiteral("enrollment")), std::optional<QString>(QStringLiteral("42")));
    QCOMPARE(loggedOut.count(), 0);
}

void TestProfileScreen::logoutClearsEveryKeyAndAnnouncesIt() {
    signIn();
    const QStringList keys{QStringLiteral("enrollment"), QStringLiteral("name"),    QStringLiteral("fatherName"),
                           QStringLiteral("programme"),  QStringLiteral("pincode"), QStringLiteral("userName"),
                           QStringLiteral("userEmail")};
    for (const QString& key : keys)
        Preferences::setString(key, QStringLiteral("x"));
    Preferences::setBool(QStringLiteral("isEmailLogin"), true);
    // After logout, getBool must find this key absent or false.
    Preferences::setBool(QStringLiteral("isFirstLaunch"), false);
    QFile picture(m_documents->filePath(QStringLiteral("profile_picture.png")));
    // An 8 by 8 picture is saved in the temporary documents folder, which the screen reports
    // through hasPicture().
    QImage(8, 8, QImage::Format_RGB32).save(picture.fileName());

    ProfileScreen* screen = open();
    QVERIFY(screen->hasPicture());
    QSignalSpy loggedOut(&AccountEvents::instance(), &AccountEvents::loggedOut);
    Q_EMIT screen->findChild<Card*>(QStringLiteral("logoutRow"))->clicked();
    auto* dialog = m_navigator->findChild<Dialog*>(QStringLiteral("confirmLogoutDialog"));
    QVERIFY(dialog);
    Button* logout = nullptr;
    // The dialog's button is found by its label, not by its position.
    for (Button* button : dialog->buttons())
        if (button->label() == QStringLiteral("Logout"))
            logout = button;
    QVERIFY(logout);
    logout->click();
    // The logout finishes asynchronously, so the signal count is polled until it reaches one.
    QTRY_COMPARE(loggedOut.count(), 1);
    QVERIFY(!FirebaseAuth::instance().currentUser());
    for (const QString& key : keys)
        QVERIFY2(!Preferences::getString(key), qPrintable(key));
    QVERIFY(!Preferences::getBool(QStringLiteral("isEmailLogin")));
    // With the first-launch flag gone the introduction pages come back after the splash screen.
    QVERIFY(!Preferences::getBool(QStringLiteral("isFirstLaunch")));
    // The picture file stays on disk after logout.
    QVERIFY(picture.exists());
}

QTEST_MAIN(TestProfileScreen)
#include "tst_ProfileScreen.moc"

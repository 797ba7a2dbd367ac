/*
 * Drives UpdatesScreen inside a Navigator against the m_cloud and m_platform doubles, covering the
 * post list, search, the long-press options sheet, copy, report, delete, and the create and edit
 * form with its checks, picture upload and refused saves. Before every test function and data row,
 * init builds fresh doubles, three accounts and four stored posts. open pushes a screen and waits
 * until the three posts with a timestamp have loaded. Tests then act through child widgets found
 * by object name, often by emitting their signals directly. cleanup signs out, destroys the
 * navigator and fails the test if m_cloud logged any complaint, and only then frees the doubles.
 */
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/Card.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Theme.h"
#include "support/CloudStandIn.h"
#include "support/Fakes.h"
#include "support/LogCapture.h"
#include "updates/PostDetailScreen.h"
#include "updates/UpdatesScreen.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Signs in as the author of OLD (uid admin-uid); the management test expects this account alone to
// see Edit and Delete, so tests that need those options or the form sign in with it.
const QString Admin = QStringLiteral("admin@example.com");

// Collects the titles of post cards that are not hidden, in findChildren order, so one comparison
// checks both filtering and order; every postCard must hold a postCardTitle label.
QStringList cardTitles(const UpdatesScreen& screen) {
    QStringList titles;
    for (const Card* card : screen.findChildren<Card*>(QStringLiteral("postCard")))
        if (!card->isHidden())
            titles.append(card->findChild<Label*>(QStringLiteral("postCardTitle"))->text());
    return titles;
}

// Returns the accessible names of the option rows in the open sheet, in child order, or an empty
// list when no sheet exists, so a missing sheet fails any comparison with an expected option list.
QStringList sheetOptions(Navigator& navigator) {
    QStringList names;
    auto* sheet = navigator.findChild<BottomSheet*>(QStringLiteral("postOptionsSheet"));
    if (!sheet)
        return names;
    for (const Card* row : sheet->findChildren<Card*>())
        names.append(row->accessibleName());
    return names;
}

} // namespace

// Qt Test calls init before and cleanup after each test function and each data row, so no state
// carries from one test, or one row, to the next.
class TestUpdatesScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void listIsNewestFirstWithDates();
    void searchMatchesTitleOrDescription();
    // Each _data slot adds rows that its same-named test reads with QFETCH; the test body runs
    // once per row.
    void managementFollowsTheSignedInUser_data();
    void managementFollowsTheSignedInUser();
    void copyPutsTitleAndLinkOnTheClipboard();
    void reportAddsAReport();
    void deleteRemovesAndRereads();
    void formProblemsAreRefused_data();
    void formProblemsAreRefused();
    void postsAtTheLimitsAreSent();
    void createWithPictureUploadsThenWrites();
    void editWithoutPictureKeepsIt();
    void cancelWhileEditingStartsOver();
    void refusedSaveEndsAndSaysWhat_data();
    void refusedSaveEndsAndSaysWhat();
    void tapOpensTheDetail();

private:
    // open pushes a new UpdatesScreen and waits for its list; longPress fires the long-press
    // signal of the card with the given title.
    UpdatesScreen* open();
    void longPress(UpdatesScreen* screen, const QString& title);

    // Rebuilt in init; cleanup resets the navigator before the platform and the cloud.
    std::unique_ptr<CloudStandIn> m_cloud;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<Navigator> m_navigator;
};

void TestUpdatesScreen::initTestCase() {
    // Test mode makes QStandardPaths return test-only locations, so settings and caches written by
    // the screens stay out of the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    // Applied once to the whole application before any widget of any test is built.
    Theme::apply(*qApp);
}

void TestUpdatesScreen::init() {
    m_cloud = std::make_unique<CloudStandIn>();
    m_platform = std::make_unique<FakePlatform>();
    m_navigator = std::make_unique<Navigator>();
    // Showing the navigator matters: QWidget::isVisible is false for any child of a hidden window,
    // so the createPostButton and cancel checks would always read false without it.
    m_navigator->resize(480, 900);
    m_navigator->show();
    m_cloud->addAccount(Admin, {QStringLiteral("secret1"), QStringLiteral("admin-uid"), QStringLiteral("Admin")});
    // A second account with its own uid, so it is signed in but is not the author of OLD.
    m_cloud->addAccount(QStringLiteral("other@example.com"),
                        {QStringLiteral("secret2"), QStringLiteral("other-uid"), QString()});
    // Signed in, but its token carries no administrator claim (the emulator and sign-in tests show that such a
    // session does not last; here it stands for one whose claim was taken away).
    m_cloud->addAccount(QStringLiteral("plain@example.com"),
                        {QStringLiteral("secret3"), QStringLiteral("admin-uid"), QString(), false});
    // Local time at 15:07 so the date label must show it in 12-hour form; NEW is thirty days later
    // and so is the newest post.
    const QDateTime local(QDate(2025, 1, 5), QTime(15, 7), Qt::LocalTime);
    // OLD has an empty url, used by the copy test, and an imageUrl that the edit test expects to
    // be kept.
    m_cloud->putPost(QStringLiteral("OLD"),
                     {{QStringLiteral("title"), CloudStandIn::text(QStringLiteral("Exam form"))},
                      {QStringLiteral("description"), CloudStandIn::text(QStringLiteral("Last date is near"))},
                      {QStringLiteral("url"), CloudStandIn::text(QString())},
                      {QStringLiteral("authorId"), CloudStandIn::text(QStringLiteral("admin-uid"))},
                      {QStringLiteral("imageUrl"), CloudStandIn::text(QStringLiteral("http://127.0.0.1:1/kept.png"))},
                      {QStringLiteral("timestamp"), CloudStandIn::time(local)}});
    // NEW has a link and no picture, and belongs to other-uid; the report and detail tests use it.
    m_cloud->putPost(QStringLiteral("NEW"),
                     {{QStringLiteral("title"), CloudStandIn::text(QStringLiteral("Results out"))},
                      {QStringLiteral("description"), CloudStandIn::text(QStringLiteral("June TERM results"))},
                      {QStringLiteral("url"), CloudStandIn::text(QStringLiteral("https://example.org/r"))},
                      {QStringLiteral("authorId"), CloudStandIn::text(QStringLiteral("other-uid"))},
                      {QStringLiteral("timestamp"), CloudStandIn::time(local.addDays(30))}});
    // NODATE carries an explicit null timestamp: it still counts among the loaded posts, sorts
    // last and shows the date fallback text.
    m_cloud->putPost(QStringLiteral("NODATE"),
                     {{QStringLiteral("title"), CloudStandIn::text(QStringLiteral("Undated"))},
                      {QStringLiteral("description"), CloudStandIn::text(QStringLiteral("x"))},
                      {QStringLiteral("timestamp"), QJsonObject{{QStringLiteral("nullValue"), QJsonValue::Null}}}});
    // Not part of the ordered result at all.
    m_cloud->putPost(QStringLiteral("NOFIELD"),
                     {{QStringLiteral("title"), CloudStandIn::text(QStringLiteral("Hidden"))}});
}

void TestUpdatesScreen::cleanup() {
    // Signing out first leaves no session for the next test, whose accounts are built anew in
    // init.
    signOutAndWait();
    m_navigator.reset();
    // Checked after the navigator is destroyed; any complaint m_cloud logged fails the test, with
    // all of them joined one per line as the message.
    QVERIFY2(m_cloud->complaints().isEmpty(), qPrintable(m_cloud->complaints().join(QLatin1Char('\n'))));
    m_platform.reset();
    m_cloud.reset();
}

UpdatesScreen* TestUpdatesScreen::open() {
    auto* screen = new UpdatesScreen;
    m_navigator->push(screen);
    // QTRY_COMPARE returns without a value on failure, so it sits in a void lambda to be usable in
    // a function returning a pointer; a timeout still fails the test and open returns the screen
    // anyway. Three, not four: NOFIELD has no timestamp and is not listed.
    [&] { QTRY_COMPARE(screen->allPosts().size(), 3); }();
    return screen;
}

void TestUpdatesScreen::longPress(UpdatesScreen* screen, const QString& title) {
    // Emits longPressed directly instead of simulating a touch hold; only the first parented card
    // whose title label matches gets it.
    for (Card* card : screen->findChildren<Card*>(QStringLiteral("postCard"))) {
        if (card->parent() && card->findChild<Label*>(QStringLiteral("postCardTitle"))->text() == title) {
            Q_EMIT card->longPressed();
            return;
        }
    }
    // QFAIL returns from this helper only, so the caller keeps running with the test already
    // marked failed.
    QFAIL(qPrintable(QStringLiteral("no card ") + title));
}

void TestUpdatesScreen::listIsNewestFirstWithDates() {
    // Expects newest first: NEW, then OLD thirty days earlier, then the undated post last.
    UpdatesScreen* screen = open();
    QCOMPARE(cardTitles(*screen),
             (QStringList{QStringLiteral("Results out"), QStringLiteral("Exam form"), QStringLiteral("Undated")}));
    QStringList dates;
    for (const Label* date : screen->findChildren<Label*>(QStringLiteral("postCardDate")))
        dates.append(date->text());
    // The label formats the local time from init as full month name, day, year, then the 12-hour
    // clock; on failure every date is printed, separated by bars.
    QVERIFY2(dates.contains(QStringLiteral("January 5, 2025 - 3:07 PM")), qPrintable(dates.join(QLatin1Char('|'))));
    // Fallback text for NODATE, whose timestamp is null.
    QVERIFY(dates.contains(QStringLiteral("Date not available")));
    // Nobody is signed in, so the create button is hidden.
    QVERIFY(!screen->findChild<QWidget*>(QStringLiteral("createPostButton"))->isVisible());
}

void TestUpdatesScreen::searchMatchesTitleOrDescription() {
    UpdatesScreen* screen = open();
    auto* search = screen->findChild<QLineEdit*>(QStringLiteral("searchPostsField"));
    // keyClicks types character by character, so the filter runs on each keystroke as it would
    // while typing.
    QTest::keyClicks(search, QStringLiteral("term"));
    // Only the description holds it, in another case.
    QCOMPARE(cardTitles(*screen), QStringList{QStringLiteral("Results out")});
    // setText replaces the query; matching ignores case both ways, so "term" finds "TERM" and
    // "EXAM" finds "Exam form".
    search->setText(QStringLiteral("EXAM"));
    QCOMPARE(cardTitles(*screen), QStringList{QStringLiteral("Exam form")});
    // An empty query shows all three posts again.
    search->clear();
    QCOMPARE(cardTitles(*screen).size(), 3);
}

void TestUpdatesScreen::managementFollowsTheSignedInUser_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("post");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("createButton");
    // Copy and Report are offered to everyone, whatever their session.
    const QStringList everyone{QStringLiteral("Copy"), QStringLiteral("Report")};
    // Rows: signed out, a different user, the author's uid with no administrator claim, and the
    // administrator author. The create button is expected for the second and fourth rows only, and
    // Edit and Delete for the fourth alone.
    QTest::newRow("nobody signed in") << QString() << QString() << "Exam form" << everyone << false;
    QTest::newRow("signed in, not the author") << "other@example.com"
                                               << "secret2"
                                               << "Exam form" << everyone << true;
    QTest::newRow("signed in as the author, not an administrator") << "plain@example.com"
                                                                   << "secret3"
                                                                   << "Exam form" << everyone << false;
    QTest::newRow("the author") << Admin << "secret1"
                                << "Exam form"
                                << QStringList{QStringLiteral("Edit"), QStringLiteral("Delete"), QStringLiteral("Copy"),
                                               QStringLiteral("Report")}
                                << true;
}

void TestUpdatesScreen::managementFollowsTheSignedInUser() {
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, post);
    QFETCH(QStringList, options);
    QFETCH(bool, createButton);
    // An empty email leaves the test signed out.
    if (!email.isEmpty())
        signInAndWait(email, password);
    UpdatesScreen* screen = open();
    QCOMPARE(screen->findChild<QWidget*>(QStringLiteral("createPostButton"))->isVisible(), createButton);
    longPress(screen, post);
    // Compared as an ordered list, so the order of the sheet rows matters as well as which rows
    // are there.
    QCOMPARE(sheetOptions(*m_navigator), options);
}

void TestUpdatesScreen::copyPutsTitleAndLinkOnTheClipboard() {
    UpdatesScreen* screen = open();
    longPress(screen, QStringLiteral("Exam form"));
    // Emitting clicked on the row stands for a tap on it.
    Q_EMIT m_navigator->findChild<Card*>(QStringLiteral("copyOption"))->clicked();
    // An empty link still leaves the line break.
    QCOMPARE(m_platform->clipboard().current, QStringLiteral("Exam form\n"));
    // Checked at once, with no wait, so copying shows its message without delay.
    QCOMPARE(MessageBar::current(m_navigator.get())->text(), QStringLiteral("Content copied to clipboard"));
    // The sheet may not be gone at once, hence the QTRY wait.
    QTRY_VERIFY(!m_navigator->findChild<BottomSheet*>(QStringLiteral("postOptionsSheet")));
}

void TestUpdatesScreen::reportAddsAReport() {
    UpdatesScreen* screen = open();
    longPress(screen, QStringLiteral("Results out"));
    Q_EMIT m_navigator->findChild<Card*>(QStringLiteral("reportOption"))->clicked();
    // Reporting goes through m_cloud, so the test waits for the message bar before checking.
    QTRY_VERIFY(MessageBar::current(m_navigator.get()));
    QCOMPARE(MessageBar::current(m_navigator.get())->text(), QStringLiteral("Post reported"));
    // Exactly one report, pointing at NEW, the post that was long-pressed.
    const auto reports = m_cloud->reports();
    QCOMPARE(reports.size(), 1);
    // Stored fields are typed JSON objects; the text sits under stringValue.
    QCOMPARE(reports.first().value(QStringLiteral("postId")).toObject().value(QStringLiteral("stringValue")).toString(),
             QStringLiteral("NEW"));
    QTRY_VERIFY(!m_navigator->findChild<BottomSheet*>(QStringLiteral("postOptionsSheet")));
}

void TestUpdatesScreen::deleteRemovesAndRereads() {
    signInAndWait(Admin, QStringLiteral("secret1"));
    UpdatesScreen* screen = open();
    longPress(screen, QStringLiteral("Exam form"));
    Q_EMIT m_navigator->findChild<Card*>(QStringLiteral("deleteOption"))->clicked();
    // A delete rereads the list: three posts drop to two.
    QTRY_COMPARE(screen->allPosts().size(), 2);
    // The document itself is gone from m_cloud, not just hidden on screen.
    QVERIFY(!m_cloud->posts().contains(QStringLiteral("OLD")));
    QTRY_VERIFY(!m_navigator->findChild<BottomSheet*>(QStringLiteral("postOptionsSheet")));
    // A successful delete shows no message bar.
    QVERIFY(!MessageBar::current(m_navigator.get()));
}

void TestUpdatesScreen::formProblemsAreRefused_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("message");
    // One message serves both blank cases.
    const QString empty = QStringLiteral("Title and description cannot be empty.");
    // A title of spaces counts as blank, so the text is trimmed before the emptiness check; a
    // description of spaces and a line break likewise.
    QTest::newRow("blank title") << "   "
                                 << "Body"
                                 << "" << empty;
    QTest::newRow("blank description") << "Title"
                                       << " \n "
                                       << "" << empty;
    // Counted as saved, trimmed: 200 characters with spaces around them pass (see the next test).
    QTest::newRow("title of 201 characters") << QString(201, QLatin1Char('T')) << "Body"
                                             << ""
                                             << "The title can have at most 200 characters.";
    // One character over the description limit; the message writes the limit with a thousands
    // separator.
    QTest::newRow("description of 5,001 characters") << "Title" << QString(5001, QLatin1Char('D')) << ""
                                                     << "The description can have at most 5,000 characters.";
    // The link rules: the scheme must be https, no spaces, and something must follow the scheme.
    QTest::newRow("plain http link") << "Title"
                                     << "Body"
                                     << "http://darnu.example/x"
                                     << "The link must be an https:// address.";
    QTest::newRow("link with a space") << "Title"
                                       << "Body"
                                       << "https://darnu.example/a b"
                                       << "The link must be an https:// address.";
    QTest::newRow("https and nothing else") << "Title"
                                            << "Body"
                                            << "https://"
                                            << "The link must be an https:// address.";
}

void TestUpdatesScreen::formProblemsAreRefused() {
    QFETCH(QString, title);
    QFETCH(QString, description);
    QFETCH(QString, link);
    QFETCH(QString, message);
    signInAndWait(Admin, QStringLiteral("secret1"));
    UpdatesScreen* screen = open();
    // Emits clicked directly; the cast needs createPostButton to be a QAbstractButton.
    Q_EMIT qobject_cast<QAbstractButton*>(screen->findChild<QWidget*>(QStringLiteral("createPostButton")))->clicked();
    QVERIFY(screen->isFormVisible());
    screen->findChild<QLineEdit*>(QStringLiteral("postTitleField"))->setText(title);
    screen->findChild<QPlainTextEdit*>(QStringLiteral("postDescriptionField"))->setPlainText(description);
    screen->findChild<QLineEdit*>(QStringLiteral("postLinkField"))->setText(link);
    screen->findChild<Button*>(QStringLiteral("savePostButton"))->click();
    // The refusal shows at once, before any request.
    QCOMPARE(MessageBar::current(m_navigator.get())->text(), message);
    // Refused before saving starts, so the screen never enters its saving state.
    QVERIFY(!screen->isSaving());
    // Gives any stray request 50 ms to reach m_cloud before asserting that nothing was written.
    QTest::qWait(50);
    QVERIFY(m_cloud->writes().isEmpty());
}

void TestUpdatesScreen::postsAtTheLimitsAreSent() {
    signInAndWait(Admin, QStringLiteral("secret1"));
    UpdatesScreen* screen = open();
    Q_EMIT qobject_cast<QAbstractButton*>(screen->findChild<QWidget*>(QStringLiteral("createPostButton")))->clicked();
    // Two spaces each side of 200 characters: 204 typed, 200 after trimming, exactly at the limit.
    screen->findChild<QLineEdit*>(QStringLiteral("postTitleField"))
        ->setText(QStringLiteral("  ") + QString(200, QLatin1Char('T')) + QStringLiteral("  "));
    // Exactly 5,000 characters, the description limit.
    screen->findChild<QPlainTextEdit*>(QStringLiteral("postDescriptionField"))
        ->setPlainText(QString(5000, QLatin1Char('D')));
    // Spaces round the link are trimmed too, leaving a valid https address.
    screen->findChild<QLineEdit*>(QStringLiteral("postLinkField"))
        ->setText(QStringLiteral(" https://darnu.example/x "));
    screen->findChild<Button*>(QStringLiteral("savePostButton"))->click();
    // The conditional keeps the comparison from dereferencing a null bar while the save is still
    // running.
    QTRY_COMPARE(MessageBar::current(m_navigator.get()) ? MessageBar::current(m_navigator.get())->text() : QString(),
                 QStringLiteral("Post created successfully!"));
}

void TestUpdatesScreen::createWithPictureUploadsThenWrites() {
    // The folder and picture live until the test ends; the space in the file name checks that the
    // label shows it unchanged.
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("campus photo.png"));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(picture));
    QFile file(picture);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The raw bytes, kept to compare with what m_cloud received.
    const QByteArray bytes = file.readAll();
    // The fake file dialog answers with this path when the screen asks for a picture.
    m_platform->fileDialogs().imageAnswer = picture;

    signInAndWait(Admin, QStringLiteral("secret1"));
    UpdatesScreen* screen = open();
    // A search is active before creating, to check that a successful save shows the whole list
    // again.
    screen->findChild<QLineEdit*>(QStringLiteral("searchPostsField"))->setText(QStringLiteral("exam"));
    Q_EMIT qobject_cast<QAbstractButton*>(screen->findChild<QWidget*>(QStringLiteral("createPostButton")))->clicked();
    // Stored trimmed as "New hall"; the trailing line break of the description and the spaces-only
    // link are trimmed away as well.
    screen->findChild<QLineEdit*>(QStringLiteral("postTitleField"))->setText(QStringLiteral("  New hall  "));
    screen->findChild<QPlainTextEdit*>(QStringLiteral("postDescriptionField"))->setPlainText(QStringLiteral("Opens\n"));
    screen->findChild<QLineEdit*>(QStringLiteral("postLinkField"))->setText(QStringLiteral("   "));
    screen->findChild<Button*>(QStringLiteral("addPhotoButton"))->click();
    QCOMPARE(screen->chosenPicture(), picture);
    QCOMPARE(screen->findChild<Label*>(QStringLiteral("pictureName"))->text(), QStringLiteral("campus photo.png"));

    // Taken before the save so the time in the object name can be bounded on both sides.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    screen->findChild<Button*>(QStringLiteral("savePostButton"))->click();
    // The screen enters its saving state as soon as save is clicked.
    QVERIFY(screen->isSaving());
    QTRY_COMPARE(MessageBar::current(m_navigator.get()) ? MessageBar::current(m_navigator.get())->text() : QString(),
                 QStringLiteral("Post created successfully!"));

    const QStringList objects = m_cloud->objectNames();
    // Exactly one upload for one picture.
    QCOMPARE(objects.size(), 1);
    QVERIFY(objects.first().startsWith(QStringLiteral("updates/")));
    // mid(8) skips "updates/"; the rest must be milliseconds since the epoch, read during this
    // save.
    const qint64 stamp = objects.first().mid(8).toLongLong();
    QVERIFY(stamp >= before && stamp <= QDateTime::currentMSecsSinceEpoch());
    QCOMPARE(m_cloud->object(objects.first()), bytes);
    // The upload progress ends at 1.0.
    QCOMPARE(screen->uploadFraction(), 1.0);

    QJsonObject created;
    // Found by title, since the new post's id is chosen outside the test.
    for (const QJsonObject& post : m_cloud->posts())
        if (post.value(QStringLiteral("title")).toObject().value(QStringLiteral("stringValue")) ==
            QStringLiteral("New hall"))
            created = post;
    QVERIFY(!created.isEmpty());
    QCOMPARE(created.value(QStringLiteral("description")).toObject().value(QStringLiteral("stringValue")).toString(),
             QStringLiteral("Opens"));
    QCOMPARE(created.value(QStringLiteral("url")).toObject().value(QStringLiteral("stringValue")).toString(),
             QString());
    QCOMPARE(created.value(QStringLiteral("authorId")).toObject().value(QStringLiteral("stringValue")).toString(),
             QStringLiteral("admin-uid"));
    const QString imageUrl =
        created.value(QStringLiteral("imageUrl")).toObject().value(QStringLiteral("stringValue")).toString();
    // The image URL holds the object path with its slash encoded as %2F, then alt=media and the
    // token m_cloud issued; on failure the URL is printed.
    QVERIFY2(imageUrl.contains(QStringLiteral("/o/updates%2F%1?alt=media&token=tok1").arg(stamp)),
             qPrintable(imageUrl));

    // Back to a hidden, empty form, and the whole list despite the search text.
    QVERIFY(!screen->isFormVisible());
    QVERIFY(!screen->isSaving());
    QVERIFY(screen->chosenPicture().isEmpty());
    QVERIFY(screen->findChild<QLineEdit*>(QStringLiteral("postTitleField"))->text().isEmpty());
    // Four: the three timestamped posts plus the new one, even though "exam" is still in the
    // search field.
    QTRY_COMPARE(screen->shownPosts().size(), 4);
    // Newest, so it comes first.
    QCOMPARE(cardTitles(*screen).first(), QStringLiteral("New hall"));
}

void TestUpdatesScreen::editWithoutPictureKeepsIt() {
    signInAndWait(Admin, QStringLiteral("secret1"));
    UpdatesScreen* screen = open();
    longPress(screen, QStringLiteral("Exam form"));
    Q_EMIT m_navigator->findChild<Card*>(QStringLiteral("editOption"))->clicked();
    QVERIFY(screen->isFormVisible());
    // The form records which post it edits, and its fields start from that post.
    QCOMPARE(screen->editingPostId(), QStringLiteral("OLD"));
    QCOMPARE(screen->findChild<QLineEdit*>(QStringLiteral("postTitleField"))->text(), QStringLiteral("Exam form"));
    // The save button's label switches to the update wording while editing.
    QCOMPARE(screen->findChild<Button*>(QStringLiteral("savePostButton"))->label(), QStringLiteral("Update Post"));
    screen->findChild<QLineEdit*>(QStringLiteral("postTitleField"))->setText(QStringLiteral("Exam form (extended)"));
    screen->findChild<Button*>(QStringLiteral("savePostButton"))->click();
    QTRY_COMPARE(MessageBar::current(m_navigator.get()) ? MessageBar::current(m_navigator.get())->text() : QString(),
                 QStringLiteral("Post updated successfully!"));

    const QJsonObject stored = m_cloud->posts().value(QStringLiteral("OLD"));
    QCOMPARE(stored.value(QStringLiteral("title")).toObject().value(QStringLiteral("stringValue")).toString(),
             QStringLiteral("Exam form (extended)"));
    // No new picture was chosen, so the stored imageUrl stays as it was.
    QCOMPARE(stored.value(QStringLiteral("imageUrl")).toObject().value(QStringLiteral("stringValue")).toString(),
             QStringLiteral("http://127.0.0.1:1/kept.png"));
    // The new server time puts it first.
    QTRY_COMPARE(cardTitles(*screen).value(0), QStringLiteral("Exam form (extended)"));
    // No upload happened.
    QVERIFY(m_cloud->objectNames().isEmpty());
}

void TestUpdatesScreen::cancelWhileEditingStartsOver() {
    signInAndWait(Admin, QStringLiteral("secret1"));
    UpdatesScreen* screen = open();
    longPress(screen, QStringLiteral("Exam form"));
    Q_EMIT m_navigator->findChild<Card*>(QStringLiteral("editOption"))->clicked();
    auto* cancel = qobject_cast<QAbstractButton*>(screen->findChild<QWidget*>(QStringLiteral("cancelPostButton")));
    // The cancel button shows while editing.
    QVERIFY(cancel->isVisible());
    // Cancelling hides the form and clears the edit id.
    cancel->click();
    QVERIFY(!screen->isFormVisible());
    QVERIFY(screen->editingPostId().isEmpty());
    auto* create = qobject_cast<QAbstractButton*>(screen->findChild<QWidget*>(QStringLiteral("createPostButton")));
    // Reopening for a new post starts from empty fields and the create label, so no edit state is
    // left over.
    create->click();
    QVERIFY(screen->isFormVisible());
    QVERIFY(screen->findChild<QLineEdit*>(QStringLiteral("postTitleField"))->text().isEmpty());
    QCOMPARE(screen->findChild<Button*>(QStringLiteral("savePostButton"))->label(), QStringLiteral("Create Post"));
}

void TestUpdatesScreen::refusedSaveEndsAndSaysWhat_data() {
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<QString>("message");
    // With no picture only the write is refused; with one the upload is refused first, and the
    // message names the picture.
    QTest::newRow("the post") << false << "Post not created: permission denied.";
    QTest::newRow("its picture") << true << "Picture not uploaded: permission denied.";
}

void TestUpdatesScreen::refusedSaveEndsAndSaysWhat() {
    QFETCH(bool, withPicture);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("hall.png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(picture));
    m_platform->fileDialogs().imageAnswer = picture;

    signInAndWait(Admin, QStringLiteral("secret1"));
    UpdatesScreen* screen = open();
    // Set after open, so loading the list still succeeds; later commits and uploads are answered
    // with 403.
    m_cloud->commitStatus = 403;
    m_cloud->uploadStatus = 403;
    qobject_cast<QAbstractButton*>(screen->findChild<QWidget*>(QStringLiteral("createPostButton")))->click();
    screen->findChild<QLineEdit*>(QStringLiteral("postTitleField"))->setText(QStringLiteral("T"));
    screen->findChild<QPlainTextEdit*>(QStringLiteral("postDescriptionField"))->setPlainText(QStringLiteral("D"));
    // Only the second row picks a picture.
    if (withPicture)
        screen->findChild<Button*>(QStringLiteral("addPhotoButton"))->click();
    screen->findChild<Button*>(QStringLiteral("savePostButton"))->click();
    QVERIFY(screen->isSaving());
    QTRY_COMPARE(MessageBar::current(m_navigator.get()) ? MessageBar::current(m_navigator.get())->text() : QString(),
                 message);
    // The progress has ended; what was typed stays, to be sent again.
    QVERIFY(!screen->isSaving());
    // The progress bar is hidden once the save has failed.
    QVERIFY(!screen->findChild<QProgressBar*>(QStringLiteral("uploadProgress"))->isVisible());
    QVERIFY(screen->isFormVisible());
    QCOMPARE(screen->findChild<QLineEdit*>(QStringLiteral("postTitleField"))->text(), QStringLiteral("T"));
    // The chosen picture is kept only in the row that picked one.
    QCOMPARE(screen->chosenPicture().isEmpty(), !withPicture);
    QVERIFY(screen->findChild<Button*>(QStringLiteral("savePostButton"))->isEnabled());
    // Nothing was added: still three posts.
    QCOMPARE(screen->allPosts().size(), 3);
}

void TestUpdatesScreen::tapOpensTheDetail() {
    UpdatesScreen* screen = open();
    // Matches on the card's accessible name, unlike longPress, which reads the title label.
    for (Card* card : screen->findChildren<Card*>(QStringLiteral("postCard")))
        if (card->parent() && card->accessibleName() == QStringLiteral("Results out"))
            Q_EMIT card->clicked();
    // Tapping a card pushes the detail screen onto the navigator.
    auto* detail = qobject_cast<PostDetailScreen*>(m_navigator->top());
    QVERIFY(detail);
    QCOMPARE(detail->post().id, QStringLiteral("NEW"));
    QCOMPARE(detail->post().text(QStringLiteral("url")), QStringLiteral("https://example.org/r"));
}

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot in order.
QTEST_MAIN(TestUpdatesScreen)
#include "tst_UpdatesScreen.moc"

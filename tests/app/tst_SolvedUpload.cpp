// A student's upload of a solved assignment, from the home screen through the real window to a
// Telegram stand-in on 127.0.0.1: what the form takes, and how a refused send ends.

#include "app/HomePage.h"
#include "app/HomeWiring.h"
#include "app/TavrinApp.h"
#include "assignments/AddAssignmentForm.h"
#include "assignments/SolvedAssignmentsScreen.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/TextField.h"
#include "support/AppTestSupport.h"
#include "support/Fakes.h"
#include "support/FirebaseTestSupport.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <sys/stat.h>

namespace {

// The student's silent session, whose ID token the Telegram relay takes.
const QString kSessionToken = QStringLiteral("123456:SECRET-session-token");

// Uses lstat, so a link is not followed, and keeps the permission bits with the mask 07777. It
// returns 0 when the path cannot be read.
mode_t permissions(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Lists hidden entries too, without "." and "..", so no stray file in the folder goes unseen.
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

class TestSolvedUpload : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_documents;
    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<LoopbackServer> m_bot;
    std::unique_ptr<TavrinApp> m_window;
    // The flags are shared pointers so the HTTP handler, running on the server's thread, keeps its
    // own references to them.
    std::shared_ptr<std::atomic<bool>> m_arrived = std::make_shared<std::atomic<bool>>(false);
    // While release is true the handler answers at once. The refusal test clears it to hold the
    // send open while the archive is inspected.
    std::shared_ptr<std::atomic<bool>> m_release = std::make_shared<std::atomic<bool>>(true);

    // Home → "Solved Assignments" → the add button → "Continue" on the notice: the form in its sheet.
    AddAssignmentForm* openFormFromHome() {
        m_window = std::make_unique<TavrinApp>([] { return new HomePage; });
        m_window->resize(1000, 760);
        m_window->show();
        Navigator* navigator = m_window->navigator();
        // Each step returns null on failure, so a test's QVERIFY(form) catches a broken path to
        // the form.
        if (!QTest::qWaitFor([&] { return qobject_cast<HomePage*>(navigator->top()); }, 5000))
            return nullptr;
        auto* card = m_window->findChild<QWidget*>(QStringLiteral("solvedAssignmentsCard"));
        if (!card)
            return nullptr;
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        if (!QTest::qWaitFor([&] { return qobject_cast<SolvedAssignmentsScreen*>(navigator->top()); }, 5000))
            return nullptr;
        navigator->top()->findChild<QAbstractButton*>(QStringLiteral("addAssignmentsButton"))->click();
        auto* notice = navigator->findChild<Dialog*>();
        if (!notice)
            return nullptr;
        // Only the notice's "Continue" button is clicked, which opens the form in its bottom
        // sheet.
        for (Button* button : notice->buttons())
            if (button->label() == QStringLiteral("Continue"))
                button->click();
        AddAssignmentForm* form = nullptr;
        (void)QTest::qWaitFor([&] { return (form = navigator->findChild<AddAssignmentForm*>()) != nullptr; }, 5000);
        return form;
    }

    QString pdf(const QString& name, const QByteArray& head, qint64 size = 0) {
        const QString dir = m_documents->filePath(QStringLiteral("picked"));
        QDir().mkpath(dir);
        QFile file(dir + QLatin1Char('/') + name);
        // After writing head, the file is resized to size or to the head's length, whichever is
        // larger. With a size of 0 it holds just the head; with 50,000,000 it grows to that many
        // bytes.
        if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size() ||
            !file.resize(qMax(size, qint64(head.size()))))
            qFatal("cannot write fixture");
        return file.fileName();
    }

    void fill(AddAssignmentForm* form) {
        const QList<QPair<QString, QString>> values{
            {QStringLiteral("courseNameField"), QStringLiteral("Data Structures")},
            {QStringLiteral("semesterField"), QStringLiteral("3")},
            {QStringLiteral("yearField"), QStringLiteral("2024")},
            {QStringLiteral("yourNameField"), QStringLiteral("Asha Rao")}};
        // These four fields make up the archive name the refusal test expects, for example "Data
        // Structures", "3" and "2024" turning into Data_Structures_3_2024_ followed by the name
        // field.
        for (const auto& [name, value] : values)
            form->findChild<QLineEdit*>(name)->setText(value);
    }

    void pick(AddAssignmentForm* form, const QStringList& paths) {
        // The fake platform's file dialog returns these paths when the form asks for PDFs.
        m_platform->fileDialogs().pdfAnswer = paths;
        form->findChild<QAbstractButton*>(QStringLiteral("pickFilesButton"))->click();
    }

    QString messageBarText() const {
        MessageBar* bar = MessageBar::current(m_window->navigator());
        return bar ? bar->text() : QString();
    }

private Q_SLOTS:
    void initTestCase() {
        loadOfflineSettings();
        wireHomeTargets();
    }

    void init() {
        m_documents = std::make_unique<QTemporaryDir>();
        m_temp = std::make_unique<QTemporaryDir>();
        // Each test gets fresh documents and temporary folders, so the archive count in the
        // temporary folder starts at zero.
        Paths::setDocumentsDirForTesting(m_documents->path());
        Paths::setTempDirForTesting(m_temp->path());
        m_platform = std::make_unique<FakePlatform>();
        m_arrived->store(false);
        m_release->store(true);
        m_bot = std::make_unique<LoopbackServer>();
        m_bot->http().Post("/telegram/sendDocument", [arrived = m_arrived, release = m_release](
                                                         const httplib::Request&, httplib::Response& response) {
            arrived->store(true);
            // Holds the send for up to 2000 × 5 ms, which is 10 s, while release is false, then
            // always refuses with 413.
            for (int i = 0; i < 2000 && !release->load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            response.status = 413;
            response.set_content(R"({"ok":false,"error_code":413,"description":"Request Entity Too Large"})",
                                 "application/json");
        });
        m_bot->start();
        // The app's relay setting points at the loopback server's /telegram path, so the upload
        // posts to the handler above.
        Settings::setForTesting(QStringLiteral("services.telegram_relay"),
                                m_bot->url(QStringLiteral("/telegram")).toString());
        // The upload needs a signed-in session whose ID token goes with the request.
        FirebaseAuthTestAccess::signInAnonymouslyAs(QStringLiteral("student-1"), kSessionToken, 3600);
    }

    void cleanup() {
        // Releasing first lets a handler still holding the send return at once instead of looping
        // out its 10 s.
        m_release->store(true);
        m_window.reset();
        m_bot.reset();
        m_platform.reset();
        Paths::setDocumentsDirForTesting(QString());
        Paths::setTempDirForTesting(QString());
        FirebaseAuthTestAccess::reset();
    }

    // The Bot API refuses the archive (413): the overlay ends, the student is told and keeps the entries,
    // and the archive, written in a private folder of its own, is gone with it.
    void aRefusedSendEndsTheOverlayAndRemovesTheArchive() {
        AddAssignmentForm* form = openFormFromHome();
        QVERIFY(form);
        // A guarded pointer shows later that the sheet was neither deleted nor closed by the
        // failure.
        QPointer<BottomSheet> sheet = m_window->navigator()->findChild<BottomSheet*>();
        QVERIFY(sheet);
        fill(form);
        pick(form,
             {pdf(QStringLiteral("unit1.pdf"), "%PDF-1.4 one"), pdf(QStringLiteral("unit2.pdf"), "%PDF-1.4 two")});
        QTRY_COMPARE(form->selectedFiles().size(), 2);
        // From here the server holds the send, so the overlay and the archive can be checked while
        // the upload is in flight.
        m_release->store(false);
        LogCapture log;
        form->findChild<QAbstractButton*>(QStringLiteral("uploadButton"))->click();

        QTRY_VERIFY(m_arrived->load());
        QCOMPARE(form->overlayText(), QStringLiteral("Uploading Files..."));
        // Exactly one folder is in the temporary folder while the send is held, and it belongs to
        // this upload.
        const QStringList folders = entries(m_temp->path());
        QCOMPARE(folders.size(), 1);
        QVERIFY2(folders.first().startsWith(QStringLiteral("tavrin-upload-")), qPrintable(folders.first()));
        const QString folder = m_temp->filePath(folders.first());
        // The folder is owner-only (0700), and the zip inside it is owner read/write only (0600).
        QCOMPARE(permissions(folder), mode_t(0700));
        QCOMPARE(entries(folder), QStringList{QStringLiteral("Data_Structures_3_2024_Asha_Rao.zip")});
        QCOMPARE(permissions(folder + QStringLiteral("/Data_Structures_3_2024_Asha_Rao.zip")), mode_t(0600));

        m_release->store(true);
        // Releasing the server lets the 413 arrive, and the overlay text is then cleared.
        QTRY_COMPARE(form->overlayText(), QString());
        QVERIFY(log.contains(QStringLiteral("Failed to upload file. Status code: 413")));
        // The entries stay filled, both files stay selected and the upload button is enabled
        // again, so the student can retry.
        QCOMPARE(messageBarText(), QStringLiteral("The upload failed. Your entries are kept; please try again."));
        QVERIFY(form->findChild<QAbstractButton*>(QStringLiteral("uploadButton"))->isEnabled());
        QVERIFY(sheet && !sheet->isClosing());
        QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("courseNameField"))->text(),
                 QStringLiteral("Data Structures"));
        QCOMPARE(form->selectedFiles().size(), 2);
        // The archive's folder is removed after the failure, leaving the temporary folder empty.
        QTRY_COMPARE(entries(m_temp->path()), QStringList());
        // No captured log line may contain the marker text from the session token.
        for (const QString& message : log.messages())
            QVERIFY2(!message.contains(QStringLiteral("SECRET")), qPrintable(message));
    }

    // The form takes only PDFs, at most 50 MB in all, and names each file it leaves out; nothing is sent.
    void theFormNamesEachRefusedFile_data() {
        QTest::addColumn<QByteArray>("secondHead");
        QTest::addColumn<qint64>("secondSize");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a PDF") << QByteArray("\x89PNG\r\n") << qint64(0)
                                   << QStringLiteral("photo.pdf is not a PDF file");
        QTest::newRow("over 50 MB in all")
            << QByteArray("%PDF-1.7") << qint64(50'000'000)
            << QStringLiteral("photo.pdf is left out: the files may hold at most 50 MB in all");
    }
    void theFormNamesEachRefusedFile() {
        QFETCH(QByteArray, secondHead);
        QFETCH(qint64, secondSize);
        QFETCH(QString, message);
        AddAssignmentForm* form = openFormFromHome();
        QVERIFY(form);
        fill(form);
        pick(form, {pdf(QStringLiteral("unit1.pdf"), "%PDF-1.4 one"),
                    pdf(QStringLiteral("photo.pdf"), secondHead, secondSize)});
        // The form keeps the valid first file and names the refused one in the message bar.
        QTRY_COMPARE(messageBarText(), message);
        QCOMPARE(form->selectedFiles().size(), 1);
        QCOMPARE(form->selectedFiles().first().baseName, QStringLiteral("unit1.pdf"));
        // No row is built for a second file.
        QVERIFY(!form->findChild<QWidget*>(QStringLiteral("fileRow1")));
        // The loopback server never receives a request, because picking files sends nothing.
        QCOMPARE(m_bot->requestCount(), 0);
    }
};

QTEST_MAIN(TestSolvedUpload)
#include "tst_SolvedUpload.moc"

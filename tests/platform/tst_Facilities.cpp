/*
 * Tests the desktop platform facilities with Qt Test. A FakePlatform installs recording fakes
 * behind the Platform accessors for as long as it lives; when it is destroyed, the desktop
 * implementations are back in place. Widget-based facilities are driven through their real
 * dialogs: each test finds the visible top-level window, clicks or accepts it, and then checks
 * what landed in the fakes' clipboard history, launcher list or the caller's callback. The
 * remaining tests check how mailto URLs are encoded, the error text the file opener gives for a
 * missing file, and which URLs the launcher refuses.
 */
#include "platform/DesktopNotifier.h"
#include "platform/desktop/DesktopFacilities.h"
#include "support/Fakes.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {
// Returns the first visible top-level widget named "shareDialog", or null when there is none.
// Hidden widgets are skipped so that a dialog which has closed but still exists does not count.
// This is what QTRY_VERIFY(!findShareDialog()) relies on when it waits for a button to close the
// dialog.
QDialog* findShareDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("shareDialog") && w->isVisible())
            return qobject_cast<QDialog*>(w);
    return nullptr;
}
} // namespace

class TestFacilities final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Inside the inner block, each accessor must return the fake's own address, and a notification
    // sent through Platform must be recorded by the fake. Once `fakes` goes out of scope, the
    // dynamic_casts below prove that the desktop implementations were put back.
    void fakesAreInstalledAndRemoved() {
        {
            FakePlatform fakes;
            QCOMPARE(&Platform::launcher(), static_cast<UrlLauncher*>(&fakes.launcher()));
            QCOMPARE(&Platform::notifier(), static_cast<Notifier*>(&fakes.notifier()));
            NotificationRequest request;
            request.title = QStringLiteral("Hello");
            Platform::notifier().show(request);
            QCOMPARE(fakes.notifier().shown.size(), 1);
            QCOMPARE(fakes.notifier().shown.first().title, QStringLiteral("Hello"));
        }
        QVERIFY(dynamic_cast<DesktopUrlLauncher*>(&Platform::launcher()));
        QVERIFY(dynamic_cast<DesktopNotifier*>(&Platform::notifier()));
        QVERIFY(dynamic_cast<DesktopFileOpener*>(&Platform::fileOpener()));
    }

    void mailtoKeepsReservedCharacters() {
        // The subject and body carry &, =, + and %. Each of these would split or corrupt the query
        // unless it is percent-encoded. Decoding must return both strings unchanged, and exactly
        // two items must exist, so the "&body=" inside the body cannot have created a second body
        // item.
        const QUrl url = mailtoUrl(QStringLiteral("Q&A = fun"), QStringLiteral("a&body=b+c 100%"));
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Q&A = fun"));
        QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), QStringLiteral("a&body=b+c 100%"));
        QCOMPARE(query.queryItems().size(), 2);
    }

    // shareText returns with the dialog still open, which is why the test can look it up right
    // afterwards and press its buttons.
    void shareDialogCopiesOrMails() {
        FakePlatform fakes;
        DesktopShareService share;

        share.shareText(QStringLiteral("Read this & that"), QStringLiteral("Tavrin"));
        QDialog* dialog = findShareDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QPlainTextEdit*>(QStringLiteral("shareText"))->toPlainText(),
                 QStringLiteral("Read this & that"));
        // Copy writes the text to the fake clipboard and closes the dialog. QTRY_VERIFY spins the
        // event loop because the close need not happen at once.
        dialog->findChild<QPushButton*>(QStringLiteral("shareCopy"))->click();
        QCOMPARE(fakes.clipboard().history, QStringList{QStringLiteral("Read this & that")});
        QTRY_VERIFY(!findShareDialog());

        share.shareText(QStringLiteral("Body text"), QStringLiteral("Subject"));
        dialog = findShareDialog();
        QVERIFY(dialog);
        // The email button opens a mailto address through Platform's launcher. The fake records it
        // instead of opening a mail program, so exactly one URL is expected.
        dialog->findChild<QPushButton*>(QStringLiteral("shareEmail"))->click();
        QCOMPARE(fakes.launcher().launched.size(), 1);
        const QUrl sent = fakes.launcher().launched.first();
        QCOMPARE(sent.scheme(), QStringLiteral("mailto"));
        QCOMPARE(QUrlQuery(sent).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
                 QStringLiteral("Body text"));
        QCOMPARE(QUrlQuery(sent).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                 QStringLiteral("Subject"));
    }

    // Both picks return at once with the dialog still open; the callback runs only when the dialog
    // is answered. Accepting hands over the chosen path, and rejecting still answers exactly once,
    // with an empty list.
    void fileDialogsAnswerOnceWithoutBlocking() {
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("me.png"));
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The null branch is cast to QFileDialog* so that both returns have one type, as lambda
        // return type deduction requires.
        const auto openDialog = [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible())
                    return dialog;
            return static_cast<QFileDialog*>(nullptr);
        };

        DesktopFileDialogs dialogs;
        QStringList images;
        dialogs.pickImage(nullptr, [&images](const QString& path) { images.append(path); });
        QFileDialog* dialog = openDialog(); // the call returned with the dialog still open
        QVERIFY(dialog);
        QVERIFY(images.isEmpty());
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        QVERIFY(dialog->nameFilters().join(QLatin1Char(' ')).contains(QStringLiteral("*.png")));
        dialog->setDirectory(dir.path());
        dialog->selectFile(picture);
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides accept(), QDialog does not
        QCOMPARE(images, QStringList{picture});
        QTRY_VERIFY(!openDialog());

        QList<QStringList> pdfs;
        dialogs.pickPdfs(nullptr, [&pdfs](const QStringList& paths) { pdfs.append(paths); });
        dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
        QVERIFY(dialog->nameFilters().join(QLatin1Char(' ')).contains(QStringLiteral("*.pdf")));
        dialog->reject();
        // A cancelled multi-file pick must call the callback once with an empty list, not skip it;
        // the QList of lists counts the calls.
        QCOMPARE(pdfs, QList<QStringList>{QStringList()});
        QTRY_VERIFY(!openDialog());
    }

    void openerReportsAMissingFile() {
        DesktopFileOpener opener;
        QString error;
        // openFile reports failure through its return value and writes an error message that
        // includes the missing path.
        QVERIFY(!opener.openFile(QStringLiteral("/nonexistent/file.pdf"), &error));
        QVERIFY(error.contains(QStringLiteral("/nonexistent/file.pdf")));
    }

    // Three kinds of address no launcher can open: a default-constructed empty URL, a relative one
    // without a scheme, and a scheme nothing handles.
    void launcherRejectsUnknownAddresses_data() {
        QTest::addColumn<QUrl>("url");
        QTest::newRow("empty") << QUrl();
        QTest::newRow("no scheme") << QUrl(QStringLiteral("example.com/page"));
        QTest::newRow("unknown scheme") << QUrl(QStringLiteral("nosuchscheme:thing"));
    }
    void launcherRejectsUnknownAddresses() {
        QFETCH(QUrl, url);
        DesktopUrlLauncher launcher;
        QVERIFY(!launcher.canLaunch(url));
    }
};

// QTEST_MAIN builds a QApplication here because the share and file dialogs are widgets.
QTEST_MAIN(TestFacilities)
#include "tst_Facilities.moc"

/*
 * Implements the desktop facilities on Qt. Addresses and files go to QDesktopServices, and text
 * goes to the system clipboard. The file pickers and the share box are self-deleting dialogs: the
 * pickers answer through callbacks, and the share box acts on its own. The share box reaches the
 * clipboard and the mail client through the Platform registry, so fakes installed there are the
 * ones used.
 */
#include "platform/desktop/DesktopFacilities.h"

#include "platform/Log.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <memory>

namespace {

bool hasDesktopOpener() {
    // On a freedesktop system QDesktopServices hands addresses to xdg-open.
    static const bool found = !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty();
    return found;
}

QWidget* dialogParent() {
    // May be null when no window is active; the dialog is then a top-level window of its own.
    return QApplication::activeWindow();
}

} // namespace

bool DesktopUrlLauncher::canLaunch(const QUrl& url) {
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    static const QStringList handled = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                        QStringLiteral("file")};
    return handled.contains(url.scheme().toLower()) && hasDesktopOpener();
}

bool DesktopUrlLauncher::launch(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool DesktopUrlLauncher::launchExternal(const QUrl& url, QString* error) {
    if (QDesktopServices::openUrl(url))
        return true;
    if (error)
        *error = QStringLiteral("No application could open ") + url.toDisplayString();
    return false;
}

QUrl mailtoUrl(const QString& subject, const QString& body) {
    QUrl url(QStringLiteral("mailto:"));
    // Each part is percent-encoded, reserved characters included: a subject "a&b=c" becomes
    // "a%26b%3Dc", so the mail client cannot read it as a further field.
    const QByteArray query = "subject=" + QUrl::toPercentEncoding(subject) + "&body=" + QUrl::toPercentEncoding(body);
    // The encoded query is plain ASCII, so Latin-1 converts it exactly; StrictMode takes it as
    // already encoded, so the escapes survive.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

void DesktopShareService::shareText(const QString& text, const QString& subject) {
    auto* dialog = new QDialog(dialogParent());
    dialog->setObjectName(QStringLiteral("shareDialog"));
    // Deleted when closed; every widget below is its child, so one close frees them all.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Share"));
    dialog->setAccessibleName(QStringLiteral("Share"));

    auto* shown = new QPlainTextEdit(text, dialog);
    shown->setObjectName(QStringLiteral("shareText"));
    shown->setAccessibleName(QStringLiteral("Text to share"));
    shown->setReadOnly(true);

    auto* copy = new QPushButton(QStringLiteral("Copy"), dialog);
    copy->setObjectName(QStringLiteral("shareCopy"));
    copy->setAccessibleName(QStringLiteral("Copy"));
    auto* mail = new QPushButton(QStringLiteral("E-mail"), dialog);
    mail->setObjectName(QStringLiteral("shareEmail"));
    mail->setAccessibleName(QStringLiteral("E-mail"));

    // The lambdas keep copies of text and subject because the dialog outlives this call; with the
    // dialog as context, the connections end with it.
    QObject::connect(copy, &QPushButton::clicked, dialog, [dialog, text] {
        Platform::clipboard().setText(text);
        dialog->close();
    });
    QObject::connect(mail, &QPushButton::clicked, dialog, [dialog, text, subject] {
        const QUrl url = mailtoUrl(subject, text);
        // Goes through the registry, so a test's launcher sees the address; the dialog closes even
        // when no mail client took it.
        if (!Platform::launcher().launch(url))
            qCWarning(lcPlatform).noquote() << QStringLiteral("No e-mail client to share with");
        dialog->close();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(copy);
    buttons->addWidget(mail);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(shown);
    layout->addLayout(buttons);
    dialog->resize(420, 240);
    // Non-modal: shareText returns at once and the dialog lives on until closed.
    dialog->show();
}

void DesktopClipboard::setText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

QString DesktopClipboard::text() {
    return QGuiApplication::clipboard()->text();
}

namespace {

QFileDialog* makeFileDialog(QWidget* parent, const QString& title, const QString& filter) {
    auto* dialog = new QFileDialog(parent, title, QString(), filter);
    dialog->setObjectName(QStringLiteral("fileDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    return dialog;
}

} // namespace

void DesktopFileDialogs::pickImage(QWidget* parent, std::function<void(const QString& path)> done) {
    QFileDialog* dialog = makeFileDialog(parent, QStringLiteral("Choose an image"),
                                         QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    // Accepting emits both fileSelected and accepted; rejecting only rejected: one answer either way.
    auto callback = std::make_shared<std::function<void(const QString&)>>(std::move(done));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [callback](const QString& path) {
        if (*callback)
            (*callback)(path);
    });
    QObject::connect(dialog, &QDialog::rejected, dialog, [callback] {
        if (*callback)
            (*callback)(QString());
    });
    // open() is window-modal and returns at once; the answer arrives later through the callback.
    dialog->open();
}

void DesktopFileDialogs::pickPdfs(QWidget* parent, std::function<void(const QStringList& paths)> done) {
    QFileDialog* dialog =
        makeFileDialog(parent, QStringLiteral("Choose PDF files"), QStringLiteral("PDF files (*.pdf)"));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    // Same scheme as pickImage: filesSelected delivers the whole list on accept, and rejected
    // delivers an empty list.
    auto callback = std::make_shared<std::function<void(const QStringList&)>>(std::move(done));
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [callback](const QStringList& paths) {
        if (*callback)
            (*callback)(paths);
    });
    QObject::connect(dialog, &QDialog::rejected, dialog, [callback] {
        if (*callback)
            (*callback)(QStringList());
    });
    dialog->open();
}

bool DesktopFileOpener::openFile(const QString& path, QString* error) {
    // Checked first so that a missing file gets its own message rather than the generic refusal.
    if (!QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("File not found: ") + path;
        return false;
    }
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return true;
    if (error)
        *error = QStringLiteral("No application could open ") + path;
    return false;
}

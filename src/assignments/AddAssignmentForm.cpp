/*
 * Collects the details of a solved assignment and a list of picked PDF files, then sends them as
 * one archive. Upload validates the fields, builds the archive on a worker thread inside a private
 * temporary folder and passes it to TelegramClient. Two flags, m_isCompressing and m_isUploading,
 * hold the state, and redraw turns them into the Upload button's enabled state, the overlay and
 * its text, rebuilding the file rows each time. A counter, m_attempt, tags each upload so a late
 * failure of an older attempt leaves the newer one's screen untouched.
 */
#include "AddAssignmentForm.h"

#include "assignments/AssignmentsLog.h"
#include "cloud/TelegramClient.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/OffThread.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/desktop/Facilities.h"
#include "platform/ui/Button.h"
#include "platform/ui/Card.h"
#include "platform/ui/ClearLayout.h"
#include "platform/ui/IconButton.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/Scrim.h"
#include "platform/ui/ScrollPage.h"
#include "platform/ui/Spinner.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Tokens.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLayoutItem>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The place name given to reportUncaught for each failure in the upload flow.
const QString kWhere = QStringLiteral("AddAssignmentForm.uploadFiles");

// A folder of this upload's own in the temporary directory, 0700, removed with its archive once the
// last holder lets go (the send is done, or the form was closed).
std::shared_ptr<QTemporaryDir> privateUploadFolder() {
    auto folder = std::make_shared<QTemporaryDir>(Paths::tempDir() + QStringLiteral("/tavrin-upload-XXXXXX"));
    // A null result means the folder could not be made, and uploadFiles then fails the attempt.
    return folder->isValid() ? folder : nullptr;
}

} // namespace

AddAssignmentForm::AddAssignmentForm(QWidget* parent)
    : QWidget(parent)
    , m_page(new ScrollPage(this))
    , m_courseName(new TextField(QStringLiteral("Course Name"), QStringLiteral("courseNameField")))
    , m_semester(new TextField(QStringLiteral("Semester"), QStringLiteral("semesterField")))
    , m_year(new TextField(QStringLiteral("Year"), QStringLiteral("yearField")))
    , m_name(new TextField(QStringLiteral("Your Name"), QStringLiteral("yourNameField")))
    , m_description(new TextField(QStringLiteral("Description (Optional)"), QStringLiteral("descriptionField")))
    , m_fileRows(new QVBoxLayout)
    , m_upload(new Button(QStringLiteral("Upload"), Button::Kind::Filled, QStringLiteral("uploadButton")))
    , m_overlay(new Scrim(this))
    , m_overlayText(new Label(QString(), Label::Role::BodyStrong)) {
    setObjectName(QStringLiteral("addAssignmentForm"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_page);
    fillPage();
    buildProgressOverlay();
    // Both flags start false, so this first redraw hides the overlay and enables Upload.
    redraw();
}

void AddAssignmentForm::fillPage() {
    QVBoxLayout* column = m_page->contentLayout();
    column->setSpacing(12);
    auto* heading = new Label(QStringLiteral("Add Solved Assignment"), Label::Role::Headline, m_page->content());
    heading->setObjectName(QStringLiteral("formHeading"));
    column->addWidget(heading);
    // This only hints the input method; validate checks the year for emptiness alone.
    m_year->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    for (TextField* field : {m_courseName, m_semester, m_year, m_name, m_description}) {
        field->setParent(m_page->content());
        column->addWidget(field);
    }

    auto* pick = new Button(QStringLiteral("Pick PDF Files"), Button::Kind::Tonal, QStringLiteral("pickFilesButton"),
                            m_page->content());
    pick->setIconName(QStringLiteral("attach_file"));
    connect(pick, &QAbstractButton::clicked, this, &AddAssignmentForm::pickFiles);
    column->addWidget(pick);

    m_fileRows->setSpacing(4);
    column->addLayout(m_fileRows);

    m_upload->setParent(m_page->content());
    connect(m_upload, &QAbstractButton::clicked, this, &AddAssignmentForm::uploadFiles);
    column->addWidget(m_upload);
    column->addStretch();
}

void AddAssignmentForm::buildProgressOverlay() {
    // The dimmed form under a card with the status and "Cancel".
    m_overlay->setObjectName(QStringLiteral("uploadOverlay"));
    auto* overlayLayout = new QVBoxLayout(m_overlay);
    auto* card = new Card(m_overlay);
    card->setInteractive(false);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(24, 24, 24, 16);
    cardColumn->setSpacing(16);
    cardColumn->addWidget(new Spinner(card), 0, Qt::AlignHCenter);
    m_overlayText->setParent(card);
    m_overlayText->setObjectName(QStringLiteral("uploadStatus"));
    m_overlayText->setAlignment(Qt::AlignCenter);
    cardColumn->addWidget(m_overlayText);
    auto* cancel =
        new Button(QStringLiteral("Cancel"), Button::Kind::Danger, QStringLiteral("cancelUploadButton"), card);
    connect(cancel, &QAbstractButton::clicked, this, &AddAssignmentForm::cancelUpload);
    cardColumn->addWidget(cancel, 0, Qt::AlignHCenter);
    overlayLayout->addWidget(card, 0, Qt::AlignCenter);
}

QString AddAssignmentForm::overlayText() const {
    // Empty whenever the overlay is hidden, so callers see a status only while compressing or
    // uploading.
    return m_overlay->isHidden() ? QString() : m_overlayText->text();
}

QSize AddAssignmentForm::sizeHint() const {
    // As tall as the whole form; the sheet caps it and the page scrolls the rest.
    const QSize content = m_page->content()->sizeHint();
    // The width never drops below 360. For example, content of 300 by 800 gives 360 by 802.
    return {qMax(content.width(), 360), content.height() + 2};
}

void AddAssignmentForm::pickFiles() {
    Platform::fileDialogs().pickPdfs(window(), [form = QPointer<AddAssignmentForm>(this)](const QStringList& paths) {
        // The QPointer turns null if the form was destroyed before the dialog answered. An empty
        // pick leaves the current selection as it is.
        if (!form || paths.isEmpty())
            return;
        QList<PickedFile> picked;
        for (const QString& path : paths)
            picked.append(PickedFile{QFileInfo(path).fileName(), path});
        // Each file's first bytes are read to tell a PDF: off the UI thread.
        runOffThread(
            form, [picked] { return checkUploadFiles(picked); },
            [form](const UploadCheck& check) { form->takePickedFiles(check); });
    });
}

void AddAssignmentForm::takePickedFiles(const UploadCheck& check) {
    // Replaces the selection rather than adding to it, so a second pick drops the files of the
    // first. Refused files are listed one per line in an error bar.
    m_selectedFiles = check.accepted;
    redraw();
    if (!check.refusals.isEmpty())
        MessageBar::show(this, check.refusals.join(QLatin1Char('\n')),
                         {.durationMs = 6000, .icon = QStringLiteral("error"), .background = Tokens::error});
}

void AddAssignmentForm::removeFile(int position) {
    // A queued removal whose position no longer exists, say after an earlier removal took the last
    // row, does nothing.
    if (position < 0 || position >= m_selectedFiles.size())
        return;
    m_selectedFiles.removeAt(position);
    redraw();
}

bool AddAssignmentForm::validate() {
    bool valid = true;
    // Every field is checked and marked even after one has failed, so all the missing entries show
    // at once.
    const auto check = [&valid](TextField* field, const QString& message) {
        const bool empty = field->text().isEmpty();
        field->setError(empty ? message : QString());
        valid = valid && !empty;
    };
    check(m_courseName, QStringLiteral("Please enter a course name"));
    check(m_semester, QStringLiteral("Please enter a semester"));
    check(m_year, QStringLiteral("Please enter a year"));
    check(m_name, QStringLiteral("Please enter your name"));
    return valid;
}

void AddAssignmentForm::uploadFiles() {
    // With no files picked, nothing happens and no message is shown.
    if (!validate() || m_selectedFiles.isEmpty())
        return;
    // A snapshot of the fields, so editing them while the upload runs does not change this
    // submission.
    const SolvedSubmission submission{m_courseName->text(), m_semester->text(), m_year->text(), m_name->text(),
                                      m_description->text()};
    // Each press gets a new number, which failUpload compares against the latest one.
    const int attempt = ++m_attempt;
    m_isCompressing = true;
    redraw();

    const std::shared_ptr<QTemporaryDir> folder = privateUploadFolder();
    if (!folder) {
        reportUncaught(kWhere, QStringLiteral("Could not make a private temporary folder in ") + Paths::tempDir());
        failUpload(attempt);
        return;
    }
    const QString archivePath = folder->filePath(solvedArchiveName(submission));
    // Reading the PDFs and compressing them takes a while: off the UI thread,
    // with the rest of the flow back here when it is done.
    auto* watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, archivePath, folder, attempt] {
        // An empty string from writeSolvedArchive means the archive was written.
        const QString error = watcher->result();
        watcher->deleteLater();
        if (!error.isEmpty()) {
            reportUncaught(kWhere, error);
            failUpload(attempt);
            return;
        }
        m_isCompressing = false;
        m_isUploading = true;
        redraw();
        // The folder goes once the send is done.
        uploadToTelegram(archivePath, [this, folder, attempt](bool accepted) {
            if (accepted)
                finishUpload();
            else
                failUpload(attempt);
        });
    });
    watcher->setFuture(
        QtConcurrent::run([folder, archivePath, metadata = solvedMetadataBytes(submission), files = m_selectedFiles] {
            return writeSolvedArchive(archivePath, metadata, files);
        }));
}

void AddAssignmentForm::uploadToTelegram(const QString& archivePath, std::function<void(bool)> accepted) {
    TelegramClient::sendDocument(archivePath, this, [accepted = std::move(accepted)](const HttpResponse& response) {
        // No answer at all, for example a connection error, is logged through reportUncaught. An
        // answer counts as accepted only with status 200, and any other status is logged with its
        // number.
        if (!response.hasAnswer()) {
            reportUncaught(kWhere, response.errorText);
            accepted(false);
            return;
        }
        if (response.status == 200) {
            qCInfo(lcAssignments).noquote() << QStringLiteral("File uploaded successfully");
            accepted(true);
            return;
        }
        qCWarning(lcAssignments).noquote()
            << QStringLiteral("Failed to upload file. Status code: ") + QString::number(response.status);
        accepted(false);
    });
}

void AddAssignmentForm::failUpload(int attempt) {
    // A failure of an upload the student has cancelled and started again leaves the newer one alone.
    if (attempt != m_attempt)
        return;
    m_isCompressing = false;
    m_isUploading = false;
    redraw();
    MessageBar::show(this, QStringLiteral("The upload failed. Your entries are kept; please try again."),
                     {.durationMs = 6000, .icon = QStringLiteral("error"), .background = Tokens::error});
}

void AddAssignmentForm::cancelUpload() {
    // Only leaves the overlay: the archive or the upload under way goes on,
    // and an accepted upload still finishes the form.
    m_isCompressing = false;
    m_isUploading = false;
    redraw();
}

void AddAssignmentForm::finishUpload() {
    // No attempt check here: any accepted upload clears every field, its error and the file list,
    // then emits uploaded.
    m_isUploading = false;
    for (TextField* field : {m_courseName, m_semester, m_year, m_name, m_description}) {
        field->setText(QString());
        field->setError(QString());
    }
    m_selectedFiles.clear();
    redraw();
    MessageBar::show(this, QStringLiteral("File uploaded successfully"),
                     {.icon = QStringLiteral("check_circle"), .background = Tokens::success});
    Q_EMIT uploaded();
}

void AddAssignmentForm::redraw() {
    // The rows are rebuilt from m_selectedFiles on every redraw, so each remove button captures
    // its current index.
    clearLayout(m_fileRows);
    for (qsizetype i = 0; i < m_selectedFiles.size(); ++i) {
        auto* row = new QWidget(m_page->content());
        row->setObjectName(QStringLiteral("fileRow%1").arg(i));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 0, 0, 0);
        line->addWidget(new Label(m_selectedFiles.at(i).baseName, Label::Role::Body, row), 1);
        auto* remove =
            new IconButton(QStringLiteral("close"), QStringLiteral("Remove ") + m_selectedFiles.at(i).baseName,
                           QStringLiteral("removeFileButton%1").arg(i), row);
        const int position = int(i);
        connect(remove, &QAbstractButton::clicked, this, [this, position] {
            // The row holding this button is rebuilt by the removal; finish the click first.
            QMetaObject::invokeMethod(
                this, [this, position] { removeFile(position); }, Qt::QueuedConnection);
        });
        line->addWidget(remove);
        m_fileRows->addWidget(row);
        row->show();
    }

    const bool busy = m_isCompressing || m_isUploading;
    m_upload->setEnabled(!busy);
    // The text depends only on m_isCompressing; when neither flag is set the overlay is hidden
    // anyway.
    m_overlayText->setText(m_isCompressing ? QStringLiteral("Compressing Files...")
                                           : QStringLiteral("Uploading Files..."));
    m_overlay->setVisible(busy);
    if (busy)
        m_overlay->raise();
    // The file rows change the form's size hint, so its layout must be told.
    updateGeometry();
    // The sheet holding the form fits its panel on a layout request; the form's
    // new height does not reach it through the panel's layout on its own.
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* sheet = qobject_cast<Overlay*>(ancestor)) {
            // Only the nearest Overlay ancestor is told. Posting the event lets the sheet refit
            // after the current event finishes.
            QCoreApplication::postEvent(sheet, new QEvent(QEvent::LayoutRequest));
            break;
        }
    }
}

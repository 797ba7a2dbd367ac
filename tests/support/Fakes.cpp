/*
 * Implements the recording fakes: each method appends its arguments to public lists and returns
 * the preset answer fields. FakePlatform builds one fake of each kind, keeps raw pointers, hands
 * ownership to Platform and resets the defaults on destruction, so its accessors hold only while
 * it lives.
 */
#include "support/Fakes.h"

bool RecordingLauncher::canLaunch(const QUrl& url) {
    canLaunchQueries.append(url);
    return canLaunchAnswer;
}

bool RecordingLauncher::launch(const QUrl& url) {
    launched.append(url);
    // Holds both kinds of launch in call order.
    allLaunched.append(url);
    return launchSucceeds;
}

bool RecordingLauncher::launchExternal(const QUrl& url, QString* error) {
    launchedExternal.append(url);
    allLaunched.append(url);
    // The error is written only when the launch fails and a pointer was given.
    if (!launchSucceeds && error)
        *error = refusalText;
    return launchSucceeds;
}

void RecordingShare::shareText(const QString& text, const QString& subject) {
    texts.append(text);
    subjects.append(subject);
}

void RecordingClipboard::setText(const QString& text) {
    current = text;
    history.append(text);
}

void ScriptedFileDialogs::pickImage(QWidget* parent, std::function<void(const QString& path)> done) {
    Q_UNUSED(parent);
    // The request is counted even when done is null. The answer is delivered before pickImage
    // returns.
    ++imageRequests;
    if (done)
        done(imageAnswer);
}

void ScriptedFileDialogs::pickPdfs(QWidget* parent, std::function<void(const QStringList& paths)> done) {
    Q_UNUSED(parent);
    ++pdfRequests;
    if (done)
        done(pdfAnswer);
}

bool RecordingFileOpener::openFile(const QString& path, QString* error) {
    opened.append(path);
    if (!openSucceeds && error)
        *error = refusalText;
    return openSucceeds;
}

FakePlatform::FakePlatform() {
    auto launcher = std::make_unique<RecordingLauncher>();
    auto share = std::make_unique<RecordingShare>();
    auto clipboard = std::make_unique<RecordingClipboard>();
    auto fileDialogs = std::make_unique<ScriptedFileDialogs>();
    auto fileOpener = std::make_unique<RecordingFileOpener>();
    auto notifier = std::make_unique<RecordingNotifier>();
    // The raw pointers are taken before the moves below, which leave the unique_ptrs empty.
    m_launcher = launcher.get();
    m_share = share.get();
    m_clipboard = clipboard.get();
    m_fileDialogs = fileDialogs.get();
    m_fileOpener = fileOpener.get();
    m_notifier = notifier.get();
    Platform::setLauncher(std::move(launcher));
    Platform::setShare(std::move(share));
    Platform::setClipboard(std::move(clipboard));
    Platform::setFileDialogs(std::move(fileDialogs));
    Platform::setFileOpener(std::move(fileOpener));
    Platform::setNotifier(std::move(notifier));
}

FakePlatform::~FakePlatform() {
    // Once the defaults are back in place, the accessors' pointers must no longer be used.
    Platform::resetToDefaults();
}

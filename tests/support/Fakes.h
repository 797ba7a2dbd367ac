#pragma once

#include "platform/desktop/Facilities.h"
#include "support/RecordingNotifier.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// Recording stand-ins for the desktop facilities. Install them all at once
// with FakePlatform; each records what the code under test asked for.

class RecordingLauncher final : public UrlLauncher {
public:
    bool canLaunch(const QUrl& url) override;
    bool launch(const QUrl& url) override;
    bool launchExternal(const QUrl& url, QString* error) override;

    // Answer of canLaunch and whether launch/launchExternal succeed.
    bool canLaunchAnswer = true;
    bool launchSucceeds = true;
    QString refusalText = QStringLiteral("refused by test");

    QList<QUrl> canLaunchQueries;
    QList<QUrl> launched;         // through launch()
    QList<QUrl> launchedExternal; // through launchExternal()
    // Both kinds, in call order.
    QList<QUrl> allLaunched;
};

class RecordingShare final : public ShareService {
public:
    void shareText(const QString& text, const QString& subject = {}) override;

    QStringList texts;
    QStringList subjects;
};

class RecordingClipboard final : public Clipboard {
public:
    void setText(const QString& text) override;
    QString text() override { return current; }

    QString current;
    QStringList history; // every setText, in order
};

// Answers at once (synchronously) with the preset paths and records each request.
class ScriptedFileDialogs final : public FileDialogs {
public:
    void pickImage(QWidget* parent, std::function<void(const QString& path)> done) override;
    void pickPdfs(QWidget* parent, std::function<void(const QStringList& paths)> done) override;

    QString imageAnswer;   // empty: the user cancelled
    QStringList pdfAnswer; // empty: the user cancelled
    int imageRequests = 0;
    int pdfRequests = 0;
};

class RecordingFileOpener final : public FileOpener {
public:
    bool openFile(const QString& path, QString* error) override;

    bool openSucceeds = true;
    QString refusalText = QStringLiteral("no application");
    QStringList opened;
};

// Installs a fresh fake of every facility for its lifetime and puts the desktop
// defaults back afterwards.
class FakePlatform final {
    Q_DISABLE_COPY_MOVE(FakePlatform)
public:
    FakePlatform();
    ~FakePlatform();

    RecordingLauncher& launcher() { return *m_launcher; }
    RecordingShare& share() { return *m_share; }
    RecordingClipboard& clipboard() { return *m_clipboard; }
    ScriptedFileDialogs& fileDialogs() { return *m_fileDialogs; }
    RecordingFileOpener& fileOpener() { return *m_fileOpener; }
    RecordingNotifier& notifier() { return *m_notifier; }

private:
    // Owned by Platform while installed.
    RecordingLauncher* m_launcher;
    RecordingShare* m_share;
    RecordingClipboard* m_clipboard;
    ScriptedFileDialogs* m_fileDialogs;
    RecordingFileOpener* m_fileOpener;
    RecordingNotifier* m_notifier;
};

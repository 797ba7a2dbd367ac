#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class QWidget;

// Opening addresses with the system.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // Whether some handler on this desktop can open the address.
    virtual bool canLaunch(const QUrl& url) = 0;
    // Opens with the default handler; false when the desktop refused.
    virtual bool launch(const QUrl& url) = 0;
    // Hands the address to an external application (the browser); a refusal is
    // reported in `error` and false is returned.
    virtual bool launchExternal(const QUrl& url, QString* error) = 0;
};

// The share facility for text: a desktop share dialog that copies the text or
// hands it to the e-mail client.
class ShareService {
public:
    virtual ~ShareService() = default;
    virtual void shareText(const QString& text, const QString& subject = {}) = 0;
};

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
    virtual QString text() = 0;
};

// File pickers. The answer arrives through the callback (empty when cancelled);
// no nested event loop.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual void pickImage(QWidget* parent, std::function<void(const QString& path)> done) = 0;
    virtual void pickPdfs(QWidget* parent, std::function<void(const QStringList& paths)> done) = 0;
};

// Opening a local file with its default application.
class FileOpener {
public:
    virtual ~FileOpener() = default;
    // false (with `error`) when nothing could open it.
    virtual bool openFile(const QString& path, QString* error) = 0;
};

// The registry of the desktop facilities (the notifier is in platform/Notifier.h).
// Production implementations are installed by default; tests swap in recording fakes.
namespace Platform {
UrlLauncher& launcher();
ShareService& share();
Clipboard& clipboard();
FileDialogs& fileDialogs();
FileOpener& fileOpener();

void setLauncher(std::unique_ptr<UrlLauncher> launcher);
void setShare(std::unique_ptr<ShareService> share);
void setClipboard(std::unique_ptr<Clipboard> clipboard);
void setFileDialogs(std::unique_ptr<FileDialogs> dialogs);
void setFileOpener(std::unique_ptr<FileOpener> opener);

// Drops every installed facility, the notifier included; the desktop ones are created again on next use.
void resetToDefaults();
} // namespace Platform

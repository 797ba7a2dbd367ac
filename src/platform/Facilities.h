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

struct NotificationRequest {
    int id = 0;        // replaces the notification shown earlier with the same id
    QString channelId; // e.g. "download_channel"
    QString channelName;
    QString title;
    QString body;
    enum class Urgency { Low, Normal, Critical } urgency = Urgency::Normal;
    int progress = -1;      // 0..100 shows a progress bar; -1 none
    bool alertOnce = false; // only the first showing alerts
    QString payload;
};

// Desktop notifications. Every failure is logged and swallowed.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void show(const NotificationRequest& request) = 0;
    // Called with the payload of a notification the user clicked.
    virtual void setClickHandler(std::function<void(const QString& payload)> handler) = 0;
};

// The registry of the desktop facilities. Production implementations are
// installed by default; tests swap in recording fakes.
class Platform final {
public:
    static UrlLauncher& launcher();
    static ShareService& share();
    static Clipboard& clipboard();
    static FileDialogs& fileDialogs();
    static FileOpener& fileOpener();
    static Notifier& notifier();

    static void setLauncher(std::unique_ptr<UrlLauncher> launcher);
    static void setShare(std::unique_ptr<ShareService> share);
    static void setClipboard(std::unique_ptr<Clipboard> clipboard);
    static void setFileDialogs(std::unique_ptr<FileDialogs> dialogs);
    static void setFileOpener(std::unique_ptr<FileOpener> opener);
    static void setNotifier(std::unique_ptr<Notifier> notifier);

    // Drops every installed facility; the desktop ones are created again on next use.
    static void resetToDefaults();
};

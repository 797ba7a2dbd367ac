#pragma once

#include "platform/desktop/Facilities.h"

// The facilities as the desktop provides them (QDesktopServices, xdg-open,
// the system clipboard, Qt's file dialogs). Platform installs these by default.

class DesktopUrlLauncher final : public UrlLauncher {
public:
    bool canLaunch(const QUrl& url) override;
    bool launch(const QUrl& url) override;
    bool launchExternal(const QUrl& url, QString* error) override;
};

class DesktopShareService final : public ShareService {
public:
    void shareText(const QString& text, const QString& subject = {}) override;
};

class DesktopClipboard final : public Clipboard {
public:
    void setText(const QString& text) override;
    QString text() override;
};

class DesktopFileDialogs final : public FileDialogs {
public:
    void pickImage(QWidget* parent, std::function<void(const QString& path)> done) override;
    void pickPdfs(QWidget* parent, std::function<void(const QStringList& paths)> done) override;
};

class DesktopFileOpener final : public FileOpener {
public:
    bool openFile(const QString& path, QString* error) override;
};

// A "mailto:" address with subject and body, every reserved character escaped
// so text such as "a&b=c" arrives in the mail client unchanged.
QUrl mailtoUrl(const QString& subject, const QString& body);

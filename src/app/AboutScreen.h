#pragma once

#include "platform/ui/Screen.h"

class Label;
class QVBoxLayout;

// The program's name and version, what it is for, who makes it, and the way
// to the community's Telegram group.
class AboutScreen final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutScreen)
public:
    explicit AboutScreen(QWidget* parent = nullptr);

private:
    QWidget* buildPage();
    void addHeader(QVBoxLayout* column);
    void addSections(QVBoxLayout* column);
    void addJoinUs(QVBoxLayout* column);
    void loadAppVersion();
    void launchUrl();

    QString m_versionText = QStringLiteral("Loading...");
    Label* m_version;
};

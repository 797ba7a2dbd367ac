#pragma once

#include "platform/ui/Drawer.h"
#include "platform/ui/Screen.h"

#include <QPointer>

class BottomNavigationBar;
class NavigationRail;
class QVBoxLayout;
class TitleBar;

// The hub of a generation: four destinations (Home, Updates, Downloads,
// Profile) behind a navigation rail on wide windows or a bottom bar on narrow
// ones, the home content with its cards and option sections, and the drawer.
class HomePage final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomePage)
public:
    explicit HomePage(QWidget* parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    bool isRailShown() const { return m_railShown; }
    // The width beside the rail (or the whole body width below the breakpoint).
    int contentAreaWidth() const;
    // The shown destination's widget (the home content for index 0).
    QWidget* currentDestination() const { return m_destination; }
    Drawer* drawer() const { return m_drawer; }

    void openDrawer();

    // The shown destination (Downloads in selection mode) may take the back action for itself.
    bool handleBackRequest() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTitleBar(TitleBar* bar);
    QWidget* buildBody();
    void updateLayoutMode();
    void showDestination();
    QWidget* buildHomeContent();
    QWidget* buildBanner();
    QWidget* buildSquareCards();
    QWidget* buildAiCard();
    QWidget* buildSection(int sectionIndex);
    QWidget* buildDrawerHeader();

    void navigateToWebView(const QString& title, const QString& address);
    void launchUrl(const QString& address);
    void launchTelegramURL();

    QWidget* m_body = nullptr;
    NavigationRail* m_rail = nullptr;
    BottomNavigationBar* m_bottomBar = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QPointer<QWidget> m_destination;
    QPointer<Drawer> m_drawer;
    int m_selectedIndex = 0;
    bool m_railShown = true;
    bool m_modeKnown = false;
};

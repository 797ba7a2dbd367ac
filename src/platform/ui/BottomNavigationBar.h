#pragma once

#include "platform/ui/NavigationBase.h"

// The narrow-window navigation: a rounded indigo bar inset from the window edges,
// white icons and labels, the selected one on a lighter pill. Same API as
// NavigationRail. MessageBar keeps above it.
class BottomNavigationBar final : public NavigationBase {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BottomNavigationBar)
public:
    explicit BottomNavigationBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

#pragma once

#include "platform/ui/NavigationBase.h"

// The wide-window navigation: an 80 px column of destinations, icons with labels
// always shown, the selected one inside a rounded indicator.
class NavigationRail final : public NavigationBase {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NavigationRail)
public:
    explicit NavigationRail(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

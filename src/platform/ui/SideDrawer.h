#pragma once

#include "platform/ui/Overlay.h"

// A full-height panel that slides in from one side of the window over a scrim:
// 304 px wide, always leaving 56 px of scrim. Subclasses fill panel().
class SideDrawer : public Overlay {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SideDrawer)
public:
    enum class Edge { Start, End };

    static constexpr int panelWidth = 304;

protected:
    SideDrawer(Edge edge, QWidget* anyWidgetInWindow);

    QWidget* panel() const { return m_panel; }

    void layoutPanel() override;
    QRect panelRect() const override;
    void setProgress(qreal progress) override;

private:
    Edge m_edge;
    QWidget* m_panel;
};

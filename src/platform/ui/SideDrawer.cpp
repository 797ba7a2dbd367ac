/*
 * Slides the drawer panel by the overlay's progress: at 0 the panel lies wholly past its edge, at
 * 1 wholly inside, and layoutPanel sizes it and then re-places it at the current progress.
 */
#include "platform/ui/SideDrawer.h"

SideDrawer::SideDrawer(Edge edge, QWidget* anyWidgetInWindow)
    : Overlay(anyWidgetInWindow)
    , m_edge(edge)
    , m_panel(new QWidget(this)) {
    m_panel->setObjectName(QStringLiteral("drawerPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
}

void SideDrawer::layoutPanel() {
    // In a 300 px window the panel is min(304, 300 - 56) = 244 px wide.
    m_panel->resize(qMin(panelWidth, width() - 56), height());
    setProgress(progress());
}

QRect SideDrawer::panelRect() const {
    return m_panel->geometry();
}

void SideDrawer::setProgress(qreal progress) {
    if (m_edge == Edge::Start)
        m_panel->move(-int(m_panel->width() * (1 - progress)), 0);
    else
        m_panel->move(width() - int(m_panel->width() * progress), 0);
    Overlay::setProgress(progress);
}

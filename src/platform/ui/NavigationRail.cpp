/*
 * A vertical NavigationBase at the fixed rail width that fills its height and paints the surface
 * colour with a faint line on its right edge.
 */
#include "platform/ui/NavigationRail.h"

#include <QPainter>

#include "platform/ui/Tokens.h"

NavigationRail::NavigationRail(QWidget* parent)
    : NavigationBase(QBoxLayout::TopToBottom, DestinationButton::Style::Rail, parent) {
    setObjectName(QStringLiteral("navigationRail"));
    setFixedWidth(Tokens::railWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    destinationLayout()->setContentsMargins(0, 12, 0, 12);
    destinationLayout()->setSpacing(4);
    // The trailing stretch keeps the destinations at the top, because addDestination inserts
    // before it.
    destinationLayout()->addStretch(1);
}

void NavigationRail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Tokens::surface);
    painter.fillRect(QRect(width() - 1, 0, 1, height()), QColor(0, 0, 0, 18));
}

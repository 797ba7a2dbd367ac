/*
 * Lays the destination buttons out in a row and paints the floating bar behind them: a few faint,
 * offset rounded rectangles as a shadow, then the rounded primary-coloured body.
 */
#include "platform/ui/BottomNavigationBar.h"

#include <QPainter>

#include "platform/ui/Tokens.h"

namespace {
// The bar floats this far from the window's edges.
constexpr int inset = 12;
} // namespace

BottomNavigationBar::BottomNavigationBar(QWidget* parent)
    : NavigationBase(QBoxLayout::LeftToRight, DestinationButton::Style::Bar, parent) {
    setObjectName(QStringLiteral("bottomNavigationBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // 88 px: the 60 px destinations plus the layout's 10 px top and 18 px bottom margins set
    // below.
    setFixedHeight(60 + 12 + inset + 4);
    destinationLayout()->setContentsMargins(inset + 8, 6 + 4, inset + 8, inset + 6);
    destinationLayout()->setSpacing(4);
}

void BottomNavigationBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = QRectF(rect()).adjusted(inset, 4, -inset, -inset);
    painter.setPen(Qt::NoPen);
    // Rings i = 1..4 grow by i px and sit 2 px lower, with alpha 13, 10, 7 and 4, so the outermost
    // ring is the faintest.
    for (int i = 1; i <= 4; ++i) {
        painter.setBrush(QColor(0, 0, 0, 16 - 3 * i));
        painter.drawRoundedRect(bar.adjusted(-i, -i + 2, i, i + 2), 24 + i, 24 + i);
    }
    painter.setBrush(Tokens::primary);
    painter.drawRoundedRect(bar, 24, 24);
}

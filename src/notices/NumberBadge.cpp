/*
 * Draws a fixed 36 by 36 px disc in the primary colour with its number centred, and gives the
 * number as the widget's accessible name.
 */
#include "NumberBadge.h"

#include "platform/ui/Theme.h"
#include "platform/ui/Tokens.h"

#include <QPainter>

NumberBadge::NumberBadge(int number, QWidget* parent)
    : QWidget(parent)
    , m_number(number) {
    setObjectName(QStringLiteral("numberBadge"));
    setAccessibleName(QString::number(number));
    setFixedSize(sizeHint());
}

QSize NumberBadge::sizeHint() const {
    return {36, 36};
}

void NumberBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Tokens::primary);
    painter.drawEllipse(rect());
    painter.setPen(Tokens::textOnPrimary);
    // Numbers of three or more digits drop from 14 to 11 pt so they fit inside the disc.
    painter.setFont(Theme::font(m_number >= 100 ? 11 : 14, QFont::Medium));
    painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
}

/*
 * Paints one icon glyph centred in a fixed-size widget, optionally over a filled circle. Each
 * setter stores its value and repaints; size changes also call updateGeometry, so layouts pick up
 * the new size hint.
 */
#include "platform/ui/IconLabel.h"

#include <QPainter>

#include "platform/ui/Icon.h"

IconLabel::IconLabel(const QString& name, int size, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_size(size)
    , m_color(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IconLabel::setIconName(const QString& name) {
    m_name = name;
    update();
}

void IconLabel::setColor(const QColor& color) {
    m_color = color;
    update();
}

void IconLabel::setIconSize(int size) {
    m_size = size;
    updateGeometry();
    update();
}

void IconLabel::setCircle(const QColor& fill, int diameter) {
    m_circle = fill;
    m_circleDiameter = diameter;
    updateGeometry();
    update();
}

QSize IconLabel::sizeHint() const {
    // The circle only counts once a valid colour has been set. A 24 px glyph in a 40 px circle
    // gives a 40x40 hint.
    const int side = m_circle.isValid() ? qMax(m_size, m_circleDiameter) : m_size;
    return {side, side};
}

void IconLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // A zero diameter draws no circle even when a colour is set.
    if (m_circle.isValid() && m_circleDiameter > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_circle);
        painter.drawEllipse(centre, m_circleDiameter / 2.0, m_circleDiameter / 2.0);
    }
    const QRectF glyph(centre.x() - m_size / 2.0, centre.y() - m_size / 2.0, m_size, m_size);
    // Disabled widgets pass QIcon::Disabled, so the engine draws the glyph faded.
    Icon::icon(m_name, m_color)
        .paint(&painter, glyph.toRect(), Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

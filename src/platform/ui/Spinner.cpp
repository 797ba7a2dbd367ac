/*
 * Draws an indeterminate progress arc driven by a looping animation that runs the phase from 0 to
 * 1 every 1400 ms. Each value change stores the phase and schedules a repaint, and paintEvent
 * derives the arc's start and length from it. The animation runs only between showEvent and
 * hideEvent.
 */
#include "platform/ui/Spinner.h"

#include <QPainter>
#include <QVariantAnimation>
#include <QtMath>

Spinner::Spinner(QWidget* parent, int diameter)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("spinner"));
    setAccessibleName(QStringLiteral("Loading"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(1400);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_phase = value.toReal();
        update();
    });
}

void Spinner::setDiameter(int diameter) {
    m_diameter = diameter;
    updateGeometry();
    update();
}

void Spinner::setColor(const QColor& color) {
    m_color = color;
    update();
}

QSize Spinner::sizeHint() const {
    return {m_diameter, m_diameter};
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At the default 40 px diameter the pen is 4 px. The square shrinks by one stroke because the
    // pen is centred on the arc, so a 40×40 widget draws on a 36 px square at (2, 2).
    const qreal stroke = qMax(2.0, m_diameter / 10.0);
    const qreal side = qMin(width(), height()) - stroke;
    const QRectF arc((width() - side) / 2, (height() - side) / 2, side, side);
    // The arc grows and shrinks while the whole turns: the Material indeterminate motion.
    const qreal swing = (1 - qCos(m_phase * 2 * M_PI)) / 2; // 0..1..0
    const qreal span = 20 + 250 * swing;
    // Phase 1 gives 720 degrees, two whole turns, with swing 0, which matches phase 0, so each
    // loop restarts without a jump. At phase 0.5 the arc starts at 480 and spans 270.
    const qreal start = m_phase * 720 + swing * 120;
    QPen pen(m_color, stroke, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    // drawArc takes sixteenths of a degree and turns counter-clockwise for positive values, so the
    // negations make the arc run clockwise.
    painter.drawArc(arc, int(-start * 16), int(-span * 16));
}

void Spinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_animation->start();
}

void Spinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_animation->stop();
}

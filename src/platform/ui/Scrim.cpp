/*
 * A child that fills its parent and paints the scrim colour at alpha opacity times level. Its
 * filter on the parent copies the parent's rect on every resize.
 */
#include "platform/ui/Scrim.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

Scrim::Scrim(QWidget* parent, qreal opacity, Input input)
    : QWidget(parent)
    , m_opacity(opacity) {
    // Only pass-through scrims let mouse events reach what lies below.
    setAttribute(Qt::WA_TransparentForMouseEvents, input == Input::PassThrough);
    setGeometry(parent->rect());
    parent->installEventFilter(this);
}

void Scrim::setLevel(qreal level) {
    m_level = level;
    update();
}

bool Scrim::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void Scrim::paintEvent(QPaintEvent*) {
    QColor colour = Tokens::scrim;
    // With opacity 0.4 and level 0.5 the alpha is int(51.0) = 51.
    colour.setAlpha(int(m_opacity * 255 * m_level));
    QPainter(this).fillRect(rect(), colour);
}

void Scrim::mousePressEvent(QMouseEvent* event) {
    // Accepting the event stops it propagating to the parent, so widgets under a blocking scrim
    // get no clicks.
    event->accept();
}

void Scrim::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void Scrim::wheelEvent(QWheelEvent* event) {
    event->accept();
}

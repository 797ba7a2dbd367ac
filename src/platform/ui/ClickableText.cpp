/*
 * Paints a string in caller-given colours and flags. A left-button release, Enter, Return, Space
 * and a reader's press action all go through activate, which runs the stored callback only while
 * the widget is enabled.
 */
#include "platform/ui/ClickableText.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/ui/Accessibility.h"

ClickableText::ClickableText(const QString& text, const QColor& textColor, const QColor& focusColor,
                             std::function<void()> onClick, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_textColor(textColor)
    , m_focusColor(focusColor)
    , m_onClick(std::move(onClick)) {
    Accessibility::setRole(this, QAccessible::Link);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(text);
}

void ClickableText::activate() {
    if (isEnabled())
        m_onClick();
}

void ClickableText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(m_textColor);
    // setTextFlags does not call update, so new flags show on the next repaint.
    painter.drawText(rect(), m_flags, m_text);
    if (hasFocus()) {
        painter.setPen(QPen(m_focusColor, 2));
        // Inset by 1 px so the 2 px pen stays within the widget.
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void ClickableText::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left-button release inside the widget activates it; releasing outside does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        activate();
}

void ClickableText::keyPressEvent(QKeyEvent* event) {
    // Other keys go on to QWidget, so Tab and other keys keep their usual handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        activate();
    else
        QWidget::keyPressEvent(event);
}

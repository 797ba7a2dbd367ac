#include "platform/ui/ClickableText.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

ClickableText::ClickableText(const QString& text, const QColor& textColor, const QColor& focusColor,
                             std::function<void()> onClick, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_textColor(textColor)
    , m_focusColor(focusColor)
    , m_onClick(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void ClickableText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(m_textColor);
    painter.drawText(rect(), m_flags, m_text);
    if (hasFocus()) {
        painter.setPen(QPen(m_focusColor, 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void ClickableText::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onClick();
}

void ClickableText::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        m_onClick();
    else
        QWidget::keyPressEvent(event);
}

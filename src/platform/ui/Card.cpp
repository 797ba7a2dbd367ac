/*
 * Draws a rounded card and turns mouse, key and focus events into clicked and longPressed. The
 * static part (shadow, fill or gradient, right stripe) is drawn into a pixmap keyed by size, pixel
 * ratio and colours. Hover, press and the focus ring are painted over it on each paint. A
 * single-shot timer started on a press emits longPressed, and the flag it sets stops the later
 * release from also emitting clicked. setInteractive switches focus, cursor and reader role
 * together.
 */
#include "platform/ui/Card.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTimer>

#include "platform/ui/Accessibility.h"
#include "platform/ui/Picture.h"
#include "platform/ui/Tokens.h"

namespace {
// Room around the body for the soft shadow (left, top, right, bottom).
constexpr QMargins shadowMargins{2, 1, 2, 3};

QRectF bodyWithin(const QRect& cardRect) {
    // A 200×100 card gives a body at (2, 1), 196×96.
    return QRectF(cardRect).marginsRemoved(QMarginsF(shadowMargins));
}
} // namespace

Card::Card(QWidget* parent)
    : QWidget(parent)
    , m_color(Tokens::surface)
    , m_longPress(new QTimer(this)) {
    Accessibility::setRole(this, QAccessible::Button);
    // With contents margins equal to the shadow room, a layout set on the card keeps its children
    // over the body.
    setContentsMargins(shadowMargins);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(500);
    // The hold outlasted the interval: mark it fired so the release emits no click, drop the
    // pressed look, then emit.
    connect(m_longPress, &QTimer::timeout, this, [this] {
        m_longPressFired = true;
        m_pressed = false;
        update();
        Q_EMIT longPressed();
    });
}

void Card::setColor(const QColor& color) {
    m_color = color;
    update();
}

void Card::setGradient(const QColor& from, const QColor& to) {
    m_gradientFrom = from;
    m_gradientTo = to;
    update();
}

void Card::setStripe(const QColor& color, int width) {
    m_stripe = color;
    m_stripeWidth = width;
    update();
}

void Card::setInteractive(bool interactive) {
    m_interactive = interactive;
    setFocusPolicy(interactive ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
    Accessibility::setRole(this, interactive ? QAccessible::Button : QAccessible::Grouping);
    // Switching interactivity off clears the hover and pressed looks and cancels a pending long
    // press, so none of them outlives the change.
    if (!interactive) {
        m_pressed = m_hovered = false;
        m_longPress->stop();
    }
    update();
}

void Card::setElevated(bool elevated) {
    m_elevated = elevated;
    update();
}

void Card::setLongPressInterval(int ms) {
    m_longPress->setInterval(ms);
}

int Card::longPressInterval() const {
    return m_longPress->interval();
}

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The cached surface goes down first; the state overlays are drawn over it.
    painter.drawPixmap(0, 0, surface());
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = bodyWithin(rect());
    const qreal radius = Tokens::cardRadius;
    QPainterPath shape;
    shape.addRoundedRect(body, radius, radius);
    painter.setPen(Qt::NoPen);

    if (m_interactive && (m_pressed || m_hovered)) {
        // A white wash on dark or gradient cards, a primary tint on light ones. Pressed (14 %) is
        // stronger than hover (6 %).
        const bool dark = m_color.lightnessF() < 0.5 || m_gradientFrom.isValid();
        QColor state = dark ? QColor(255, 255, 255) : Tokens::primary;
        state.setAlphaF(m_pressed ? 0.14f : 0.06f);
        painter.setBrush(state);
        painter.drawPath(shape);
    }

    // Only focus that did not come from the mouse draws the ring; a mouse press also clears
    // m_keyboardFocus.
    if (m_interactive && hasFocus() && m_keyboardFocus) {
        // Two tones, dark outside and white inside, so the ring stands out on white pages and on
        // every coloured card alike.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Tokens::primaryDark, 2));
        // The outer ring is 1 px in and the inner one 3 px in, each radius reduced by the same
        // amount so the rings stay concentric with the body.
        painter.drawRoundedRect(body.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
        painter.setPen(QPen(Qt::white, 2));
        painter.drawRoundedRect(body.adjusted(3, 3, -3, -3), radius - 3, radius - 3);
    }
}

QPixmap Card::surface() const {
    // Antialiased rounded shapes the size of a card take a millisecond or more each, and a list
    // repaints a screenful of cards that mostly look alike.
    const qreal ratio = devicePixelRatioF();
    // Hover, press and focus are left out because they are painted live. Invalid colours enter as
    // 0, and the stripe width counts only when a stripe shows, so cards that look alike produce
    // the same key.
    const QString key = QStringLiteral("tavrin-card:%1x%2@%3:%4:%5:%6:%7:%8:%9")
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(m_color.rgba(), 0, 16)
                            .arg(m_gradientFrom.isValid() ? m_gradientFrom.rgba() : 0, 0, 16)
                            .arg(m_gradientTo.isValid() ? m_gradientTo.rgba() : 0, 0, 16)
                            .arg(m_stripe.isValid() ? m_stripe.rgba() : 0, 0, 16)
                            .arg(m_stripe.isValid() ? m_stripeWidth : 0)
                            .arg(m_elevated ? 1 : 0);
    return Picture::cached(key, [this, ratio] {
        return Picture::drawn(size(), ratio, [this](QPainter& painter) { paintSurface(painter, bodyWithin(rect())); });
    });
}

void Card::paintSurface(QPainter& painter, const QRectF& body) const {
    const qreal radius = Tokens::cardRadius;
    if (m_elevated) {
        // A soft, short shadow: a few widening translucent outlines below the body.
        painter.setPen(Qt::NoPen);
        // Three layers fade from alpha 22 to 12 to 6. They widen sideways by 0, 0.8 and 1.6 px and
        // reach 1.2, 2.0 and 2.8 px below the body. Their tops sit lower than the body's, so the
        // shadow shows mostly underneath.
        const int alphas[] = {22, 12, 6};
        for (int i = 0; i < 3; ++i) {
            const qreal grow = i * 0.8;
            painter.setBrush(QColor(0, 0, 0, alphas[i]));
            painter.drawRoundedRect(body.adjusted(-grow, 0.6 + i * 0.5, grow, 1.2 + i * 0.8), radius + grow,
                                    radius + grow);
        }
    }

    QPainterPath shape;
    shape.addRoundedRect(body, radius, radius);
    painter.setPen(Qt::NoPen);
    // A gradient needs both colours valid; otherwise m_color fills the body.
    if (m_gradientFrom.isValid() && m_gradientTo.isValid()) {
        QLinearGradient gradient(body.topLeft(), body.bottomRight());
        gradient.setColorAt(0, m_gradientFrom);
        gradient.setColorAt(1, m_gradientTo);
        painter.setBrush(gradient);
    } else {
        painter.setBrush(m_color);
    }
    painter.drawPath(shape);

    if (m_stripe.isValid() && m_stripeWidth > 0) {
        painter.save();
        // Clipping to the rounded shape makes the stripe follow the right-hand corners; save and
        // restore undo the clip.
        painter.setClipPath(shape);
        // A body whose right edge is at 198 with a 6 px stripe fills x 192 to 198 over the body's
        // full height.
        painter.fillRect(QRectF(body.right() - m_stripeWidth, body.top(), m_stripeWidth, body.height()), m_stripe);
        painter.restore();
    }
}

void Card::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void Card::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}

void Card::mousePressEvent(QMouseEvent* event) {
    if (!m_interactive || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A mouse press hides the keyboard focus ring and rearms the long press.
    m_pressed = true;
    m_longPressFired = false;
    m_keyboardFocus = false;
    m_longPress->start();
    update();
    event->accept();
}

void Card::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_interactive || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const bool wasPressed = m_pressed;
    m_pressed = false;
    m_longPress->stop();
    update();
    // A click needs a press that began here, no fired long press and a release inside the card.
    // Moving out while pressed has already cleared m_pressed.
    if (wasPressed && !m_longPressFired && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    // Reset so the next press starts clean.
    m_longPressFired = false;
}

void Card::mouseMoveEvent(QMouseEvent* event) {
    // Leaving the card while pressed cancels both the click and the long press.
    if (m_pressed && !rect().contains(event->position().toPoint())) {
        m_pressed = false;
        m_longPress->stop();
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void Card::keyPressEvent(QKeyEvent* event) {
    // Auto-repeats are skipped, so holding the key emits one click.
    if (m_interactive && !event->isAutoRepeat() &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        event->accept();
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Card::activate() {
    // Keys, clicks and a reader's press action all end here; disabled or non-interactive cards
    // emit nothing.
    if (m_interactive && isEnabled())
        Q_EMIT clicked();
}

// A right click or the menu key emits longPressed at once, cancelling any pending timer and the
// pressed look.
void Card::contextMenuEvent(QContextMenuEvent* event) {
    if (!m_interactive) {
        event->ignore();
        return;
    }
    event->accept();
    m_longPress->stop();
    m_pressed = false;
    update();
    Q_EMIT longPressed();
}

void Card::focusInEvent(QFocusEvent* event) {
    // Any reason other than the mouse shows the ring: Tab, a shortcut or a programmatic setFocus.
    m_keyboardFocus = event->reason() != Qt::MouseFocusReason;
    QWidget::focusInEvent(event);
    update();
}

void Card::focusOutEvent(QFocusEvent* event) {
    m_keyboardFocus = false;
    QWidget::focusOutEvent(event);
    update();
}

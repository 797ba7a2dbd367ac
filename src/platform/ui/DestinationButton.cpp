/*
 * Paints a navigation destination, an icon over a label, in one of two styles: rail, with dark
 * indigo on a light surface, or bar, with white on the coloured bar. A paint draws a pill behind
 * the icon when the button is selected, hovered or pressed, and a ring round it only for keyboard
 * focus. It then draws the tinted icon centred on the pill and the label, elided, below it.
 * setSelected also passes the selection to screen readers.
 */
#include "platform/ui/DestinationButton.h"

#include <QFocusEvent>
#include <QPainter>

#include "platform/ui/Accessibility.h"
#include "platform/ui/Icon.h"
#include "platform/ui/Mnemonic.h"
#include "platform/ui/Theme.h"
#include "platform/ui/Tokens.h"

DestinationButton::DestinationButton(const QString& iconName, const QString& label, Style style, QWidget* parent)
    : QAbstractButton(parent)
    , m_iconName(iconName)
    , m_label(label)
    , m_style(style) {
    // Role and initial unselected state are set here, before the button can be shown.
    Accessibility::setRole(this, QAccessible::PageTab);
    // The label is painted from m_label; text() holds the escaped copy so "&" creates no shortcut.
    setText(escapeMnemonic(label));
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    Accessibility::setSelected(this, false);
    if (style == Style::Bar)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DestinationButton::setSelected(bool selected) {
    m_selected = selected;
    Accessibility::setSelected(this, selected);
    update();
}

QSize DestinationButton::sizeHint() const {
    // A bar button's 60 px height matches the bar's destination row.
    return m_style == Style::Rail ? QSize(80, 72) : QSize(72, 60);
}

QSize DestinationButton::minimumSizeHint() const {
    return m_style == Style::Rail ? QSize(80, 64) : QSize(56, 60);
}

void DestinationButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rail = m_style == Style::Rail;
    // The pill is centred across the button: a 90 px wide bar button gets x 15 to 75 and y 5 to
    // 37.
    const QSizeF pill(rail ? 56 : 60, 32);
    const qreal top = rail ? 6 : 5;
    const QRectF indicator(width() / 2.0 - pill.width() / 2, top, pill.width(), pill.height());

    painter.setPen(Qt::NoPen);
    if (m_selected) {
        // Selected takes precedence over hover and press; rail uses light indigo, the bar
        // translucent white.
        painter.setBrush(rail ? Tokens::indigo100 : QColor(255, 255, 255, 60));
        painter.drawRoundedRect(indicator, 16, 16);
    } else if (m_hovered || isDown()) {
        // Pressed is about twice the hover alpha: 40 against 20 on the rail, 46 against 26 on the
        // bar.
        painter.setBrush(rail ? QColor(0x3F, 0x51, 0xB5, isDown() ? 40 : 20)
                              : QColor(255, 255, 255, isDown() ? 46 : 26));
        painter.drawRoundedRect(indicator, 16, 16);
    }
    if (hasFocus() && m_keyboardFocus) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(rail ? Tokens::primaryDark : QColor(Qt::white), 2));
        // The ring sits 2 px outside the pill, with radius 18 so it stays concentric with the
        // pill's 16.
        painter.drawRoundedRect(indicator.adjusted(-2, -2, 2, 2), 18, 18);
        painter.setPen(Qt::NoPen);
    }

    QColor iconColor;
    QColor textColor;
    if (rail) {
        iconColor = m_selected ? Tokens::primaryDark : QColor(0x49, 0x45, 0x4F);
        textColor = m_selected ? Tokens::primaryDark : QColor(0x49, 0x45, 0x4F);
    } else {
        iconColor = Qt::white;
        textColor = m_selected ? QColor(Qt::white) : QColor(255, 255, 255, 215);
    }
    // A 24 px icon centred on the pill: a pill centred at (45, 21) gives the rect (33, 9, 24, 24).
    const QRect iconRect(int(indicator.center().x()) - 12, int(indicator.center().y()) - 12, 24, 24);
    Icon::icon(m_iconName, iconColor).paint(&painter, iconRect);

    painter.setPen(textColor);
    painter.setFont(Theme::font(12, m_selected ? QFont::Bold : QFont::Medium));
    // The label starts 4 px below the pill, with 2 px side margins and 18 px height. On the bar
    // that is y 41 to 59, inside the 60 px button; longer labels are elided at the right.
    const QRectF textRect(2, indicator.bottom() + 4, width() - 4, 18);
    const QString shown = painter.fontMetrics().elidedText(m_label, Qt::ElideRight, int(textRect.width()));
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, shown);
}

void DestinationButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void DestinationButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void DestinationButton::focusInEvent(QFocusEvent* event) {
    // Only Tab, Backtab or a shortcut shows the ring; mouse or programmatic focus does not.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

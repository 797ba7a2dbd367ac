/*
 * Paints a button that is either a round icon button or an extended one with a label beside the
 * icon, with a soft drawn shadow around its body. It installs an event filter on its parent and
 * moves itself to the parent's bottom-right corner on every parent resize or child addition,
 * raising itself above its siblings each time. Changing the label resizes and repositions it.
 */
#include "platform/ui/FloatingActionButton.h"

#include <QEvent>
#include <QPainter>

#include "platform/ui/Icon.h"
#include "platform/ui/Mnemonic.h"
#include "platform/ui/Theme.h"
#include "platform/ui/Tokens.h"

FloatingActionButton::FloatingActionButton(const QString& iconName, const QString& accessibleName,
                                           const QString& objectName, QWidget* parent)
    : QAbstractButton(parent)
    , m_iconName(iconName) {
    setObjectName(objectName);
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // Without a parent nothing is watched, and reposition also returns early, so the button stays
    // wherever it was put.
    if (parent)
        parent->installEventFilter(this);
    resize(sizeHint());
    reposition();
}

void FloatingActionButton::setLabel(const QString& label) {
    m_label = label;
    setText(escapeMnemonic(label));
    resize(sizeHint());
    reposition();
    update();
}

QSize FloatingActionButton::sizeHint() const {
    // The 8 px covers the shadow rim: 4 px on the left and right, and 2 px above and 6 px below
    // (see the body inset in paintEvent).
    const int shadow = 8;
    if (m_label.isEmpty())
        return {56 + shadow, 56 + shadow};
    const QFontMetrics metrics(Theme::font(14, QFont::Medium));
    // Left padding 16, icon 24, gap 12, the text, right padding 20, then the shadow. A label 60 px
    // wide gives 140x64.
    return {16 + 24 + 12 + metrics.horizontalAdvance(m_label) + 20 + shadow, 56 + shadow};
}

void FloatingActionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The body is inset by the shadow rim, so a round button's 64x64 widget has a 56x56 body.
    const QRectF body = QRectF(rect()).adjusted(4, 2, -4, -6);
    painter.setPen(Qt::NoPen);
    // Four rings, each one px wider and shifted 2 px down, with alpha 16, 12, 8 and 4, build a
    // soft shadow that falls below the body.
    for (int i = 1; i <= 4; ++i) {
        painter.setBrush(QColor(0, 0, 0, 20 - 4 * i));
        painter.drawRoundedRect(body.adjusted(-i, -i + 2, i, i + 2), 16 + i, 16 + i);
    }
    QColor fill = isDown() ? Tokens::primaryDark : (m_hovered ? QColor(0x4A, 0x5C, 0xC0) : Tokens::primary);
    painter.setBrush(fill);
    painter.drawRoundedRect(body, 16, 16);
    if (hasFocus()) {
        painter.setPen(QPen(Tokens::primaryDark, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(body.adjusted(-1, -1, 1, 1), 17, 17);
    }
    // With no label the 24 px icon sits at the body's centre; with a label it sits 16 px from the
    // body's left edge, matching the width computed in sizeHint.
    const QRect iconRect = m_label.isEmpty() ? QRect(int(body.center().x()) - 12, int(body.center().y()) - 12, 24, 24)
                                             : QRect(int(body.left()) + 16, int(body.center().y()) - 12, 24, 24);
    Icon::icon(m_iconName, Qt::white).paint(&painter, iconRect);
    if (!m_label.isEmpty()) {
        painter.setPen(Qt::white);
        painter.setFont(Theme::font(14, QFont::Medium));
        painter.drawText(body.adjusted(16 + 24 + 12, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_label);
    }
}

bool FloatingActionButton::eventFilter(QObject* watched, QEvent* event) {
    // ChildAdded is watched as well as Resize because the raise in reposition keeps the button
    // above children added after it.
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        reposition();
    return QAbstractButton::eventFilter(watched, event);
}

void FloatingActionButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void FloatingActionButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void FloatingActionButton::reposition() {
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    // 16 px from the edges, measured to the body (the shadow rim is 4 px).
    move(parent->width() - width() - 12, parent->height() - height() - 10);
    raise();
}

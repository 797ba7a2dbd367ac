/*
 * Configures a QToolButton as a fixed 40x40 icon-only button whose icon is an Icon glyph of a
 * chosen name and colour. Changing the name or colour rebuilds the icon through refresh. Two
 * dynamic properties, filled and onColor, drive the stylesheet, and the style is re-polished
 * whenever one of them changes so the new look takes effect.
 */
#include "platform/ui/IconButton.h"

#include <QKeyEvent>
#include <QStyle>

#include "platform/ui/Icon.h"

IconButton::IconButton(const QString& iconName, const QString& accessibleName, const QString& objectName,
                       QWidget* parent, const QColor& color)
    : QToolButton(parent)
    , m_iconName(iconName)
    , m_color(color) {
    setObjectName(objectName);
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(40, 40);
    setIconSize({Tokens::iconSize, Tokens::iconSize});
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    refresh();
}

void IconButton::setIconName(const QString& iconName) {
    m_iconName = iconName;
    refresh();
}

void IconButton::setColor(const QColor& color) {
    m_color = color;
    refresh();
}

void IconButton::setFilled(bool filled) {
    setProperty("filled", filled);
    // Stylesheet rules that match on a property are only re-evaluated after unpolish and polish.
    style()->unpolish(this);
    style()->polish(this);
}

void IconButton::refresh() {
    setIcon(Icon::icon(m_iconName, m_color));
    // Light glyphs sit on coloured bars: their hover circle is light too.
    const bool onColor = m_color.lightnessF() > 0.8;
    // Re-polishing is skipped when the flag is unchanged, so a plain icon-name change costs no
    // style refresh.
    if (property("onColor").toBool() != onColor) {
        setProperty("onColor", onColor);
        style()->unpolish(this);
        style()->polish(this);
    }
}

void IconButton::keyPressEvent(QKeyEvent* event) {
    // Auto-repeat is ignored, so holding Return clicks once; animateClick shows the pressed look
    // briefly and then emits clicked.
    if (!event->isAutoRepeat() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        animateClick();
        return;
    }
    QToolButton::keyPressEvent(event);
}

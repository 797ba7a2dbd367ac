#include "platform/ui/Screen.h"

#include <QStyle>

#include "platform/ui/Navigator.h"
#include "platform/ui/Theme.h"

Screen::Screen(QWidget* parent)
    : QWidget(parent) {
    // Lets the stylesheet paint the page background (white, or lavender on request).
    setAttribute(Qt::WA_StyledBackground);
    setProperty("surface", QStringLiteral("white"));
}

Navigator* Screen::navigator() const {
    Navigator* navigator = Navigator::of(this);
    return navigator && navigator->indexOf(this) >= 0 ? navigator : nullptr;
}

void Screen::setBackground(Background background) {
    Theme::setSurface(this, background == Background::Lavender ? Theme::Surface::Lavender : Theme::Surface::White);
}

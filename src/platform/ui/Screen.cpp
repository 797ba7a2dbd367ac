#include "platform/ui/Screen.h"

#include <QStyle>

#include <utility>

#include "platform/ui/Navigator.h"
#include "platform/ui/Theme.h"

namespace {
// Screens are built on the UI thread only.
QWidget* newScreenParent = nullptr;
} // namespace

NewScreenParent::NewScreenParent(QWidget* parent)
    : m_previous(std::exchange(newScreenParent, parent)) {}

NewScreenParent::~NewScreenParent() {
    newScreenParent = m_previous;
}

QWidget* NewScreenParent::take() {
    return std::exchange(newScreenParent, nullptr);
}

Screen::Screen(QWidget* parent)
    : QWidget(parent ? parent : NewScreenParent::take()) {
    // Lets the stylesheet paint the page background (white, or lavender on request).
    setAttribute(Qt::WA_StyledBackground);
    setProperty("surface", QStringLiteral("white"));
}

Navigator* Screen::navigator() const {
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return nullptr;
    // A screen shown inside another (a home destination) belongs to the stack its outer screen is on.
    for (const QWidget* w = this; w && w != navigator; w = w->parentWidget())
        if (auto* screen = qobject_cast<const Screen*>(w); screen && navigator->indexOf(screen) >= 0)
            return navigator;
    return nullptr;
}

void Screen::setBackground(Background background) {
    Theme::setSurface(this, background == Background::Lavender ? Theme::Surface::Lavender : Theme::Surface::White);
}

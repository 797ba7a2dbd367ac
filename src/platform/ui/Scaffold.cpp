/*
 * Makes a screen's top-level vertical layout with no margins or spacing, so parts stack edge to
 * edge in the order added. The title-bar constructor delegates to the plain one and adds the bar
 * first.
 */
#include "platform/ui/Scaffold.h"

#include "platform/ui/Screen.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/TitleBar.h"
#include "platform/ui/Tokens.h"

Scaffold::Scaffold(Screen* screen, const QString& title)
    : Scaffold(screen) {
    m_titleBar = new TitleBar(title, screen);
    addWidget(m_titleBar);
}

Scaffold::Scaffold(Screen* screen)
    : QVBoxLayout(screen) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

void Scaffold::addBar(QWidget* bar) {
    addWidget(bar);
}

void Scaffold::addSearchBar(SearchField* field) {
    // The bar is a plain widget on the screen holding the field inside spacing-token margins.
    auto* bar = new QWidget(parentWidget());
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(Tokens::spacing, Tokens::spacing, Tokens::spacing, 8);
    column->addWidget(field);
    addWidget(bar);
}

void Scaffold::setBody(QWidget* body) {
    // A stretch of 1 gives the body all leftover height; bars added without a stretch keep their
    // own height.
    addWidget(body, 1);
}

/*
 * Builds the shared pieces of the catalogue's grids: a responsive grid whose column count comes
 * from solvedGridColumns, a scroll page to carry it, and a card for each cell. Callers create the
 * grid first and then wrap it with createSolvedGridPage, which reparents the grid into the page's
 * content.
 */
#include "SolvedGrid.h"

#include "SolvedCatalogue.h"
#include "platform/ui/Card.h"
#include "platform/ui/IconLabel.h"
#include "platform/ui/Label.h"
#include "platform/ui/ResponsiveGrid.h"
#include "platform/ui/ScrollPage.h"
#include "platform/ui/Tokens.h"

#include <QVBoxLayout>

ResponsiveGrid* createSolvedGrid(qreal widthToHeight, QWidget* parent) {
    auto* grid = new ResponsiveGrid(parent);
    grid->setColumnsFunction(solvedGridColumns);
    grid->setAspectRatio(widthToHeight);
    grid->setSpacing(Tokens::spacing);
    grid->setMargins(Tokens::spacing);
    return grid;
}

ScrollPage* createSolvedGridPage(ResponsiveGrid* grid) {
    auto* page = new ScrollPage;
    page->setContentMargins(0);
    // The grid is reparented into the page, so the page owns it from here, whatever parent it was
    // created with.
    grid->setParent(page->content());
    page->contentLayout()->addWidget(grid);
    // The trailing stretch keeps the grid at the top when it is shorter than the page.
    page->contentLayout()->addStretch();
    return page;
}

Card* createSolvedCell(const QString& iconName, const QString& label, const QString& objectName, QWidget* parent) {
    auto* card = new Card(parent);
    card->setObjectName(objectName);
    // The label also serves as the accessible name, so the cell is announced by its text.
    card->setAccessibleName(label);
    card->setColor(Tokens::primaryTint);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(Card::padding, Card::padding, Card::padding, Card::padding);
    column->setSpacing(8);
    // Stretches above and below centre the icon and label vertically in the card.
    column->addStretch();
    auto* icon = new IconLabel(iconName, 40, Tokens::primary, card);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* text = new Label(label, Label::Role::BodyStrong, card);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addStretch();
    return card;
}

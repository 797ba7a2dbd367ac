#include "SolvedGrid.h"

#include "SolvedCatalogue.h"
#include "platform/ui/Card.h"
#include "platform/ui/IconLabel.h"
#include "platform/ui/Label.h"
#include "platform/ui/ResponsiveGrid.h"
#include "platform/ui/ScrollPage.h"
#include "platform/ui/TitleBar.h"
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

ResponsiveGrid* createSolvedGridPage(QWidget* owner, TitleBar* titleBar, qreal widthToHeight) {
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (titleBar)
        column->addWidget(titleBar);
    auto* page = new ScrollPage(owner);
    page->setContentMargins(0);
    column->addWidget(page, 1);
    ResponsiveGrid* grid = createSolvedGrid(widthToHeight, page->content());
    page->contentLayout()->addWidget(grid);
    page->contentLayout()->addStretch();
    return grid;
}

Card* createSolvedCell(const QString& iconName, const QString& label, const QString& objectName, QWidget* parent) {
    auto* card = new Card(parent);
    card->setObjectName(objectName);
    card->setAccessibleName(label);
    card->setColor(Tokens::primaryTint);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(Card::padding, Card::padding, Card::padding, Card::padding);
    column->setSpacing(8);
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

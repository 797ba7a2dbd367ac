/*
 * Builds the card row of one date sheet: a primary-coloured calendar icon beside the wrapping
 * title. The sheet is kept as a copy for dateSheet(), so the row does not depend on the list it
 * came from.
 */
#include "DateSheetListItem.h"

#include "platform/ui/IconLabel.h"
#include "platform/ui/Label.h"
#include "platform/ui/Tokens.h"

#include <QHBoxLayout>

DateSheetListItem::DateSheetListItem(const DateSheet& dateSheet, QWidget* parent)
    : Card(parent)
    , m_dateSheet(dateSheet) {
    setObjectName(QStringLiteral("dateSheetItem"));
    // The accessible name is the sheet's title, so the card is announced as that sheet.
    setAccessibleName(dateSheet.title);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, 12, padding, 12);
    row->setSpacing(padding);
    auto* icon = new IconLabel(QStringLiteral("calendar_today"), Tokens::iconSize, Tokens::primary, this);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* title = new Label(dateSheet.title, Label::Role::Body, this);
    title->setWordWrap(true);
    row->addWidget(title, 1);
}

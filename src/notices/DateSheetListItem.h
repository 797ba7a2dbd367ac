#pragma once

#include "DateSheet.h"
#include "platform/ui/Card.h"

// The list row of one date sheet: a calendar icon and the title. Emits
// Card::clicked when touched.
class DateSheetListItem final : public Card {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DateSheetListItem)
public:
    explicit DateSheetListItem(const DateSheet& dateSheet, QWidget* parent = nullptr);

    const DateSheet& dateSheet() const { return m_dateSheet; }

private:
    DateSheet m_dateSheet;
};

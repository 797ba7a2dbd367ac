#pragma once

#include "platform/ui/Card.h"

#include <QColor>
#include <QString>

class Label;

// A list card of the materials screens: a round badge with the item's position
// in the shown list, the title, and a forward arrow. The whole card is the tap target.
class EntryCard final : public Card {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EntryCard)
public:
    EntryCard(int number, const QString& title, const QColor& shade, const QColor& badge, QWidget* parent = nullptr);

    int number() const { return m_number; }
    QString title() const;

private:
    int m_number;
    Label* m_title;
};

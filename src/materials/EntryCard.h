#pragma once

#include "platform/ui/Card.h"

#include <QColor>
#include <QString>

class Label;

// A list card of the materials screens: a round badge with the item's position
// in the shown list, the title, and a forward arrow. The whole card is the tap target.
// The badge and the arrow are painted by the card itself: a long list makes many
// cards, and every widget in one is styled and laid out on its own.
class EntryCard final : public Card {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EntryCard)
public:
    EntryCard(int number, const QString& title, const QColor& shade, const QColor& badge, QWidget* parent = nullptr);

    int number() const { return m_number; }
    QString title() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int arrowSize = 18;

    int m_number;
    QString m_numberText;
    QColor m_badge;
    int m_discDiameter;
    Label* m_title;
};

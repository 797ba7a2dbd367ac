#pragma once

#include "platform/ui/Card.h"
#include "platform/ui/Screen.h"

#include <QList>

class IconLabel;

// One question of the FAQ list; a click shows or hides its answer.
class FAQCard final : public Card {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FAQCard)
public:
    FAQCard(const QString& question, const QString& answer, QWidget* parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

private:
    QWidget* m_answer;
    IconLabel* m_chevron;
    bool m_expanded = false;
};

// The fixed questions and answers about the program, each card collapsed on open.
class FAQScreen final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FAQScreen)
public:
    explicit FAQScreen(QWidget* parent = nullptr);

    QList<FAQCard*> cards() const { return m_cards; }

private:
    QList<FAQCard*> m_cards;
};

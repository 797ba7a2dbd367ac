/*
 * Holds the line of destination buttons and which one is selected. addDestination appends a button
 * whose click selects it and then emits destinationSelected, while setCurrentIndex only updates
 * the buttons' selected marks.
 */
#include "platform/ui/NavigationBase.h"

NavigationBase::NavigationBase(QBoxLayout::Direction direction, DestinationButton::Style style, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QBoxLayout(direction, this))
    , m_style(style) {}

QAbstractButton* NavigationBase::addDestination(const QString& iconName, const QString& label,
                                                const QString& objectName) {
    auto* button = new DestinationButton(iconName, label, m_style, this);
    button->setObjectName(objectName);
    const int index = int(m_buttons.size());
    m_buttons.append(button);
    // Before any trailing stretch the subclass added.
    m_layout->insertWidget(index, button);
    connect(button, &QAbstractButton::clicked, this, [this, index] {
        setCurrentIndex(index);
        Q_EMIT destinationSelected(index);
    });
    // The first destination added becomes current, so a non-empty bar always has one selected.
    if (m_current < 0)
        setCurrentIndex(0);
    return button;
}

int NavigationBase::count() const {
    return int(m_buttons.size());
}

void NavigationBase::setCurrentIndex(int index) {
    m_current = index;
    // An index out of range, such as -1, leaves every button unselected.
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setSelected(i == index);
}

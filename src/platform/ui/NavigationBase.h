#pragma once

#include <QBoxLayout>
#include <QList>
#include <QWidget>

#include "platform/ui/DestinationButton.h"

class QAbstractButton;

// What NavigationRail and BottomNavigationBar share: a line of destinations,
// exactly one of them selected once there is any. They differ in direction,
// the buttons' look and what is painted behind them.
class NavigationBase : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NavigationBase)
public:
    // Appends a destination; returns its button (objectName given, accessible name = label).
    QAbstractButton* addDestination(const QString& iconName, const QString& label, const QString& objectName);
    int count() const;
    void setCurrentIndex(int index); // no signal
    int currentIndex() const { return m_current; }

Q_SIGNALS:
    // The user chose a destination (also when choosing the current one again).
    void destinationSelected(int index);

protected:
    NavigationBase(QBoxLayout::Direction direction, DestinationButton::Style style, QWidget* parent);

    QBoxLayout* destinationLayout() const { return m_layout; }

private:
    QBoxLayout* m_layout;
    DestinationButton::Style m_style;
    QList<DestinationButton*> m_buttons;
    int m_current = -1;
};

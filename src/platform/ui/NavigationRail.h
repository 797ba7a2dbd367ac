#pragma once

#include <QList>
#include <QWidget>

class QAbstractButton;
class QVBoxLayout;

// The wide-window navigation: an 80 px column of destinations, icons with labels
// always shown, the selected one inside a rounded indicator.
class NavigationRail final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NavigationRail)
public:
    explicit NavigationRail(QWidget* parent = nullptr);

    // Appends a destination; returns its button (objectName given, accessible name = label).
    QAbstractButton* addDestination(const QString& iconName, const QString& label, const QString& objectName);
    int count() const;
    void setCurrentIndex(int index); // no signal
    int currentIndex() const { return m_current; }

Q_SIGNALS:
    // The user chose a destination (also when choosing the current one again).
    void destinationSelected(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout;
    QList<QAbstractButton*> m_buttons;
    int m_current = -1;
};

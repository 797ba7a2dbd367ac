#pragma once

#include <QList>
#include <QWidget>

class QAbstractButton;
class QHBoxLayout;

// The narrow-window navigation: a rounded indigo bar inset from the window edges,
// white icons and labels, the selected one on a lighter pill. Same API as
// NavigationRail. MessageBar keeps above it.
class BottomNavigationBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BottomNavigationBar)
public:
    explicit BottomNavigationBar(QWidget* parent = nullptr);

    QAbstractButton* addDestination(const QString& iconName, const QString& label, const QString& objectName);
    int count() const;
    void setCurrentIndex(int index); // no signal
    int currentIndex() const { return m_current; }

Q_SIGNALS:
    void destinationSelected(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_layout;
    QList<QAbstractButton*> m_buttons;
    int m_current = -1;
};

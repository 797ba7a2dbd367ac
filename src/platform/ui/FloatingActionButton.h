#pragma once

#include <QAbstractButton>

// The round (56 px) or extended (icon + label) floating button at the bottom-right
// of its parent, 16 px from the edges; it follows the parent's resizes and stays
// on top of the parent's other children.
class FloatingActionButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FloatingActionButton)
public:
    FloatingActionButton(const QString& iconName, const QString& accessibleName, const QString& objectName,
                         QWidget* parent);

    // A label beside the icon (extended button). Empty = round icon-only button.
    void setLabel(const QString& label);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void reposition();

    QString m_iconName;
    QString m_label;
    bool m_hovered = false;
};

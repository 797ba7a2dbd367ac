#pragma once

#include <QAbstractButton>

// One destination of a NavigationRail or BottomNavigationBar: an icon in a pill
// indicator when selected, with its label under it. Kit-internal.
class DestinationButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DestinationButton)
public:
    enum class Style { Rail, Bar };

    DestinationButton(const QString& iconName, const QString& label, Style style, QWidget* parent);

    void setSelected(bool selected);
    QString label() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QString m_iconName;
    QString m_label;
    Style m_style;
    bool m_selected = false;
    bool m_hovered = false;
    bool m_keyboardFocus = false;
};

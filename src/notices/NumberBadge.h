#pragma once

#include <QWidget>

// A small indigo disc with a white number: the position of an entry in the list shown.
class NumberBadge final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NumberBadge)
public:
    explicit NumberBadge(int number, QWidget* parent = nullptr);

    int number() const { return m_number; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_number;
};

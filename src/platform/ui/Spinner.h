#pragma once

#include <QColor>
#include <QWidget>

#include "platform/ui/Tokens.h"

class QVariantAnimation;

// An indeterminate circular progress indicator in the primary colour. It turns
// only while visible. Put it in a layout with Qt::AlignCenter to centre it.
class Spinner final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Spinner)
public:
    explicit Spinner(QWidget* parent = nullptr, int diameter = 40);

    void setDiameter(int diameter);
    void setColor(const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    QColor m_color = Tokens::primary;
    QVariantAnimation* m_animation;
    qreal m_phase = 0;
};

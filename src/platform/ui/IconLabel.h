#pragma once

#include <QColor>
#include <QWidget>

#include "platform/ui/Tokens.h"

// A non-interactive icon from the Material Icons font, sized `size` px square. Decoration: readers
// get no name for it (the text beside it says what it means).
// Optionally drawn inside a filled circle (e.g. a tinted disc behind the glyph).
class IconLabel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IconLabel)
public:
    explicit IconLabel(const QString& name, int size = Tokens::iconSize, const QColor& color = Tokens::textPrimary,
                       QWidget* parent = nullptr);

    void setIconName(const QString& name);
    QString iconName() const { return m_name; }
    void setColor(const QColor& color);
    void setIconSize(int size);
    // Draws a filled circle of `diameter` px behind the icon; invalid colour = none.
    void setCircle(const QColor& fill, int diameter);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    int m_size;
    QColor m_color;
    QColor m_circle;
    int m_circleDiameter = 0;
};

#pragma once

#include <QColor>
#include <QToolButton>

#include "platform/ui/Tokens.h"

// A round icon-only button (40 px touch target, 24 px glyph) with a hover circle.
// Always carries an accessible name and tooltip.
class IconButton final : public QToolButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IconButton)
public:
    IconButton(const QString& iconName, const QString& accessibleName, const QString& objectName,
               QWidget* parent = nullptr, const QColor& color = Tokens::textPrimary);

    void setIconName(const QString& iconName);
    QString iconName() const { return m_iconName; }
    void setColor(const QColor& color);
    // A primary-coloured disc behind the glyph (lighter while disabled) instead of the hover circle.
    void setFilled(bool filled);

protected:
    // Return and Enter press a focused icon button, as Space does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();

    QString m_iconName;
    QColor m_color;
};

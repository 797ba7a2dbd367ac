#pragma once

#include <QAbstractButton>

class AnimationView;

// The title bar's Telegram button: the looping logo animation, with the plain
// Telegram icon standing in until the animation is loaded.
class TelegramBadge final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TelegramBadge)
public:
    explicit TelegramBadge(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    AnimationView* m_animation;
    bool m_hovered = false;
};

/*
 * Draws the title bar's Telegram button: a round halo on hover, press or focus painted behind a
 * child animation view, and a static icon painted in the animation's place until it has loaded.
 */
#include "app/TelegramBadge.h"

#include "app/AnimationView.h"
#include "platform/ui/Icon.h"

#include <QPainter>
#include <QVBoxLayout>

TelegramBadge::TelegramBadge(QWidget* parent)
    : QAbstractButton(parent)
    , m_animation(new AnimationView(QStringLiteral(":/assets/telegram-animation.lottie"), 36, this)) {
    setObjectName(QStringLiteral("telegramButton"));
    setAccessibleName(QStringLiteral("Telegram Group"));
    setToolTip(QStringLiteral("Telegram Group"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The fixed 48 by 48 size less the 6-pixel margins leaves the 36-pixel square the animation
    // was created at.
    setFixedSize(sizeHint());
    // Clicks and hovers pass through the child, so the button itself gets them.
    m_animation->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_animation, 0, Qt::AlignCenter);
}

void TelegramBadge::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TelegramBadge::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TelegramBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_hovered || isDown() || hasFocus()) {
        p.setPen(Qt::NoPen);
        // Pressed is drawn darker (alpha 64) than hover or focus (alpha 36).
        p.setBrush(Tokens::withAlpha(Tokens::textOnPrimary, isDown() ? 64 : 36));
        p.drawEllipse(rect().adjusted(2, 2, -2, -2));
    }
    if (!m_animation->isLoaded()) {
        const QPixmap icon = Icon::pixmap(QStringLiteral("telegram"), 28, Tokens::textOnPrimary);
        // Centred: in 48 pixels the 28-pixel icon starts at (48 - 28) / 2 = 10.
        p.drawPixmap((width() - 28) / 2, (height() - 28) / 2, icon);
    }
}

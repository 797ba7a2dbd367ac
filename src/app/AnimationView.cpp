/*
 * Wraps a looping LottieView that ignores the mouse and sizes itself from the given height, asking
 * its layout to size it again once the animation loads.
 */
#include "app/AnimationView.h"

#include "platform/ui/LottieView.h"

#include <QVBoxLayout>

AnimationView::AnimationView(const QString& resource, int height, QWidget* parent)
    : QWidget(parent)
    , m_height(height)
    , m_player(new LottieView(this)) {
    setMaximumHeight(height);
    m_player->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_player);
    connect(m_player, &LottieView::loaded, this, [this] {
        updateGeometry();
        Q_EMIT loaded();
    });
    m_player->setMode(LottieView::Mode::Loop);
    m_player->setSource(resource);
}

bool AnimationView::isLoaded() const {
    return m_player->isLoaded();
}

QSize AnimationView::sizeHint() const {
    const QSize natural = m_player->isLoaded() ? m_player->sizeHint() : QSize();
    if (natural.isEmpty())
        return {m_height, m_height};
    // A 400x300 animation at height 120 asks for 160x120; before loading, or when the natural size
    // is empty, it asks for a 120x120 square.
    return {m_height * natural.width() / natural.height(), m_height};
}

QSize AnimationView::minimumSizeHint() const {
    return {m_height / 3, m_height / 3};
}

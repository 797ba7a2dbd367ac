#pragma once

#include "platform/ui/Tokens.h"

#include <QWidget>

// The one dimming layer: black at a token opacity over the whole of its parent, which it
// follows as that resizes. Put the busy indicator or the panel on top of it.
//
//   auto* scrim = new Scrim(this, Tokens::scrimOpacity, Scrim::Input::Block);
class Scrim final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Scrim)
public:
    enum class Input {
        PassThrough, // only dims; clicks reach whatever lies under it
        Block,       // takes every click and wheel turn, so nothing under it can be used
    };

    explicit Scrim(QWidget* parent, qreal opacity = Tokens::scrimOpacity, Input input = Input::Block);

    // 0 (clear) .. 1 (the full opacity), for layers that fade in and out.
    void setLevel(qreal level);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    qreal m_opacity;
    qreal m_level = 1;
};

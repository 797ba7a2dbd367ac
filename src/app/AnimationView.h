#pragma once

#include <QWidget>

class LottieView;

// A looping dotLottie animation given a shown height: it asks for that height
// (less when the window is too short) and a width in the animation's
// proportions, and is scaled to fit. Until the file is loaded its place stays empty.
class AnimationView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AnimationView)
public:
    AnimationView(const QString& resource, int height, QWidget* parent = nullptr);

    bool isLoaded() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void loaded();

private:
    int m_height;
    LottieView* m_player;
};

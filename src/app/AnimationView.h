#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

class QTimer;
namespace rlottie {
class Animation;
}

// A looping dotLottie animation (a ZIP holding manifest.json and
// animations/<id>.json; the first animation is played) shown `height` pixels
// high, less when the window is too short, scaled to fit. Until the file is
// loaded, and when it cannot be, its place stays empty. Plays only while visible.
class AnimationView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AnimationView)
public:
    AnimationView(const QString& resource, int height, QWidget* parent = nullptr);
    ~AnimationView() override;

    bool isLoaded() const { return m_animation != nullptr; }
    int frameCount() const;
    int currentFrame() const { return m_frame; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The Lottie document inside a dotLottie archive; empty when it has none.
    static QByteArray lottieJsonFromDotLottie(const QByteArray& archive);

Q_SIGNALS:
    void loaded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void load();
    void advance();

    QString m_resource;
    int m_height;
    std::unique_ptr<rlottie::Animation> m_animation;
    QSize m_naturalSize;
    double m_frameRate = 30;
    int m_frame = 0;
    QImage m_buffer;
    QTimer* m_timer;
};

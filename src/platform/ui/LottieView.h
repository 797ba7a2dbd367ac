#pragma once

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace rlottie {
class Animation;
}

// Plays a dotLottie file (a ZIP holding a Lottie animation) with rlottie,
// scaled to fit the widget. Until a file is loaded, and when the file is bad,
// the widget paints nothing.
class LottieView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LottieView)
public:
    enum class Mode { Loop, Bounce };

    explicit LottieView(QWidget* parent = nullptr);
    ~LottieView() override;

    // Loads on the next turn of the event loop, so building a screen stays cheap;
    // with autoPlay the animation starts once loaded.
    void setSource(const QString& path, bool autoPlay = true);
    // Loads now from a resource (":/assets/...") or file path; false when the
    // file is not a readable animation (logged once).
    bool load(const QString& path);

    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }
    void play();
    void stop();

    bool isLoaded() const { return m_animation != nullptr; }
    bool isPlaying() const { return m_playing; }
    int frameCount() const;
    double frameRate() const;
    // One frame drawn into an image of `pixelSize` pixels; null when nothing is loaded.
    QImage renderFrame(int frame, const QSize& pixelSize) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void loaded();
    void frameChanged(int frame);
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void advance();
    void updateTimer();

    std::unique_ptr<rlottie::Animation> m_animation;
    QTimer m_timer;
    Mode m_mode = Mode::Loop;
    bool m_playing = false;
    int m_frame = 0;
    int m_direction = 1;
    QSize m_naturalSize;
    // The last frame drawn, kept while neither the frame nor the size changes.
    QImage m_cache;
    int m_cachedFrame = -1;
};

// The Lottie JSON inside a dotLottie archive: the first animation the manifest
// names, else the first .json under "animations/". A plain Lottie JSON file is
// passed through. Empty with `error` set when there is none.
QByteArray lottieJsonFromDotLottie(const QByteArray& archive, QString* error);

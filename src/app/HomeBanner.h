#pragma once

#include <QPixmap>
#include <QUrl>
#include <QWidget>

class Spinner;

// The home banner: a picture from the asset store shown 400 × 250 (narrower
// when the window is), cropped to fill, with rounded corners; a spinner while
// it loads and an error icon if it fails.
class HomeBanner final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomeBanner)
public:
    enum class State { Loading, Shown, Failed };

    explicit HomeBanner(const QString& address, QWidget* parent = nullptr);

    State state() const { return m_state; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

Q_SIGNALS:
    void stateChanged(HomeBanner::State state);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setState(State state);

    QUrl m_url;
    State m_state = State::Loading;
    QPixmap m_picture;
    Spinner* m_spinner;
};

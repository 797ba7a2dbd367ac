#pragma once

#include <QWidget>

class NetworkImage;

// The home banner: a picture from the asset store, through the image cache,
// shown 400 × 250 (narrower when the window is) cropped to fill with rounded
// corners; a spinner while it loads and an error icon if it fails.
class HomeBanner final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomeBanner)
public:
    explicit HomeBanner(const QString& address, QWidget* parent = nullptr);

    NetworkImage* image() const { return m_image; }
    QSize sizeHint() const override;

private:
    NetworkImage* m_image;
};

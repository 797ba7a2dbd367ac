#pragma once

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QWidget>

// An image fetched from an address and kept in a disk cache that outlives the
// program, so the second showing costs no request. Shows a placeholder while
// loading and a replacement when the image cannot be had.
class NetworkImageLoader;

class NetworkImage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetworkImage)
public:
    enum class Scaling {
        Cover,    // fills the widget, cropping what overflows
        Contain,  // fits inside the widget, centred
        FitWidth, // as wide as the widget, as tall as the image's proportions ask
    };
    enum class State { Empty, Loading, Ready, Failed };

    explicit NetworkImage(QWidget* parent = nullptr);
    ~NetworkImage() override;

    // Starts loading (from the cache on the next turn of the event loop, else
    // from the network). A load still running for an earlier address is dropped.
    void setUrl(const QUrl& url);
    QUrl url() const { return m_url; }

    void setScaling(Scaling scaling);
    void setCornerRadius(qreal radius);

    // Shown while loading / after a failure, centred. The widget variants are
    // reparented to this view and laid over it; they win over pixmaps.
    void setPlaceholder(QWidget* widget);
    void setPlaceholderPixmap(const QPixmap& pixmap);
    void setErrorWidget(QWidget* widget);
    void setErrorPixmap(const QPixmap& pixmap);

    State state() const { return m_state; }
    QImage image() const { return m_image; }

    // Where the image of `url` is kept on disk.
    static QString cachePath(const QUrl& url);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void loaded();
    void failed(const QString& error);
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setState(State state);
    void fail(const QString& error);
    void placeOverlays();
    QRectF imageRect() const;

    QUrl m_url;
    State m_state = State::Empty;
    QImage m_image;
    Scaling m_scaling = Scaling::Cover;
    qreal m_radius = 0;
    QPointer<QWidget> m_placeholder;
    QPointer<QWidget> m_errorWidget;
    QPixmap m_placeholderPixmap;
    QPixmap m_errorPixmap;
    NetworkImageLoader* m_loader;
    // The image scaled for the current size and pixel ratio.
    QImage m_scaled;
};

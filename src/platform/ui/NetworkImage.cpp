/*
 * Shows an image fetched by a NetworkImageLoader and moves through the Empty, Loading, Ready and
 * Failed states. setUrl cancels any load in flight and starts a new one; the loader's signals
 * either store the image or log the error, and each state change shows the matching placeholder or
 * error widget, or else the painted pixmap for that state. The image is drawn in one of three
 * scalings, optionally with rounded corners, from a copy scaled to device pixels that is cached
 * until the size or ratio changes.
 */
#include "platform/ui/NetworkImage.h"

#include "platform/Log.h"
#include "platform/ui/NetworkImageLoader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

NetworkImage::NetworkImage(QWidget* parent)
    : QWidget(parent)
    , m_loader(new NetworkImageLoader(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(m_loader, &NetworkImageLoader::loaded, this, [this](const QImage& image) {
        m_image = image;
        setState(State::Ready);
        Q_EMIT loaded();
    });
    connect(m_loader, &NetworkImageLoader::failed, this, &NetworkImage::fail);
}

NetworkImage::~NetworkImage() = default;

QString NetworkImage::cachePath(const QUrl& url) {
    return NetworkImageLoader::cachePath(url);
}

void NetworkImage::setUrl(const QUrl& url) {
    m_loader->cancel();
    m_url = url;
    m_image = QImage();
    m_scaled = QImage();
    // An invalid or empty URL goes straight to Failed with the error "no address" and starts no
    // load.
    if (!url.isValid() || url.isEmpty()) {
        fail(QStringLiteral("no address"));
        return;
    }
    setState(State::Loading);
    m_loader->load(url);
}

void NetworkImage::fail(const QString& error) {
    qCWarning(lcPlatform).noquote() << QStringLiteral("Could not load image ") + m_url.toDisplayString() +
                                           QStringLiteral(": ") + error;
    setState(State::Failed);
    Q_EMIT failed(error);
}

void NetworkImage::setState(State state) {
    m_state = state;
    // Every state change drops the scaled cache. Only the widget for the current state is shown;
    // when that widget is absent, paintEvent draws the state's pixmap instead.
    m_scaled = QImage();
    if (m_placeholder)
        m_placeholder->setVisible(state == State::Loading);
    if (m_errorWidget)
        m_errorWidget->setVisible(state == State::Failed);
    placeOverlays();
    updateGeometry();
    update();
}

void NetworkImage::setScaling(Scaling scaling) {
    m_scaling = scaling;
    m_scaled = QImage();
    updateGeometry();
    update();
}

void NetworkImage::setCornerRadius(qreal radius) {
    m_radius = radius;
    update();
}

void NetworkImage::setPlaceholder(QWidget* widget) {
    // The previous placeholder is deleted. The new one is reparented here, and setState shows or
    // hides it for the current state.
    delete m_placeholder;
    m_placeholder = widget;
    if (widget)
        widget->setParent(this);
    setState(m_state);
}

void NetworkImage::setPlaceholderPixmap(const QPixmap& pixmap) {
    m_placeholderPixmap = pixmap;
    update();
}

void NetworkImage::setErrorWidget(QWidget* widget) {
    delete m_errorWidget;
    m_errorWidget = widget;
    if (widget)
        widget->setParent(this);
    setState(m_state);
}

void NetworkImage::setErrorPixmap(const QPixmap& pixmap) {
    m_errorPixmap = pixmap;
    update();
}

void NetworkImage::placeOverlays() {
    for (QWidget* overlay : {m_placeholder.data(), m_errorWidget.data()}) {
        if (!overlay)
            continue;
        // Each overlay takes its size hint, clamped to this widget and to at least 1x1, and is
        // centred. For example, a 40x40 hint in a 100x60 widget lands at (30,10).
        const QSize size = overlay->sizeHint().boundedTo(this->size()).expandedTo(QSize(1, 1));
        overlay->setGeometry(QRect(QPoint(0, 0), size).translated(rect().center() - QRect(QPoint(), size).center()));
        overlay->raise();
    }
}

QSize NetworkImage::sizeHint() const {
    // The hint is in device-independent pixels, so an image with ratio 2 reports half its pixel
    // size; before any image arrives it is 100x100.
    if (!m_image.isNull())
        return m_image.deviceIndependentSize().toSize();
    return QSize(100, 100);
}

bool NetworkImage::hasHeightForWidth() const {
    return m_scaling == Scaling::FitWidth;
}

int NetworkImage::heightForWidth(int width) const {
    if (m_scaling != Scaling::FitWidth || m_image.isNull() || m_image.width() == 0)
        return QWidget::heightForWidth(width);
    // The height keeps the image's aspect: an 800x600 image at width 400 gives a height of 300.
    return qRound(qreal(width) * m_image.height() / m_image.width());
}

QRectF NetworkImage::imageRect() const {
    // Cover fills the widget and spills over on one axis, Contain fits inside it, and both are
    // centred; FitWidth spans the width from the top left. For example, 200x100 into 100x100 with
    // Cover stays 200x100 and starts at (-50,0).
    const QSizeF source = m_image.size();
    const QSizeF target = size();
    QSizeF scaled;
    switch (m_scaling) {
    case Scaling::Cover:
        scaled = source.scaled(target, Qt::KeepAspectRatioByExpanding);
        break;
    case Scaling::Contain:
        scaled = source.scaled(target, Qt::KeepAspectRatio);
        break;
    case Scaling::FitWidth:
        scaled = QSizeF(target.width(), target.width() * source.height() / source.width());
        return QRectF(QPointF(0, 0), scaled);
    }
    return QRectF(QPointF((target.width() - scaled.width()) / 2, (target.height() - scaled.height()) / 2), scaled);
}

void NetworkImage::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The rounded clip applies to everything painted below, pixmaps included.
    if (m_radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.setClipPath(clip);
    }

    const auto drawCentred = [&painter, this](const QPixmap& pixmap) {
        if (pixmap.isNull())
            return;
        // Pixmaps keep their aspect and are shrunk to fit but never enlarged, then centred.
        const QSizeF shown = pixmap.deviceIndependentSize().scaled(
            QSizeF(size()).boundedTo(pixmap.deviceIndependentSize()), Qt::KeepAspectRatio);
        painter.drawPixmap(QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown),
                           pixmap, QRectF(pixmap.rect()));
    };

    switch (m_state) {
    case State::Empty:
        return;
    case State::Loading:
        // A placeholder widget, when one is set, is shown instead of the pixmap.
        if (!m_placeholder)
            drawCentred(m_placeholderPixmap);
        return;
    case State::Failed:
        if (!m_errorWidget)
            drawCentred(m_errorPixmap);
        return;
    case State::Ready:
        break;
    }
    if (m_image.isNull() || m_image.width() == 0 || m_image.height() == 0)
        return;

    // Scale once per size at device pixels, so the image stays sharp on HiDPI screens.
    const QRectF target = imageRect();
    const qreal ratio = devicePixelRatioF();
    // For example, a 300x200 target at ratio 2 is scaled to 600x400 pixels. The aspect ratio is
    // ignored here because imageRect has already applied it.
    const QSize pixels = (target.size() * ratio).toSize();
    if (pixels.isEmpty())
        return;
    // The image is rescaled only when the pixel size or ratio changes; setUrl, setState and
    // setScaling clear the cache to force a rescale.
    if (m_scaled.size() != pixels || !qFuzzyCompare(m_scaled.devicePixelRatio(), ratio)) {
        m_scaled = m_image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaled.setDevicePixelRatio(ratio);
    }
    painter.drawImage(target.topLeft(), m_scaled);
}

void NetworkImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Overlays are recentred whenever the size changes.
    placeOverlays();
}

void NetworkImage::mouseReleaseEvent(QMouseEvent* event) {
    // clicked is emitted only when the left button is released inside the widget, so a press
    // dragged off the widget emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QWidget::mouseReleaseEvent(event);
}

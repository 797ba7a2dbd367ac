/*
 * Paints a picture as one whole button: the image is cropped to fill the widget and clipped to a
 * rounded rectangle, with a primary-coloured shade on hover and press. A focus ring appears only
 * when focus came by some means other than the mouse. setImage drops the scaled copy, and
 * paintEvent rebuilds it whenever the widget's pixel size or ratio changes. Enter and Return click
 * here, and every other key goes to QAbstractButton.
 */
#include "platform/ui/ImageButton.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

ImageButton::ImageButton(const QString& accessibleName, const QString& objectName, QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(objectName);
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Without WA_Hover, entering and leaving would not repaint, and the hover shade would lag
    // behind the pointer.
    setAttribute(Qt::WA_Hover);
}

void ImageButton::setImage(const QImage& image) {
    m_image = image;
    // Cleared so that the size check in paintEvent rescales from the new picture, even when its
    // pixel size matches the old copy.
    m_scaled = QImage();
    updateGeometry();
    update();
}

void ImageButton::setCornerRadius(int radius) {
    m_radius = radius;
    update();
}

QSize ImageButton::sizeHint() const {
    return m_image.isNull() ? QSize(Tokens::iconSize, Tokens::iconSize) : m_image.size();
}

void ImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.setClipPath(shape);

    if (!m_image.isNull()) {
        // Cropped to fill, scaled once per size at device pixels so it stays sharp on HiDPI screens.
        const QSizeF shown = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        // Example: a 400×200 image in a 100×100 button expands to 200×100 and is placed at x -50,
        // so the clip path cuts 50 px from each side.
        const QRectF target(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
        const qreal ratio = devicePixelRatioF();
        const QSize pixels = (shown * ratio).toSize();
        if (!pixels.isEmpty()) {
            // Also rescales when the ratio alone changes, e.g. when the window moves to a screen
            // with another scale.
            if (m_scaled.size() != pixels || !qFuzzyCompare(m_scaled.devicePixelRatio(), ratio)) {
                m_scaled = m_image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                m_scaled.setDevicePixelRatio(ratio);
            }
            painter.drawImage(target.topLeft(), m_scaled);
        }
    }

    if (isDown() || underMouse()) {
        QColor shade = Tokens::primary;
        shade.setAlphaF(isDown() ? 0.14f : 0.06f);
        painter.fillPath(shape, shade);
    }
    if (hasFocus() && m_keyboardFocus) {
        // Clipping is turned off so the 2 px ring is not cut by the rounded clip; the 1 px inset
        // keeps the stroke inside the widget.
        painter.setClipping(false);
        painter.setPen(QPen(Tokens::primaryDark, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), m_radius - 1, m_radius - 1);
    }
}

void ImageButton::keyPressEvent(QKeyEvent* event) {
    // Auto-repeat is ignored, so holding Enter clicks once.
    if (!event->isAutoRepeat() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ImageButton::focusInEvent(QFocusEvent* event) {
    // The ring is for keyboard users; a click needs no ring.
    m_keyboardFocus = event->reason() != Qt::MouseFocusReason;
    QAbstractButton::focusInEvent(event);
}

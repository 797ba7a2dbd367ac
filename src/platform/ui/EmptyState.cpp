/*
 * Shows a centred picture with an optional secondary text under it, with stretches above and below
 * to place them in the free space. The picture is loaded once per process and then rescaled for
 * the window on every show, resize and visibility change. All of those go through updateImage,
 * which hides the image when it is turned off or the asset fails to load.
 */
#include "platform/ui/EmptyState.h"

#include <QLabel>
#include <QVBoxLayout>

#include "platform/ui/Label.h"

namespace {
QPixmap emptyPicture() {
    // The function-local static loads the resource on first use and shares it across every
    // EmptyState.
    static const QPixmap picture(QStringLiteral(":/assets/empty.png"));
    return picture;
}
} // namespace

EmptyState::EmptyState(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_image(new QLabel(this))
    , m_text(new Label(text, Label::Role::Secondary, this)) {
    setObjectName(QStringLiteral("emptyState"));
    m_image->setObjectName(QStringLiteral("emptyStateImage"));
    m_image->setAlignment(Qt::AlignCenter);
    m_text->setObjectName(QStringLiteral("emptyStateText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    // An empty text hides the label, so it leaves no gap under the picture.
    m_text->setVisible(!text.isEmpty());
    auto* column = new QVBoxLayout(this);
    column->setSpacing(16);
    column->addStretch(1);
    column->addWidget(m_image, 0, Qt::AlignHCenter);
    column->addWidget(m_text, 0, Qt::AlignHCenter);
    column->addStretch(1);
    updateImage();
}

void EmptyState::setText(const QString& text) {
    m_text->setText(text);
    m_text->setVisible(!text.isEmpty());
}

QString EmptyState::text() const {
    return m_text->text();
}

void EmptyState::setPictureShown(bool shown) {
    m_pictureShown = shown;
    updateImage();
}

void EmptyState::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateImage();
}

void EmptyState::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The scaling in the constructor bails out while the widget is still hidden, so this is where
    // the first real scaling happens.
    updateImage();
}

void EmptyState::updateImage() {
    if (!m_pictureShown) {
        m_image->hide();
        return;
    }
    // Read and scaled once seen: screens make their empty state up front and most never show it.
    if (!isVisible())
        return;
    const QPixmap picture = emptyPicture();
    if (picture.isNull()) {
        m_image->hide();
        return;
    }
    // 40 % of the window's width by 20 % of its height, the picture's aspect kept.
    const QSize box(qMax(1, int(window()->width() * 0.4)), qMax(1, int(window()->height() * 0.2)));
    const qreal ratio = devicePixelRatioF();
    // Scaling happens in device pixels: at ratio 2 the 400x140 box becomes 800x280. Setting the
    // ratio back then gives a pixmap sharp on high-density screens at the same logical size.
    QPixmap scaled = picture.scaled(box * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    m_image->setPixmap(scaled);
    // Fixing the label to the pixmap's logical size stops the layout from stretching it, so the
    // alignment in the column keeps it centred.
    m_image->setFixedSize(scaled.deviceIndependentSize().toSize());
    m_image->show();
}

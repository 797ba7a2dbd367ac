#include "app/HomeBanner.h"

#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/ui/Icon.h"
#include "platform/ui/Spinner.h"
#include "platform/ui/Tokens.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr int bannerWidth = 400;
constexpr int bannerHeight = 250;
} // namespace

HomeBanner::HomeBanner(const QString& address, QWidget* parent)
    : QWidget(parent)
    , m_url(address)
    , m_spinner(new Spinner(this)) {
    setAccessibleName(QStringLiteral("Banner"));
    setFixedHeight(bannerHeight);
    setMaximumWidth(bannerWidth);
    setMinimumWidth(200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_spinner, 0, Qt::AlignCenter);

    HttpClient::shared().get(m_url, this, [this](const HttpResponse& response) {
        QImage image;
        if (response.isSuccess())
            image.loadFromData(response.body);
        if (image.isNull()) {
            qCWarning(lcApp).noquote() << QStringLiteral("Banner not loaded: ") +
                                              (response.errorText.isEmpty()
                                                   ? QStringLiteral("HTTP %1").arg(response.status)
                                                   : response.errorText);
            setState(State::Failed);
            return;
        }
        m_picture = QPixmap::fromImage(image);
        setState(State::Shown);
    });
}

QSize HomeBanner::sizeHint() const {
    return {bannerWidth, bannerHeight};
}

void HomeBanner::setState(State state) {
    m_state = state;
    m_spinner->setVisible(state == State::Loading);
    setAccessibleDescription(state == State::Failed ? QStringLiteral("Could not load the banner") : QString());
    update();
    Q_EMIT stateChanged(state);
}

void HomeBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), Tokens::imageRadius, Tokens::imageRadius);
    p.fillPath(shape, Tokens::primaryTint);
    if (m_state == State::Shown && !m_picture.isNull()) {
        // Crop to fill: scale to cover, centre, clip to the rounded shape.
        const QSizeF cover = QSizeF(m_picture.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        const QRectF target((width() - cover.width()) / 2, (height() - cover.height()) / 2, cover.width(),
                            cover.height());
        p.setClipPath(shape);
        p.drawPixmap(target, m_picture, QRectF(m_picture.rect()));
    } else if (m_state == State::Failed) {
        const QPixmap icon = Icon::pixmap(QStringLiteral("broken_image"), 48, Tokens::textSecondary);
        p.drawPixmap((width() - 48) / 2, (height() - 48) / 2, icon);
    }
}

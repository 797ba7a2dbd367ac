/*
 * Builds the home banner: a widget of fixed height that wraps one NetworkImage. The image is set
 * up to crop to fill with rounded corners, show a spinner while loading and show an error icon on
 * failure, and it starts loading the given address in the constructor.
 */
#include "app/HomeBanner.h"

#include "platform/ui/IconLabel.h"
#include "platform/ui/NetworkImage.h"
#include "platform/ui/Spinner.h"
#include "platform/ui/Tokens.h"

#include <QUrl>
#include <QVBoxLayout>

namespace {
constexpr int bannerWidth = 400;
constexpr int bannerHeight = 250;
} // namespace

HomeBanner::HomeBanner(const QString& address, QWidget* parent)
    : QWidget(parent)
    , m_image(new NetworkImage(this)) {
    setAccessibleName(QStringLiteral("Banner"));
    // The height stays at 250; the width may shrink from 400 down to 200 with the window but never
    // grows past 400.
    setFixedHeight(bannerHeight);
    setMaximumWidth(bannerWidth);
    setMinimumWidth(200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_image);

    m_image->setObjectName(QStringLiteral("bannerImage"));
    m_image->setScaling(NetworkImage::Scaling::Cover);
    m_image->setCornerRadius(Tokens::imageRadius);
    m_image->setPlaceholder(new Spinner);
    m_image->setErrorWidget(new IconLabel(QStringLiteral("error_outline"), 48, Tokens::textSecondary));
    // The load starts only after scaling, corners, placeholder and error widget are set, so the
    // first paint already uses them.
    m_image->setUrl(QUrl(address));
}

// Reports the full 400 by 250, so a layout that honours hints gives the banner its widest size.
QSize HomeBanner::sizeHint() const {
    return {bannerWidth, bannerHeight};
}

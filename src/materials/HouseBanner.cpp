/*
 * Builds a banner as one fixed-size image button that stays disabled until load() gets an ad from
 * the service. The loaded ad is kept so that a click on the button can open its target.
 */
#include "HouseBanner.h"

#include "HouseAdsService.h"
#include "platform/ui/ImageButton.h"

HouseBanner::HouseBanner(HouseAdsService& service, const QString& adUnit, QWidget* parent)
    : BannerAd(parent)
    , m_service(service)
    , m_adUnit(adUnit)
    , m_button(new ImageButton(QString(), QStringLiteral("bannerAdButton"), this)) {
    setObjectName(QStringLiteral("bannerAd"));
    setFixedSize(kWidth, kHeight);
    m_button->setFixedSize(kWidth, kHeight);
    m_button->setAccessibleDescription(QStringLiteral("Advertisement. Opens in your browser."));
    m_button->setEnabled(false);
    // Clicks that arrive before an ad has loaded are ignored, since m_ad is still empty.
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        if (m_ad)
            HouseAdsService::openTarget(*m_ad);
    });
}

void HouseBanner::load() {
    // With the banner passed as the context, the callback never runs after the banner is
    // destroyed, so the captured this points at a live banner.
    m_service.loadAd(HouseAdsService::Kind::Banner, m_adUnit, this,
                     [this](const std::optional<HouseAd>& ad, const QImage& image, const QString& error) {
                         if (!ad) {
                             Q_EMIT failedToLoad(error);
                             return;
                         }
                         m_ad = ad;
                         m_button->setAccessibleName(ad->text);
                         m_button->setToolTip(ad->text);
                         m_button->setImage(image);
                         m_button->setEnabled(true);
                         Q_EMIT loaded();
                     });
}

#pragma once

#include "AdFeed.h"
#include "AdsService.h"

#include <optional>

class HouseAdsService;
class ImageButton;

// A house-ad banner: the ad's picture as one button filling the 320 × 50 box,
// named for screen readers by the ad's text; a click opens the ad's target in
// the browser.
class HouseBanner final : public BannerAd {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HouseBanner)
public:
    // `service` serves the load; it outlives its banners.
    HouseBanner(HouseAdsService& service, const QString& adUnit, QWidget* parent = nullptr);

    void load() override;

private:
    HouseAdsService& m_service;
    QString m_adUnit;
    ImageButton* m_button;
    std::optional<HouseAd> m_ad;
};

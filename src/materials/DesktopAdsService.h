#pragma once

#include "AdsService.h"

// There is no advertisement network for this desktop build: every request
// fails, on the next turn of the event loop, with an error that says why
// (an empty ad unit setting, or no provider), so the callers' failure paths run.
class DesktopAdsService final : public AdsService {
    Q_DISABLE_COPY_MOVE(DesktopAdsService)
public:
    DesktopAdsService() = default;

    BannerAd* createBanner(const QString& adUnit, QWidget* parent) override;
    void loadInterstitial(const QString& adUnit, QObject* context, InterstitialDone done) override;

    // Why a request for `adUnit` fails; `settingKey` names the setting in the text.
    static QString failureFor(const QString& adUnit, const QString& settingKey);
};

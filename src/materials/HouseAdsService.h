#pragma once

#include "AdFeed.h"
#include "AdsService.h"

#include <QHash>
#include <QImage>

#include <memory>

// The desktop's ad provider: house ads from the JSON feed at the "ads.feed"
// setting (AdFeed). A request reads the feed, takes the next of the entries
// that serve the ad unit (they take turns), and loads its picture through the
// image cache; it has loaded once the picture has. With no unit or no feed
// configured every request fails, on the next turn of the event loop, with an
// error that names the empty setting, so the callers' failure paths run.
class HouseAdsService final : public AdsService {
    Q_DISABLE_COPY_MOVE(HouseAdsService)
public:
    enum class Kind { Banner, Interstitial };
    // Exactly one of `ad` (picture loaded) or `error` is set.
    using AdDone = std::function<void(const std::optional<HouseAd>& ad, const QImage& image, const QString& error)>;

    HouseAdsService() = default;

    BannerAd* createBanner(const QString& adUnit, QWidget* parent) override;
    void loadInterstitial(const QString& adUnit, QObject* context, InterstitialDone done) override;

    // One ad of `kind` for `adUnit` with its picture; `done` runs later, only while `context` lives.
    void loadAd(Kind kind, const QString& adUnit, QObject* context, AdDone done);

    // A click on an ad: its target goes to the system's browser; a refusal is only logged.
    static void openTarget(const HouseAd& ad);

private:
    using Turns = QHash<QString, int>;
    static void takeTurn(Turns& turns, Kind kind, const QString& adUnit, const AdFeed& feed, QObject* context,
                         const AdDone& done);

    // How many ads each (kind, unit) has served, so that the entries of a unit take turns. Shared
    // with the requests under way, which may outlive a provider that tests replace.
    std::shared_ptr<Turns> m_turns = std::make_shared<Turns>();
};

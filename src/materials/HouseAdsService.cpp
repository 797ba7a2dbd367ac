/*
 * Serves house ads from a configured feed. loadAd checks the settings, downloads the feed with a
 * size cap and parses it off the GUI thread. It then hands the feed to takeTurn, which picks the
 * unit's next entry and loads its picture before calling back. loadInterstitial wraps a successful
 * result in a HouseInterstitial, which opens an InterstitialView on show. Every callback is bound
 * to the caller's context object, and the per-unit turn counters live in a shared hash that
 * pending requests keep alive.
 */
#include "HouseAdsService.h"

#include "HouseBanner.h"
#include "InterstitialView.h"
#include "materials/MaterialsLog.h"
#include "platform/HttpClient.h"
#include "platform/OffThread.h"
#include "platform/Settings.h"
#include "platform/ui/NetworkImageLoader.h"
#include "platform/ui/OpenAddress.h"

#include <QPointer>
#include <QTimer>

namespace {

// A feed is a few entries; anything larger is not one.
constexpr qint64 kMaxFeedBytes = 256LL * 1024;

QString kindName(HouseAdsService::Kind kind) {
    return kind == HouseAdsService::Kind::Banner ? QStringLiteral("banner") : QStringLiteral("interstitial");
}

// Shown over the window by show(); releasing the ad closes what is still open.
class HouseInterstitial final : public InterstitialAd {
public:
    HouseInterstitial(HouseAd ad, QImage image)
        : m_ad(std::move(ad))
        , m_image(std::move(image)) {}
    // Closing on release means that dropping the ad takes it off the window; the QPointer is null
    // once the view itself is gone.
    ~HouseInterstitial() override {
        if (m_view)
            m_view->close();
    }

    void show(QWidget* anyWidgetInWindow) override {
        // A second show while the view is still open does nothing.
        if (m_view)
            return;
        const HouseAd ad = m_ad;
        m_view = new InterstitialView(anyWidgetInWindow, ad.text, m_image);
        // The lambda holds its own copy of the ad and uses the view as its context, so a click
        // opens the target for as long as the view exists.
        QObject::connect(m_view, &InterstitialView::imageClicked, m_view, [ad] { HouseAdsService::openTarget(ad); });
        m_view->open();
    }

private:
    HouseAd m_ad;
    QImage m_image;
    QPointer<InterstitialView> m_view;
};

} // namespace

BannerAd* HouseAdsService::createBanner(const QString& adUnit, QWidget* parent) {
    return new HouseBanner(*this, adUnit, parent);
}

void HouseAdsService::loadInterstitial(const QString& adUnit, QObject* context, InterstitialDone done) {
    loadAd(Kind::Interstitial, adUnit, context,
           [done = std::move(done)](const std::optional<HouseAd>& ad, const QImage& image, const QString& error) {
               if (ad)
                   done(std::make_unique<HouseInterstitial>(*ad, image), QString());
               else
                   done(nullptr, error);
           });
}

void HouseAdsService::loadAd(Kind kind, const QString& adUnit, QObject* context, AdDone done) {
    const QString unitKey =
        kind == Kind::Banner ? QStringLiteral("ads.banner_unit") : QStringLiteral("ads.interstitial_unit");
    const QString feedAddress = Settings::value(QStringLiteral("ads.feed")).trimmed();
    QString unconfigured;
    if (adUnit.trimmed().isEmpty())
        unconfigured = QStringLiteral("No ad unit is configured (%1 is empty)").arg(unitKey);
    else if (feedAddress.isEmpty())
        unconfigured = QStringLiteral("No ad feed is configured (ads.feed is empty)");
    if (!unconfigured.isEmpty()) {
        // Failing through a zero-time timer keeps the callback asynchronous, as on the network
        // path, and tied to `context`. When both settings are empty, the unit's message is the one
        // reported.
        QTimer::singleShot(0, context,
                           [unconfigured, done = std::move(done)] { done(std::nullopt, {}, unconfigured); });
        return;
    }

    HttpClient::shared().getLimited(
        QUrl(feedAddress), kMaxFeedBytes, context,
        [turns = m_turns, kind, adUnit, context, done = std::move(done)](const HttpResponse& response) {
            const QString failure = QStringLiteral("The ad feed could not be read: ");
            if (!response.errorText.isEmpty())
                return done(std::nullopt, {}, failure + response.errorText);
            if (response.status != 200)
                return done(std::nullopt, {}, failure + QStringLiteral("HTTP status %1").arg(response.status));
            struct Read {
                std::optional<AdFeed> feed;
                QString error;
            };
            runOffThread(
                context,
                [body = response.body] {
                    Read read;
                    read.feed = parseAdFeed(body, &read.error);
                    return read;
                },
                [turns, kind, adUnit, context, done, failure](const Read& read) {
                    if (!read.feed)
                        return done(std::nullopt, {}, failure + read.error);
                    takeTurn(*turns, kind, adUnit, *read.feed, context, done);
                });
        });
}

void HouseAdsService::takeTurn(Turns& turns, Kind kind, const QString& adUnit, const AdFeed& feed, QObject* context,
                               const AdDone& done) {
    const QList<HouseAd> serving = adsServing(kind == Kind::Banner ? feed.banners : feed.interstitials, adUnit);
    if (serving.isEmpty()) {
        done(std::nullopt, {},
             QStringLiteral("The ad feed has no %1 for the ad unit \"%2\"").arg(kindName(kind), adUnit));
        return;
    }
    int& turn = turns[kindName(kind) + QLatin1Char('/') + adUnit];
    // Counters are kept per kind and unit, e.g. "banner/" followed by the unit. With three serving
    // entries, turns 0, 1, 2, 3 pick entries 0, 1, 2, 0. The counter advances even if the picture
    // then fails to load.
    const HouseAd& ad = serving.at(turn++ % serving.size());

    // The loader is parented to `context` and schedules its own deletion after either outcome, so
    // an abandoned request goes away with the context.
    auto* loader = new NetworkImageLoader(context);
    QObject::connect(loader, &NetworkImageLoader::loaded, context, [loader, ad, done](const QImage& image) {
        loader->deleteLater();
        done(ad, image, QString());
    });
    QObject::connect(loader, &NetworkImageLoader::failed, context, [loader, done](const QString& error) {
        loader->deleteLater();
        done(std::nullopt, {}, QStringLiteral("The ad's picture could not be loaded: ") + error);
    });
    loader->load(ad.image);
}

void HouseAdsService::openTarget(const HouseAd& ad) {
    if (!launchWebAddress(ad.target))
        qCWarning(lcMaterials).noquote() << QStringLiteral("Could not launch ") + ad.target.toDisplayString();
}

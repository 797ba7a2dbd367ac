/*
 * Provides desktop ads that never load. Every banner and interstitial request fails on the next
 * turn of the event loop. The reason comes from failureFor, which names the empty setting or
 * reports that no provider exists.
 */
#include "DesktopAdsService.h"

#include <QTimer>

namespace {

class DesktopBannerAd final : public BannerAd {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopBannerAd)
public:
    DesktopBannerAd(const QString& adUnit, QWidget* parent)
        : BannerAd(parent)
        , m_adUnit(adUnit) {
        setFixedSize(kWidth, kHeight);
    }

    void load() override {
        // The zero delay lets load return before failedToLoad is emitted, and tying it to this
        // stops the emission if the banner is deleted first.
        QTimer::singleShot(0, this, [this] {
            Q_EMIT failedToLoad(DesktopAdsService::failureFor(m_adUnit, QStringLiteral("ads.banner_unit")));
        });
    }

private:
    QString m_adUnit;
};

} // namespace

BannerAd* DesktopAdsService::createBanner(const QString& adUnit, QWidget* parent) {
    return new DesktopBannerAd(adUnit, parent);
}

void DesktopAdsService::loadInterstitial(const QString& adUnit, QObject* context, InterstitialDone done) {
    // Tied to context, so done is not called once that object is destroyed; it always gets a null
    // ad.
    QTimer::singleShot(0, context, [adUnit, done = std::move(done)] {
        done(nullptr, failureFor(adUnit, QStringLiteral("ads.interstitial_unit")));
    });
}

QString DesktopAdsService::failureFor(const QString& adUnit, const QString& settingKey) {
    // A unit made only of spaces counts as empty.
    if (adUnit.trimmed().isEmpty())
        return QStringLiteral("No ad unit is configured (%1 is empty)").arg(settingKey);
    return QStringLiteral("No advertisement provider is available on this desktop");
}

#include "DesktopAdsService.moc"

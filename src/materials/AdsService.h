#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

// A 320 by 50 banner advertisement. Created unloaded; load() ends in exactly one
// of loaded() or failedToLoad(). Deleting it releases the advertisement.
class BannerAd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 50;

    using QWidget::QWidget;
    virtual void load() = 0;

Q_SIGNALS:
    void loaded();
    void failedToLoad(const QString& error);
};

// A full-window advertisement, shown once. Destroying it releases it.
class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void show(QWidget* anyWidgetInWindow) = 0;
};

// The advertisement provider. The desktop one (HouseAdsService) is installed
// by default; tests install fakes.
class AdsService {
public:
    // Exactly one of `ad` (loaded) or `error` (failed) is set.
    using InterstitialDone = std::function<void(std::unique_ptr<InterstitialAd> ad, const QString& error)>;

    virtual ~AdsService() = default;

    // A banner for `adUnit`, owned by `parent`, not yet loading.
    virtual BannerAd* createBanner(const QString& adUnit, QWidget* parent) = 0;
    // Requests an interstitial for `adUnit`; `done` runs later, only while `context` lives.
    virtual void loadInterstitial(const QString& adUnit, QObject* context, InterstitialDone done) = 0;

    static AdsService& instance();
    // Null puts the desktop provider back.
    static void setInstance(std::unique_ptr<AdsService> service);
};

#pragma once

#include "materials/AdsService.h"
#include "materials/EntryCard.h"

#include <QByteArray>
#include <QFile>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <httplib.h>

// Shared pieces of the materials tests (header-only: each test is its own executable).

inline QByteArray materialsFixture(const QString& name) {
    QFile file(QStringLiteral(TAVRIN_TEST_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture");
    return file.readAll();
}

// Answers GET (and HEAD) of `path` with a fixed body.
inline void servePage(httplib::Server& server, const std::string& path, int status, const QByteArray& body,
                      const std::string& contentType = "text/html; charset=utf-8") {
    server.Get(path, [=](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        response.set_content(body.toStdString(), contentType);
    });
}

// An advertisement provider whose ads load; records what was asked.
class FakeAdsService final : public AdsService {
public:
    class Banner final : public BannerAd {
    public:
        Banner(FakeAdsService* owner, QWidget* parent)
            : BannerAd(parent)
            , m_owner(owner) {
            setFixedSize(kWidth, kHeight);
        }
        ~Banner() override { ++m_owner->bannersReleased; }
        void load() override {
            QTimer::singleShot(0, this, [this] {
                if (m_owner->bannerError.isEmpty())
                    Q_EMIT loaded();
                else
                    Q_EMIT failedToLoad(m_owner->bannerError);
            });
        }

    private:
        FakeAdsService* m_owner;
    };

    class Interstitial final : public InterstitialAd {
    public:
        explicit Interstitial(FakeAdsService* owner)
            : m_owner(owner) {}
        ~Interstitial() override { ++m_owner->interstitialsReleased; }
        void show(QWidget*) override { ++m_owner->interstitialsShown; }

    private:
        FakeAdsService* m_owner;
    };

    BannerAd* createBanner(const QString& adUnit, QWidget* parent) override {
        bannerUnits.append(adUnit);
        return new Banner(this, parent);
    }
    void loadInterstitial(const QString& adUnit, QObject* context, InterstitialDone done) override {
        interstitialUnits.append(adUnit);
        QTimer::singleShot(0, context,
                           [this, done = std::move(done)] { done(std::make_unique<Interstitial>(this), QString()); });
    }

    QString bannerError; // non-empty: banners fail with it
    QStringList bannerUnits;
    QStringList interstitialUnits;
    int interstitialsShown = 0;
    int interstitialsReleased = 0;
    int bannersReleased = 0;
};

// The name of the page a screen's body shows now.
inline QString shownView(QWidget* screen) {
    auto* stack = screen->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
    return stack && stack->currentWidget() ? stack->currentWidget()->objectName() : QString();
}

// Cards added to a shown list become visible on the next turn of the event loop.
inline QStringList visibleCardTitles(QWidget* screen) {
    QStringList titles;
    for (EntryCard* card : screen->findChildren<EntryCard*>()) {
        if (card->isVisible())
            titles.append(QString::number(card->number()) + QLatin1Char(' ') + card->title());
    }
    return titles;
}

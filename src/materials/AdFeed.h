#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// One house advertisement of the ad feed.
struct HouseAd {
    QString unit; // the ad unit it serves
    QUrl image;   // the picture shown
    QUrl target;  // opened in the browser on a click
    QString text; // what a screen reader says for it

    friend bool operator==(const HouseAd&, const HouseAd&) = default;
};

// The house-ads feed, a small JSON object:
//   {"banners": [{"unit": "…", "image": "https://…", "target": "https://…", "text": "…"}, …],
//    "interstitials": [ …the same… ]}
// The ad unit settings pick the entries: a unit is served by the entries that name it.
struct AdFeed {
    QList<HouseAd> banners;
    QList<HouseAd> interstitials;
};

// Reads the feed. Fails (nullopt, `error` set) only when the bytes are not a JSON
// object; a missing list holds no ads, and an entry is left out unless it has a
// unit, an accessible text, and image and target addresses that are absolute
// http(s) addresses (the target goes to the browser; no other scheme is handed on).
std::optional<AdFeed> parseAdFeed(const QByteArray& json, QString* error);

// The ads among `ads` that serve `unit`, in feed order.
QList<HouseAd> adsServing(const QList<HouseAd>& ads, const QString& unit);

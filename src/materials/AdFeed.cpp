/*
 * Decodes the house-ads feed from bounded JSON into its banner and interstitial lists, and picks
 * the ads of one unit from a list. An entry is dropped when it lacks a unit, a text, or a web
 * address for its image or its target.
 */
#include "AdFeed.h"

#include "platform/Address.h"
#include "platform/BoundedJson.h"

using Json = nlohmann::ordered_json;

namespace {

QString text(const Json& entry, const char* key) {
    const auto found = entry.find(key);
    // A missing key, or a value of another JSON type, gives an empty string, which readAds treats
    // as absent.
    return found != entry.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()).trimmed()
                                                      : QString();
}

std::optional<QUrl> webAddress(const QString& address) {
    const QUrl url(address);
    if (!isWebAddress(url))
        return std::nullopt;
    return url;
}

QList<HouseAd> readAds(const Json& feed, const char* key) {
    QList<HouseAd> ads;
    const auto list = feed.find(key);
    if (list == feed.end() || !list->is_array())
        return ads;
    for (const Json& entry : *list) {
        if (!entry.is_object())
            continue;
        const std::optional<QUrl> image = webAddress(text(entry, "image"));
        const std::optional<QUrl> target = webAddress(text(entry, "target"));
        HouseAd ad{text(entry, "unit"), image.value_or(QUrl()), target.value_or(QUrl()), text(entry, "text")};
        // Both addresses must have passed webAddress; a missing or non-web one drops the whole
        // entry.
        if (!ad.unit.isEmpty() && !ad.text.isEmpty() && image && target)
            ads.append(ad);
    }
    return ads;
}

} // namespace

std::optional<AdFeed> parseAdFeed(const QByteArray& json, QString* error) {
    Json feed;
    try {
        // Input that parseBoundedJson refuses throws a JSON exception, whose message is written to
        // `error`, so callers must pass a valid pointer.
        feed = parseBoundedJson(std::string_view(json.constData(), size_t(json.size())));
    } catch (const Json::exception& failure) {
        *error = QString::fromUtf8(failure.what());
        return std::nullopt;
    }
    if (!feed.is_object()) {
        *error = QStringLiteral("The feed is not a JSON object");
        return std::nullopt;
    }
    return AdFeed{readAds(feed, "banners"), readAds(feed, "interstitials")};
}

QList<HouseAd> adsServing(const QList<HouseAd>& ads, const QString& unit) {
    QList<HouseAd> serving;
    for (const HouseAd& ad : ads) {
        if (ad.unit == unit)
            serving.append(ad);
    }
    return serving;
}

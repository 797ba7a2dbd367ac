// The house-ads feed (the ads.feed setting's JSON).
#include "FuzzInput.h"
#include "materials/AdFeed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QString error;
    const auto feed = parseAdFeed(fuzzBytes(data, size), &error);
    // A feed and an error message exclude each other: either a parsed feed with an empty error, or
    // no feed and a non-empty error.
    FUZZ_CHECK(feed.has_value() == error.isEmpty());
    if (!feed)
        return 0;
    // Only absolute http(s) addresses reach the browser.
    for (const HouseAd& ad : feed->banners + feed->interstitials) {
        // Each parsed ad, banner or interstitial, must keep a unit and a text.
        FUZZ_CHECK(!ad.unit.isEmpty() && !ad.text.isEmpty());
        for (const QUrl& address : {ad.image, ad.target})
            FUZZ_CHECK(address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https"));
        // Choosing banners for any unit never yields more than the feed holds.
        FUZZ_CHECK(adsServing(feed->banners, ad.unit).size() <= feed->banners.size());
    }
    return 0;
}

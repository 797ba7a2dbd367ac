/*
 * Holds the one ads provider in a function-local pointer and creates the desktop provider on first
 * use, or after a null was installed. setInstance destroys the provider it replaces, so references
 * taken from instance() before the swap no longer refer to a live object.
 */
#include "AdsService.h"

#include "HouseAdsService.h"

namespace {

std::unique_ptr<AdsService>& installed() {
    static std::unique_ptr<AdsService> service;
    return service;
}

} // namespace

AdsService& AdsService::instance() {
    if (!installed())
        installed() = std::make_unique<HouseAdsService>();
    return *installed();
}

void AdsService::setInstance(std::unique_ptr<AdsService> service) {
    installed() = std::move(service);
}

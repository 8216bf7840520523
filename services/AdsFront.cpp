// Forwards to the live pacing and services components.
#include "services/AdsFront.h"

#include "engine/core/Debug.h"
#include "services/AdsManager.h"
#include "services/SDKManager.h"

namespace services {

// Forwards each request to the instance that is live at that moment, looked up per call and not
// stored, and logs an error if there is none. Interstitials go through AdsManager, whose cooldown
// can turn them down; banners go straight to SDKManager.
void AdsFront::ShowInterstitial() {
    if (AdsManager::instance)
        AdsManager::instance->ShowInterstitial();
    else
        engine::Debug::LogError("AdsManager was not found!");
}

void AdsFront::ShowBannerAd() {
    if (SDKManager::instance)
        SDKManager::instance->ShowBannerAd();
    else
        engine::Debug::LogError("SDKManager was not found!");
}

void AdsFront::HideBannerAd() {
    if (SDKManager::instance)
        SDKManager::instance->HideBannerAd();
    else
        engine::Debug::LogError("SDKManager was not found!");
}

}  // namespace services

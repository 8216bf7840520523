// Interstitial pacing.
#include "services/AdsManager.h"

#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "services/SDKManager.h"

namespace services {

void AdsManager::Awake() {
    // A copy rebuilt by a reload would restart the cooldown with every level and never let
    // an ad through: the first one keeps pacing.
    if (instance && instance.get() != this) {
        duplicate_ = true;
        SetEnabled(false);
        Destroy(this);
        return;
    }
    instance = this;
    canShow = false;
    timer = engine::Time::time + cooldown;
}

void AdsManager::Update() {
    if (duplicate_) return;
    const float now = engine::Time::time;
    if (debug) debugCooldown = canShow ? 0.0f : std::fabs(timer - now);
    if (!canShow && timer < now) canShow = true;
}

void AdsManager::ResetCooldown() {
    canShow = false;
    timer = engine::Time::time + cooldown;
}

void AdsManager::ShowInterstitial() {
    if (noInterstitials || !canShow) return;
    ResetCooldown();
    if (interstitialName.empty()) return;
    if (SDKManager::instance) {
        SDKManager::instance->ShowAd(interstitialName);
    } else {
        engine::Debug::LogError("SDKManager was not found!");
    }
}

void AdsManager::ShowVideoReward(SDKManagerAd::Callback, SDKManagerAd::Callback,
                                 SDKManagerAd::Callback) {
    ResetCooldown();
}

void AdsManager::Hidden(const std::string&) {
    ResetCooldown();
}

}  // namespace services

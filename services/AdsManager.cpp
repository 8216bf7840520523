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

SDKManagerAd::Callback AdsManager::HiddenHook() {
    engine::Ref<AdsManager> self = this;
    return [self](const std::string& ad) {
        if (self) self->Hidden(ad);
    };
}

void AdsManager::ShowInterstitial() {
    if (noInterstitials || !canShow) return;
    ResetCooldown();
    if (interstitialName.empty()) return;
    if (SDKManager::instance) {
        SDKManager::instance->ShowAd(interstitialName, HiddenHook());
    } else {
        engine::Debug::LogError("SDKManager was not found!");
    }
}

void AdsManager::ShowVideoReward(SDKManagerAd::Callback hidden, SDKManagerAd::Callback clicked,
                                 SDKManagerAd::Callback receiveReward) {
    ResetCooldown();
    if (rewardedName.empty()) return;
    if (!SDKManager::instance) {
        engine::Debug::LogError("SDKManager was not found!");
        return;
    }
    // The caller hears of the hide after the cooldown has restarted from it.
    SDKManagerAd::Callback hook = HiddenHook();
    SDKManager::instance->ShowAd(
        rewardedName,
        [hook, hidden](const std::string& ad) {
            hook(ad);
            if (hidden) hidden(ad);
        },
        std::move(clicked), std::move(receiveReward));
}

void AdsManager::Hidden(const std::string&) {
    ResetCooldown();
}

}  // namespace services

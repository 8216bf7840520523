// Ad unit loading, retry and show.
#include "services/SDKManagerAd.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "services/sdk/MainThreadQueue.h"

namespace services {

using sdk::AdEvent;
using sdk::AdFormat;

// Keeps one ad unit loaded and passes its events to whoever showed it last. Initialize stores the
// service, subscribes the handlers through Hook and starts the first load; Show then presents a
// ready ad, and the hidden or display-failed event loads the next one. A failed load queues
// another attempt with a delay taken from the failure count, which a successful load resets.
// Handlers receive events by ad format, so each one first asks Mine whether the unit id concerns
// it. Subscriptions capture this object's address, so it must stay in place until Shutdown.
void SDKManagerAd::Hook(AdFormat format, AdEvent event,
                        void (SDKManagerAd::*handler)(const std::string&)) {
    subscriptions_.push_back(ads_->Subscribe(
        format, event, [this, handler](const std::string& u) { (this->*handler)(u); }));
}

void SDKManagerAd::Initialize(std::shared_ptr<sdk::AdService> ads, std::weak_ptr<void> alive) {
    // Must come before ads_ is replaced: the old subscription ids belong to the old service and
    // have to be returned to it.
    Shutdown();
    ads_ = std::move(ads);
    alive_ = std::move(alive);
    id = ID_Android;
    if (type == Type::Rewarded || type == Type::Interstitial) {
        const AdFormat f = type == Type::Rewarded ? AdFormat::Rewarded : AdFormat::Interstitial;
        Hook(f, AdEvent::Loaded, &SDKManagerAd::Loaded);
        Hook(f, AdEvent::LoadFailed, &SDKManagerAd::LoadFailed);
        Hook(f, AdEvent::Clicked, &SDKManagerAd::Clicked);
        Hook(f, AdEvent::Hidden, &SDKManagerAd::Hidden);
        Hook(f, AdEvent::DisplayFailed, &SDKManagerAd::FailedToDisplay);
        // Only rewarded units listen for rewards; the five hooks above are common to both formats.
        if (type == Type::Rewarded) Hook(f, AdEvent::ReceivedReward, &SDKManagerAd::ReceivedReward);
    }
    // Loading starts after the handlers are subscribed and the id is set, so the result of this
    // first load reaches them.
    LoadAd();
}

void SDKManagerAd::Shutdown() {
    if (ads_)
        for (auto s : subscriptions_) ads_->Unsubscribe(s);
    // With the ids forgotten, a repeated Shutdown has nothing left to unsubscribe.
    subscriptions_.clear();
}

void SDKManagerAd::LoadAd() {
    if (!ads_) return;  // not initialised: the SDK is not ready yet
    if (type == Type::Rewarded) {
        engine::Debug::Log("Load Rewarded: " + name);
        ads_->Load(AdFormat::Rewarded, id);
    } else if (type == Type::Interstitial) {
        engine::Debug::Log("Load Interstitial: " + name);
        ads_->Load(AdFormat::Interstitial, id);
    }
}

void SDKManagerAd::Loaded(const std::string& adUnitId) {
    if (!Mine(adUnitId)) return;
    engine::Debug::Log("Ad Loaded: " + name);
    retryAttempt = 0;
}

double SDKManagerAd::RetryDelaySeconds(int attempt) {
    // The clamp keeps the shift between 0 and 6, so a very large failure count cannot shift past
    // the width of int, and the delay stops growing at the sixth failure.
    return static_cast<double>(1 << std::clamp(attempt, 0, 6)) / 1000.0;
}

void SDKManagerAd::LoadFailed(const std::string& adUnitId) {
    if (!Mine(adUnitId)) return;
    engine::Debug::LogError("Ad load failed: " + name);
    // Saturates: a unit failing for ever must not overflow into a negative count.
    if (retryAttempt < std::numeric_limits<int>::max()) ++retryAttempt;
    std::weak_ptr<void> alive = alive_;
    // The queued call outlives this function and may outlive the owner, so it checks the token
    // before touching this object. If the new load fails as well, LoadFailed runs again and queues
    // the next attempt.
    sdk::PostToMainThread(RetryDelaySeconds(retryAttempt), [this, alive] {
        if (!alive.expired()) LoadAd();
    });
}

void SDKManagerAd::Hidden(const std::string& adUnitId) {
    if (!Mine(adUnitId)) return;
    engine::Debug::Log("Ad Hidden: " + name);
    // The caller is told before the next load begins. The callback is not cleared afterwards; it
    // stays until the next Show replaces it.
    if (OnHidden) OnHidden(adUnitId);
    LoadAd();
}

void SDKManagerAd::Clicked(const std::string& adUnitId) {
    if (!Mine(adUnitId)) return;
    engine::Debug::Log("Ad clciked: " + name);
    if (OnClicked) OnClicked(adUnitId);
}

// Loads a replacement without telling the caller, as none of the three stored callbacks reports a
// display failure.
void SDKManagerAd::FailedToDisplay(const std::string& adUnitId) {
    if (!Mine(adUnitId)) return;
    engine::Debug::Log("Ad failed to display: " + name);
    LoadAd();
}

void SDKManagerAd::ReceivedReward(const std::string& adUnitId) {
    if (!Mine(adUnitId)) return;
    engine::Debug::Log("Received Reward");
    if (OnReceivedReward) OnReceivedReward(adUnitId);
}

bool SDKManagerAd::IsReady() {
    if (ads_ && type == Type::Rewarded) return ads_->IsReady(AdFormat::Rewarded, id);
    if (ads_ && type == Type::Interstitial) return ads_->IsReady(AdFormat::Interstitial, id);
    if (type == Type::Rewarded || type == Type::Interstitial) return false;  // SDK not ready
    engine::Debug::LogError("Error trying to find ad type");
    return false;
}

void SDKManagerAd::Show(Callback hidden, Callback clicked, Callback receivedReward) {
    // All three are replaced before the readiness check, so even a refused show discards the
    // earlier callbacks. An empty argument clears its slot, which keeps a later ad from calling a
    // previous caller.
    OnHidden = std::move(hidden);
    OnClicked = std::move(clicked);
    OnReceivedReward = std::move(receivedReward);
    if (type == Type::Rewarded) {
        if (!ads_ || !ads_->IsReady(AdFormat::Rewarded, id)) {
            engine::Debug::LogError("Rewarded is not ready");
            return;
        }
        ads_->Show(AdFormat::Rewarded, id);
        engine::Debug::Log("ShowRewarded!");
    } else if (type == Type::Interstitial) {
        if (!ads_ || !ads_->IsReady(AdFormat::Interstitial, id)) {
            engine::Debug::LogError("Interstitial is not ready");
            return;
        }
        ads_->Show(AdFormat::Interstitial, id);
        engine::Debug::Log("ShowInterstitial!");
    }
}

}  // namespace services

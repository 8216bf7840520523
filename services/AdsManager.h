// Interstitial pacing: a cooldown on game time that says whether an interstitial may be
// shown yet. It sits on the services object that survives scene loads, so its cooldown
// runs across restarts; a copy made by a reload destroys itself.
#pragma once

#include <string>

#include "engine/reflect/Reflect.h"
#include "services/SDKManagerAd.h"
#include "tolvi/tools/CachedReferences.h"

namespace services {

class AdsManager : public com::Tolvi::Tools::CachedReferences {
  public:
    static inline engine::Ref<AdsManager> instance;

    bool noInterstitials = false;
    bool canShow = false;
    bool debug = false;
    float debugCooldown = 0;
    float timer = 0;
    float cooldown = 60;
    // The interstitial unit shown through SDKManager.ShowAd when one is allowed, and the
    // rewarded unit ShowVideoReward shows; empty paces only. A shown ad's hidden event
    // restarts the cooldown (Hidden), so the next interstitial waits a full cooldown from
    // the moment the viewer is back in the game.
    std::string interstitialName;
    std::string rewardedName;

    void Awake() override;
    void Update() override;

    void ShowInterstitial();
    void ShowVideoReward(SDKManagerAd::Callback hidden = {}, SDKManagerAd::Callback clicked = {},
                         SDKManagerAd::Callback receiveReward = {});
    void Hidden(const std::string& ad);
    void ResetCooldown();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("noInterstitials", &T::noInterstitials)
            .Field("canShow", &T::canShow)
            .Field("debug", &T::debug)
            .Field("debugCooldown", &T::debugCooldown)
            .Field("timer", &T::timer)
            .Field("cooldown", &T::cooldown)
            .Field("interstitialName", &T::interstitialName)
            .Field("rewardedName", &T::rewardedName)
            .Method("ShowInterstitial", &T::ShowInterstitial)
            .Method("ResetCooldown", &T::ResetCooldown)
            .StaticGetter("instance", [] { return instance; });
    }

  private:
    // Hidden for an ad shown from here; empty once this component is gone.
    SDKManagerAd::Callback HiddenHook();
    bool duplicate_ = false;
};

}  // namespace services

// The services component: starts the outside services in a fixed order, offers the ad
// front over its ad units and the banner, and reports level events to the analytics
// services. It exists once and survives scene loads.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "engine/routine/Routine.h"
#include "services/SDKManagerAd.h"
#include "services/sdk/ServiceSet.h"

namespace services {

class SDKManager : public engine::Behaviour {
  public:
    // The one live services component; the first one created wins.
    static inline engine::Ref<SDKManager> instance;

    bool isDebug = false;
    std::string adjustTokenIOS;
    std::string AdjustTokenAndroid;
    std::string adjustPurchaseTokenIOS;
    std::string AdjustPurchaseTokenAndroid;
    std::string maxKey;
    std::string maxUserId = "tolvi";
    std::vector<SDKManagerAd> ads;
    std::string banner_ID_Android;
    std::string banner_ID_IOS;
    bool autoLoadBanner = false;

    ~SDKManager() override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ShowAd(const std::string& adName, SDKManagerAd::Callback Hidden = {},
                SDKManagerAd::Callback Clicked = {}, SDKManagerAd::Callback ReceiveReward = {});
    bool IsAdReady(const std::string& adName);
    void ShowBannerAd();
    void HideBannerAd();
    std::string GetBannerID() const { return banner_ID_Android; }
    void Vibrate();
    void DeletePlayerPrefs();

    void LevelStarted(int currentLevel, int tries);
    void LevelComplete(int currentLevel, int tries);
    void LevelFailed(int currentLevel, int tries);
    void LevelRestarted(int currentLevel, int tries);
    void CustomEvent(const std::string& eventName, const sdk::EventParameters& parameters);

    void RequestStoreRating();
    engine::Routine RequestReviewAndroid();

    // The back ends in use: the desktop ones, which record every call.
    sdk::ServiceSet& Services();
    // Replaces the back ends (tests); call before Awake.
    void SetServices(sdk::ServiceSet s) { services_ = std::move(s); }

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Field("isDebug", &T::isDebug)
            .Field("adjustTokenIOS", &T::adjustTokenIOS)
            .Field("AdjustTokenAndroid", &T::AdjustTokenAndroid)
            .Field("adjustPurchaseTokenIOS", &T::adjustPurchaseTokenIOS)
            .Field("AdjustPurchaseTokenAndroid", &T::AdjustPurchaseTokenAndroid)
            .Field("maxKey", &T::maxKey)
            .Field("maxUserId", &T::maxUserId)
            .Field("ads", &T::ads)
            .Field("banner_ID_Android", &T::banner_ID_Android)
            .Field("banner_ID_IOS", &T::banner_ID_IOS)
            .Field("autoLoadBanner", &T::autoLoadBanner)
            .Method("RequestStoreRating", &T::RequestStoreRating)
            .Method("ShowBannerAd", &T::ShowBannerAd)
            .Method("HideBannerAd", &T::HideBannerAd)
            .Method("Vibrate", &T::Vibrate)
            .Method("DeletePlayerPrefs", &T::DeletePlayerPrefs)
            .StaticGetter("instance", [] { return instance; });
    }

  private:
    void InitializeMAX();
    void OnSdkReady();
    void Initialize();
    void FacebookInitialize();
    void InitCallbackFacebook();
    void OnVisibility(bool isGameShown);
    void AdjustInitialize();
    void AdjustPurchaseInitialize();
    SDKManagerAd* FindAd(const std::string& adName);
    void Unhook();

    sdk::ServiceSet services_;
    // Ends with this component, so pending callbacks of the services never reach it.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    sdk::SubscriptionId readySubscription_ = 0;
    bool ready_ = false;
    bool duplicate_ = false;
};

}  // namespace services

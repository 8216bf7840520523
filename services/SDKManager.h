// The services component: starts the outside services in a fixed order, offers the ad
// front over its ad units and the banner, and reports level events to the analytics
// services. It exists once and survives scene loads.
#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/reflect/Reflect.h"
#include "engine/routine/Routine.h"
#include "services/SDKManagerAd.h"
#include "services/sdk/Ads.h"
#include "services/sdk/EventParameters.h"
#include "services/sdk/ServiceSet.h"

namespace services {

namespace sdk {
struct Notification;
}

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

    bool testNotification = false;
    bool dailyNotification = false;
    engine::Color notificationColor;
    std::string notificationTitleDay1, notificationTextDay1;
    std::string notificationTitleDay3, notificationTextDay3;
    std::string notificationTitleDay5, notificationTextDay5;
    std::string notificationTitleDay7, notificationTextDay7;
    static std::string notifChannelId() { return "default_channel"; }

    // A local date and time in the regional format the reminder dates are stored in, and
    // back; false when the text does not parse.
    static std::string DateText(std::time_t t);
    static bool ParseDateText(const std::string& text, std::time_t& out);
    // The same clock time `days` later in the local calendar.
    static std::time_t PlusDays(std::time_t t, int days);
    // The local clock time `hours` later, as a wall clock shows it (across a daylight-saving
    // change that is an hour more or less of real time).
    static std::time_t PlusHours(std::time_t t, int hours);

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
            .Field("testNotification", &T::testNotification)
            .Field("dailyNotification", &T::dailyNotification)
            .Field("notificationColor", &T::notificationColor)
            .Field("notificationTitleDay1", &T::notificationTitleDay1)
            .Field("notificationTextDay1", &T::notificationTextDay1)
            .Field("notificationTitleDay3", &T::notificationTitleDay3)
            .Field("notificationTextDay3", &T::notificationTextDay3)
            .Field("notificationTitleDay5", &T::notificationTitleDay5)
            .Field("notificationTextDay5", &T::notificationTextDay5)
            .Field("notificationTitleDay7", &T::notificationTitleDay7)
            .Field("notificationTextDay7", &T::notificationTextDay7)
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
    void ScheduleReminders();
    sdk::Notification DayReminder(int day) const;

    sdk::ServiceSet services_;
    // Ends with this component, so pending callbacks of the services never reach it.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    sdk::SubscriptionId readySubscription_ = 0;
    bool ready_ = false;
    bool duplicate_ = false;
};

}  // namespace services

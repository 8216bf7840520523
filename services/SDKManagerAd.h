// One configured full-screen ad unit, interstitial or rewarded: keeps an ad loaded, reloads
// after every show and failure, and forwards the ad events to the latest show's callbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/Reflect.h"
#include "services/sdk/Ads.h"

namespace services {

class SDKManagerAd {
  public:
    // Open: a unit of another number is kept as authored and does nothing.
    enum class Type { Interstitial = 0, Rewarded = 1 };
    static constexpr std::string_view kTypeNames[] = {"Interstitial", "Rewarded"};

    using Callback = std::function<void(const std::string&)>;

    std::string name;
    std::string ID_Android;
    std::string ID_IOS;
    std::string id;
    int retryAttempt = 0;
    Type type = Type::Interstitial;
    Callback OnHidden;
    Callback OnClicked;
    Callback OnReceivedReward;

    // Hooks the unit's handlers to its format's events of `ads` and starts the first load.
    // `alive` ends when the owner goes, so a pending retry never reaches a dead unit.
    void Initialize(std::shared_ptr<sdk::AdService> ads, std::weak_ptr<void> alive);
    // Unhooks every handler (the owner is going away).
    void Shutdown();
    void LoadAd();
    void Show(Callback Hidden, Callback Clicked, Callback ReceivedReward);
    bool IsReady();

    void Loaded(const std::string& adUnitId);
    void LoadFailed(const std::string& adUnitId);
    void Hidden(const std::string& adUnitId);
    void Clicked(const std::string& adUnitId);
    void FailedToDisplay(const std::string& adUnitId);
    void ReceivedReward(const std::string& adUnitId);

    // The wait before the reload after a failure: 2^min(6, retryAttempt) milliseconds.
    static double RetryDelaySeconds(int retryAttempt);

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Field("name", &T::name)
            .Field("ID_Android", &T::ID_Android)
            .Field("ID_IOS", &T::ID_IOS)
            .Field("id", &T::id)
            .Field("retryAttempt", &T::retryAttempt)
            .Field("type", &T::type);
    }

  private:
    // Events of another unit of the same format are not this unit's.
    bool Mine(const std::string& adUnitId) const { return adUnitId == id; }
    void Hook(sdk::AdFormat format, sdk::AdEvent event,
              void (SDKManagerAd::*handler)(const std::string&));

    std::shared_ptr<sdk::AdService> ads_;
    std::weak_ptr<void> alive_;
    std::vector<sdk::SubscriptionId> subscriptions_;
};

}  // namespace services

// The ad mediation service: initialisation with a ready event, full-screen ads per format
// (interstitial and rewarded) whose events carry the ad unit id, and a banner.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/math/Color.h"

namespace services::sdk {

enum class AdFormat { Interstitial, Rewarded };
const char* AdFormatName(AdFormat f);

// The events of a format; every one carries the ad unit id first. Info, error and reward
// records are not read by the game, so they are not passed on.
enum class AdEvent { Loaded, LoadFailed, Clicked, Hidden, DisplayFailed, ReceivedReward };
const char* AdEventName(AdEvent e);

using AdEventHandler = std::function<void(const std::string& adUnitId)>;
using SubscriptionId = std::uint64_t;

class AdService {
  public:
    virtual ~AdService() = default;
    virtual SubscriptionId SubscribeReady(std::function<void()> handler) = 0;
    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void Initialize() = 0;

    // Each format's events are shared by all units of that format.
    virtual SubscriptionId Subscribe(AdFormat format, AdEvent event, AdEventHandler handler) = 0;
    virtual void Unsubscribe(SubscriptionId id) = 0;

    virtual void Load(AdFormat format, const std::string& adUnitId) = 0;
    virtual bool IsReady(AdFormat format, const std::string& adUnitId) = 0;
    virtual void Show(AdFormat format, const std::string& adUnitId) = 0;

    virtual void CreateBanner(const std::string& adUnitId, const std::string& position) = 0;
    virtual void SetBannerBackgroundColor(const std::string& adUnitId, engine::Color color) = 0;
    virtual void ShowBanner(const std::string& adUnitId) = 0;
    virtual void HideBanner(const std::string& adUnitId) = 0;
};

}  // namespace services::sdk

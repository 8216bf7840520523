// The desktop back end of the ad service: its knobs in settings.json, the service that
// records every call and delivers results on later frames, and the screen that shows its ads.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/math/Color.h"
#include "services/sdk/Ads.h"

namespace services::sdk {

// The desktop knobs, settings.json "adService".
struct DesktopAdSettings {
    double initDelay = 0.5;         // seconds until the ready event
    double loadLatency = 0.25;      // seconds until a load's outcome
    std::string fillPattern = "1";  // per unit id, cycled: '1' filled, '0' no fill
    double showDuration = 3.0;      // seconds an interstitial or rewarded ad plays
    bool rewardEarned = true;       // a rewarded ad that plays through pays its reward
    bool click = false;             // the viewer clicks each shown ad halfway through
    bool displayFailure = false;    // each show fails to display
};
// Reads the block (defaults for what is absent); throws std::runtime_error naming the file,
// the path and the problem.
DesktopAdSettings ReadDesktopAdSettings();
// Start-up check: declares "adService" and reads it once.
void CheckAdServiceSettings();

// Desktop back end: records every call and every delivered event in analytics.jsonl and
// delivers results through the main-thread queue; never draws from the shared random source.
class DesktopAdService final : public AdService,
                               public std::enable_shared_from_this<DesktopAdService> {
  public:
    static constexpr const char* kService = "ads";
    DesktopAdService();
    explicit DesktopAdService(DesktopAdSettings settings) : settings_(std::move(settings)) {}

    SubscriptionId SubscribeReady(std::function<void()> handler) override;
    void SetSdkKey(const std::string& key) override;
    void SetUserId(const std::string& userId) override;
    void Initialize() override;
    SubscriptionId Subscribe(AdFormat format, AdEvent event, AdEventHandler handler) override;
    void Unsubscribe(SubscriptionId id) override;
    void Load(AdFormat format, const std::string& adUnitId) override;
    bool IsReady(AdFormat format, const std::string& adUnitId) override;
    void Show(AdFormat format, const std::string& adUnitId) override;
    void CreateBanner(const std::string& adUnitId, const std::string& position) override;
    void SetBannerBackgroundColor(const std::string& adUnitId, engine::Color color) override;
    void ShowBanner(const std::string& adUnitId) override;
    void HideBanner(const std::string& adUnitId) override;

    // What the screen shows: the ad playing ("format/id", empty when none), when it ends on
    // the unscaled clock, and the banner.
    const std::string& showing() const { return showing_; }
    AdFormat showingFormat() const { return showingFormat_; }
    const std::string& showingId() const { return showingId_; }
    double showEnds() const { return showEnds_; }
    bool bannerVisible() const { return bannerVisible_; }
    const std::string& bannerId() const { return bannerId_; }
    engine::Color bannerColor() const { return bannerColor_; }
    const DesktopAdSettings& settings() const { return settings_; }

  private:
    struct Subscription {
        SubscriptionId id;
        AdFormat format;
        AdEvent event;
        AdEventHandler handler;
    };
    void Deliver(double delay, AdFormat format, AdEvent event, std::string adUnitId);

    DesktopAdSettings settings_;
    SubscriptionId next_ = 1;
    std::vector<std::pair<SubscriptionId, std::function<void()>>> ready_;
    std::vector<Subscription> subs_;
    std::map<std::string, bool> loaded_;   // by "format/id"
    std::map<std::string, int> attempts_;  // loads asked for, by id, for the fill pattern
    std::string showing_;
    AdFormat showingFormat_ = AdFormat::Interstitial;
    std::string showingId_;
    double showEnds_ = 0;
    bool bannerVisible_ = false;
    std::string bannerId_;
    engine::Color bannerColor_ = engine::Color::black();
};

// Puts what the desktop ad service shows on the screen, every frame after the game's late
// work: the playing ad as a full-screen card with its countdown (which takes the input),
// the banner as a strip at the bottom. Headless the same state is kept, undrawn.
class DesktopAdScreen final : public engine::WorldSystem {
  public:
    static constexpr engine::SystemPhase kPhase = engine::SystemPhase::LateUpdate;
    static constexpr int kOrder = 100;

    explicit DesktopAdScreen(engine::World& world) : world_(world) {}
    // The service whose ads and banner this world shows; the last one to show wins.
    void Watch(std::weak_ptr<const DesktopAdService> service) { service_ = std::move(service); }
    void LateUpdate() override;

    // "Closes in N", N the whole seconds left, rounded up.
    static std::string CountdownText(double secondsLeft);

  private:
    engine::World& world_;
    std::weak_ptr<const DesktopAdService> service_;
};

}  // namespace services::sdk

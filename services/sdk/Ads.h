// The ad mediation service: initialisation with a ready event, full-screen ads per format
// (interstitial and rewarded) whose events carry the ad unit id, and a banner.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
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

// Work handed back to the main thread on a later frame, once the engine's unscaled clock
// reaches its time. Headless the unscaled clock is the virtual one, so runs repeat exactly.
class MainThreadQueue final : public engine::WorldSystem {
  public:
    // Beside the review completions, before routines resume.
    static constexpr engine::SystemPhase kPhase = engine::SystemPhase::Update;
    static constexpr int kOrder = 101;

    explicit MainThreadQueue(engine::World& world) : world_(world) {}
    // Runs `work` on the first frame after this one whose unscaled time is at least
    // now + `delaySeconds`.
    void Post(double delaySeconds, std::function<void()> work);
    void Update() override;
    std::size_t pending() const { return pending_.size(); }
    // How much work was ever posted.
    std::uint64_t posted() const { return seq_; }
    // The delays of the pending work in posting order, for inspection.
    std::vector<double> PendingDelays() const;

  private:
    struct Pending {
        std::function<void()> work;
        double due;
        double delay;
        std::uint64_t frame;
        std::uint64_t seq;
    };
    engine::World& world_;
    std::vector<Pending> pending_;
    std::uint64_t seq_ = 0;
};

// Posts on the current world's queue; without a running world the work is dropped with a
// warning (nothing would ever deliver it).
void PostToMainThread(double delaySeconds, std::function<void()> work);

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

// The desktop ad back end and its screen.
#include "services/desktop/DesktopAds.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Debug.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/platform/ScreenOverlay.h"
#include "services/desktop/ServiceRecorder.h"
#include "services/sdk/MainThreadQueue.h"

namespace services::sdk {

namespace {

// Plays the part of an ad network on the desktop, with settings deciding whether loads fill, how
// long an ad runs and whether it pays. Load and Show don't call back directly: they queue outcomes
// through Deliver, which later updates the state, records the event and calls the matching
// subscribers. An ad must have loaded before Show, and a successful show uses it up. Show and
// ShowBanner also hand the service to the world's screen system, which reads its state in each
// LateUpdate and turns it into an overlay card and strip.
constexpr const char* kAdSection = "adService";

// Format and id together make the key, so one id used under two formats has separate load states.
std::string Key(AdFormat f, const std::string& id) {
    return std::string(AdFormatName(f)) + "/" + id;
}

// The running world shows what `service` shows from now on.
void ShowOnScreen(const std::shared_ptr<const DesktopAdService>& service) {
    // With no world running nothing is drawn, but the ad's events are still queued, since they
    // don't depend on the screen.
    if (engine::World* w = engine::World::CurrentOrNull())
        w->GetSystem<DesktopAdScreen>().Watch(service);
}

}  // namespace

// Starts from the struct's defaults and overwrites just the keys present. An unknown key throws as
// well, so a misspelt knob is reported instead of being silently ignored.
DesktopAdSettings ReadDesktopAdSettings() {
    DesktopAdSettings s;
    const auto& settings = engine::Settings::Get();
    auto section = settings.find(kAdSection);
    if (section == settings.end()) return s;
    const std::string file = engine::Settings::FilePath();
    // The path is appended to the section name: a negative loadLatency reads
    // "$.adService.loadLatency: expected seconds >= 0" after the file name, and an empty path
    // names the block itself.
    auto fail = [&](const std::string& path, const std::string& what) {
        throw std::runtime_error(file + ": $." + kAdSection + path + ": " + what);
    };
    if (!section->is_object()) fail("", "expected an object");
    for (auto it = section->begin(); it != section->end(); ++it) {
        const std::string& k = it.key();
        const auto& v = it.value();
        auto seconds = [&](double& out) {
            if (!v.is_number() || v.get<double>() < 0) fail("." + k, "expected seconds >= 0");
            out = v.get<double>();
        };
        auto flag = [&](bool& out) {
            if (!v.is_boolean()) fail("." + k, "expected true or false");
            out = v.get<bool>();
        };
        if (k == "initDelay")
            seconds(s.initDelay);
        else if (k == "loadLatency")
            seconds(s.loadLatency);
        else if (k == "showDuration")
            seconds(s.showDuration);
        else if (k == "rewardEarned")
            flag(s.rewardEarned);
        else if (k == "click")
            flag(s.click);
        else if (k == "displayFailure")
            flag(s.displayFailure);
        else if (k == "fillPattern") {
            // The type test comes first because get<std::string> throws the JSON library's own
            // error on other types, without the file and path. An empty text must be refused, as
            // Load takes an index modulo its length.
            if (!v.is_string() || v.get<std::string>().empty() ||
                v.get<std::string>().find_first_not_of("01") != std::string::npos)
                fail("." + k, "expected a non-empty text of '1' (filled) and '0' (no fill)");
            s.fillPattern = v.get<std::string>();
        } else {
            fail("." + k, "unknown key of the ad service settings");
        }
    }
    return s;
}

void CheckAdServiceSettings() {
    engine::Settings::DeclareKey(kAdSection);
    // The result is dropped: this call is made for its exception, which goes on to the caller.
    ReadDesktopAdSettings();
}

DesktopAdService::DesktopAdService() {
    // Bad settings are logged, not fatal. The assignment happens after the whole block has been
    // read, so one bad key leaves every knob at its default, not a mix.
    try {
        settings_ = ReadDesktopAdSettings();
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("Ad service settings: ") + e.what());
    }
}

SubscriptionId DesktopAdService::SubscribeReady(std::function<void()> handler) {
    ServiceRecorder::Record(kService, "SubscribeReady", {});
    // Ready handlers and event handlers draw ids from the same counter, so an id is in one list at
    // most and Unsubscribe can search both.
    ready_.emplace_back(next_, std::move(handler));
    return next_++;
}

void DesktopAdService::SetSdkKey(const std::string& key) {
    ServiceRecorder::Record(kService, "SetSdkKey", RecordJson{{"key", key}});
}

void DesktopAdService::SetUserId(const std::string& userId) {
    ServiceRecorder::Record(kService, "SetUserId", RecordJson{{"userId", userId}});
}

void DesktopAdService::Initialize() {
    ServiceRecorder::Record(kService, "Initialize", {});
    // Held weakly so that a queued task doesn't keep the service alive. The service must be owned
    // by a shared_ptr; otherwise this pointer is empty and the ready event is dropped.
    std::weak_ptr<DesktopAdService> self = weak_from_this();
    PostToMainThread(settings_.initDelay, [self] {
        auto s = self.lock();
        if (!s) return;
        ServiceRecorder::Record(kService, "Ready", {});
        auto handlers = s->ready_;  // a handler may subscribe or unsubscribe
        for (auto& [id, h] : handlers) h();
    });
}

SubscriptionId DesktopAdService::Subscribe(AdFormat format, AdEvent event, AdEventHandler handler) {
    subs_.push_back({next_, format, event, std::move(handler)});
    return next_++;
}

void DesktopAdService::Unsubscribe(SubscriptionId id) {
    std::erase_if(subs_, [id](const Subscription& s) { return s.id == id; });
    std::erase_if(ready_, [id](const auto& r) { return r.first == id; });
}

// The state changes inside the queued task, before the handlers run: a Loaded handler that asks
// IsReady gets true, and a Hidden handler may call Show at once.
void DesktopAdService::Deliver(double delay, AdFormat format, AdEvent event, std::string adUnitId) {
    std::weak_ptr<DesktopAdService> self = weak_from_this();
    PostToMainThread(delay, [self, format, event, adUnitId] {
        auto s = self.lock();
        if (!s) return;
        if (event == AdEvent::Loaded) s->loaded_[Key(format, adUnitId)] = true;
        if (event == AdEvent::Hidden || event == AdEvent::DisplayFailed) s->showing_.clear();
        ServiceRecorder::Record(kService, AdEventName(event),
                                RecordJson{{"format", AdFormatName(format)}, {"id", adUnitId}});
        // Handlers may unsubscribe (or subscribe) while the event is delivered.
        std::vector<AdEventHandler> handlers;
        // Handlers are copied out first, so one removed by an earlier handler still gets this
        // event, and one added now waits for the next.
        for (auto& sub : s->subs_)
            if (sub.format == format && sub.event == event) handlers.push_back(sub.handler);
        for (auto& h : handlers) h(adUnitId);
    });
}

void DesktopAdService::Load(AdFormat format, const std::string& adUnitId) {
    // Counts from 0 for each unit id, whatever the format. With the pattern "110", loads 0, 1 and
    // 2 give filled, filled and no fill, and load 3 starts over with 3 % 3 = 0.
    const int n = attempts_[adUnitId]++;
    const std::string& p = settings_.fillPattern;
    const bool filled = p[static_cast<std::size_t>(n) % p.size()] == '1';
    ServiceRecorder::Record(
        kService, "Load",
        RecordJson{{"format", AdFormatName(format)}, {"id", adUnitId}, {"filled", filled}});
    Deliver(settings_.loadLatency, format, filled ? AdEvent::Loaded : AdEvent::LoadFailed,
            adUnitId);
}

bool DesktopAdService::IsReady(AdFormat format, const std::string& adUnitId) {
    // Uses find rather than operator[], so asking about a unit that never loaded adds no entry.
    auto it = loaded_.find(Key(format, adUnitId));
    const bool ready = it != loaded_.end() && it->second;
    ServiceRecorder::Record(
        kService, "IsReady",
        RecordJson{{"format", AdFormatName(format)}, {"id", adUnitId}, {"ready", ready}});
    return ready;
}

void DesktopAdService::Show(AdFormat format, const std::string& adUnitId) {
    auto it = loaded_.find(Key(format, adUnitId));
    const bool ready = it != loaded_.end() && it->second;
    ServiceRecorder::Record(kService, "Show",
                            RecordJson{{"format", AdFormatName(format)}, {"id", adUnitId}});
    // A refused show returns before the loaded flag is cleared, so it doesn't use up the ad. The
    // failure goes through the queue even with no delay, so the caller isn't re-entered from here.
    if (!ready || settings_.displayFailure || !showing_.empty()) {
        Deliver(0, format, AdEvent::DisplayFailed, adUnitId);
        return;
    }
    it->second = false;  // a shown ad is used up
    showing_ = Key(format, adUnitId);
    showingFormat_ = format;
    showingId_ = adUnitId;
    const double d = settings_.showDuration;
    // Only feeds the countdown, on the unscaled clock; the show itself ends when the queued Hidden
    // event is delivered.
    showEnds_ = engine::Time::unscaledTime + d;
    ShowOnScreen(shared_from_this());
    // With a showDuration of 3, the click is due after 1.5 seconds and both the reward and Hidden
    // after 3; the reward is queued first.
    if (settings_.click) Deliver(d / 2, format, AdEvent::Clicked, adUnitId);
    if (format == AdFormat::Rewarded && settings_.rewardEarned)
        Deliver(d, format, AdEvent::ReceivedReward, adUnitId);
    Deliver(d, format, AdEvent::Hidden, adUnitId);
}

void DesktopAdService::CreateBanner(const std::string& adUnitId, const std::string& position) {
    ServiceRecorder::Record(kService, "CreateBanner",
                            RecordJson{{"id", adUnitId}, {"position", position}});
}

void DesktopAdService::SetBannerBackgroundColor(const std::string& adUnitId, engine::Color c) {
    ServiceRecorder::Record(
        kService, "SetBannerBackgroundColor",
        RecordJson{{"id", adUnitId}, {"color", RecordJson::array({c.r, c.g, c.b, c.a})}});
    // One color is kept for the service. A visible banner picks up a change at the screen's next
    // LateUpdate, which compares it with the strip's background.
    bannerColor_ = c;
}

void DesktopAdService::ShowBanner(const std::string& adUnitId) {
    ServiceRecorder::Record(kService, "ShowBanner", RecordJson{{"id", adUnitId}});
    // There is a single banner slot: showing another id replaces the one on screen.
    bannerVisible_ = true;
    bannerId_ = adUnitId;
    ShowOnScreen(shared_from_this());
}

void DesktopAdService::HideBanner(const std::string& adUnitId) {
    ServiceRecorder::Record(kService, "HideBanner", RecordJson{{"id", adUnitId}});
    bannerVisible_ = false;
}

// The clock can pass the end before Hidden arrives, so negative time is held at 0: 2.1 gives
// "Closes in 3", and -0.4 gives "Closes in 0".
std::string DesktopAdScreen::CountdownText(double secondsLeft) {
    const double whole = std::ceil(std::max(0.0, secondsLeft));
    return "Closes in " + std::to_string(static_cast<long long>(whole));
}

void DesktopAdScreen::LateUpdate() {
    auto& overlays = world_.GetSystem<engine::ScreenOverlays>();
    // Once the service is gone the lock yields null, and both the card and the strip are cleared
    // below.
    auto service = service_.lock();
    if (service && !service->showing().empty()) {
        engine::OverlayCard card;
        card.title =
            std::string(AdFormatName(service->showingFormat())) + " ad\n" + service->showingId();
        card.countdown = CountdownText(service->showEnds() - engine::Time::unscaledTime);
        overlays.SetCard(std::move(card));
    } else {
        overlays.ClearCard();
    }
    if (service && service->bannerVisible()) {
        // Published again only when it changed: this runs on every frame of play, and the
        // text would be a new allocation each time.
        constexpr std::string_view kPrefix = "Banner ad: ";
        const std::string& id = service->bannerId();
        const auto& shown = overlays.strip();
        // Equals comparing with prefix + id, without building that text. The size test makes
        // prefix and suffix cover the text exactly: for the id "b1" it must be 11 + 2 = 13
        // characters.
        const bool same = shown && shown->background == service->bannerColor() &&
                          shown->text.size() == kPrefix.size() + id.size() &&
                          shown->text.starts_with(kPrefix) && shown->text.ends_with(id);
        if (!same) {
            engine::OverlayStrip strip;
            strip.text = std::string(kPrefix) + id;
            strip.background = service->bannerColor();
            overlays.SetStrip(std::move(strip));
        }
    } else {
        overlays.ClearStrip();
    }
}

}  // namespace services::sdk

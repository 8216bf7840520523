// The services' start-up read back from analytics.jsonl and the log: the order, the debug
// mode, an empty unit list, a social SDK already started, unknown ad names, a reload that
// starts nothing again, a ready event delivered twice, and the SDKs' own objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "services/SDKManager.h"
#include "services/ServicesTypes.h"
#include "services/desktop/DesktopAds.h"
#include "services/desktop/DesktopStartupServices.h"
#include "services/desktop/ServiceRecorder.h"
#include "services/sdk/SdkComponents.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::LogType;
using engine::testing::TestWorld;
using services::SDKManager;
using services::SDKManagerAd;
using Json = nlohmann::json;

// One start-up step: a call of a service ("ads.Initialize") or a log line ("log: ...").
using Steps = std::vector<std::string>;

// One variant of the start-up. Each field has a default, so {.noAds = true} changes that one and
// leaves the rest; hideAfter goes to the social service's settings as it is.
struct Options {
    bool isDebug = false;
    bool noAds = false;
    bool socialStarted = false;
    double hideAfter = -1;
};

class StartupTest : public ::testing::Test {
  protected:
    void SetUp() override { services::RegisterServicesTypes(); }
    void TearDown() override { engine::Settings::Reset(); }

    void Start(const Options& o) {
        // The settings go in before the scene is loaded, since the services started by it read
        // them.
        Json s = engine::Settings::Get();
        s["adService"] = {{"initDelay", 0.2}, {"loadLatency", 0.1}};
        s["socialService"] = {
            {"alreadyInitialized", o.socialStarted}, {"hideAfter", o.hideAfter}, {"hideFor", 1.0}};
        engine::Settings::Set(s);
        // Captured by value: the world keeps the builder and runs it again on a reload, when the
        // `o` passed to Start, often a temporary, is long gone.
        tw->world().SetSceneBuilder([o](engine::World& w, int, engine::Scene&) {
            auto* sdk = w.CreateGameObject("Services")->AddComponent<SDKManager>();
            sdk->isDebug = o.isDebug;
            sdk->AdjustTokenAndroid = "att";
            sdk->AdjustPurchaseTokenAndroid = "pur";
            sdk->maxKey = "key";
            sdk->banner_ID_Android = "banner";
            sdk->autoLoadBanner = true;
            if (!o.noAds) {
                SDKManagerAd i, r;
                i.name = "Inter", i.ID_Android = "i1", i.type = SDKManagerAd::Type::Interstitial;
                r.name = "Reward", r.ID_Android = "r1", r.type = SDKManagerAd::Type::Rewarded;
                sdk->ads = {i, r};
            }
        });
        tw->world().LoadSceneNow(0);
        // The ads SDK is ready at 0.2 s and each ad loads 0.1 s after it is asked for, so a second
        // covers the whole start-up, loads included.
        tw->RunFor(1.0);
    }

    // Calls and log lines in their own orders, as one list: calls first, then lines.
    Steps Observed() {
        Steps calls;
        std::ifstream in(services::sdk::ServiceRecorder::FilePath());
        for (std::string line; std::getline(in, line);) {
            Json r = Json::parse(line);
            calls.push_back(r["service"].get<std::string>() + "." +
                            r["operation"].get<std::string>());
        }
        // The file and the log share no order, so how a line falls between two calls is not
        // checked. Only plain log lines are taken; errors are counted separately by the tests that
        // need it.
        for (auto& l : tw->log().Texts(LogType::Log)) calls.push_back("log: " + l);
        return calls;
    }

    std::unique_ptr<TestWorld> tw = std::make_unique<TestWorld>();
};

// The full start-up with the debug mode's differences marked.
Steps Expected(const Options& o) {
    // The calls up to RegisterChannel are made without waiting; ads.Ready comes after the delay,
    // and everything below it waits for that event.
    Steps calls = {"designAnalytics.Initialize",
                   "progressionAnalytics.Initialize",
                   "ads.SubscribeReady",
                   "ads.SetSdkKey",
                   "ads.SetUserId",
                   "ads.Initialize",
                   "publisherAnalytics.GameStart",
                   "notifications.RegisterChannel",
                   "ads.Ready",
                   "social.IsInitialized"};
    // A social SDK that is already running is activated at once. Otherwise Init only begins the
    // work, and the activation comes with the completion, further down.
    if (o.socialStarted)
        calls.push_back("social.ActivateApp");
    else
        calls.push_back("social.Init");
    calls.push_back("attribution.Start");
    calls.push_back("purchaseVerification.Initialize");
    if (!o.noAds) calls.insert(calls.end(), {"ads.Load", "ads.Load"});
    // Debug mode creates the banner like a normal run and leaves out only the showing.
    calls.insert(calls.end(), {"ads.CreateBanner", "ads.SetBannerBackgroundColor"});
    if (!o.isDebug) calls.push_back("ads.ShowBanner");
    // The completion comes after the ready work, which does not wait for it, and asks
    // IsInitialized again before activating.
    if (!o.socialStarted)
        calls.insert(calls.end(),
                     {"social.InitComplete", "social.IsInitialized", "social.ActivateApp"});
    if (!o.noAds) calls.insert(calls.end(), {"ads.Loaded", "ads.Loaded"});

    Steps lines = {"log: Called MAX Initialize", "log: Max SDK Initialized!"};
    if (!o.socialStarted) lines.push_back("log: Initializing Facebook");
    lines.insert(lines.end(), {"log: Initializing adjust", "log: Adjust Initialized"});
    if (o.isDebug) lines.push_back("log: Sandbox Receipt Validation");
    lines.push_back("log: Adjust Purchase Initialized!");
    if (!o.noAds)
        lines.insert(lines.end(), {"log: Load Interstitial: Inter", "log: Load Rewarded: Reward"});
    if (!o.socialStarted) lines.push_back("log: Facebook Activated");
    if (!o.noAds) lines.insert(lines.end(), {"log: Ad Loaded: Inter", "log: Ad Loaded: Reward"});
    calls.insert(calls.end(), lines.begin(), lines.end());
    return calls;
}

TEST_F(StartupTest, ServicesStartInTheirOrder) {
    const struct {
        const char* name;
        Options o;
    } cases[] = {
        {"shipped", {}},
        {"debug", {.isDebug = true}},
        {"no ad units", {.noAds = true}},
        {"social already started", {.socialStarted = true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // instance outlives the world and the first instance wins, so it is cleared to let the
        // next world's component take its place.
        SDKManager::instance = nullptr;
        // Ends the old world first; the assignment alone would build the new one while the old
        // still lived.
        tw.reset();
        tw = std::make_unique<TestWorld>();
        Start(c.o);
        EXPECT_EQ(Observed(), Expected(c.o));
        EXPECT_EQ(engine::Application::targetFrameRate, 90);
        EXPECT_NE(engine::GameObject::Find("Adjust"), nullptr);
        EXPECT_NE(engine::GameObject::Find("AdjustPurchase"), nullptr);
        // Observed leaves errors out, so they need a check of their own.
        EXPECT_EQ(tw->log().Count(LogType::Error), 0u);
    }
}

TEST_F(StartupTest, AReloadStartsNothingAgain) {
    Start({});
    auto* sdk = SDKManager::instance.get();
    std::filesystem::remove(services::sdk::ServiceRecorder::FilePath());
    tw->log().Clear();
    // The builder makes a second component here. It runs as long as the first start did, so that
    // work deferred by the ads' delays would show up too.
    tw->world().LoadSceneNow(0);
    tw->RunFor(1.0);
    EXPECT_EQ(SDKManager::instance.get(), sdk);
    EXPECT_EQ(Observed(), Steps{});
}

TEST_F(StartupTest, AReadyEventDeliveredTwiceRunsTheReadyWorkOnce) {
    Start({});
    auto ads = std::dynamic_pointer_cast<services::sdk::DesktopAdService>(
        SDKManager::instance->Services().ads);
    ASSERT_TRUE(ads);
    ads->Initialize();  // the SDK says it is ready a second time
    tw->RunFor(1.0);
    Steps expected = Expected({});
    // Expected lists the calls before the log lines, so the first log line marks the end of the
    // calls. The second initialisation adds just its own two there; no ready work and no log line
    // repeats.
    const auto firstLine = std::find_if(expected.begin(), expected.end(), [](const std::string& s) {
        return s.rfind("log: ", 0) == 0;
    });
    expected.insert(firstLine, {"ads.Initialize", "ads.Ready"});
    EXPECT_EQ(Observed(), expected);
    auto objects = 0;
    // Repeated ready work would show here as further objects of these names.
    tw->world().ForEachObject([&](engine::GameObject& go) {
        if (go.name == "Adjust" || go.name == "AdjustPurchase") ++objects;
    });
    EXPECT_EQ(objects, 2);
}

TEST_F(StartupTest, TheSdkObjectsCarryTheirComponentsForTheWholeRun) {
    Start({});
    auto* attribution = engine::GameObject::Find("Adjust");
    auto* purchase = engine::GameObject::Find("AdjustPurchase");
    ASSERT_TRUE(attribution && purchase);
    EXPECT_TRUE(attribution->GetComponent<services::sdk::AttributionSdk>());
    EXPECT_TRUE(purchase->GetComponent<services::sdk::PurchaseVerificationSdk>());
    // Looks at the service's first record. A missing record gives false, so the checks below fail
    // for a service never started as they do for one refused.
    auto started = [](const char* service) {
        std::ifstream in(services::sdk::ServiceRecorder::FilePath());
        for (std::string line; std::getline(in, line);) {
            Json r = Json::parse(line);
            if (r["service"] == service) return r["arguments"]["started"].get<bool>();
        }
        return false;
    };
    EXPECT_TRUE(started("attribution"));
    EXPECT_TRUE(started("purchaseVerification"));

    tw->world().LoadSceneNow(0);
    tw->Step();
    EXPECT_EQ(engine::GameObject::Find("Adjust"), attribution) << "kept across a restart";
    EXPECT_EQ(engine::GameObject::Find("AdjustPurchase"), purchase);

    std::filesystem::remove(services::sdk::ServiceRecorder::FilePath());
    tw->log().Clear();
    tw->world().SendApplicationPause(true);
    tw->world().SendApplicationPause(false);
    // Only the attribution object answers a pause: the purchase one records nothing, and neither
    // logs.
    EXPECT_EQ(Observed(), (Steps{"attribution.OnPause", "attribution.OnResume"}));
}

TEST_F(StartupTest, AnSdkStartedWithoutItsObjectIsRefused) {
    // Built directly, with no scene loaded, so the objects Adjust and AdjustPurchase do not exist.
    services::sdk::DesktopAttributionService attribution;
    services::sdk::DesktopPurchaseVerificationService purchase;
    attribution.Start({.appToken = "att"});
    purchase.Initialize({.appToken = "pur"});
    std::ifstream in(services::sdk::ServiceRecorder::FilePath());
    std::vector<bool> started;
    // A refused start is still recorded, with started false; the record alone does not mean the
    // SDK runs.
    for (std::string line; std::getline(in, line);)
        started.push_back(Json::parse(line)["arguments"]["started"].get<bool>());
    EXPECT_EQ(started, (std::vector<bool>{false, false}));
    EXPECT_EQ(tw->log().Texts(LogType::Error),
              (std::vector<std::string>{"Adjust was not found!", "AdjustPurchase was not found!"}));
}

TEST_F(StartupTest, DebugModeShowsNothingButAnswersReadiness) {
    Start({.isDebug = true});
    auto* sdk = SDKManager::instance.get();
    EXPECT_TRUE(sdk->IsAdReady("Inter"));
    int called = 0;
    // The callback is never called in debug mode, even though IsAdReady says yes, so a caller must
    // not wait for it to go on.
    sdk->ShowAd("Inter", [&](const std::string&) { ++called; });
    tw->RunFor(5.0);
    EXPECT_EQ(called, 0);
    EXPECT_FALSE(tw->log().Contains(LogType::Log, "ShowInterstitial!"));
}

TEST_F(StartupTest, UnknownAdNamesAreErrors) {
    Start({});
    auto* sdk = SDKManager::instance.get();
    tw->log().Clear();
    int called = 0;
    sdk->ShowAd("inter", [&](const std::string&) { ++called; });  // names are case-sensitive
    EXPECT_FALSE(sdk->IsAdReady("Nope"));
    tw->RunFor(5.0);
    // An unknown name logs an error and drops the callback instead of calling it.
    EXPECT_EQ(called, 0);
    EXPECT_EQ(tw->log().Texts(LogType::Error),
              (std::vector<std::string>{"AD not found: inter", "AD not found: Nope"}));
}

TEST_F(StartupTest, TheSocialSdkHidingTheGameStopsGameTimeUntilItShowsItAgain) {
    Start({.hideAfter = 1.5});  // 1.5 s after its initialisation at 0.2 s
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    // The bound of 200 frames ends the loop if the scale never changes; the check after it then
    // fails.
    for (int i = 0; i < 200 && engine::Time::timeScale != 0.0f; ++i) tw->Step();
    ASSERT_EQ(engine::Time::timeScale, 0.0f);
    // unscaledTime, as it goes on while the scale is 0. 0.2 + 1.5 = 1.7, and the tolerance leaves
    // room for whole frames.
    EXPECT_NEAR(engine::Time::unscaledTime, 1.7, 0.05);
    const double frozen = engine::Time::timeAsDouble;
    // Half of the hidden second, so the game is still hidden when the two times are compared.
    // Nothing is added in the meantime, so they are exactly equal.
    tw->RunFor(0.5);  // real seconds while the scale is 0
    EXPECT_EQ(engine::Time::timeAsDouble, frozen) << "game time stands still meanwhile";
    for (int i = 0; i < 200 && engine::Time::timeScale != 1.0f; ++i) tw->Step();
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    // Hidden at 1.7 for the hideFor of 1.0.
    EXPECT_NEAR(engine::Time::unscaledTime, 2.7, 0.05);
}

}  // namespace

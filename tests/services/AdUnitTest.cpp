// The ad units over the desktop ad back end: handlers with their lines and callbacks, the
// id filter between units of one format, load retries and their delays, and show requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Settings.h"
#include "services/SDKManager.h"
#include "services/ServicesTypes.h"
#include "services/desktop/DesktopAds.h"
#include "services/desktop/ServiceRecorder.h"
#include "services/sdk/MainThreadQueue.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::LogType;
using engine::testing::TestWorld;
using services::SDKManager;
using services::SDKManagerAd;
using services::sdk::DesktopAdService;
using services::sdk::DesktopAdSettings;
using Json = nlohmann::json;

// Plays SDKManager's ad units against a DesktopAdService whose outcomes are scripted through
// DesktopAdSettings: which loads are filled, whether an ad is clicked, whether it fails to
// display. Start builds the component and runs the first loads; a test then requests shows,
// advances frames and judges by the callbacks, the log lines and the records ServiceRecorder
// leaves in its file. Retry timing is read from the delays pending in the MainThreadQueue instead.
// The retry test builds a fresh world for each fill pattern, and the saturation test works on a
// bare unit with no component behind it.
SDKManagerAd Unit(const char* name, const char* id, SDKManagerAd::Type type) {
    SDKManagerAd ad;
    ad.name = name;
    ad.ID_Android = id;
    ad.type = type;
    return ad;
}

class AdUnitTest : public ::testing::Test {
  protected:
    void SetUp() override { services::RegisterServicesTypes(); }
    void TearDown() override { engine::Settings::Reset(); }

    // A services component over a desktop ad back end with `settings`, its units `units`,
    // run until the ads are ready and the first loads answered.
    void Start(DesktopAdSettings settings, std::vector<SDKManagerAd> units, int frames = 3) {
        auto* go = tw.world().CreateGameObject("SDK");
        ads = std::make_shared<DesktopAdService>(settings);
        services::sdk::ServiceSet set;
        set.ads = ads;
        // The component is created inactive so its back ends are in place before Awake.
        go->SetActive(false);
        sdk = go->AddComponent<SDKManager>();
        sdk->SetServices(set);
        // Units and tokens also have to be in place before SetActive(true) below, as the first
        // loads follow from activation.
        sdk->ads = std::move(units);
        sdk->AdjustTokenAndroid = "token";
        sdk->AdjustPurchaseTokenAndroid = "token";
        go->SetActive(true);
        tw.Step(frames);
    }

    std::vector<std::string> Logs() { return tw.log().Texts(LogType::Log); }
    // Compares whole lines, so a longer line that merely contains the text does not count.
    bool Logged(const std::string& s) {
        auto l = Logs();
        return std::find(l.begin(), l.end(), s) != l.end();
    }

    // Reads the recorder's file as one JSON value per line. If the file does not exist the result
    // is empty; a line that is not valid JSON makes parse throw, which fails the test.
    static std::vector<Json> Records() {
        std::vector<Json> out;
        std::ifstream in(services::sdk::ServiceRecorder::FilePath());
        for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
        return out;
    }

    TestWorld tw;
    std::shared_ptr<DesktopAdService> ads;
    SDKManager* sdk = nullptr;
};

DesktopAdSettings Quick() {
    DesktopAdSettings s;
    s.initDelay = 0;
    s.loadLatency = 0;
    s.showDuration = 1;
    return s;
}

TEST_F(AdUnitTest, RewardedShowClicksPaysHidesWithTheIdThenReloads) {
    DesktopAdSettings s = Quick();
    s.click = true;
    Start(s, {Unit("reward", "r1", SDKManagerAd::Type::Rewarded),
              Unit("inter", "i1", SDKManagerAd::Type::Interstitial)});
    ASSERT_TRUE(sdk->IsAdReady("reward"));
    EXPECT_TRUE(Logged("Load Rewarded: reward"));
    EXPECT_TRUE(Logged("Ad Loaded: reward"));

    std::vector<std::string> calls;
    sdk->ShowAd(
        "reward", [&](const std::string& id) { calls.push_back("hidden " + id); },
        [&](const std::string& id) { calls.push_back("clicked " + id); },
        [&](const std::string& id) { calls.push_back("reward " + id); });
    EXPECT_TRUE(Logged("ShowRewarded!"));
    EXPECT_TRUE(calls.empty()) << "results come on a later frame";
    // Drops the lines of the first load and of the request, so the exact comparison below covers
    // only what the playing ad and its aftermath log.
    tw.log().Clear();
    tw.RunFor(1.2);
    // The order matters: click, then reward, then hide. Each callback gets the platform id r1, not
    // the unit's name.
    EXPECT_EQ(calls, (std::vector<std::string>{"clicked r1", "reward r1", "hidden r1"}));
    // The last two lines come without any request from the test: the unit loads its next ad by
    // itself once the current one is hidden.
    const std::vector<std::string> expected = {"Ad clciked: reward", "Received Reward",
                                               "Ad Hidden: reward", "Load Rewarded: reward",
                                               "Ad Loaded: reward"};
    EXPECT_EQ(Logs(), expected) << "the interstitial unit sees none of it";

    // Every delivered event is a line with both clocks.
    auto records = Records();
    auto hidden = std::find_if(records.begin(), records.end(), [](const Json& r) {
        return r["service"] == "ads" && r["operation"] == "Hidden";
    });
    ASSERT_NE(hidden, records.end());
    EXPECT_EQ((*hidden)["arguments"], (Json{{"format", "Rewarded"}, {"id", "r1"}}));
    EXPECT_TRUE(hidden->contains("time") && hidden->contains("unscaledTime"));
}

TEST_F(AdUnitTest, EventsOfAnotherUnitOfTheFormatAreIgnored) {
    DesktopAdSettings s = Quick();
    s.fillPattern = "10";  // each id: first load filled, second not
    Start(s, {Unit("a", "ia", SDKManagerAd::Type::Interstitial),
              Unit("b", "ib", SDKManagerAd::Type::Interstitial)});
    int hiddenA = 0, hiddenB = 0;
    // Unit b is never shown but listens all the same, so it would count a's hide if the event were
    // not filtered by id.
    sdk->ads[1].OnHidden = [&](const std::string&) { ++hiddenB; };
    sdk->ShowAd("a", [&](const std::string&) { ++hiddenA; });
    tw.RunFor(1.1);
    EXPECT_EQ(hiddenA, 1);
    EXPECT_EQ(hiddenB, 0);
    // a's reload failed and retried; b heard the failure but loaded only once.
    int loadsA = 0, loadsB = 0;
    for (const Json& r : Records())
        if (r["service"] == "ads" && r["operation"] == "Load")
            ++(r["arguments"]["id"] == "ia" ? loadsA : loadsB);
    // Three loads are certain for a: the first one, the unfilled reload after the hide, and at
    // least one retry. How many more retries fit depends on the frames, hence a lower bound.
    EXPECT_GE(loadsA, 3);
    EXPECT_EQ(loadsB, 1);
}

// The delays the queue was given for each retry, in order, over `frames` frames.
std::vector<double> RetryDelays(TestWorld& tw, int frames) {
    std::vector<double> out;
    auto& q = tw.world().GetSystem<services::sdk::MainThreadQueue>();
    // posted() is a running total, so the difference between two readings is the number of items
    // posted in between, even if some have already run and left the pending list.
    std::uint64_t seen = q.posted();
    for (int i = 0; i < frames; ++i) {
        tw.Step();
        // The work posted during this frame is the tail of the pending list.
        auto delays = q.PendingDelays();
        const auto fresh = static_cast<std::size_t>(q.posted() - seen);
        // Starts at the first item posted this frame: with 5 pending and 2 new, k begins at 3. The
        // min keeps the unsigned subtraction from wrapping when more was posted than is still
        // pending; 5 posted and 3 pending begins at 0. Work posted without a delay is no retry and
        // is skipped.
        for (std::size_t k = delays.size() - std::min(fresh, delays.size()); k < delays.size(); ++k)
            if (delays[k] > 0) out.push_back(delays[k]);
        seen = q.posted();
    }
    return out;
}

TEST_F(AdUnitTest, LoadFailuresRetryAfterGrowingDelaysAndASuccessResetsThem) {
    struct Case {
        const char* pattern;
        std::vector<double> delays;
    };
    // The wait starts at 2 ms and doubles with each failure in a row until it stays at 64 ms from
    // the sixth on. "0001" fails three times and then fills; "0" is never filled, so it runs into
    // the cap.
    const Case cases[] = {
        {"0001", {0.002, 0.004, 0.008}},
        {"0", {0.002, 0.004, 0.008, 0.016, 0.032, 0.064, 0.064, 0.064}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        // Each pattern gets its own world, so its queue holds no retries from the case before.
        TestWorld fresh;
        tw.log().Clear();
        DesktopAdSettings s = Quick();
        s.fillPattern = c.pattern;
        auto* go = fresh.world().CreateGameObject("SDK");
        go->SetActive(false);
        auto* m = go->AddComponent<SDKManager>();
        services::sdk::ServiceSet set;
        set.ads = std::make_shared<DesktopAdService>(s);
        m->SetServices(set);
        m->ads = {Unit("i", "i1", SDKManagerAd::Type::Interstitial)};
        m->AdjustTokenAndroid = m->AdjustPurchaseTokenAndroid = "t";
        go->SetActive(true);
        auto delays = RetryDelays(fresh, 200);
        // The never-filled pattern goes on retrying, so only as many delays as are listed get
        // compared; the assertion on the size then catches a list that came out too short.
        delays.resize(std::min(delays.size(), c.delays.size()));
        ASSERT_EQ(delays.size(), c.delays.size());
        for (std::size_t i = 0; i < delays.size(); ++i) EXPECT_NEAR(delays[i], c.delays[i], 1e-9);
        EXPECT_TRUE(fresh.log().Contains(LogType::Error, "Ad load failed: i"));
        if (c.pattern == std::string("0001")) {
            // Loaded at the fourth try: the count is back to 0 and the next wait is 2 ms.
            EXPECT_EQ(m->ads[0].retryAttempt, 0);
            // Reports one more failure by hand. Its retry is the newest item in the queue, which
            // is why the last pending delay is the one checked.
            m->ads[0].LoadFailed("i1");
            auto pending =
                fresh.world().GetSystem<services::sdk::MainThreadQueue>().PendingDelays();
            ASSERT_FALSE(pending.empty());
            EXPECT_NEAR(pending.back(), 0.002, 1e-9);
        }
        // The instance pointer is static and outlasts this case's world, so it is cleared before
        // the next case creates its own manager.
        services::SDKManager::instance = nullptr;
    }
}

TEST_F(AdUnitTest, RetryCountSaturates) {
    SDKManagerAd ad = Unit("i", "i1", SDKManagerAd::Type::Interstitial);
    // No component runs here to fill in the id, so it is set by hand to make the failure count as
    // this unit's own.
    ad.id = "i1";
    ad.retryAttempt = std::numeric_limits<int>::max();
    ad.LoadFailed("i1");
    // Adding one to the largest int would overflow, which is undefined for signed numbers. The
    // count has to stay where it is, and the delay computed from it stays at the 64 ms cap.
    EXPECT_EQ(ad.retryAttempt, std::numeric_limits<int>::max());
    EXPECT_DOUBLE_EQ(SDKManagerAd::RetryDelaySeconds(ad.retryAttempt), 0.064);
}

TEST_F(AdUnitTest, ShowRequestsAndTheirFailures) {
    DesktopAdSettings s = Quick();
    s.fillPattern = "1";
    // The second unit has the type value 5, which is neither Interstitial nor Rewarded.
    Start(s, {Unit("inter", "i1", SDKManagerAd::Type::Interstitial),
              Unit("odd", "o1", static_cast<SDKManagerAd::Type>(5))});

    // A second show before the first ad closes keeps only the second's callbacks.
    std::vector<std::string> calls;
    sdk->ShowAd("inter", [&](const std::string&) { calls.push_back("first"); });
    // This request is refused because the only loaded ad is already playing, yet the hide of that
    // ad is reported to it and not to the first caller.
    sdk->ShowAd("inter", [&](const std::string&) { calls.push_back("second"); });
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "Interstitial is not ready"))
        << "the first show used the loaded ad";
    tw.RunFor(1.2);
    EXPECT_EQ(calls, std::vector<std::string>{"second"});

    // Another type: not ready, with the error, and it never loads.
    tw.log().Clear();
    EXPECT_FALSE(sdk->IsAdReady("odd"));
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "Error trying to find ad type"));
    EXPECT_FALSE(Logged("Load Interstitial: odd"));
}

TEST_F(AdUnitTest, DisplayFailureCallsNothingAndReloads) {
    DesktopAdSettings s = Quick();
    s.displayFailure = true;
    s.click = true;
    Start(s, {Unit("reward", "r1", SDKManagerAd::Type::Rewarded)});
    std::vector<std::string> calls;
    // One recorder serves as all three callbacks, so a hide, click or reward would each leave an
    // entry.
    auto note = [&](const std::string& id) { calls.push_back(id); };
    sdk->ShowAd("reward", note, note, note);
    // Cleared so that the load line expected below can only be the reload, not the load made by
    // Start.
    tw.log().Clear();
    tw.RunFor(1.2);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(Logged("Ad failed to display: reward"));
    EXPECT_TRUE(Logged("Load Rewarded: reward"));
}

TEST_F(AdUnitTest, HandlersDoNotOutliveTheComponent) {
    Start(Quick(), {Unit("inter", "i1", SDKManagerAd::Type::Interstitial)});
    sdk->ShowAd("inter");
    // The fixture still holds the service, so the ad plays on and sends its hidden event after the
    // component is gone.
    engine::Object::Destroy(&sdk->gameObject());
    services::SDKManager::instance = nullptr;
    tw.log().Clear();
    tw.RunFor(1.2);  // the hidden event arrives with no unit left to hear it
    EXPECT_FALSE(Logged("Ad Hidden: inter"));
}

}  // namespace

// Interstitial pacing on game time: the first cooldown, the boundary at `timer`, the
// permission used up, noInterstitials, a rewarded ad pushing the next one back, the join to
// the ad front, the hide of a shown ad restarting the cooldown, the rewarded unit shown with
// the caller's callbacks, and the copy a reload brings.
#include <gtest/gtest.h>

#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "services/AdsManager.h"
#include "services/SDKManager.h"
#include "services/ServicesTypes.h"
#include "services/desktop/DesktopAds.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::LogType;
using engine::testing::TestWorld;
using services::AdsManager;

// Steps game time around AdsManager's timer and checks when an interstitial is let through. The
// timer holds the game time at which the current cooldown ends; canShow turns true once a frame
// lies beyond it, and an allowed show uses that up and moves the timer on by the cooldown.
// AdsManagerTest exercises this pacing without any ad units. PacedAdsTest adds an SDKManager over
// the desktop ads, so that a hide event travels back from the shown ad and restarts the cooldown a
// second time.
class AdsManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        services::RegisterServicesTypes();
        pacing = tw.world().CreateGameObject("Services")->AddComponent<AdsManager>();
        tw.Step();
    }
    void TearDown() override { engine::Settings::Reset(); }

    // Runs until the game time has passed `t` (a frame at a time).
    void RunUntil(double t) {
        while (engine::Time::timeAsDouble < t) tw.Step();
    }
    // Whether ShowInterstitial was allowed: an allowed one restarts the cooldown.
    bool TryInterstitial() {
        // The timer's movement is the sign of success: allowed at 61 s, it goes from about 60 to
        // about 121, while a refused call leaves it untouched. That makes an exact float
        // comparison enough.
        const float before = pacing->timer;
        pacing->ShowInterstitial();
        return pacing->timer != before;
    }

    TestWorld tw;
    AdsManager* pacing = nullptr;
};

TEST_F(AdsManagerTest, OneInterstitialPerCooldownAndNoneBeforeTheFirst) {
    EXPECT_FLOAT_EQ(pacing->cooldown, 60.0f);
    RunUntil(30);
    EXPECT_FALSE(TryInterstitial());
    // The small margin is needed because a frame exactly at the timer still counts as cooling
    // down.
    RunUntil(pacing->timer + 0.01);
    EXPECT_TRUE(pacing->canShow);
    EXPECT_TRUE(TryInterstitial());
    EXPECT_FALSE(pacing->canShow);
    EXPECT_FALSE(TryInterstitial()) << "the permission is used up";
    const double next = pacing->timer;
    RunUntil(next - 1);
    EXPECT_FALSE(TryInterstitial());
    RunUntil(next + 0.1);
    EXPECT_TRUE(TryInterstitial());
}

TEST_F(AdsManagerTest, ExactlyAtTheTimerIsStillCoolingDown) {
    // A timer that a frame lands on exactly.
    pacing->timer = static_cast<float>(engine::Time::time) + 1.0f;
    while (engine::Time::time < pacing->timer) tw.Step();
    // Stops the test if the frames did not add up to exactly one second, since the boundary itself
    // would then not be tested.
    ASSERT_EQ(engine::Time::time, pacing->timer);
    EXPECT_FALSE(pacing->canShow);
    tw.Step();
    EXPECT_TRUE(pacing->canShow);
}

TEST_F(AdsManagerTest, NoInterstitialsAndRewardedPushBack) {
    pacing->noInterstitials = true;
    RunUntil(61);
    // The flag blocks the show, not the clock: the cooldown still runs out and the permission is
    // still granted.
    EXPECT_TRUE(pacing->canShow);
    EXPECT_FALSE(TryInterstitial()) << "never allowed, the cooldown never restarts";
    EXPECT_TRUE(pacing->canShow);
    pacing->ShowVideoReward();
    EXPECT_FALSE(pacing->canShow) << "a rewarded ad restarts it even then";
    EXPECT_NEAR(pacing->timer, engine::Time::time + 60.0f, 1e-3);

    pacing->noInterstitials = false;
    RunUntil(pacing->timer + 0.1);
    // Called by hand with an id that belongs to no unit here. The permission, open again by now,
    // is withdrawn all the same.
    pacing->Hidden("x");
    EXPECT_FALSE(pacing->canShow);
}

TEST_F(AdsManagerTest, DebugMirrorsTheRemainingCooldown) {
    pacing->debug = true;
    RunUntil(20);
    // At 20 s, with the timer at about 60, roughly 40 s should be showing.
    EXPECT_NEAR(pacing->debugCooldown, pacing->timer - engine::Time::time, 1e-3);
    RunUntil(61);
    // The timer now lies in the past, so the plain difference would be negative; the displayed
    // value stops at 0.
    EXPECT_EQ(pacing->debugCooldown, 0.0f);
}

TEST_F(AdsManagerTest, AnAllowedInterstitialIsShownThroughTheAdFront) {
    auto* sdk = tw.world().CreateGameObject("SDK")->AddComponent<services::SDKManager>();
    sdk->AdjustTokenAndroid = sdk->AdjustPurchaseTokenAndroid = "t";
    // No unit has this name, so a request that gets through to the ad front leaves an error line
    // that can be checked.
    pacing->interstitialName = "Missing";
    RunUntil(61);
    tw.log().Clear();
    EXPECT_TRUE(TryInterstitial());
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "AD not found: Missing"));
    tw.log().Clear();
    EXPECT_FALSE(TryInterstitial());
    EXPECT_EQ(tw.log().Count(LogType::Error), 0u) << "a paced-out call asks for nothing";
}

// Pacing joined to ad units over the desktop back end: ads play for 2 s of unscaled time.
class PacedAdsTest : public AdsManagerTest {
  protected:
    void SetUp() override {
        // The base set-up has to run first: it registers the types and creates the pacing object
        // that is configured below.
        AdsManagerTest::SetUp();
        services::sdk::DesktopAdSettings s;
        s.initDelay = 0;
        s.loadLatency = 0;
        s.showDuration = 2;
        auto* go = tw.world().CreateGameObject("SDK");
        go->SetActive(false);
        auto* sdk = go->AddComponent<services::SDKManager>();
        services::sdk::ServiceSet set;
        set.ads = std::make_shared<services::sdk::DesktopAdService>(s);
        sdk->SetServices(set);
        services::SDKManagerAd i, r;
        i.name = "Inter", i.ID_Android = "i1", i.type = services::SDKManagerAd::Type::Interstitial;
        r.name = "Reward", r.ID_Android = "r1", r.type = services::SDKManagerAd::Type::Rewarded;
        sdk->ads = {i, r};
        sdk->AdjustTokenAndroid = sdk->AdjustPurchaseTokenAndroid = "t";
        go->SetActive(true);
        pacing->interstitialName = "Inter";
        pacing->rewardedName = "Reward";
        tw.Step(4);
    }
    // Runs until `ad` was logged as hidden; the game time then.
    double RunUntilHidden(const std::string& ad) {
        // The log must not hold an earlier hide of the same ad, or this returns at once with the
        // wrong time. The limit of 1000 frames ends the wait if the ad never closes, and the check
        // after the loop then fails.
        for (int i = 0; i < 1000 && !tw.log().Contains(LogType::Log, "Ad Hidden: " + ad); ++i)
            tw.Step();
        EXPECT_TRUE(tw.log().Contains(LogType::Log, "Ad Hidden: " + ad));
        return engine::Time::time;
    }
};

TEST_F(PacedAdsTest, TheHideOfAShownInterstitialRestartsTheCooldown) {
    RunUntil(61);
    tw.log().Clear();
    ASSERT_TRUE(TryInterstitial());
    EXPECT_TRUE(tw.log().Contains(LogType::Log, "ShowInterstitial!"));
    const double hiddenAt = RunUntilHidden("Inter");
    // Shown at about 61 s and playing for 2 s, which is the same in game time here because the
    // time scale is left alone.
    EXPECT_NEAR(hiddenAt, 63, 0.1);
    // The show had already set the timer to about 121; the hide moves it on to about 123.
    EXPECT_NEAR(pacing->timer, hiddenAt + 60, 1e-3) << "a full cooldown from the viewer's return";
    RunUntil(hiddenAt + 59);
    EXPECT_FALSE(TryInterstitial());
    RunUntil(hiddenAt + 60.1);
    EXPECT_TRUE(TryInterstitial());
}

TEST_F(PacedAdsTest, AVideoRewardShowsTheRewardedUnitWithTheCallersCallbacks) {
    RunUntil(61);
    ASSERT_TRUE(pacing->canShow);
    std::vector<std::string> heard;
    pacing->ShowVideoReward(
        [&](const std::string& id) {
            // The pacing state is noted inside the callback, so the test sees it as it was when
            // the caller heard of the hide, not as it is afterwards.
            heard.push_back("hidden " + id + (pacing->canShow ? " ready" : " cooling"));
        },
        [&](const std::string& id) { heard.push_back("clicked " + id); },
        [&](const std::string& id) { heard.push_back("reward " + id); });
    EXPECT_FALSE(pacing->canShow) << "the next interstitial is pushed back";
    EXPECT_TRUE(tw.log().Contains(LogType::Log, "ShowRewarded!"));
    const double hiddenAt = RunUntilHidden("Reward");
    // SetUp scripts no click, so the clicked callback adds nothing to the list.
    EXPECT_EQ(heard, (std::vector<std::string>{"reward r1", "hidden r1 cooling"}));
    EXPECT_NEAR(pacing->timer, hiddenAt + 60, 1e-3);

    // Without a rewarded unit it paces only.
    pacing->rewardedName.clear();
    tw.log().Clear();
    const float at = engine::Time::time;
    pacing->ShowVideoReward();
    // With no ad to wait for, the cooldown counts from the call itself.
    EXPECT_FLOAT_EQ(pacing->timer, at + 60);
    tw.Step(10);
    EXPECT_FALSE(tw.log().Contains(LogType::Log, "ShowRewarded!"));
}

TEST_F(PacedAdsTest, AHideAfterThePacingIsGoneReachesNothing) {
    RunUntil(61);
    ASSERT_TRUE(TryInterstitial());
    // The ad is still playing, with about 2 s to go, when its listener is destroyed. From here on
    // the test reads only the log, as pacing points to a destroyed object.
    tw.world().Destroy(&pacing->gameObject());
    RunUntilHidden("Inter");
    EXPECT_EQ(tw.log().Count(LogType::Exception), 0u);
}

TEST_F(AdsManagerTest, ACopyDestroysItselfAndTheFirstKeepsPacing) {
    RunUntil(10);
    auto* copy = tw.world().CreateGameObject("Copy")->AddComponent<AdsManager>();
    // The Ref turns empty when its object is destroyed, so the test can ask about the copy without
    // touching the raw pointer after the step.
    engine::Ref<AdsManager> ref(copy);
    tw.Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(AdsManager::instance.get(), pacing);
}

}  // namespace

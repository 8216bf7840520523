// What the desktop ad service puts on the screen: the playing ad as a full-screen card
// with its countdown on the unscaled clock, taking the input until the ad is hidden, and
// the banner as a strip at the bottom while it is shown.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/ScreenOverlay.h"
#include "services/SDKManager.h"
#include "services/ServicesTypes.h"
#include "services/desktop/DesktopAds.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::testing::TestWorld;
using services::SDKManager;
using services::SDKManagerAd;
using services::sdk::DesktopAdScreen;
using services::sdk::DesktopAdService;
using services::sdk::DesktopAdSettings;

// Drives an SDKManager wired to a DesktopAdService inside a TestWorld, and checks what arrives in
// the world's ScreenOverlays and in Input's captured flag. Requests go in through sdk, or straight
// through the shared ads handle; tw then advances the frames and the overlays are read, because a
// request becomes visible only after a later frame has run. The fixture keeps its own reference to
// the service, so a test can call it directly and decide when to let go of it. The countdown
// wording is tested apart from this, as a plain function that needs no world.
class AdScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        services::RegisterServicesTypes();
        DesktopAdSettings s;
        // With no delay for init or loading, both units are ready after the four frames stepped
        // below; the 3 seconds of showing are where the expected countdown texts start.
        s.initDelay = 0;
        s.loadLatency = 0;
        s.showDuration = 3;
        ads = std::make_shared<DesktopAdService>(s);
        auto* go = tw.world().CreateGameObject("SDK");
        // Kept inactive until the services, units, tokens and ids are all set, since activation is
        // what starts the component.
        go->SetActive(false);
        sdk = go->AddComponent<SDKManager>();
        services::sdk::ServiceSet set;
        set.ads = ads;
        sdk->SetServices(set);
        SDKManagerAd i, r;
        i.name = "Inter", i.ID_Android = "i1", i.type = SDKManagerAd::Type::Interstitial;
        r.name = "Reward", r.ID_Android = "r1", r.type = SDKManagerAd::Type::Rewarded;
        sdk->ads = {i, r};
        sdk->AdjustTokenAndroid = sdk->AdjustPurchaseTokenAndroid = "token";
        sdk->banner_ID_Android = "b1";
        go->SetActive(true);
        tw.Step(4);
        overlays = &tw.world().GetSystem<engine::ScreenOverlays>();
    }
    void TearDown() override { engine::Settings::Reset(); }

    TestWorld tw;
    std::shared_ptr<DesktopAdService> ads;
    SDKManager* sdk = nullptr;
    engine::ScreenOverlays* overlays = nullptr;
};

TEST_F(AdScreenTest, TheCardCountsDownOnTheUnscaledClockAndTakesTheInputUntilHidden) {
    ASSERT_TRUE(sdk->IsAdReady("Reward"));
    std::string hidden;
    sdk->ShowAd("Reward", [&](const std::string& id) { hidden = id; });
    EXPECT_FALSE(overlays->card()) << "published late in the frame";
    tw.Step();
    ASSERT_TRUE(overlays->card());
    EXPECT_EQ(overlays->card()->title, "Rewarded ad\nr1");
    EXPECT_EQ(overlays->card()->countdown, "Closes in 3");
    EXPECT_TRUE(engine::Input::captured());

    // The clock the countdown reads runs on while the game stands still.
    engine::Time::timeScale = 0;
    // RunFor advances the unscaled clock even at time scale 0. One of the 3 seconds is used up,
    // and whatever is left above 1 and up to 2 reads as 2.
    tw.RunFor(1.0);
    EXPECT_EQ(overlays->card()->countdown, "Closes in 2");
    tw.RunFor(1.0);
    EXPECT_EQ(overlays->card()->countdown, "Closes in 1");
    engine::Time::timeScale = 1;

    tw.next().primaryHeld = true;  // a tap on the card
    tw.Step();
    // The press did reach the frame, but while the card holds the input the game must not see it
    // as a click.
    EXPECT_FALSE(engine::Input::GetMouseButtonDown(0));

    // The frame limit turns a card that never closes into a failed check below instead of an
    // endless loop.
    for (int i = 0; i < 400 && overlays->card(); ++i) tw.Step();
    EXPECT_FALSE(overlays->card());
    EXPECT_EQ(hidden, "r1") << "the card goes with the hidden event";
    EXPECT_FALSE(engine::Input::captured());
}

TEST_F(AdScreenTest, ADisplayFailureShowsNoCard) {
    // Goes to the service directly, past the unit's own readiness check, with an id that no load
    // was made for.
    ads->Show(services::sdk::AdFormat::Interstitial, "nothing-loaded");
    tw.Step(2);
    EXPECT_FALSE(overlays->card());
    EXPECT_FALSE(engine::Input::captured());
}

TEST_F(AdScreenTest, TheBannerIsAStripWhileShown) {
    EXPECT_FALSE(overlays->strip());
    sdk->ShowBannerAd();
    tw.Step();
    ASSERT_TRUE(overlays->strip());
    EXPECT_EQ(overlays->strip()->text, "Banner ad: b1");
    EXPECT_FALSE(engine::Input::captured()) << "the banner takes no input";
    // Changes a strip that is already showing; the new colour is read after the next frame.
    ads->SetBannerBackgroundColor("b1", engine::Color(0.2f, 0.3f, 0.4f, 1));
    tw.Step();
    EXPECT_EQ(overlays->strip()->background, engine::Color(0.2f, 0.3f, 0.4f, 1));
    sdk->HideBannerAd();
    tw.Step();
    EXPECT_FALSE(overlays->strip());
}

TEST_F(AdScreenTest, TheOverlaysGoWithTheService) {
    sdk->ShowBannerAd();
    sdk->ShowAd("Inter");
    tw.Step();
    // Both overlays have to be up first, or the checks at the end would pass on overlays that
    // never appeared.
    ASSERT_TRUE(overlays->card() && overlays->strip());
    tw.world().Destroy(&sdk->gameObject());
    // The fixture shares ownership, so destroying the component alone would leave the service
    // alive.
    ads.reset();
    tw.Step(2);
    EXPECT_FALSE(overlays->card());
    EXPECT_FALSE(overlays->strip());
    EXPECT_FALSE(engine::Input::captured());
}

TEST(AdScreenCountdown, WholeSecondsLeftRoundedUp) {
    // Part seconds round up, so 2.01 still reads 3 and 0.001 reads 1; 0 is reached only when no
    // time is left, and a negative remainder stays at 0.
    const struct {
        double left;
        const char* text;
    } cases[] = {{3.0, "Closes in 3"},   {2.01, "Closes in 3"}, {2.0, "Closes in 2"},
                 {0.001, "Closes in 1"}, {0.0, "Closes in 0"},  {-0.5, "Closes in 0"}};
    for (const auto& c : cases) EXPECT_EQ(DesktopAdScreen::CountdownText(c.left), c.text) << c.left;
}

}  // namespace

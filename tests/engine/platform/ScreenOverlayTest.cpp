// Screen overlays: while a card is up the game sees no pointer, touches, keys or typing; a
// press under way is cancelled, not released onto the game, and one held across the card
// counts only once lifted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Time.h"
#include "engine/platform/ScreenOverlay.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

// What each frame's input looked like to the game.
class CapturedInputProbe : public Behaviour {
  public:
    std::vector<std::string> seen;
    void Update() override {
        std::string s;
        if (Input::GetMouseButtonDown(0)) s += " down";
        if (Input::GetMouseButton(0)) s += " held";
        if (Input::GetMouseButtonUp(0)) s += " up";
        for (const Touch& t : Input::touches()) {
            constexpr const char* kPhases[] = {"began", "moved", "stationary", "ended", "canceled"};
            s += std::string(" touch:") + kPhases[static_cast<int>(t.phase)];
        }
        if (Input::GetKeyDown(KeyCode::Space)) s += " space-down";
        if (Input::GetKey(KeyCode::Space)) s += " space";
        if (Input::GetKeyUp(KeyCode::Space)) s += " space-up";
        if (!Input::inputString().empty()) s += " text=" + Input::inputString();
        seen.push_back(s.empty() ? "-" : s.substr(1));
    }
};

class ScreenOverlayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        probe = tw.world().CreateGameObject("Probe")->AddComponent<CapturedInputProbe>();
        overlays = &tw.world().GetSystem<ScreenOverlays>();
    }
    void Finger(Vector2 at) { tw.next().fingers.push_back({0, at}); }
    std::string Last() const { return probe->seen.back(); }

    testing::TestWorld tw;
    CapturedInputProbe* probe = nullptr;
    ScreenOverlays* overlays = nullptr;
};

TEST_F(ScreenOverlayTest, TheCardSwallowsTouchesUntilTheFingerIsLifted) {
    Finger({100, 100});
    tw.Step();
    EXPECT_EQ(Last(), "down held touch:began");

    overlays->SetCard({"Interstitial ad", "Closes in 3"});
    EXPECT_TRUE(overlays->capturesInput());
    Finger({300, 100});  // a drag under way when the card came up
    tw.Step();
    EXPECT_EQ(Last(), "touch:canceled") << "cancelled, not ended: no tap completes";
    Finger({500, 100});
    tw.Step();
    EXPECT_EQ(Last(), "-");
    tw.Step();  // lifted under the card
    EXPECT_EQ(Last(), "-");
    Finger({540, 960});  // a tap on the card
    tw.Step();
    EXPECT_EQ(Last(), "-");
    tw.Step();
    EXPECT_EQ(Last(), "-");

    Finger({540, 960});  // pressed under the card, still held when it goes
    tw.Step();
    overlays->ClearCard();
    EXPECT_FALSE(overlays->capturesInput());
    Finger({540, 960});
    tw.Step();
    EXPECT_EQ(Last(), "-") << "a press from under the card does not reach the game";
    tw.Step();
    EXPECT_EQ(Last(), "-") << "nor does its release";
    Finger({540, 960});
    tw.Step();
    EXPECT_EQ(Last(), "down held touch:began");
}

TEST_F(ScreenOverlayTest, TheCardSwallowsTheMouseKeysAndTyping) {
    overlays->SetCard({"Rewarded ad", "Closes in 1"});
    tw.next().primaryHeld = true;
    tw.next().keysDown = {KeyCode::Space};
    tw.next().keysHeld = {KeyCode::Space};
    tw.next().text = "ls";
    tw.Step();
    EXPECT_EQ(Last(), "-");
    tw.next().keysHeld = {KeyCode::Space};
    tw.Step();
    EXPECT_EQ(Last(), "-");

    overlays->ClearCard();
    tw.next().keysHeld = {KeyCode::Space};
    tw.Step();
    EXPECT_EQ(Last(), "space") << "a key held across the card does not come down again";
    tw.Step();
    EXPECT_EQ(Last(), "space-up");
    tw.next().primaryHeld = true;
    tw.next().keysDown = {KeyCode::Space};
    tw.Step();
    EXPECT_EQ(Last(), "down held space-down space");
}

TEST_F(ScreenOverlayTest, TheStripLeavesTheInputAlone) {
    overlays->SetStrip({"Banner ad: b"});
    EXPECT_FALSE(overlays->capturesInput());
    tw.next().primaryHeld = true;
    tw.Step();
    EXPECT_EQ(Last(), "down held");
}

}  // namespace
}  // namespace engine

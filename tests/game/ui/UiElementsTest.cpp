// The screen elements' poses, tweens and completion events through real frames, with their
// options on and off, and a hide that catches a show half-way.
#include <gtest/gtest.h>

#include "engine/tween/Tween.h"
#include "game/ui/MoveElementPingPong.h"
#include "game/ui/ScaleElement.h"
#include "tests/game/ui/UiTestHelpers.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::LogType;
using engine::Vector3;
using game::testing::ExpectNear;
using game::testing::kUiFps;

// Drives the two kinds of screen element through their set, show and hide calls and checks pose,
// running tweens and event counts after fixed stretches of time. Make ties an element's two
// completion events to the fixture's shared counters. A test then calls SetElement for the hidden
// pose, ShowElement to tween out of it and HideElement to tween back, with RunMs moving time on
// between the checks. The parameterized fixtures built on this one run their test with the option
// off and on.
class ElementTest : public ::testing::Test {
  protected:
    engine::testing::TestWorld tw{1, kUiFps};
    int shown = 0, hidden = 0;

    // Integer division turns the time into frames: at 100 frames a second 250 ms is 25 frames, and
    // a time that is not a multiple of 10 ms loses the rest, so 15 ms would run one frame.
    void RunMs(int ms) { tw.Step(ms * kUiFps / 1000); }
    template <class E>
    E* Make(const char* name) {
        auto* e = tw.world().CreateGameObject(name)->AddComponent<E>();
        e->onShownComplete.AddListener([this] { ++shown; });
        e->onHideComplete.AddListener([this] { ++hidden; });
        return e;
    }
};

// ---- MoveElementPingPong

class MoveElementTest : public ElementTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        auto* from = tw.world().CreateGameObject("From");
        from->transform().SetPosition({100, 200, 0});
        auto* to = tw.world().CreateGameObject("To");
        to->transform().SetPosition({300, 200, 0});
        element = Make<game::MoveElementPingPong>("Arrow");
        element->initPos = &from->transform();
        element->finalPos = &to->transform();
        element->useScale = GetParam();
        element->startingValue = {0.1f, 0.1f, 0.1f};
        element->finishingValue = {2, 2, 2};
        element->transform().SetLocalScale({1, 1, 1});
        // Starts away from both marks, so the first position check passes only if SetElement moved
        // it.
        element->transform().SetPosition({-50, -50, 0});
    }
    Vector3 pos() { return element->transform().position(); }
    Vector3 scale() { return element->transform().localScale(); }
    game::MoveElementPingPong* element = nullptr;
};

// The scale-up and each leg of the move take 200 ms here. With useScale on, the move waits for the
// scale-up; with it off, the move starts at once and the scale stays at 1 until the hide.
TEST_P(MoveElementTest, ShowsMovesForeverAndShrinksOnHide) {
    const bool useScale = GetParam();
    element->SetElement();
    ExpectNear(pos(), {100, 200, 0});
    ExpectNear(scale(), useScale ? Vector3{0.1f, 0.1f, 0.1f} : Vector3{1, 1, 1});

    element->ShowElement();
    if (useScale) {
        RunMs(100);
        ExpectNear(scale(), {1.05f, 1.05f, 1.05f});  // linear: half-way
        ExpectNear(pos(), {100, 200, 0});            // no move before the scale-up ends
        EXPECT_EQ(shown, 0);
        RunMs(100);
        ExpectNear(scale(), {2, 2, 2});
        EXPECT_EQ(shown, 1);
    }
    // One leg to finalPos in moveTime, back in another, and on without end.
    RunMs(100);
    ExpectNear(pos(), {200, 200, 0});
    RunMs(100);
    ExpectNear(pos(), {300, 200, 0});
    RunMs(200);
    ExpectNear(pos(), {100, 200, 0});
    // A round trip is 400 ms, so 5000 ms is twelve and a half of them and ends at x 300; the 100
    // ms run before the hide then leave the element at x 200, in the middle of a leg.
    RunMs(5000);
    EXPECT_TRUE(engine::Tween::IsTweening(&element->gameObject()));
    EXPECT_EQ(shown, useScale ? 1 : 0);  // without the scale-up there is no shown event

    // Hiding stops the move where it is and shrinks, whatever useScale says.
    RunMs(100);
    Vector3 stoppedAt = pos();
    const Vector3 from = scale();
    element->HideElement();
    RunMs(100);
    // Half-way from the scale at the hide to startingValue: (2 + 0.1) / 2 = 1.05 with useScale on,
    // (1 + 0.1) / 2 = 0.55 with it off.
    ExpectNear(scale(), (from + Vector3{0.1f, 0.1f, 0.1f}) * 0.5f);
    RunMs(100);
    ExpectNear(scale(), {0.1f, 0.1f, 0.1f});
    ExpectNear(pos(), stoppedAt);
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(engine::Tween::IsTweening(&element->gameObject()));
    EXPECT_EQ(tw.log().Count(LogType::Error), 0u);
}

INSTANTIATE_TEST_SUITE_P(UseScale, MoveElementTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? std::string("On") : std::string("Off");
                         });

TEST_F(ElementTest, HidingAMoveElementDuringItsScaleUpShrinksFromWhereItWas) {
    auto* e = Make<game::MoveElementPingPong>("Arrow");
    auto* mark = tw.world().CreateGameObject("Mark");
    e->initPos = e->finalPos = &mark->transform();
    e->finishingValue = {2, 2, 2};
    e->SetElement();
    e->ShowElement();
    RunMs(100);
    ExpectNear(e->transform().localScale(), {1, 1, 1});
    e->HideElement();
    RunMs(100);
    ExpectNear(e->transform().localScale(), {0.5f, 0.5f, 0.5f});
    // Well past the 200 ms of the hide and of the cancelled show, so a show still running would
    // have raised its event by now.
    RunMs(500);
    ExpectNear(e->transform().localScale(), {0, 0, 0});
    EXPECT_EQ(shown, 0);  // the show was cancelled: no event, no move
    EXPECT_EQ(hidden, 1);
}

TEST_F(ElementTest, AMoveElementWithoutItsMarksSaysSoAndSkipsOnlyThatStep) {
    auto* e = Make<game::MoveElementPingPong>("Arrow");
    e->transform().SetPosition({5, 5, 0});
    e->SetElement();
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "initPos of Arrow was not found!"));
    ExpectNear(e->transform().localScale(), {0, 0, 0});  // the scale step still ran
    ExpectNear(e->transform().position(), {5, 5, 0});
    e->ShowElement();
    RunMs(300);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "finalPos of Arrow was not found!"));
    ExpectNear(e->transform().localScale(), {1, 1, 1});
    ExpectNear(e->transform().position(), {5, 5, 0});
}

// ---- ScaleElement

class ScaleElementTest : public ElementTest, public ::testing::WithParamInterface<bool> {};

// The show goes from 0 to 2 in 200 ms. The pulse then runs between finishingValue and minValue,
// 500 ms a leg, so the scale is 1.5 at 250 ms, 1 at 500 and 2 again at 1000. Without the pulse it
// rests at 2.
TEST_P(ScaleElementTest, ShowsAndPulsesOnlyWhenAskedThenHides) {
    const bool pulse = GetParam();
    auto* e = Make<game::ScaleElement>("Title");
    e->usePingPong = pulse;
    e->finishingValue = {2, 2, 2};
    e->minValue = {1, 1, 1};
    e->pingPongTime = 0.5f;
    auto scale = [&] { return e->transform().localScale(); };

    e->SetElement();
    ExpectNear(scale(), {0, 0, 0});
    e->ShowElement();
    e->usePingPong = !pulse;  // settled when the show started
    RunMs(100);
    ExpectNear(scale(), {1, 1, 1});
    RunMs(100);
    ExpectNear(scale(), {2, 2, 2});
    EXPECT_EQ(shown, 1);

    RunMs(250);
    ExpectNear(scale(), pulse ? Vector3{1.5f, 1.5f, 1.5f} : Vector3{2, 2, 2});
    RunMs(250);
    ExpectNear(scale(), pulse ? Vector3{1, 1, 1} : Vector3{2, 2, 2});
    RunMs(500);
    ExpectNear(scale(), {2, 2, 2});
    RunMs(250);
    EXPECT_EQ(engine::Tween::IsTweening(&e->gameObject()), pulse);  // the pulse never ends
    ExpectNear(scale(), pulse ? Vector3{1.5f, 1.5f, 1.5f} : Vector3{2, 2, 2});

    const Vector3 from = scale();
    e->HideElement();
    RunMs(100);
    // The hide starts from 1.5 in mid-pulse or from 2 at rest, so half-way is 0.75 or 1.
    ExpectNear(scale(), from * 0.5f);
    RunMs(100);
    ExpectNear(scale(), {0, 0, 0});
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(engine::Tween::IsTweening(&e->gameObject()));
}

INSTANTIATE_TEST_SUITE_P(UsePingPong, ScaleElementTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? std::string("On") : std::string("Off");
                         });

TEST_F(ElementTest, HidingAScaleElementMidShowCancelsTheShow) {
    auto* e = Make<game::ScaleElement>("Title");
    e->usePingPong = true;
    e->SetElement();
    e->ShowElement();
    // 150 of 200 ms is three quarters of the way to the default full size of 1. The hide then
    // takes its own 200 ms from 0.75, so 100 ms later the scale is 0.375.
    RunMs(150);
    ExpectNear(e->transform().localScale(), {0.75f, 0.75f, 0.75f});
    e->HideElement();
    RunMs(100);
    ExpectNear(e->transform().localScale(), {0.375f, 0.375f, 0.375f});
    RunMs(1000);
    ExpectNear(e->transform().localScale(), {0, 0, 0});
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(engine::Tween::IsTweening(&e->gameObject()));
}

TEST_F(ElementTest, ShowingAgainRestartsFromTheHiddenPose) {
    auto* e = Make<game::ScaleElement>("Title");
    e->SetElement();
    e->ShowElement();
    RunMs(100);
    e->SetElement();  // cancels the running show
    ExpectNear(e->transform().localScale(), {0, 0, 0});
    // Longer than a whole show, so one that survived SetElement would have grown the element and
    // raised its event.
    RunMs(300);
    ExpectNear(e->transform().localScale(), {0, 0, 0});
    EXPECT_EQ(shown, 0);
}

}  // namespace

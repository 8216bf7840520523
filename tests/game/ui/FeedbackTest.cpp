// The small answers to game events through real frames: the pop, the flash (of a graphic
// and of a canvas group), the floating text placed at its point, the bar's trail, and the
// score manager's event that the HUD hangs on.
#include <gtest/gtest.h>

#include "engine/render/TextLabel.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/ui/Feedback.h"
#include "game/world/ScoreManager.h"
#include "tests/game/ui/UiTestHelpers.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::Color;
using engine::Vector3;
using game::testing::ExpectNear;
using game::testing::kUiFps;

// Gives each test a fresh world stepped at 100 frames a second. A test creates its own objects,
// sets the component's fields, steps a frame where the component must first settle, then triggers
// the effect and samples it at chosen times. Samples lie either well inside a phase or past its
// end.
class FeedbackTest : public ::testing::Test {
  protected:
    engine::testing::TestWorld tw{1, kUiFps};
    // Converts milliseconds to whole frames of 10 ms: RunMs(150) steps 15 frames. The division
    // truncates, so a value that is not a multiple of 10 loses its remainder, and RunMs(5) would
    // step none.
    void RunMs(int ms) { tw.Step(ms * kUiFps / 1000); }
};

TEST_F(FeedbackTest, APopScalesOutAndBackAndStartsOverWhenPlayedAgain) {
    auto* pop = tw.world().CreateGameObject("Score")->AddComponent<game::Pop>();
    pop->scale = 1.5f;
    pop->time = 0.1f;
    pop->Play();
    RunMs(100);
    ExpectNear(pop->transform().localScale(), {1.5f, 1.5f, 1.5f}, 0.02f);
    pop->Play();  // from 1 again, not from where the last one was
    EXPECT_EQ(pop->transform().localScale(), (Vector3{1, 1, 1}));
    // Longer than the 0.1 s out plus the 0.1 s back, so the pop has ended whatever the rounding of
    // frames.
    RunMs(250);
    ExpectNear(pop->transform().localScale(), {1, 1, 1});
}

TEST_F(FeedbackTest, AFlashShowsItsColourAtOnceAndFadesToNothing) {
    auto* go = tw.world().CreateGameObject("Glow");
    go->AddComponent<engine::RectTransform>();
    auto* image = go->AddComponent<engine::Image>();
    auto* flash = go->AddComponent<game::Flash>();
    flash->color = Color(1, 0.2f, 0.1f, 0.8f);
    flash->time = 0.3f;
    tw.Step();
    EXPECT_EQ(image->color.a, 0.0f) << "hidden until the first flash";
    flash->Play();
    ExpectNear(image->color, flash->color);
    RunMs(150);
    // Halfway through the 0.3 s fade. The loose bounds ask only that it is under way and do not
    // fix its easing.
    EXPECT_GT(image->color.a, 0.2f);
    EXPECT_LT(image->color.a, 0.8f);
    RunMs(200);
    ExpectNear(image->color, Color(1, 0.2f, 0.1f, 0));
}

TEST_F(FeedbackTest, AFlashOnACanvasGroupFadesTheGroup) {
    auto* go = tw.world().CreateGameObject("Edges");
    go->AddComponent<engine::RectTransform>();
    auto* group = go->AddComponent<engine::CanvasGroup>();
    // Starts visible, so the zero after the first frame can only come from the flash hiding the
    // group.
    group->alpha = 1;
    auto* flash = go->AddComponent<game::Flash>();
    flash->color = Color(1, 1, 1, 0.9f);
    flash->time = 0.2f;
    tw.Step();
    EXPECT_EQ(group->alpha, 0.0f);
    flash->Play();
    EXPECT_FLOAT_EQ(group->alpha, 0.9f);
    RunMs(300);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
}

TEST_F(FeedbackTest, AFloatingTextRisesFromItsPointAndFades) {
    auto* item = tw.world().CreateGameObject("Item");
    item->transform().SetPosition({3, 0, 40});
    auto* go = tw.world().CreateGameObject("Pop");
    auto* label = go->AddComponent<engine::TextLabel>();
    label->text = "+10";
    auto* text = go->AddComponent<game::FloatingText>();
    text->at = &item->transform();
    text->offset = {0, 2, 0};
    text->rise = 1;
    text->time = 0.5f;
    tw.Step();
    EXPECT_EQ(label->color.a, 0.0f) << "hidden until played";
    // Moved after the first frame, so a point read too early would show: (-2, 0, 50) plus the
    // offset gives (-2, 2, 50), and the rise of 1 ends at y = 3.
    item->transform().SetPosition({-2, 0, 50});  // where it stands when collected counts
    text->Play();
    ExpectNear(go->transform().position(), {-2, 2, 50});
    EXPECT_EQ(label->color.a, 1.0f);
    RunMs(600);
    ExpectNear(go->transform().position(), {-2, 3, 50});
    EXPECT_NEAR(label->color.a, 0.0f, 1e-3f);
}

TEST_F(FeedbackTest, ABarsTrailHoldsALossThenFollowsItDownAndFollowsAGainAtOnce) {
    auto* fill = tw.world().CreateGameObject("Fill")->AddComponent<engine::Image>();
    auto* trailGo = tw.world().CreateGameObject("Trail");
    auto* trailImage = trailGo->AddComponent<engine::Image>();
    auto* trail = trailGo->AddComponent<game::BarTrail>();
    trail->source = fill;
    trail->hold = 0.2f;
    trail->speed = 0.5f;
    fill->SetFillAmount(0.8f);
    tw.Step();
    EXPECT_FLOAT_EQ(trailImage->fillAmount(), 0.8f);
    fill->SetFillAmount(0.5f);
    RunMs(150);
    EXPECT_FLOAT_EQ(trailImage->fillAmount(), 0.8f) << "held";
    RunMs(250);  // 0.2 s of the fall at 0.5 a second
    // 400 ms after the loss, less the 0.2 s hold, leaves 0.2 s of falling: 0.8 - 0.2 * 0.5 = 0.7.
    EXPECT_NEAR(trailImage->fillAmount(), 0.7f, 0.02f);
    RunMs(1000);
    EXPECT_FLOAT_EQ(trailImage->fillAmount(), 0.5f) << "never below the bar";
    fill->SetFillAmount(0.9f);
    tw.Step();
    EXPECT_FLOAT_EQ(trailImage->fillAmount(), 0.9f);
}

TEST(ScoreEventTest, ThePointsAreAddedBeforeTheEventIsRaised) {
    game::ScoreManager s;
    s.pointsPerPart = 10;
    std::vector<int> seen;
    s.onPointsAdded.AddListener([&] { seen.push_back(s.Score()); });
    s.AddPoints();
    // Neither raises this event nor changes the score: there are two entries, and the second is
    // 20.
    s.AddMultiplier();
    s.AddPoints();
    EXPECT_EQ(seen, (std::vector<int>{10, 20}));
}

}  // namespace

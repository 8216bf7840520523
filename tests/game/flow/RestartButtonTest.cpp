// The restart button fades in linearly from where it is and takes taps only at the end.
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "game/flow/RestartButton.h"
#include "tests/support/EngineTest.h"

namespace {

TEST(RestartButtonTest, FadesInFromTheCurrentAlphaThenTakesTaps) {
    engine::testing::TestWorld tw(1, 100);
    auto* go = tw.world().CreateGameObject("Restart");
    auto* group = go->AddComponent<engine::CanvasGroup>();
    group->alpha = 0.2f;
    group->interactable = false;
    group->blocksRaycasts = false;
    auto* button = go->AddComponent<game::RestartButton>();
    // The test never assigns canvasGroup: the button finds the group on its own object, so the
    // group is added first.
    ASSERT_EQ(button->canvasGroup.get(), group);

    button->EnableButton();
    tw.RunFor(0.1);
    // The fade lasts 0.25 seconds, so 0.1 seconds cover 0.4 of the remaining 0.8: 0.2 + 0.32 =
    // 0.52. The tolerance absorbs the size of a frame.
    EXPECT_NEAR(group->alpha, 0.2f + 0.8f * (0.1f / 0.25f), 0.02f);  // no easing: linear
    EXPECT_FALSE(group->interactable);
    EXPECT_FALSE(group->blocksRaycasts);

    // This brings the total to 0.3 seconds, past the 0.25, so alpha must have landed on exactly 1.
    tw.RunFor(0.2);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_TRUE(group->interactable);
    EXPECT_TRUE(group->blocksRaycasts);
}

TEST(RestartButtonTest, WithoutACanvasGroupItSaysSo) {
    engine::testing::TestWorld tw;
    auto* button = tw.world().CreateGameObject("Bare")->AddComponent<game::RestartButton>();
    button->EnableButton();
    tw.Step();
    EXPECT_TRUE(tw.log().Contains(engine::LogType::Error, "RestartButton: no CanvasGroup on Bare"));
}

}  // namespace

// Canvas group fades and anchored-position moves through the tween facility.
#include "engine/ui/UiTween.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine::testing {
namespace {

TEST_F(UiTest, AlphaFadesFromItsCurrentValueThenCompletes) {
    auto* group =
        MakeRect("Button", root(), {0, 0}, {100, 100}).gameObject().AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    group->blocksRaycasts = false;
    UiTween::Alpha(group, 1.0f, 0.25f).SetOnComplete([group] { group->blocksRaycasts = true; });
    tw.RunFor(0.1);
    EXPECT_GT(group->alpha, 0.5f);
    EXPECT_LT(group->alpha, 1.0f);
    EXPECT_FALSE(group->blocksRaycasts);
    tw.RunFor(0.2);
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_TRUE(group->blocksRaycasts);

    // An overshooting easing never leaves the alpha outside [0, 1].
    UiTween::Alpha(group, 0.0f, 0.3f).SetEase(Ease::easeInBack);
    for (int i = 0; i < 12; ++i) {
        tw.Step();
        EXPECT_GE(group->alpha, 0.0f);
        EXPECT_LE(group->alpha, 1.0f);
    }
    EXPECT_EQ(group->alpha, 0.0f);
}

TEST_F(UiTest, MoveSlidesTheAnchoredPositionAndCancels) {
    RectTransform& panel = MakeRect("Panel", root(), {0, 0}, {200, 300});
    panel.anchorMin = panel.anchorMax = {0.5f, 1};
    panel.SetAnchoredPosition({0, 300});  // out of sight above the top
    UiTween::Move(&panel, Vector3{0, 0, 0}, 0.3f);
    tw.RunFor(0.3);
    EXPECT_EQ(panel.anchoredPosition(), (Vector2{0, 0}));

    UiTween::Move(&panel, Vector2{0, 300}, 0.3f);
    tw.RunFor(0.1);
    Tween::Cancel(&panel.gameObject());
    Vector2 stopped = panel.anchoredPosition();
    EXPECT_GT(stopped.y, 0.0f);
    EXPECT_LT(stopped.y, 300.0f);
    tw.RunFor(0.5);
    EXPECT_EQ(panel.anchoredPosition(), stopped);

    // A tween of a destroyed rectangle stops without a trace.
    UiTween::Move(&panel, Vector2{5, 5}, 1.0f);
    Object::Destroy(&panel.gameObject());
    tw.RunFor(0.2);
    EXPECT_EQ(tw.log().Count(LogType::Error) + tw.log().Count(LogType::Exception), 0u);
}

}  // namespace
}  // namespace engine::testing

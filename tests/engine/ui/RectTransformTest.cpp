// Rectangle transforms on a canvas: screen rectangles from anchors, pivots and sizes, the
// canvas scaler, and the link with the Transform's position.
#include "engine/ui/Canvas.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine::testing {
namespace {

// The expected rectangle follows from the rest. The anchors pick a reference point,
// anchoredPosition shifts it to where the pivot sits, and the pivot's share of the size is taken
// off. Centred: 540 - 0.5 * 100 = 490 and 960 - 0.5 * 50 = 935. With y growing upwards, x and y
// are the lower left corner.
struct RectCase {
    const char* name;
    // sizeDelta is added to the span between the anchors. Equal anchors span nothing, so it is the
    // size itself; Stretched spans the whole screen, and -40 and -100 leave 1080 - 40 = 1040 by
    // 1920 - 100 = 1820.
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expected;  // on a 1080 x 1920 screen, canvas unscaled
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of RectCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RectCase& c, std::ostream* os) {
    *os << c.name;
}

class RectCases : public UiTest, public ::testing::WithParamInterface<RectCase> {};

TEST_P(RectCases, ScreenRectangle) {
    const RectCase& c = GetParam();
    GameObject* go = tw.world().CreateGameObject("R", &root());
    RectTransform& r = RectTransform::Of(*go);
    r.anchorMin = c.anchorMin;
    r.anchorMax = c.anchorMax;
    r.pivot = c.pivot;
    r.sizeDelta = c.sizeDelta;
    r.SetAnchoredPosition(c.anchoredPosition);
    Rect s = r.screenRect();
    EXPECT_NEAR(s.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(s.y, c.expected.y, 1e-3f);
    EXPECT_NEAR(s.width, c.expected.width, 1e-3f);
    EXPECT_NEAR(s.height, c.expected.height, 1e-3f);
    // The centre must be inside and a point one pixel past the right edge outside. That second
    // point keeps the centre's height, so x alone decides it.
    EXPECT_TRUE(r.ContainsScreenPoint(s.center()));
    EXPECT_FALSE(r.ContainsScreenPoint({s.xMax() + 1, s.center().y}));
}

// GoogleTest builds the test names from the case names, so each must be unique and free of spaces
// and punctuation. In TopLeftCorner the pivot lands at (20, 1920 - 30) = (20, 1890); being the top
// left corner, it puts the lower edge at 1890 - 100 = 1790.
INSTANTIATE_TEST_SUITE_P(
    Layouts, RectCases,
    ::testing::Values(
        RectCase{
            "Centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {490, 935, 100, 50}},
        RectCase{"Offset",
                 {.5f, .5f},
                 {.5f, .5f},
                 {.5f, .5f},
                 {10, -20},
                 {100, 50},
                 {500, 915, 100, 50}},
        RectCase{
            "TopLeftCorner", {0, 1}, {0, 1}, {0, 1}, {20, -30}, {200, 100}, {20, 1790, 200, 100}},
        RectCase{"BottomPivot", {.5f, 0}, {.5f, 0}, {.5f, 0}, {0, 50}, {80, 40}, {500, 50, 80, 40}},
        RectCase{
            "Stretched", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -100}, {20, 50, 1040, 1820}},
        RectCase{"TopBand", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 120}, {0, 1800, 1080, 120}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, CanvasScalerFitsTheReferenceResolution) {
    auto* scaler = canvas->gameObject().AddComponent<CanvasScaler>();
    scaler->referenceResolution = {800, 600};
    scaler->matchWidthOrHeight = 0;  // width: 1080 / 800
    RectTransform& r = MakeRect("R", root(), {0, 0}, {100, 100});
    // With anchors and pivot in the lower left corner, position and size are both plain multiples
    // of the scale: 10 * 1.35 = 13.5 and 100 * 1.35 = 135.
    r.anchorMin = r.anchorMax = r.pivot = {0, 0};
    r.SetAnchoredPosition({10, 10});
    Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.35f);
    Rect s = r.screenRect();
    EXPECT_NEAR(s.x, 13.5f, 1e-3f);
    EXPECT_NEAR(s.width, 135.0f, 1e-3f);
    // rect() is in canvas units, not pixels, so the screen height is divided by the scale: 1920 /
    // 1.35 is about 1422.2.
    EXPECT_NEAR(RectTransform::Of(canvas->gameObject()).rect().height, 1920 / 1.35f, 1e-2f);

    scaler->matchWidthOrHeight = 1;  // height: 1920 / 600
    Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 3.2f);
    scaler->matchWidthOrHeight = 0.5f;  // halfway in log space
    Canvas::ForceUpdateCanvases();
    // The blend is the geometric mean, sqrt(4.32) or about 2.078; a linear one would give 2.275.
    EXPECT_NEAR(canvas->scaleFactor(), std::sqrt(1.35f * 3.2f), 1e-4f);
    // In this mode the scaler's own factor is used as it stands; the reference resolution and the
    // match, both still set, no longer count.
    scaler->uiScaleMode = ScaleMode::ConstantPixelSize;
    scaler->scaleFactor = 2;
    Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);
}

// A refresh that finds the screen, the scaler and the canvas as it left them changes
// nothing; any of them changed, the canvas is fitted again.
TEST_F(UiTest, TheCanvasIsFittedAgainWhateverChanged) {
    // The match is left at its default here, and the expected 1.35 is the width ratio alone, 1080
    // / 800.
    auto* scaler = canvas->gameObject().AddComponent<CanvasScaler>();
    scaler->referenceResolution = {800, 600};
    Transform& t = canvas->transform();
    Canvas::ForceUpdateCanvases();
    Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.35f);
    // Comparing the version shows whether the refresh touched the transform at all, which equal
    // values alone would not tell.
    const std::uint64_t fitted = t.version();
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(t.version(), fitted);

    t.SetPosition({5, 5, 5});  // moved by hand
    t.SetLocalScale({2, 2, 2});
    Canvas::ForceUpdateCanvases();
    // The fitting owns this transform: position returns to the centre of the 1080 x 1920 screen
    // and scale to the canvas factor, so values set by hand last only until the next refresh.
    EXPECT_EQ(t.position(), (Vector3{540, 960, 0}));
    EXPECT_EQ(t.localScale(), (Vector3{1.35f, 1.35f, 1.35f}));
    scaler->SetEnabled(false);
    Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);
    scaler->SetEnabled(true);
    // 1080 / 540 = 2, which also makes the canvas 1080 / 2 = 540 units wide.
    scaler->referenceResolution = {540, 600};
    Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);
    EXPECT_NEAR(RectTransform::Of(canvas->gameObject()).rect().width, 540.0f, 1e-3f);
    // Under another canvas it takes that one's scale; back on its own, its own again, though
    // nothing about it moved.
    auto* holder = tw.world().CreateGameObject("Holder");
    // The holder stands exactly where the canvas does, so the change of parent moves nothing. As
    // long as it carries no Canvas, the inner one still fits itself at 2.
    holder->transform().SetPosition({540, 960, 0});
    t.SetParent(&holder->transform());
    Canvas::ForceUpdateCanvases();
    Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);
    auto* outer = holder->AddComponent<Canvas>();
    outer->SetEnabled(false);  // found above it, but fitting nothing
    Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), outer->scaleFactor());
    Object::Destroy(outer);
    // The frame lets the destruction take effect before the refresh looks for a canvas above.
    tw.Step();
    Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);
}

TEST_F(UiTest, AnchoredPositionHoldsWhenTheScreenChanges) {
    // A panel just above the top edge, anchored at the top.
    RectTransform& panel = MakeRect("Panel", root(), {0, 0}, {300, 200});
    panel.anchorMin = panel.anchorMax = {0.5f, 1};
    panel.pivot = {0.5f, 0};
    panel.SetAnchoredPosition({0, 0});
    EXPECT_NEAR(panel.screenRect().yMin(), 1920, 1e-3f);
    // No refresh is forced after the resize, so the panel must follow the new size without one.
    // Its pivot is its lower edge, which therefore sits at the screen height, 1080, with its
    // centre at 1920 / 2 = 960.
    Screen::SetSize(1920, 1080);
    EXPECT_EQ(panel.anchoredPosition(), (Vector2{0, 0}));
    EXPECT_NEAR(panel.screenRect().yMin(), 1080, 1e-3f);
    EXPECT_NEAR(panel.screenRect().center().x, 960, 1e-3f);
}

TEST_F(UiTest, MovesThroughTheTransformReadBackAsAnchoredPosition) {
    RectTransform& r = MakeRect("R", root(), {0, 0}, {100, 100});
    // Anchored to the lower left corner of an unscaled canvas, the anchored position equals the
    // world position, so the two can be compared number for number.
    r.anchorMin = r.anchorMax = {0, 0};
    r.SetAnchoredPosition({50, 60});
    EXPECT_EQ(r.transform().position(), (Vector3{50, 60, 0})) << "world space is screen pixels";
    r.transform().SetPosition({200, 300, 0});  // a world-position tween, say
    EXPECT_EQ(r.anchoredPosition(), (Vector2{200, 300}));
    r.SetAnchoredPosition3D({1, 2, 3});
    EXPECT_EQ(r.anchoredPosition3D(), (Vector3{1, 2, 3}));
    EXPECT_EQ(r.transform().localPosition().z, 3.0f);

    // Scaled to nothing, a rectangle has no inside.
    r.transform().SetLocalScale({0, 0, 0});
    // (1, 2) is where the pivot now sits, a point well inside the 100 x 100 rectangle at normal
    // scale.
    EXPECT_FALSE(r.ContainsScreenPoint({1, 2}));
}

TEST_F(UiTest, ExpandKeepsThePortraitReferenceWholeOnEveryPhoneShape) {
    auto* scaler = canvas->gameObject().AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;
    // Expand takes the smaller of the two ratios, whatever the match says, so neither side of the
    // canvas falls below the reference. At 720 x 1680 they are 0.667 and 0.875; dividing by 0.667
    // gives 1080 x 2520.
    scaler->screenMatchMode = ScreenMatchMode::Expand;
    struct Case {
        const char* name;
        int w, h;
        float width, height;  // the canvas in its own units
    };
    const Case cases[] = {
        {"9:16 at the reference", 1080, 1920, 1080, 1920},
        {"9:16 at half size", 540, 960, 1080, 1920},
        {"19.5:9 gains height, keeps the width", 1080, 2340, 1080, 2340},
        {"9:21", 720, 1680, 1080, 2520},
        {"wider than 9:16 keeps the height", 1200, 1920, 1200 * 1920 / 1920.0f, 1920},
    };
    for (const Case& c : cases) {
        Screen::SetSize(c.w, c.h);
        Canvas::ForceUpdateCanvases();
        const Rect r = RectTransform::Of(canvas->gameObject()).rect();
        EXPECT_NEAR(r.width, c.width, 0.05f) << c.name;
        EXPECT_NEAR(r.height, c.height, 0.05f) << c.name;
    }
    // The blend alone would cut the reference's sides on a tall phone.
    scaler->screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    Screen::SetSize(1080, 2340);
    Canvas::ForceUpdateCanvases();
    // The ratios 1 and 1.21875 blend to about 1.104, leaving 1080 / 1.104, or about 978 units of
    // width.
    EXPECT_LT(RectTransform::Of(canvas->gameObject()).rect().width, 1000.0f);
    // Shrink takes the larger ratio, here the height's.
    scaler->screenMatchMode = ScreenMatchMode::Shrink;
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(canvas->scaleFactor(), 2340.0f / 1920.0f, 1e-5f);
}

TEST_F(UiTest, TheCanvasStaysInsideTheSafeArea) {
    // A tall phone with a notch (top) and a home bar (bottom).
    Screen::SetSize(1080, 2340);
    // The third value is the top inset and the fourth the bottom one, as the two edges checked
    // below show.
    Screen::SetSafeInsets({0, 0, 132, 102});
    RectTransform& top = MakeRect("Top", root(), {0, 0}, {200, 100});
    top.anchorMin = top.anchorMax = {0.5f, 1};
    top.pivot = {0.5f, 1};
    RectTransform& bottom = MakeRect("Bottom", root(), {0, 0}, {200, 100});
    bottom.anchorMin = bottom.anchorMax = {0.5f, 0};
    bottom.pivot = {0.5f, 0};
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(top.screenRect().yMax(), 2340 - 132, 1e-3f) << "below the notch";
    EXPECT_NEAR(bottom.screenRect().yMin(), 102, 1e-3f) << "above the home bar";
    EXPECT_NEAR(top.screenRect().center().x, 540, 1e-3f);

    // Insets beyond the screen (a resize racing them) still leave a canvas.
    Screen::SetSafeInsets({900, 900, 5000, 5000});
    // The area is clamped: at least one pixel each way and still within the screen, even though
    // 5000 exceeds the whole height of 2340.
    const ScreenArea a = Screen::safeArea();
    EXPECT_GE(a.width, 1);
    EXPECT_GE(a.height, 1);
    EXPECT_LE(a.x + a.width, 1080);
    EXPECT_LE(a.y + a.height, 2340);
    Screen::SetSafeInsets({});
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(top.screenRect().yMax(), 2340, 1e-3f) << "no insets: the whole screen";
}

TEST_F(UiTest, CanvasGroupsCombineDownTheBranch) {
    RectTransform& outer = MakeRect("Outer", root(), {0, 0}, {10, 10});
    RectTransform& inner = MakeRect("Inner", outer.transform(), {0, 0}, {10, 10});
    RectTransform& leaf = MakeRect("Leaf", inner.transform(), {0, 0}, {10, 10});
    auto* g1 = outer.gameObject().AddComponent<CanvasGroup>();
    auto* g2 = inner.gameObject().AddComponent<CanvasGroup>();
    GameObject& l = leaf.gameObject();
    g1->alpha = 0.5f;
    g2->alpha = 0.5f;
    EXPECT_FLOAT_EQ(CanvasGroup::AlphaOf(l), 0.25f);
    // The flags are separate: a group that refuses interaction still lets raycasts through.
    g1->interactable = false;
    EXPECT_FALSE(CanvasGroup::AllowsInteraction(l));
    EXPECT_TRUE(CanvasGroup::AllowsRaycasts(l));
    // The walk up from the leaf ends at this group. Its own alpha still counts and the outer
    // group's does not, hence 0.5 and interaction allowed again.
    g2->ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(CanvasGroup::AlphaOf(l), 0.5f);
    EXPECT_TRUE(CanvasGroup::AllowsInteraction(l));
    g2->SetEnabled(false);  // a switched-off group counts for nothing
    // The same 0.5 as before, but now from the outer group: the disabled one loses its alpha and
    // its ignoreParentGroups together. The refused interaction below tells the two apart.
    EXPECT_FLOAT_EQ(CanvasGroup::AlphaOf(l), 0.5f);
    EXPECT_FALSE(CanvasGroup::AllowsInteraction(l));
}

}  // namespace
}  // namespace engine::testing

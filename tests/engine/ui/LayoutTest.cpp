// Column and row layouts, the content size fitter, scroll positions, rich text and fills.
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine::testing {
namespace {

// Children's rectangles relative to the group's top-left corner, in canvas units.
Rect InGroup(const RectTransform& child, const RectTransform& group) {
    // Screen y grows upwards, so the distance down from the group's top edge is the difference of
    // the two yMax values. No scaler sits on the fixture's canvas, so screen pixels equal canvas
    // units.
    Rect c = child.screenRect(), g = group.screenRect();
    return {c.x - g.x, g.yMax() - c.yMax(), c.width, c.height};
}

// A 300 x 600 list holding three rows, each 50 wide. Their heights of 40, 50 and 60 differ, so a
// swapped or misplaced row shows in the expected numbers.
class LayoutFixture : public UiTest {
  public:
    void SetUp() override {
        UiTest::SetUp();
        list = &MakeRect("List", root(), {0, 0}, {300, 600});
        group = list->gameObject().AddComponent<VerticalLayoutGroup>();
        // The order is left, right, top, bottom: rows start at x 10 and y 5, and the inner width
        // is 300 - 10 - 20 = 270.
        group->padding = {10, 20, 5, 0};
        group->spacing = 4;
        // With this off, rows keep their own heights and the space left over stays below the last
        // one.
        group->childForceExpandHeight = false;
        for (int i = 0; i < 3; ++i)
            rows.push_back(&MakeRect("Row", list->transform(), {0, 0}, {50, 40.0f + 10.0f * i}));
    }
    RectTransform* list = nullptr;
    VerticalLayoutGroup* group = nullptr;
    std::vector<RectTransform*> rows;
};

TEST_F(LayoutFixture, StacksChildrenTopToBottom) {
    LayoutRebuilder::ForceRebuildLayoutImmediate(*list);
    // Width: the inner width (expanded); heights: each row's own; y: padding, then
    // heights and spacing.
    EXPECT_EQ(InGroup(*rows[0], *list), (Rect{10, 5, 270, 40}));
    // Top padding, the first row and one gap: 5 + 40 + 4 = 49. The third row follows at 49 + 50 +
    // 4 = 103.
    EXPECT_EQ(InGroup(*rows[1], *list), (Rect{10, 49, 270, 50}));
    EXPECT_EQ(InGroup(*rows[2], *list), (Rect{10, 103, 270, 60}));
    // Three rows have two gaps between them, so the sum is 163; the bottom padding is 0.
    EXPECT_FLOAT_EQ(group->preferredHeight(), 5 + 40 + 50 + 60 + 2 * 4);

    // A switched-off row leaves no gap once the layout is rebuilt (the next refresh
    // notices by itself).
    rows[1]->gameObject().SetActive(false);
    // No rebuild is asked for here, so the frame itself must pick up the change. The third row
    // then takes the second one's place at 49.
    tw.Step();
    EXPECT_EQ(InGroup(*rows[2], *list), (Rect{10, 49, 270, 60}));
}

TEST_F(LayoutFixture, AlignmentAndExpansion) {
    // The rows now keep their own width of 50, which leaves room for the alignment to show: the
    // right edge is at 300 - 20, so x is 280 - 50 = 230.
    group->childControlWidth = false;
    group->childAlignment = TextAnchor::UpperRight;
    LayoutRebuilder::ForceRebuildLayoutImmediate(*list);
    EXPECT_EQ(InGroup(*rows[0], *list), (Rect{230, 5, 50, 40}));

    // Expanding heights shares the free height among the rows.
    group->childForceExpandHeight = true;
    LayoutRebuilder::ForceRebuildLayoutImmediate(*list);
    // 150 is the sum of the row heights and 8 the two gaps, leaving 437 free. A third of it makes
    // the first row about 185.67 high, and with no bottom padding the last row ends exactly at
    // 600.
    float free = 600 - 5 - (150 + 8);
    EXPECT_NEAR(InGroup(*rows[0], *list).height, 40 + free / 3, 1e-3f);
    EXPECT_NEAR(InGroup(*rows[2], *list).yMax(), 600, 1e-3f);
}

TEST_F(LayoutFixture, FitterGrowsTheListAndRowsLineUp) {
    auto* fitter = list->gameObject().AddComponent<ContentSizeFitter>();
    // The list's height now comes from its layout group's preferred height instead of the fixed
    // 600.
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    // A row holding an icon and a label side by side.
    auto* line = rows[0]->gameObject().AddComponent<HorizontalLayoutGroup>();
    line->childForceExpandWidth = false;
    line->spacing = 5;
    RectTransform& icon = MakeRect("Icon", rows[0]->transform(), {0, 0}, {30, 30});
    RectTransform& label = MakeRect("Label", rows[0]->transform(), {0, 0}, {10, 10});
    // The label's rectangle is 10 wide, so the 28 expected below can come only from the text.
    label.gameObject().AddComponent<Text>()->SetText("abcd");  // 4 × 7 wide at size 14
    // The mark is set on the innermost changed object; the next frame must carry the change up
    // through the row to the list.
    LayoutRebuilder::MarkLayoutForRebuild(label);
    tw.Step();
    // The first row now prefers what its own layout needs: the icon's 30.
    EXPECT_NEAR(list->rect().height, 5 + 30 + 50 + 60 + 8, 1e-3f);
    Rect i = InGroup(icon, *rows[0]), l = InGroup(label, *rows[0]);
    EXPECT_EQ(i.x, 0);
    EXPECT_EQ(i.width, 30);
    // The icon's 30 plus the spacing of 5.
    EXPECT_EQ(l.x, 35);
    EXPECT_NEAR(l.width, 28, 1e-3f);
    // One line of text at size 14 needs 14 × 1.2 = 16.8, less than the icon's 30, so the icon
    // decides the row's height.
    EXPECT_NEAR(l.height, 30, 1e-3f) << "the row's height is forced on its children";
}

TEST_F(LayoutFixture, ScrollPositionsMoveTheContent) {
    // The list is 600 high inside a 200-high viewport.
    RectTransform& view = MakeRect("View", root(), {0, 0}, {300, 200});
    list->transform().SetParent(&view.transform(), false);
    auto* scroll = view.gameObject().AddComponent<ScrollRect>();
    scroll->content = list;
    // 400 of the 600 units are hidden, and the normalized position runs over those 400: 1 aligns
    // the top edges, 0 the bottom edges, and 0.25 puts the content 100 from its bottom end.
    scroll->SetVerticalNormalizedPosition(1);
    EXPECT_NEAR(list->screenRect().yMax(), view.screenRect().yMax(), 1e-3f) << "1 shows the top";
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-5f);
    scroll->SetNormalizedPosition({0, 0});
    EXPECT_NEAR(list->screenRect().yMin(), view.screenRect().yMin(), 1e-3f) << "0 shows the bottom";
    scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.25f, 1e-5f);
    // Content that fits moves nowhere.
    list->sizeDelta = {300, 100};
    // At 100 high the content is shorter than the 200-high view, so there is no hidden length to
    // divide by and the position must stay exactly as it was.
    Vector2 before = list->anchoredPosition();
    scroll->SetVerticalNormalizedPosition(0.7f);
    EXPECT_EQ(list->anchoredPosition(), before);
}

TEST_F(LayoutFixture, DraggingScrollsAndClicksNothing) {
    RectTransform& view = MakeRect("View", root(), {0, 0}, {300, 200});
    // The second drag starts at the view's middle, 200 below the list's top by then. The rows end
    // at 163, so this image is what the finger lands on.
    view.gameObject().AddComponent<Image>();
    list->transform().SetParent(&view.transform(), false);
    auto* scroll = view.gameObject().AddComponent<ScrollRect>();
    scroll->content = list;
    scroll->horizontal = false;
    int clicks = 0;
    auto* button = rows[0]->gameObject().AddComponent<Image>()->gameObject().AddComponent<Button>();
    button->onClick.AddListener([&] { ++clicks; });
    // The finger positions below are read from the first row's rectangle, so the rows must be in
    // place first.
    LayoutRebuilder::ForceRebuildLayoutImmediate(*list);
    scroll->SetVerticalNormalizedPosition(1);
    // Taken once, before the drag, because the row moves along with the content.
    Vector2 onButton = rows[0]->screenRect().center();

    // Finger down on the button, up by 100 pixels, and off: 100 of 400 hidden pixels.
    for (float dy : {0.0f, 5.0f, 50.0f, 100.0f}) {
        // The same finger id in successive frames makes one continuous touch; the later step
        // without a finger is the release.
        tw.next().fingers.push_back({0, onButton + Vector2{0, dy}});
        tw.Step();
    }
    tw.Step();
    // The content follows the finger for the full 100 pixels, so the position falls from 1 by 100
    // / 400.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.75f, 1e-4f);
    // The button moved with the finger and is still under it on release, so it is the drag that
    // must keep the click from firing.
    EXPECT_EQ(clicks, 0);

    // Dragging past the end stops at the end.
    Vector2 start = view.screenRect().center();
    // 300 hidden pixels remain at 0.75, so both 400 and 900 go beyond the end.
    for (float dy : {0.0f, 400.0f, 900.0f}) {
        tw.next().fingers.push_back({0, start + Vector2{0, dy}});
        tw.Step();
    }
    tw.Step();
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-4f);

    // A short press still clicks.
    scroll->SetVerticalNormalizedPosition(1);
    // The centre is read again, since the scroll back to the top has moved the row.
    tw.Tap(rows[0]->screenRect().center());
    EXPECT_EQ(clicks, 1);
}

struct RichCase {
    // Also becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    const char* text;
    // A run holds its text, whether a colour applies, that colour, and the size; size 0 means no
    // size tag covers it.
    std::vector<TextRun> runs;
};

// GoogleTest finds this by argument type; without it, a failing case would be printed as raw
// bytes.
void PrintTo(const RichCase& c, std::ostream* os) {
    *os << c.name;
}

class RichText : public ::testing::TestWithParam<RichCase> {};

TEST_P(RichText, ParsesIntoRuns) {
    EXPECT_EQ(ParseRichText(GetParam().text), GetParam().runs);
    // Into the runs of a longer text, as a label that changes reuses them.
    std::vector<TextRun> reused =
        ParseRichText("<size=9>a</size><color=red>a long coloured stretch</color>c");
    // The reused vector starts with three runs that carry a size, a colour and longer text.
    // Whatever the parser fails to overwrite or remove would show up in the comparison.
    ParseRichText(GetParam().text, reused);
    EXPECT_EQ(reused, GetParam().runs);
}

const Color kOrange{1, 0.647f, 0, 1};

// A tag that is not understood remains as text, and so does a closing tag without an opening one.
// A tag left open applies up to the end. When an inner tag closes, the outer one applies again: in
// Nested, "c" has no colour but keeps size 20. Three hex digits stand for doubled ones, so F00 is
// full red, and a fourth pair is the alpha: 80 is 128 / 255.
INSTANTIATE_TEST_SUITE_P(
    Tags, RichText,
    ::testing::Values(
        RichCase{"Plain", "hello", {{"hello", false, {}, 0}}},
        RichCase{"Colour",
                 "<color=red>ERROR:</color> x",
                 {{"ERROR:", true, Color::red(), 0}, {" x", false, {}, 0}}},
        RichCase{
            "HexColour", "<color=#00FF0080>g</color>", {{"g", true, {0, 1, 0, 128 / 255.0f}, 0}}},
        RichCase{"ShortHex", "<color=#F00>r</color>", {{"r", true, Color::red(), 0}}},
        RichCase{"SizeWithLineBreak",
                 "msg<size=18>\n(at a.cpp:3)</size>",
                 {{"msg", false, {}, 0}, {"\n(at a.cpp:3)", false, {}, 18}}},
        RichCase{"Nested",
                 "<size=20>a<color=orange>b</color>c</size>",
                 {{"a", false, {}, 20}, {"b", true, kOrange, 20}, {"c", false, {}, 20}}},
        RichCase{"UnknownTagStays",
                 "a <b>b</b> <color=nope>c",
                 {{"a <b>b</b> <color=nope>c", false, {}, 0}}},
        RichCase{"StrayCloseStays", "x</color>y", {{"x</color>y", false, {}, 0}}},
        RichCase{"OpenTagRunsToTheEnd", "<color=blue>open", {{"open", true, Color::blue(), 0}}},
        RichCase{"LessThanAlone", "1 < 2", {{"1 < 2", false, {}, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextTest, RunsFollowTheTextAndItsRichFlag) {
    TestWorld tw;
    auto* t = tw.world().CreateGameObject("T")->AddComponent<Text>();
    t->SetText("<color=red>a</color>b");
    EXPECT_EQ(t->runs().size(), 2u);
    EXPECT_EQ(t->plainText(), "ab");
    // Switching the flag alone must rebuild the runs, with no new SetText call.
    t->SetSupportRichText(false);
    EXPECT_EQ(t->plainText(), "<color=red>a</color>b");
    // Height: one line per break, each 1.2 × its largest size.
    t->SetSupportRichText(true);
    t->fontSize = 10;
    t->SetText("top<size=20>\nbottom</size>");
    // The break lies inside the size tag, yet "top" still counts at size 10, giving 12, and
    // "bottom" at size 20 gives 24.
    EXPECT_NEAR(t->preferredHeight(), 12 + 24, 1e-4f);
    // The widest line decides: "bottom" has six characters of half the size, 6 × 10 = 60, against
    // 3 × 5 for "top".
    EXPECT_NEAR(t->preferredWidth(), 6 * 10, 1e-4f);
}

TEST(ImageTest, FillAmountStaysInRange) {
    TestWorld tw;
    auto* img = tw.world().CreateGameObject("I")->AddComponent<Image>();
    // The first element fixes the list's type as std::pair, so the others can be plain braces.
    for (auto [in, out] : {std::pair{0.4f, 0.4f}, {-1.0f, 0.0f}, {3.0f, 1.0f}}) {
        img->SetFillAmount(in);
        EXPECT_EQ(img->fillAmount(), out);
    }
}

}  // namespace
}  // namespace engine::testing

// Taps routed to the topmost usable control, the pointer-over-UI query, and typing into
// input fields.
#include "engine/ui/Canvas.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine::testing {
namespace {

// Centre of the 1080 x 1920 screen. Control offsets below count from here, so an offset of (-300,
// 0) lies at screen position (240, 960).
const Vector2 kCentre{540, 960};

// Two buttons overlap at the screen's centre; each case stacks something on top or
// changes them, and says which one a tap at the centre reaches.
struct TapCase {
    const char* name;
    // A plain function pointer, so the lambdas in the case list cannot capture. What they need
    // comes in through the parameters, since the cases are built before the fixture of the running
    // test exists.
    void (*arrange)(UiTest& t, Button& back, Button& front);
    int backClicks, frontClicks;
};

// Test output names the case, not the bytes of the record (which hold pointers).
void PrintTo(const TapCase& c, std::ostream* os) {
    *os << c.name;
}

// Combines the UI fixture with the case parameter, so each case gets its own fresh world and
// buttons.
class TapCases : public UiTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TapCases, ReachesTheRightButton) {
    int back = 0, front = 0;
    // Back covers x 340 to 740 and y 760 to 1160, and Front is the same size shifted by 50 both
    // ways, so the centre is inside both. Front is made second and starts out on top.
    Button* b = MakeButton("Back", root(), {0, 0}, {400, 400}, &back);
    Button* f = MakeButton("Front", root(), {50, 50}, {400, 400}, &front);
    // Rearranges after both buttons exist and before the tap, so a case can reorder, cover or move
    // either one.
    GetParam().arrange(*this, *b, *f);
    tw.Tap(kCentre);
    EXPECT_EQ(back, GetParam().backClicks);
    EXPECT_EQ(front, GetParam().frontClicks);
}

INSTANTIATE_TEST_SUITE_P(
    Overlaps, TapCases,
    ::testing::Values(
        TapCase{"LaterSiblingIsOnTop", [](UiTest&, Button&, Button&) {}, 0, 1},
        TapCase{"SiblingOrderDecides",
                [](UiTest&, Button& b, Button&) { b.transform().SetAsLastSibling(); }, 1, 0},
        TapCase{"PanelOnTopBlocks",
                [](UiTest& t, Button&, Button&) {
                    // The panel has no button of its own, yet its image takes the tap, so neither
                    // button is clicked.
                    t.MakeImage("Panel", t.root(), {0, 0}, {1080, 1920});
                },
                0, 0},
        TapCase{"PanelThatIgnoresTapsLetsThrough",
                [](UiTest& t, Button&, Button&) {
                    t.MakeImage("Panel", t.root(), {0, 0}, {1080, 1920})->raycastTarget = false;
                },
                0, 1},
        TapCase{"HiddenScreenDoesNotBlock",
                [](UiTest& t, Button&, Button&) {
                    // Covers the whole screen, lies on top and keeps its own raycastTarget
                    // setting. It is the group added below that has to let the tap through.
                    Image* screen = t.MakeImage("Screen", t.root(), {0, 0}, {1080, 1920});
                    auto* g = screen->gameObject().AddComponent<CanvasGroup>();
                    g->alpha = 0;
                    g->blocksRaycasts = false;
                    g->interactable = false;
                },
                0, 1},
        TapCase{"UnusableFrontButtonSwallowsTheTap",
                [](UiTest&, Button&, Button& f) { f.interactable = false; }, 0, 0},
        TapCase{"GroupMakesFrontUnusable",
                [](UiTest&, Button&, Button& f) {
                    // An unusable control still takes the tap: it does not fall through to Back,
                    // so both counts stay at 0.
                    f.gameObject().AddComponent<CanvasGroup>()->interactable = false;
                },
                0, 0},
        TapCase{"SwitchedOffFrontIsNotThere",
                [](UiTest&, Button&, Button& f) { f.gameObject().SetActive(false); }, 1, 0},
        TapCase{"LabelOnTheButtonClicksIt",
                [](UiTest& t, Button&, Button& f) {
                    t.MakeRect("Label", f.transform(), {0, 0}, {300, 80})
                        .gameObject()
                        .AddComponent<Text>()
                        ->SetText("OK");
                },
                0, 1},
        TapCase{"HigherCanvasWinsWhateverItsAge",
                [](UiTest& t, Button& b, Button&) {
                    // Back moves to a canvas of order 5, while the one that keeps Front is set to
                    // 1. The canvas order outranks the sibling order that had put Front on top.
                    Canvas* top = t.MakeCanvas("Overlay", 5);
                    b.transform().SetParent(&top->transform(), false);
                    // And an older canvas drawn below everything.
                    t.canvas->sortingOrder = 1;
                },
                1, 0},
        TapCase{"MaskHidesTheFrontOutsideIt",
                [](UiTest& t, Button&, Button& f) {
                    // The mask covers x 890 to 990, away from the tap at 540. Front is bigger than
                    // the mask and still lies under the tap, so it is the clipping alone that
                    // hands the click to Back.
                    RectTransform& mask = t.MakeRect("Mask", t.root(), {400, 0}, {100, 100});
                    mask.gameObject().AddComponent<RectMask2D>();
                    f.transform().SetParent(&mask.transform());
                },
                1, 0},
        TapCase{"FrontInsideItsMaskIsTapped",
                [](UiTest& t, Button&, Button& f) {
                    // The same setup with the mask at x 490 to 590, which contains the tap, so
                    // Front stays reachable.
                    RectTransform& mask = t.MakeRect("Mask", t.root(), {0, 0}, {100, 100});
                    mask.gameObject().AddComponent<RectMask2D>();
                    f.transform().SetParent(&mask.transform());
                },
                0, 1},
        TapCase{"DisabledCanvasTakesNothing",
                [](UiTest& t, Button&, Button&) { t.canvas->SetEnabled(false); }, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, ClickNeedsPressAndReleaseOverTheSameControl) {
    int a = 0, b = 0;
    MakeButton("A", root(), {-300, 0}, {200, 200}, &a);
    MakeButton("B", root(), {300, 0}, {200, 200}, &b);
    tw.next().pointer = {240, 960};
    // Held for this step only. The next step gives a position without the button held, which makes
    // it the release.
    tw.next().primaryHeld = true;
    tw.Step();
    tw.next().pointer = {840, 960};  // released over B
    tw.Step();
    EXPECT_EQ(a + b, 0);
    // A finger counts as the pointer.
    tw.next().fingers.push_back({0, {840, 960}});
    tw.Step();
    tw.Step();
    EXPECT_EQ(b, 1);
}

TEST_F(UiTest, PointerOverUi) {
    // The bar is centred at y = 960 - 800 = 160 and covers 60 to 260. Hence y = 100 is over it and
    // y = 1500 is not.
    MakeImage("Bar", root(), {0, -800}, {1080, 200});
    EventSystem* es = EventSystem::current();
    // Stops the test here, since the pointer is dereferenced below.
    ASSERT_NE(es, nullptr);
    tw.next().pointer = {540, 100};
    tw.Step();
    EXPECT_TRUE(es->IsPointerOverGameObject());
    tw.next().pointer = {540, 1500};
    tw.Step();
    EXPECT_FALSE(es->IsPointerOverGameObject());
    // Fingers are looked up by id: 7 is over the bar, while 8 is not on the screen and so counts
    // as not over the UI.
    tw.next().fingers.push_back({7, {10, 100}});
    tw.Step();
    EXPECT_TRUE(es->IsPointerOverGameObject(7));
    EXPECT_FALSE(es->IsPointerOverGameObject(8));
}

struct ContentCase {
    InputField::ContentType type;
    const char* typed;
    const char* expected;
};

// Also used for the test names, where the case index is appended because a type occurs in several
// cases and names must be unique, as in IntegerNumber2 and IntegerNumber3.
const char* ContentTypeName(InputField::ContentType t) {
    switch (t) {
        case InputField::ContentType::Standard:
            return "Standard";
        case InputField::ContentType::IntegerNumber:
            return "IntegerNumber";
        case InputField::ContentType::DecimalNumber:
            return "DecimalNumber";
    }
    return "Unknown";
}
// The strings go through PrintToString so that a line break is shown as an escape and does not
// split the output.
void PrintTo(const ContentCase& c, std::ostream* os) {
    *os << ContentTypeName(c.type) << " " << ::testing::PrintToString(std::string(c.typed))
        << " -> " << ::testing::PrintToString(std::string(c.expected));
}

class ContentTypes : public UiTest, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(ContentTypes, KeepOnlyWhatTheTypeAccepts) {
    auto* field =
        MakeImage("Field", root(), {0, 0}, {400, 80})->gameObject().AddComponent<InputField>();
    // Set before the text, because the type decides which characters SetText keeps. For numbers a
    // minus counts only at the front, so "4-5" becomes "45", and a decimal keeps just its first
    // point, so "-1.5.2" becomes "-1.52".
    field->contentType = GetParam().type;
    field->SetText(GetParam().typed);
    EXPECT_EQ(field->text(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ContentTypes,
    ::testing::Values(ContentCase{InputField::ContentType::Standard, "Hi there 1.5",
                                  "Hi there 1.5"},
                      ContentCase{InputField::ContentType::Standard, "two\nlines", "twolines"},
                      ContentCase{InputField::ContentType::IntegerNumber, "-12a3", "-123"},
                      ContentCase{InputField::ContentType::IntegerNumber, "4-5", "45"},
                      ContentCase{InputField::ContentType::IntegerNumber, "1.5", "15"},
                      ContentCase{InputField::ContentType::DecimalNumber, "-1.5.2", "-1.52"},
                      ContentCase{InputField::ContentType::DecimalNumber, "abc", ""}),
    [](const auto& info) { return ContentTypeName(info.param.type) + std::to_string(info.index); });

TEST_F(UiTest, TypingGoesToTheFocusedField) {
    auto* field =
        MakeImage("Field", root(), {0, 0}, {400, 80})->gameObject().AddComponent<InputField>();
    // The label lies over the whole field, so the tap at the centre has to focus the field even
    // with its child in the way.
    Text* label =
        MakeRect("Text", field->transform(), {0, 0}, {400, 80}).gameObject().AddComponent<Text>();
    field->textComponent = label;
    field->contentType = InputField::ContentType::IntegerNumber;
    int changed = 0, ended = 0;
    field->onValueChanged.AddListener([&] { ++changed; });
    field->onEndEdit.AddListener([&] { ++ended; });

    tw.next().text = "5";  // not focused yet: ignored
    tw.Step();
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(EventSystem::IsEditingText());
    tw.Tap(kCentre);
    EXPECT_TRUE(field->isFocused());
    EXPECT_TRUE(EventSystem::IsEditingText());
    // The x is dropped by the integer filter. The two digits arrive in one step and count as a
    // single change.
    tw.next().text = "12x";
    tw.Step();
    EXPECT_EQ(field->text(), "12");
    EXPECT_EQ(label->text(), "12");
    tw.next().keysDown.push_back(KeyCode::Backspace);
    tw.Step();
    EXPECT_EQ(field->text(), "1");
    // One change for the typed digits and one for Backspace; the "5" typed without focus raised
    // none.
    EXPECT_EQ(changed, 2);
    // A line break ends the editing and is not added to the text.
    tw.next().text = "\n";
    tw.Step();
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(EventSystem::IsEditingText());
    EXPECT_EQ(ended, 1);

    // Focus again, then a tap elsewhere ends the editing.
    tw.Tap(kCentre);
    // The field covers x 340 to 740 and y 920 to 1000, so this tap misses it. Losing focus this
    // way raises onEndEdit just as the line break did, and leaves nothing selected.
    tw.Tap({10, 10});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(EventSystem::current()->selected(), nullptr);
}

}  // namespace
}  // namespace engine::testing

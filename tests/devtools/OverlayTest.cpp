// The debug overlay: the two-finger gesture, the slide in and out on real time, window
// selection, the scene-load steps, the info texts and the queued console lines.
#include <gtest/gtest.h>

#include "devtools/ErrorNotification.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "tests/devtools/OverlayFixture.h"

namespace Tolvi::testing {
namespace {

using engine::LogType;
using engine::Vector2;

// Screen height 1920: 15 % is 288 pixels. Negative dy moves the fingers down.
struct SwipeCase {
    const char* name;
    // dy2 belongs to finger 1 alone; finger 0 and a third finger both move by dy1.
    float dy1, dy2;  // how far each finger moves
    int frames;      // at 30 frames per second
    int fingers;
    bool opens;
};

class Swipes : public OverlayTest, public ::testing::WithParamInterface<SwipeCase> {};

// A 20 % swipe is 0.2 * 1920 = 384 pixels. Over 6 frames at 30 per second it takes 0.2 s and opens
// the panel; over 15 frames it takes 0.5 s and is too slow. Exactly 288 pixels does not open it,
// so the distance has to be exceeded, and by both fingers: -384 with -192 fails.
TEST_P(Swipes, OpenThePanelOnlyWhenBothFingersGoFarEnoughInTime) {
    const SwipeCase& c = GetParam();
    for (int i = 0; i <= c.frames; ++i) {
        // f runs from 0 to 1 inclusive, so the first frame only sets the fingers down and the last
        // has them at their full distance. A case needs at least one frame, because its count is
        // the divisor.
        const float f = float(i) / float(c.frames);
        for (int k = 0; k < c.fingers; ++k) {
            const float dy = k == 1 ? c.dy2 : c.dy1;
            tw.next().fingers.push_back(
                {k, Vector2{300.0f + 200.0f * float(k), 1200} + Vector2{0, dy * f}});
        }
        tw.Step();
    }
    EXPECT_EQ(debugger().showing, c.opens);
}

INSTANTIATE_TEST_SUITE_P(
    Gesture, Swipes,
    ::testing::Values(SwipeCase{"TwentyPercentIn0_2Seconds", -384, -384, 6, 2, true},
                      SwipeCase{"TwentyPercentIn0_5Seconds", -384, -384, 15, 2, false},
                      SwipeCase{"OneFingerShort", -384, -192, 6, 2, false},
                      SwipeCase{"JustFifteenPercentIsNotEnough", -288, -288, 6, 2, false},
                      SwipeCase{"UpWhileHiddenDoesNothing", 384, 384, 6, 2, false},
                      SwipeCase{"OneFinger", -384, -384, 6, 1, false},
                      SwipeCase{"ThreeFingers", -384, -384, 6, 3, false}),
    [](const auto& info) { return std::string(info.param.name); });

// State 2 marks a touch that has already opened or closed the panel. It holds until the fingers
// are gone, so the way back up is ignored although it is as long and as quick as the swipe that
// opened it. After the lift the state is 0 again and the same upward move closes the panel.
TEST_F(OverlayTest, OneTouchOpensOrClosesAtMostOnce) {
    TwoFingerSwipe(-400, 6, false);
    ASSERT_TRUE(debugger().showing);
    EXPECT_EQ(debugger().swipeState, 2);
    // Back up without lifting: nothing.
    for (int i = 0; i <= 6; ++i) {
        tw.next().fingers.push_back({0, {400, 600.0f + 100.0f * float(i)}});
        tw.next().fingers.push_back({1, {700, 600.0f + 100.0f * float(i)}});
        tw.Step();
    }
    EXPECT_TRUE(debugger().showing);
    tw.Step(2);  // lifted: ended touches count on the frame they end
    EXPECT_EQ(debugger().swipeState, 0);
    TwoFingerSwipe(400, 6);
    EXPECT_FALSE(debugger().showing);
}

// State 1 means that two fingers are being followed. The third finger drops the gesture
// altogether, even though the first two are still down.
TEST_F(OverlayTest, AThirdFingerResetsTheGesture) {
    tw.next().fingers = {{0, {400, 1000}}, {1, {700, 1000}}};
    tw.Step();
    EXPECT_EQ(debugger().swipeState, 1);
    tw.next().fingers = {{0, {400, 900}}, {1, {700, 900}}, {2, {100, 100}}};
    tw.Step();
    EXPECT_EQ(debugger().swipeState, 0);
}

// Sixty frames would be far too slow at normal speed, where half a second already fails. That this
// swipe opens the panel shows that the gesture's time limit runs on scaled time, which stands
// still here, while the slide runs on real time.
TEST_F(OverlayTest, AtTimeScaleZeroASlowSwipeOpensAndThePanelStillSlides) {
    engine::Time::timeScale = 0;
    TwoFingerSwipe(-400, 60);  // two seconds of real time
    EXPECT_TRUE(debugger().showing);
    tw.Step(10);  // 0.33 s of real time: the 0.3 s slide has ended
    EXPECT_NEAR(PanelY(), 0, 1e-3f);
    debugger().HideDebugger();
    tw.Step(10);
    EXPECT_NEAR(PanelY(), PanelHeight(), 1e-3f);
}

// Five frames hold four steps of movement, 4/30 = 0.133 s of 0.3 s, which is why the half-way
// check allows a tenth of the height either way. Five more make nine steps, 0.3 s, and the panel
// has arrived.
TEST_F(OverlayTest, StartsHiddenOnWindowOneAndSlidesInOverPointThreeSeconds) {
    EXPECT_FALSE(debugger().showing);
    EXPECT_EQ(debugger().currentWindow, 1);
    EXPECT_TRUE(debugger().canvas->enabled());
    ASSERT_GT(PanelHeight(), 0);
    EXPECT_NEAR(PanelY(), PanelHeight(), 1e-3f);
    debugger().ShowDebugger();
    tw.Step(5);  // half-way at 30 frames per second (the first frame shows the start)
    EXPECT_NEAR(PanelY(), PanelHeight() * 0.5f, PanelHeight() * 0.1f);
    tw.Step(5);
    EXPECT_NEAR(PanelY(), 0, 1e-3f);
}

TEST_F(OverlayTest, TheReferenceResolutionFollowsTheOrientationEachTimeItOpens) {
    debugger().ShowDebugger();
    EXPECT_EQ(debugger().canvasScaler->referenceResolution, (Vector2{800, 600}));
    debugger().HideDebugger();
    // The screen turns while the overlay is hidden, so the new resolution can only be picked up by
    // the next opening.
    engine::Screen::SetSize(1920, 1080);
    debugger().ShowDebugger();
    EXPECT_EQ(debugger().canvasScaler->referenceResolution, (Vector2{2000, 600}));
}

TEST_F(OverlayTest, TheBackquoteKeyOpensAndCloses) {
    PressKey(engine::KeyCode::BackQuote);
    EXPECT_TRUE(debugger().showing);
    PressKey(engine::KeyCode::BackQuote);
    EXPECT_FALSE(debugger().showing);
}

TEST_F(OverlayTest, TheWindowButtonsSelectOneWindowAndColourTheirButton) {
    debugger().ShowDebugger();
    // Twelve frames are 0.4 s, longer than the 0.3 s slide, so the tabs are at rest when their
    // centres are worked out for the taps.
    tw.Step(12);
    const char* tabs[] = {"Container/Tabs/Console Tab", "Container/Tabs/Variables Tab",
                          "Container/Tabs/Actions Tab"};
    for (int w = 0; w < 3; ++w) {
        tw.Tap(CentreOf(tabs[w]));
        EXPECT_EQ(debugger().currentWindow, w);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(debugger().windows[i]->activeSelf(), i == w) << "window " << i;
            EXPECT_EQ(
                debugger().windowsButtons[i]->color,
                (i == w ? engine::Color{1, 0.7f, 0.35f, 1} : engine::Color{0.5f, 0.5f, 0.5f, 1}));
        }
    }
}

// The box stands at y 0 when shown and at -80 when put away. Window 2 is chosen first to show that
// it is the console, window 0, that dismisses the notification and not just any change of window.
TEST_F(OverlayTest, SelectingTheConsoleHidesTheErrorNotification) {
    engine::RectTransform* box = debugger().errorNotification->container.get();
    engine::Debug::LogError("broken");
    tw.Step(5);
    EXPECT_NEAR(box->anchoredPosition().y, 0, 1e-3f) << "the notification is up";
    debugger().SetActiveWindow(2);
    tw.Step(5);
    EXPECT_NEAR(box->anchoredPosition().y, 0, 1e-3f) << "another window leaves it";
    debugger().SetActiveWindow(0);
    tw.Step(5);
    EXPECT_NEAR(box->anchoredPosition().y, -80, 1e-3f);
}

// Valid numbers are 0 to 2. A number outside them is logged and leaves the current window as it
// was.
TEST_F(OverlayTest, BadWindowNumbersAndMissingButtonsAreLoggedAndSkipped) {
    debugger().SetActiveWindow(3);
    debugger().SetActiveWindow(-1);
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "Window 3 was not found!"));
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "Window -1 was not found!"));
    EXPECT_EQ(debugger().currentWindow, 1);
    // Removing the last button leaves window 2 without one, and window 0 is now null. Each gap
    // gets its own error, yet window 2 still becomes current and active.
    debugger().windowsButtons.pop_back();
    debugger().windows[0] = nullptr;
    debugger().SetActiveWindow(2);
    EXPECT_EQ(debugger().currentWindow, 2);
    EXPECT_TRUE(debugger().windows[2]->activeSelf());
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "The button of window 2 was not found!"));
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "Window 0 was not found!"));
}

// The panel is opened before the reload, so finding it hidden afterwards is the load's doing. The
// saved address tells the surviving overlay from the scene's new copy.
TEST_F(OverlayTest, AfterASceneLoadThePanelIsPutAwayAndADuplicateGoes) {
    TolviDebugger* first = &debugger();
    engine::Debug::Log("kept");
    const std::size_t entries = console().elements.size();
    debugger().ShowDebugger();
    tw.Step(12);
    Reload();
    EXPECT_EQ(&debugger(), first);
    EXPECT_EQ(tw.world().FindObjectsOfType<TolviDebugger>(true).size(), 1u) << "the copy went";
    EXPECT_FALSE(debugger().showing) << "a swipe down works again at once";
    EXPECT_NEAR(PanelY(), PanelHeight(), 1e-3f);
    // At least as many entries, not exactly as many, because the load may log lines of its own.
    EXPECT_GE(console().elements.size(), entries);
    EXPECT_NE(engine::EventSystem::current(), nullptr) << "the overlay's controls still get taps";
    TwoFingerSwipe(-400, 6);
    EXPECT_TRUE(debugger().showing);
}

TEST_F(OverlayTest, TheInfoShowsVersionResolutionAndFrameRate) {
    auto text = [&](const char* path) { return Part(path).GetComponent<engine::Text>()->text(); };
    EXPECT_EQ(text("Container/Variables/Info/Version"), "v. " + engine::Application::version());
    EXPECT_EQ(text("Container/Variables/Info/Resolution"), "1080x1920");
    tw.RunFor(0.6);
    EXPECT_EQ(text("Container/Variables/Info/FPS"), "FPS: 30");
    // Off and on again, the routine starts again.
    debugger().SetActiveWindow(0);
    Part("Container/Variables/Info/FPS").GetComponent<engine::Text>()->SetText("");
    debugger().SetActiveWindow(1);
    tw.Step();
    EXPECT_EQ(text("Container/Variables/Info/FPS"), "FPS: 30");
}

// A frame rate is one over the frame time, which has no value at a length of zero. The text set
// beforehand is the marker that must still be there after the routine's first pass.
TEST_F(OverlayTest, AFrameOfNoLengthLeavesTheFrameRateAsItWas) {
    engine::Text* fps = Part("Container/Variables/Info/FPS").GetComponent<engine::Text>();
    fps->SetText("FPS: 30");
    engine::Time::unscaledDeltaTime = 0;
    // Switched on again outside a frame: the routine's first pass sees no frame time.
    Part("Container/Variables/Info").SetActive(false);
    Part("Container/Variables/Info").SetActive(true);
    EXPECT_EQ(fps->text(), "FPS: 30");
}

// The distance is judged as a share of the screen height, so with a height of 0 even a quick 400
// pixel swipe must not count.
TEST_F(OverlayTest, AScreenWithoutHeightSkipsTheSwipe) {
    engine::Screen::SetSize(1080, 0);
    TwoFingerSwipe(-400, 6);
    EXPECT_FALSE(debugger().showing);
}

TEST_F(OverlayTest, QueuedConsoleLinesRunOnceOnTheFrameAfterTheFirst) {
    // A fresh overlay: this one's first frame has passed already.
    tw.log().Clear();
    // SetUp has already run the overlay's first frame, so the lines still wait after the call and
    // run in the next step, in the order given.
    debugger().QueueConsoleLines({"sum 1 2", "sum 3 4"});
    EXPECT_TRUE(debugger().HasQueuedConsoleLines());
    tw.Step();
    EXPECT_FALSE(debugger().HasQueuedConsoleLines());
    EXPECT_EQ(tw.log().Texts(LogType::Log),
              (std::vector<std::string>{"<color=#FFB347>SUM:</color> 1+2=3",
                                        "<color=#FFB347>SUM:</color> 3+4=7"}));
    // Three more frames add no further log lines, so the queue was emptied when it ran and nothing
    // is repeated.
    tw.Step(3);
    EXPECT_EQ(tw.log().Count(LogType::Log), 2u);
}

}  // namespace
}  // namespace Tolvi::testing

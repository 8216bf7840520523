// The headless back end and scripted input: the virtual clock, running n frames with a
// script, stopping on quit, and input scripts read from JSON.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/ScriptedInput.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Records what each frame's input looked like to the game.
class InputProbe : public Behaviour {
  public:
    std::vector<std::string> seen;
    // Builds one line per frame, parts in fixed order, such as "2: down held at 10,20". The
    // position is added only while the button is held or on the frame it is released, so idle
    // frames read just "4:".
    void Update() override {
        std::string s = std::to_string(Time::frameCount) + ":";
        if (Input::GetMouseButtonDown(0)) s += " down";
        if (Input::GetMouseButton(0)) s += " held";
        if (Input::GetMouseButtonUp(0)) s += " up";
        if (Input::touchCount() > 0) s += " touches=" + std::to_string(Input::touchCount());
        if (Input::GetKeyDown(KeyCode::Space)) s += " space";
        if (!Input::inputString().empty()) s += " text=" + Input::inputString();
        if (Input::GetMouseButton(0) || Input::GetMouseButtonUp(0)) {
            s += " at " + std::to_string(static_cast<int>(Input::mousePosition().x)) + "," +
                 std::to_string(static_cast<int>(Input::mousePosition().y));
        }
        seen.push_back(s);
    }
};

// The script presses on frame 2 alone and never releases. The "up" on frame 3 shows that the held
// flag has to be set again for each frame, while the pointer keeps its last position.
TEST(Headless, RunsFramesOnTheVirtualClockWithTheScript) {
    testing::TestWorld tw(1, 30);
    HeadlessPlatform platform;
    auto* probe = tw.world().CreateGameObject("Probe")->AddComponent<InputProbe>();
    std::vector<std::uint64_t> scriptFrames;
    auto script = [&](std::uint64_t frame, InputFrame& in) {
        scriptFrames.push_back(frame);
        if (frame == 2) {
            in.pointer = {10, 20};
            in.primaryHeld = true;
        }
    };
    // RunFrames returns how many frames it ran. The script is called once for each, with numbers
    // counting from 1.
    EXPECT_EQ(RunFrames(tw.world(), platform, 4, script), 4u);
    EXPECT_EQ(scriptFrames, (std::vector<std::uint64_t>{1, 2, 3, 4}));
    EXPECT_EQ(probe->seen,
              (std::vector<std::string>{"1:", "2: down held at 10,20", "3: up at 10,20", "4:"}));
    EXPECT_NEAR(Time::time, 4.0 / 30.0, 1e-6);
    EXPECT_TRUE(platform.IsHeadless());

    // The clock follows the target frame rate from frame to frame.
    Application::targetFrameRate = 60;
    // The platform picks up the new rate without being rebuilt, so six more frames add 6/60 = 0.1
    // s to the time already passed.
    EXPECT_DOUBLE_EQ(platform.FrameDelta(), 1.0 / 60.0);
    RunFrames(tw.world(), platform, 6);
    EXPECT_NEAR(Time::time, 4.0 / 30.0 + 0.1, 1e-6);
}

// What a frame is told besides its input: notifications, the screen's size, its length.
class NoticeProbe : public Behaviour {
  public:
    // Updates and notices share one list, so the test can see which came first.
    std::vector<std::string> seen;
    void Update() override {
        seen.push_back(std::to_string(Time::frameCount) + ": " + std::to_string(Screen::width()) +
                       "x" + std::to_string(Screen::height()) + " dt " +
                       std::to_string(Time::unscaledDeltaTime));
    }
    void OnApplicationPause(bool p) override { seen.push_back(p ? "paused" : "resumed"); }
    void OnApplicationFocus(bool f) override { seen.push_back(f ? "focused" : "unfocused"); }
};

// Checks how long each scripted change lasts: a step applies to its own frame, while a screen size
// stays until changed.
TEST(Headless, AScriptGivesFramesTheirLengthScreenAndNotifications) {
    testing::TestWorld tw(1, 30);
    HeadlessPlatform platform;
    auto* probe = tw.world().CreateGameObject("Probe")->AddComponent<NoticeProbe>();
    std::vector<std::string> heard;
    // The world passes the same notices to this hook with the raw flag, so losing focus reads
    // "focus off" and pausing reads "pause on".
    tw.world().onApplicationNotice = [&](AppNotice n, bool v) {
        heard.push_back(std::string(n == AppNotice::Pause ? "pause " : "focus ") +
                        (v ? "on" : "off"));
    };
    InputScript script = InputScriptFromJson(Json::parse(R"([
        {"frame": 2, "screen": [720, 1280]},
        {"frame": 2, "step": 0.25},
        {"frame": 3, "focus": false},
        {"frame": 3, "pause": true}
    ])"));
    // The screen size is static state, so frame 1 needs a known value before the script changes it
    // on frame 2.
    Screen::SetSize(1080, 1920);
    RunFrames(tw.world(), platform, 3, script);
    // Frame 2 alone lasts 0.25 s; frame 3 is back at 1/30 but keeps 720x1280. Both notices arrive
    // before the Update of the frame that names them.
    EXPECT_EQ(probe->seen,
              (std::vector<std::string>{"1: 1080x1920 dt 0.033333", "2: 720x1280 dt 0.250000",
                                        "unfocused", "paused", "3: 720x1280 dt 0.033333"}));
    EXPECT_EQ(heard, (std::vector<std::string>{"focus off", "pause on"}));
    // Size and flags are static and outlive this test, so they go back to unpaused and focused for
    // whatever runs next.
    Screen::SetSize(1080, 1920);
    Application::SetPausedFlag(false);
    Application::SetFocusedFlag(true);
}

TEST(Headless, QuitEndsTheRunAfterTheCurrentFrame) {
    class Quitter : public Behaviour {
      public:
        void Update() override {
            if (Time::frameCount == 3) Application::Quit();
        }
    };
    testing::TestWorld tw;
    HeadlessPlatform platform;
    tw.world().CreateGameObject("Q")->AddComponent<Quitter>();
    // A count of 0 sets no limit, so only Quit ends the run. The frame that calls it is completed
    // and counted, which gives 3.
    EXPECT_EQ(RunFrames(tw.world(), platform, 0), 3u);
    EXPECT_TRUE(Application::QuitRequested());
    EXPECT_EQ(tw.world().frameCount(), 3u);
}

// A back end that notes when it is asked to draw and to present, and what it sees.
class NotingPlatform final : public Platform {
  public:
    std::vector<std::string> notes;
    bool PollInput(InputFrame&) override { return true; }
    double FrameDelta() override { return 1.0 / 30.0; }
    bool IsHeadless() const override { return false; }
    // Looks the object up by name at the moment of drawing, so the note tells whether it still
    // exists in this frame's picture.
    void Draw(World& world) override {
        notes.push_back("draw " + std::to_string(world.frameCount()) +
                        (GameObject::Find("Doomed") ? " doomed" : ""));
    }
    void Present(World& world) override {
        notes.push_back("present " + std::to_string(world.frameCount()));
    }
};

// Marks the object for destruction in its late step, as the game does when a piece is used up.
class DestroyLate final : public Behaviour {
  public:
    // Frames count from 1, so the default of 0 never matches.
    int atFrame = 0;
    void LateUpdate() override {
        if (Time::frameCount == atFrame) Object::Destroy(&gameObject());
    }
};

TEST(Frames, EveryFrameIsDrawnInItsDrawStepBeforeItsDestroyedObjectsGo) {
    // The first frame included: an object destroyed late in a frame is still in its picture,
    // and gone from the next; each picture is presented after its frame.
    for (int doomedAt : {1, 2}) {
        // Adds the current doomedAt to any failure message from this round.
        SCOPED_TRACE(doomedAt);
        // A new world each round, so frames start at 1 again and only one object is called Doomed.
        testing::TestWorld tw(1, 30);
        NotingPlatform platform;
        tw.world().CreateGameObject("Doomed")->AddComponent<DestroyLate>()->atFrame = doomedAt;
        EXPECT_EQ(RunFrames(tw.world(), platform, 3), 3u);
        std::vector<std::string> want;
        // For doomedAt = 2 this gives "draw 1 doomed", "present 1", "draw 2 doomed", "present 2",
        // "draw 3", "present 3".
        for (int f = 1; f <= 3; ++f) {
            want.push_back("draw " + std::to_string(f) + (f <= doomedAt ? " doomed" : ""));
            want.push_back("present " + std::to_string(f));
        }
        EXPECT_EQ(platform.notes, want);
    }
}

// Plays one event of several kinds after another and reads the result through Input, as a game
// would. The gaps between events leave room for each release to show.
TEST(ScriptedInput, EventsBecomeFrameByFrameInput) {
    testing::TestWorld tw;
    HeadlessPlatform platform;
    auto* probe = tw.world().CreateGameObject("Probe")->AddComponent<InputProbe>();
    auto script = InputScriptFromJson(Json::parse(R"([
        {"frame": 1, "tap": [100, 200]},
        {"frame": 3, "hold": [5, 6], "frames": 2},
        {"frame": 6, "drag": [[0, 0], [90, 30]], "frames": 4},
        {"frame": 10, "touches": [[1, 1], [2, 2]], "frames": 2},
        {"frame": 13, "key": "Space"},
        {"frame": 14, "text": "ls"}
    ])"));
    RunFrames(tw.world(), platform, 14, script);
    // An event is held for its "frames" and released on the next one: the hold covers 3 and 4 and
    // goes up on 5. A drag over 4 frames has 3 intervals, so it moves by 30,10 and is exactly at
    // its end on the last. Touches also act as the mouse at the first touch and are still counted
    // on the frame they lift.
    EXPECT_EQ(probe->seen, (std::vector<std::string>{
                               "1: down held at 100,200", "2: up at 100,200", "3: down held at 5,6",
                               "4: held at 5,6", "5: up at 5,6", "6: down held at 0,0",
                               "7: held at 30,10", "8: held at 60,20", "9: held at 90,30",
                               "10: held touches=2 at 1,1", "11: held touches=2 at 1,1",
                               "12: up touches=2 at 1,1", "13: space", "14: text=ls"}));
}

// Feeds one broken script at a time and compares the whole message. Events are numbered from 0 in
// messages, though frames count from 1.
TEST(ScriptedInput, BrokenScriptsNameTheEvent) {
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {R"({"frame": 1})", "an input script is a list of events"},
        {R"([{"tap": [1, 2]}])", "event 0: needs a \"frame\" number"},
        {R"([{"frame": -3, "tap": [1, 2]}])", "event 0: needs a \"frame\" number"},
        {R"([{"frame": 0, "tap": [1, 2]}])", "event 0: frames count from 1"},
        {R"([{"frame": 1, "tap": [1, 2]}, {"frame": 2, "tap": [1]}])",
         "event 1: expected a point [x, y]"},
        {R"([{"frame": 1, "hold": [1, 2], "frames": 0}])",
         "event 0: \"frames\" must be a positive number"},
        {R"([{"frame": 1, "drag": [[1, 2]]}])", "event 0: \"drag\" is [[x, y], [x, y]]"},
        {R"([{"frame": 1, "key": "Hyper"}])", "event 0: unknown key \"Hyper\""},
        {R"([{"frame": 1}])",
         "event 0: needs one of tap, hold, drag, touches, key, text, pointer, holdKey, step, "
         "screen, pause or focus"},
        {R"([{"frame": 1, "jump": true}])",
         "event 0: unknown member \"jump\" (an event has \"frame\", \"frames\" and one of tap, "
         "hold, drag, touches, key, text, pointer, holdKey, step, screen, pause or focus)"},
        {R"([{"frame": 1, "tap": [1, 2]}, {"frame": 2, "tap": [1, 2], "frmaes": 3}])",
         "event 1: unknown member \"frmaes\" (an event has \"frame\", \"frames\" and one of "
         "tap, hold, drag, touches, key, text, pointer, holdKey, step, screen, pause or focus)"},
        {R"([{"frame": 1, "tap": [1, 2], "key": "Space"}])",
         "event 0: has both \"key\" and \"tap\"; an event is one of tap, hold, drag, touches, "
         "key, text, pointer, holdKey, step, screen, pause or focus"},
        {R"([{"frame": 1, "step": 0}])", "event 0: \"step\" is a frame length in seconds, above 0"},
        {R"([{"frame": 1, "step": -0.02}])",
         "event 0: \"step\" is a frame length in seconds, above 0"},
        {R"([{"frame": 1, "step": "fast"}])",
         "event 0: \"step\" is a frame length in seconds, above 0"},
        {R"([{"frame": 1, "holdKey": "Hyper"}])", "event 0: unknown key \"Hyper\""},
        {R"([{"frame": 1, "pause": 1}])", "event 0: \"pause\" is true or false"},
        {R"([{"frame": 1, "focus": "no"}])", "event 0: \"focus\" is true or false"},
        {R"([{"frame": 1, "screen": [720, 0]}])",
         "event 0: \"screen\" is [width, height] in whole pixels, 1 to 65536"},
        {R"([{"frame": 1, "screen": [720.5, 1280]}])",
         "event 0: \"screen\" is [width, height] in whole pixels, 1 to 65536"},
        {R"([{"frame": 1, "pointer": [1]}])", "event 0: expected a point [x, y]"},
        {R"([{"frame": 1, "hold": [1, 2], "ids": [0]}])",
         "event 0: \"ids\" belongs to a touches event"},
        {R"([{"frame": 1, "touches": [[1, 2], [3, 4]], "ids": [0]}])",
         "event 0: \"ids\" is a list of one id per touch"},
        {R"([{"frame": 1, "touches": [[1, 2]], "ids": [-1]}])",
         "event 0: a finger id is a whole number from 0"},
        {R"([{"frame": 18446744073709551615, "tap": [1, 2]}])",
         "event 0: \"frame\" plus \"frames\" is past the last frame that can be counted"},
        {R"([{"frame": 2, "hold": [1, 2], "frames": 18446744073709551614}])",
         "event 0: \"frame\" plus \"frames\" is past the last frame that can be counted"},
        {R"([{"frame": 1, "tap": [1e300, 2]}])", "event 0: the point [1e+300,2] is out of range"},
    };
    for (const Case& c : cases) {
        try {
            // The texts must be valid JSON: a parse error from the library is not an
            // invalid_argument, so it would escape the catch below.
            InputScriptFromJson(Json::parse(c.json));
            // Records the failure and goes on, so one accepted script does not hide the remaining
            // cases.
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.json;
        }
    }
    // A file that cannot be opened is reported with the same exception type as a broken script.
    EXPECT_THROW(InputScriptFromFile("/nonexistent/script.json"), std::invalid_argument);
}

TEST(ScriptedInput, ScriptFilesNameTheFileInEveryError) {
    testing::TempDir dir;
    const std::string file = dir.path() + "/input.json";
    // Each message is a required beginning, not the full text. The third stops where the parser's
    // own wording starts.
    const std::pair<std::string, std::string> cases[] = {
        {R"([{"frame": 1, "tap": [1, 2]}, {"frame": 2, "tap": [1e400, 2]}])",
         file + ": $[1].tap[0]: not valid JSON: number overflow parsing '1e400' (a number too "
                "large for a double) at line 1, column 52"},
        {R"([{"frame": 1, "tap": [1, 2]}, {"frame": 2, "tapp": [1, 2]}])",
         file + ": event 1: unknown member \"tapp\""},
        {"[{\"frame\": 1,", file + ": $[0]: not valid JSON: "},
    };
    for (const auto& [text, message] : cases) {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before it is read. Truncating drops the previous case.
        std::ofstream(file, std::ios::trunc) << text;
        try {
            InputScriptFromFile(file);
            ADD_FAILURE() << "accepted " << text;
        } catch (const std::invalid_argument& e) {
            // Searching backwards from position 0 can match only at the start, so this asks
            // whether the error begins with the message.
            EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
        }
    }
    try {
        // The directory exists and so is not a missing file; it must get a message of its own.
        InputScriptFromFile(dir.path());
        ADD_FAILURE() << "accepted a directory";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), dir.path() + ": is a directory, not an input script");
    }
}

// A touches event costs a pass over every touch of the frame per touch: the count is bounded.
TEST(ScriptedInput, AnEventHoldsAtMost64TouchesAndMoreAreRefusedWithTheFileAndTheEvent) {
    // Builds a script whose second event holds n touches at (i, 900). That is event 1 in messages.
    auto touches = [](std::size_t n) {
        Json script = Json::parse(R"([{"frame": 1, "tap": [1, 2]},
                                      {"frame": 2, "touches": [], "frames": 2}])");
        for (std::size_t i = 0; i < n; ++i) script[1]["touches"].push_back({i, 900});
        return script;
    };
    // The largest allowed count must load, and all of its touches must reach the frame. The
    // literal 64 also pins the constant's value.
    auto script = InputScriptFromJson(touches(kMaxTouchesPerEvent));
    InputFrame in;
    script(2, in);
    EXPECT_EQ(in.fingers.size(), 64u);

    testing::TempDir dir;
    const std::string file = dir.path() + "/input.json";
    // One touch over the limit, read from a file so that the message has to name both file and
    // event.
    std::ofstream(file) << touches(65).dump();
    try {
        InputScriptFromFile(file);
        ADD_FAILURE() << "accepted 65 touches";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()),
                  file + ": event 1: holds 65 touches; an event holds at most 64");
    }
    // Nor does a NUL byte end the script early.
    std::ofstream(file, std::ios::trunc) << std::string("[{\"frame\": 1, \"tap\": [1, 2]}]\0[", 31);
    // The length 31 covers 29 characters of valid script, a NUL and a stray bracket. Without it
    // the string would end at the NUL and the file would hold a valid script.
    try {
        InputScriptFromFile(file);
        ADD_FAILURE() << "accepted text after the script";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(
            std::string(e.what()).rfind(file + ": $: not valid JSON: text after the JSON value", 0),
            0u)
            << e.what();
    }
}

// Events are indexed by frame, but what a frame sees is as if every event were asked in
// script order: a later event's pointer wins, whatever the order of their frames.
TEST(ScriptedInput, OverlappingEventsApplyInScriptOrderAndFramesMayBeAskedAgain) {
    auto script = InputScriptFromJson(Json::parse(R"([
        {"frame": 5, "tap": [9, 9]},
        {"frame": 1, "hold": [1, 1], "frames": 10},
        {"frame": 7, "text": "a"},
        {"frame": 3, "hold": [3, 3], "frames": 6},
        {"frame": 7, "text": "b"}
    ])"));
    // Each call starts from a fresh InputFrame, so the answer depends on the frame number alone
    // and not on frames asked earlier. The pointer is shown only while held, so an idle frame
    // gives an empty string.
    auto at = [&](std::uint64_t frame) {
        InputFrame in;
        script(frame, in);
        std::ostringstream s;
        if (in.primaryHeld) s << in.pointer.x << "," << in.pointer.y;
        s << in.text;
        return s.str();
    };
    std::vector<std::string> seen;
    for (std::uint64_t f = 1; f <= 12; ++f) seen.push_back(at(f));
    // On frame 5 the tap, the first hold and the second hold all apply, and the second hold wins
    // as the last in the script. It ends after frame 8, which lets 1,1 show again on 9 and 10.
    // Texts on one frame are joined, hence "ab" on 7.
    EXPECT_EQ(seen, (std::vector<std::string>{"1,1", "1,1", "3,3", "3,3", "3,3", "3,3", "3,3ab",
                                              "3,3", "1,1", "1,1", "", ""}));
    EXPECT_EQ(at(7), "3,3ab");  // asked again, out of order
    EXPECT_EQ(at(5), "3,3");
}

// A recording replayed on a screen of another size: what the script gives is scaled to the
// screen, once; what the window gives itself is left alone.
TEST(ScriptedInput, FittedToAnotherScreenTheScriptsPositionsScaleOnce) {
    // Puts the static screen size back when the test ends, also if it leaves early.
    struct RestoreScreen {
        int w = Screen::width(), h = Screen::height();
        ~RestoreScreen() { Screen::SetSize(w, h); }
    } restore;
    std::vector<std::string> told;
    // Wraps the script so that its positions are converted from the size it names to the current
    // screen. The callback receives the old and the new size.
    auto fitted =
        FitToScreen(InputScriptFromJson(Json::parse(R"([
        {"frame": 1, "screen": [1080, 1920]},
        {"frame": 1, "hold": [540, 960], "frames": 2},
        {"frame": 4, "touches": [[108, 192], [1080, 0]]},
        {"frame": 6, "pointer": [216, 384]}
    ])")),
                    [&](int fw, int fh, int tw, int th) {
                        told.push_back(std::to_string(fw) + "x" + std::to_string(fh) + " to " +
                                       std::to_string(tw) + "x" + std::to_string(th));
                    });
    // Prints the frame as the script left it, before any Input handling, so fingers appear with
    // their ids.
    auto show = [](const InputFrame& in) {
        std::ostringstream s;
        s << in.pointer.x << "," << in.pointer.y << (in.primaryHeld ? " held" : "");
        for (const InputFrame::Finger& f : in.fingers)
            s << " #" << f.id << "@" << f.position.x << "," << f.position.y;
        return s.str();
    };
    // A quarter of the recorded size on both axes: 540,960 becomes 135,240, and 216,384 becomes
    // 54,96.
    Screen::SetSize(270, 480);
    InputFrame in;  // kept between frames, as the world keeps it: the pointer carries over
    std::vector<std::string> seen;
    for (std::uint64_t frame = 1; frame <= 6; ++frame) {
        // Clear keeps the pointer, so frame 3, which has no event, still shows 135,240. Scaling
        // the carried value a second time would give 33.75,60.
        in.Clear();
        // The window's input is put in before the script runs. Finger 7 must stay at 5,5 while the
        // script's fingers 0 and 1 are added after it, scaled.
        if (frame == 4) in.fingers.push_back({7, {5, 5}});  // the window's own finger
        if (frame == 5) in.pointer = {10, 20};              // the window's own mouse
        fitted(frame, in);
        seen.push_back(show(in));
    }
    EXPECT_EQ(seen,
              (std::vector<std::string>{"135,240 held", "135,240 held", "135,240",
                                        "135,240 #7@5,5 #0@27,48 #1@270,0", "10,20", "54,96"}));
    // Six frames were played but the callback ran once, so the change of size is announced a
    // single time.
    EXPECT_EQ(told, (std::vector<std::string>{"1080x1920 to 270x480"}));

    // The script's own size, or a script that names none, plays as it is.
    for (const char* events :
         {R"([{"frame": 1, "screen": [270, 480]}, {"frame": 1, "tap": [9, 8]}])",
          R"([{"frame": 1, "tap": [9, 8]}])"}) {
        // The screen is still 270x480, which matches the first script, and the second names no
        // size. Neither may scale or call the callback.
        auto same = FitToScreen(InputScriptFromJson(Json::parse(events)),
                                [&](int, int, int, int) { told.push_back("again"); });
        InputFrame frame;
        same(1, frame);
        EXPECT_EQ(show(frame), "9,8 held") << events;
    }
    // Still just the line from the first script; a call from either of these two would have added
    // "again".
    EXPECT_EQ(told.size(), 1u);
}

TEST(ScriptedInput, BotTapsThenSteers) {
    testing::TestWorld tw;
    HeadlessPlatform platform;
    auto* probe = tw.world().CreateGameObject("Probe")->AddComponent<InputProbe>();
    RunFrames(tw.world(), platform, 240, BotScript(1080, 1920));
    // The list starts at 0 and frames at 1, so index 19 is frame 20. The tap lands at half the
    // width and 0.4 of the height: 540,768.
    EXPECT_EQ(probe->seen[19], "20: down held at 540,768");
    EXPECT_EQ(probe->seen[20], "21: up at 540,768");
    int held = 0;
    // Adds 1 for each line that contains " held". Release lines say "up" and are not counted.
    for (auto& s : probe->seen) held += s.find(" held") != std::string::npos;
    // One frame for the tap and 179 for the steering.
    EXPECT_EQ(held, 1 + 179);
}

}  // namespace
}  // namespace engine

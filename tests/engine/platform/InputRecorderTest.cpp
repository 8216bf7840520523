// The input recorder: what frames received, recorded and read back as a script, gives every
// frame the same input, length, screen size and notifications again; repeated frames share one
// event.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/platform/InputRecorder.h"
#include "engine/platform/ScriptedInput.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Takes a made-up session through the recorder and back: Session builds the frames, Notice and Add
// record them, and the resulting text is parsed into a script that must reproduce every frame. A
// frame's notices are recorded before its Add, and frame numbers start at 1. Playback reuses one
// InputFrame, cleared before each frame. Two smaller tests fix the exact events written for
// repeated frames and the way floats are printed.
struct Frame {
    InputFrame in;
    double step = 0;
    int width = 1080, height = 1920;  // the screen's size
    // Sent before the frame (focus lost, minimised, ...).
    std::vector<std::pair<AppNotice, bool>> notices;
};

// Serves as both the usual frame length and the default passed to the recorder, so frames of this
// length leave no step event.
constexpr double kDefault = 1.0 / 30;

// A window-like session: hovering, a press held still, a drag, a release, touches whose ids
// are not 0, 1, ..., keys pressed and held, typed text, and frame lengths that vary.
std::vector<Frame> Session() {
    std::vector<Frame> out;
    // Only the pointer and the screen size carry over from the frame before. Held buttons, keys,
    // fingers and notices start empty, so a fill that does not set primaryHeld is a release.
    auto add = [&](auto&& fill, double step = kDefault) {
        Frame f;
        f.step = step;
        if (!out.empty()) {
            f.in.pointer = out.back().in.pointer;  // the pointer and the screen stay
            f.width = out.back().width;
            f.height = out.back().height;
        }
        fill(f.in);
        out.push_back(f);
    };
    add([](InputFrame&) {});
    add([](InputFrame& in) { in.pointer = {10.5f, 20.25f}; }, 0.0161);
    for (int i = 0; i < 5; ++i)
        add([](InputFrame& in) {
            in.pointer = {300, 400};
            in.primaryHeld = true;
        });
    for (int i = 0; i < 4; ++i)
        add(
            [i](InputFrame& in) {
                // Tenths and thirds have no exact binary form, so these points, compared for
                // equality later, catch digits lost in the text.
                in.pointer = {300 + 0.1f * float(i), 400 - 1.0f / 3.0f * float(i)};
                in.primaryHeld = true;
            },
            0.017 + 0.001 * i);
    add([](InputFrame& in) { in.pointer = {301, 399}; });
    // Changed after add, on the stored frame, so the frames added later inherit 720 by 1280.
    out.back().width = 720;  // the window was resized
    out.back().height = 1280;
    out.back().notices = {{AppNotice::Focus, false}, {AppNotice::Pause, true}};
    add([](InputFrame&) {});
    out.back().notices = {{AppNotice::Pause, false}, {AppNotice::Focus, true}};
    // Three equal frames with the ids 1 and 3, which playback must return instead of numbering the
    // fingers from 0.
    for (int i = 0; i < 3; ++i)
        add([](InputFrame& in) { in.fingers = {{1, {50, 60}}, {3, {70.125f, 80}}}; });
    add([](InputFrame& in) { in.fingers = {{0, {51, 61}}}; });
    add([](InputFrame& in) {
        // None is not a real key: the test expects playback to drop it from the keys pressed.
        in.keysDown = {KeyCode::A, KeyCode::None};
        in.keysHeld = {KeyCode::A, KeyCode::LeftShift};
        // Backspace and newline have to be escaped in JSON, and so test the text's way there and
        // back.
        in.text = "a\b\n";
    });
    // The same two held keys in another order; held keys are compared as a set, through Sorted.
    add([](InputFrame& in) { in.keysHeld = {KeyCode::LeftShift, KeyCode::A}; }, 0.5);
    add([](InputFrame& in) { in.keysHeld = {KeyCode::LeftShift}; }, 0.5);
    add([](InputFrame& in) {
        // Pressed twice in one frame, and both presses must come back, since only None is removed
        // before that comparison.
        in.keysDown = {KeyCode::A, KeyCode::A};
        in.text = "é";
    });
    return out;
}

// Reduces a key list to the set it stands for, without None. The sort has to come before unique,
// which removes only neighbouring duplicates. The list is taken by value, so the caller's stays as
// it was.
std::vector<KeyCode> Sorted(std::vector<KeyCode> keys) {
    std::erase(keys, KeyCode::None);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

TEST(InputRecorder, PlaybackGivesEveryFrameItsInputAndLengthAgain) {
    const std::vector<Frame> session = Session();
    InputRecorder rec;
    for (std::size_t i = 0; i < session.size(); ++i) {
        for (auto [notice, value] : session[i].notices) rec.Notice(notice, value);
        rec.Add(i + 1, session[i].in, session[i].step, kDefault, session[i].width,
                session[i].height);
    }
    EXPECT_EQ(rec.frames(), session.size());

    // Goes through the text rather than the event objects, so number formatting and escaping are
    // tested too.
    InputScript script = InputScriptFromJson(Json::parse(rec.Text()));
    InputFrame in;
    int width = 0, height = 0;
    for (std::size_t i = 0; i < session.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        const InputFrame& want = session[i].in;
        in.Clear();
        script(i + 1, in);
        EXPECT_EQ(in.pointer, want.pointer);
        EXPECT_EQ(in.primaryHeld, want.primaryHeld);
        ASSERT_EQ(in.fingers.size(), want.fingers.size());
        for (std::size_t f = 0; f < want.fingers.size(); ++f) {
            EXPECT_EQ(in.fingers[f].id, want.fingers[f].id);
            EXPECT_EQ(in.fingers[f].position, want.fingers[f].position);
        }
        std::vector<KeyCode> down = want.keysDown;
        std::erase(down, KeyCode::None);
        EXPECT_EQ(in.keysDown, down);
        EXPECT_EQ(Sorted(in.keysHeld), Sorted(want.keysHeld));
        EXPECT_EQ(in.text, want.text);
        EXPECT_EQ(in.notices, session[i].notices);
        // A frameStep of 0 means the script names no length, and the default applies.
        EXPECT_EQ(in.frameStep > 0 ? in.frameStep : kDefault, session[i].step);
        // The script gives a size only in some frames, so the last one is kept. Both start at 0,
        // so frame 1 has to bring its size.
        if (in.screenWidth > 0) {
            width = in.screenWidth;
            height = in.screenHeight;
        }
        EXPECT_EQ(width, session[i].width);
        EXPECT_EQ(height, session[i].height);
    }
}

TEST(InputRecorder, RepeatedFramesShareOneEventAndDefaultLengthsAreLeftOut) {
    InputRecorder rec;
    InputFrame held;
    held.pointer = {5, 6};
    held.primaryHeld = true;
    held.keysHeld = {KeyCode::Space};
    for (std::uint64_t f = 1; f <= 10; ++f)
        rec.Add(f, held, f <= 4 ? 0.25 : kDefault, kDefault, 1080, 1920);
    // A gap in the numbering starts new events.
    rec.Add(20, held, kDefault, kDefault, 1080, 1920);
    // Frame 20 follows a gap, so its hold and key are written anew, but the unchanged screen size
    // is not. A run of one frame has no "frames" member.
    EXPECT_EQ(rec.Events(), nlohmann::ordered_json::parse(R"([
        {"frame": 1, "screen": [1080, 1920]},
        {"frame": 1, "hold": [5, 6], "frames": 10},
        {"frame": 1, "holdKey": "Space", "frames": 10},
        {"frame": 1, "step": 0.25, "frames": 4},
        {"frame": 20, "hold": [5, 6]},
        {"frame": 20, "holdKey": "Space"}
    ])"));
    EXPECT_EQ(InputRecorder().Text(), "[]\n");
}

TEST(InputRecorder, NumbersReadBackToTheSameFloat) {
    // 16777217 is 2^24 + 1, which a float cannot hold, so that literal is already 16777216 before
    // it is printed.
    for (float v : {0.1f, 1.0f / 3.0f, 540.0f, -2.5f, 1e-7f, 123456.789f, 16777217.0f}) {
        const Json j = Json::parse(ExactNumber(v).dump());
        EXPECT_EQ(j.get<float>(), v) << j.dump();
    }
    // Widened to double, 0.1f is about 0.10000000149. The short form is enough, because it reads
    // back to the same float.
    EXPECT_EQ(ExactNumber(0.1f).dump(), "0.1");
    EXPECT_EQ(ExactNumber(540.0f).dump(), "540");
}

}  // namespace
}  // namespace engine

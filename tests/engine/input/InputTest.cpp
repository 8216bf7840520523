// Input edges derived frame by frame from scripted input: the primary pointer, touches
// and their phases, keys and typed text.
#include <gtest/gtest.h>

#include "engine/input/Input.h"

namespace engine {
namespace {

class InputTest : public ::testing::Test {
  protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
};

TEST_F(InputTest, PrimaryButtonEdgesFromMouseOrFirstTouch) {
    struct Row {
        bool mouse;
        std::vector<InputFrame::Finger> fingers;
        bool down, held, up;
        Vector2 position;
    };
    const Row rows[] = {
        {false, {}, false, false, false, {0, 0}},
        {true, {}, true, true, false, {0, 0}},
        {true, {}, false, true, false, {0, 0}},
        {false, {}, false, false, true, {0, 0}},
        {false, {{7, {100, 200}}}, true, true, false, {100, 200}},  // a touch is the pointer
        {false, {{7, {110, 200}}, {8, {5, 5}}}, false, true, false, {110, 200}},
        {false, {}, false, false, true, {110, 200}},  // released where the touch ended
        {false, {}, false, false, false, {0, 0}},
    };
    int frame = 0;
    for (const Row& r : rows) {
        InputFrame f;
        f.primaryHeld = r.mouse;
        f.fingers = r.fingers;
        Input::BeginFrame(f);
        ++frame;
        EXPECT_EQ(Input::GetMouseButtonDown(0), r.down) << frame;
        EXPECT_EQ(Input::GetMouseButton(0), r.held) << frame;
        EXPECT_EQ(Input::GetMouseButtonUp(0), r.up) << frame;
        EXPECT_FALSE(Input::GetMouseButton(1)) << frame;  // only the primary button exists
        EXPECT_EQ(Vector2(Input::mousePosition().x, Input::mousePosition().y), r.position) << frame;
    }
}

TEST_F(InputTest, TouchPhasesFollowFingersAcrossFrames) {
    using Fingers = std::vector<InputFrame::Finger>;
    struct Row {
        Fingers fingers;
        std::vector<std::pair<int, TouchPhase>> touches;  // finger id and phase, in order
    };
    const Row rows[] = {
        {{{1, {10, 10}}}, {{1, TouchPhase::Began}}},
        {{{1, {10, 10}}, {2, {50, 50}}}, {{1, TouchPhase::Stationary}, {2, TouchPhase::Began}}},
        {{{1, {15, 10}}}, {{1, TouchPhase::Moved}, {2, TouchPhase::Ended}}},
        {{}, {{1, TouchPhase::Ended}}},
        {{}, {}},
        {{{1, {0, 0}}}, {{1, TouchPhase::Began}}},  // the same id again is a new touch
    };
    int frame = 0;
    for (const Row& r : rows) {
        InputFrame f;
        f.fingers = r.fingers;
        Input::BeginFrame(f);
        ++frame;
        ASSERT_EQ(Input::touchCount(), static_cast<int>(r.touches.size())) << frame;
        for (std::size_t i = 0; i < r.touches.size(); ++i) {
            Touch t = Input::GetTouch(static_cast<int>(i));
            EXPECT_EQ(t.fingerId, r.touches[i].first) << frame;
            EXPECT_EQ(t.phase, r.touches[i].second) << frame;
        }
    }
    // The moved frame carried the finger's delta.
    Input::Reset();
    InputFrame f;
    f.fingers = {{3, {10, 10}}};
    Input::BeginFrame(f);
    f.fingers = {{3, {14, 7}}};
    Input::BeginFrame(f);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(4, -3));
    EXPECT_EQ(Input::GetTouch(5).fingerId, 0);  // out of range reads as an empty touch
}

TEST_F(InputTest, KeysAndTypedText) {
    InputFrame f;
    f.keysDown = {KeyCode::Space};
    f.text = "ab";
    Input::BeginFrame(f);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::anyKeyDown());
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::A));
    EXPECT_EQ(Input::inputString(), "ab");

    // Held keys go down on their first frame, stay held, then come up; a key that was
    // only pressed comes up on the frame after its press.
    f = {};
    f.keysHeld = {KeyCode::LeftArrow};
    Input::BeginFrame(f);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::LeftArrow));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_EQ(Input::inputString(), "");
    Input::BeginFrame(f);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::LeftArrow));
    EXPECT_TRUE(Input::GetKey(KeyCode::LeftArrow));
    EXPECT_FALSE(Input::anyKeyDown());
    f.keysHeld.clear();
    Input::BeginFrame(f);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::LeftArrow));
    EXPECT_FALSE(Input::GetKey(KeyCode::LeftArrow));

    for (KeyCode k : {KeyCode::Space, KeyCode::A, KeyCode::Alpha1, KeyCode::F12, KeyCode::Escape})
        EXPECT_EQ(KeyFromName(KeyName(k)), k) << KeyName(k);
    EXPECT_EQ(KeyFromName("NoSuchKey"), KeyCode::None);
}

TEST_F(InputTest, ScreenOrientationFromSize) {
    Screen::SetSize(1080, 1920);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
    Screen::SetSize(1920, 1080);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
    Screen::SetSize(1080, 1920);
}

}  // namespace
}  // namespace engine

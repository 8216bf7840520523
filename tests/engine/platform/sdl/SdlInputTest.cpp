// SDL events to engine input: coordinates, quick clicks, fingers, keys and typed text.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/platform/sdl/SdlInput.h"

namespace engine {
namespace {

// SDL_Event is a union, so the position must go into the member that matches the type: motion for
// moves, button for presses and releases. A which of SDL_TOUCH_MOUSEID marks a mouse event that
// SDL made from a touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, with y running down from the
// top, unlike the window units of mouse events.
SDL_Event FingerEvent(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode k, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// Each call stands for one frame. Fill uses up what belongs to a single frame, such as pressed
// keys and typed text, so a second call without new events shows the frame after.
InputFrame Next(SdlInput& in) {
    InputFrame f;
    in.Fill(f);
    return f;
}

// A window of 270 × 480 units drawn at 540 × 960 pixels, as on a high-density screen.
class SdlInputTest : public ::testing::Test {
  protected:
    // Window units come first, then pixels, so mouse positions are doubled on both axes.
    void SetUp() override { in.SetSizes(270, 480, 540, 960); }
    SdlInput in;
};

TEST_F(SdlInputTest, PointerIsInPixelsFromTheBottomLeft) {
    // x is 10 * 2 = 20; y is flipped to count from the bottom, 960 - 20 * 2 = 920.
    in.Handle(Mouse(SDL_MOUSEMOTION, 10, 20));
    InputFrame f = Next(in);
    EXPECT_FLOAT_EQ(f.pointer.x, 20.0f);
    EXPECT_FLOAT_EQ(f.pointer.y, 920.0f);
    EXPECT_FALSE(f.primaryHeld);
}

TEST_F(SdlInputTest, ALetterboxedGameCountsFromItsOwnCorner) {
    // The game shown 100 pixels in from the left and 40 up from the bottom.
    in.SetViewOrigin(100, 40);
    // The origin is taken off after scaling and flipping: x is 60 * 2 - 100 = 20, y is 960 - 40 -
    // 40 = 880. The finger below goes the same way: 270 - 100 = 170 and 480 - 40 = 440.
    in.Handle(Mouse(SDL_MOUSEMOTION, 60, 20));
    EXPECT_EQ(Next(in).pointer, (Vector2{20.0f, 880.0f}));
    in.Handle(FingerEvent(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
    InputFrame f = Next(in);
    ASSERT_EQ(f.fingers.size(), 1u);
    EXPECT_EQ(f.fingers[0].position, (Vector2{170.0f, 440.0f}));
}

TEST_F(SdlInputTest, AClickWithinOneFrameIsHeldForThatFrameThenReleased) {
    // Input keeps its state in statics, so it is cleared before and after to keep this test apart
    // from others.
    Input::Reset();
    in.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 135, 240));
    in.Handle(Mouse(SDL_MOUSEBUTTONUP, 135, 240));
    InputFrame first = Next(in);
    EXPECT_TRUE(first.primaryHeld);
    Input::BeginFrame(first);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FLOAT_EQ(Input::mousePosition().y, 480.0f);

    // No event arrives between the two frames; the release that came with the press is held back
    // until now, so the game sees both edges.
    InputFrame second = Next(in);
    EXPECT_FALSE(second.primaryHeld);
    Input::BeginFrame(second);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Input::Reset();
}

TEST_F(SdlInputTest, AHeldButtonStaysHeldUntilReleased) {
    in.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 0, 0));
    EXPECT_TRUE(Next(in).primaryHeld);
    EXPECT_TRUE(Next(in).primaryHeld);
    in.Handle(Mouse(SDL_MOUSEBUTTONUP, 0, 0));
    EXPECT_FALSE(Next(in).primaryHeld);
}

// A touch already arrives as a finger event, so its mouse copy must change neither the button nor
// the pointer, which stays at zero.
TEST_F(SdlInputTest, MouseEventsMadeFromTouchesAreLeftToTheFingers) {
    in.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_TOUCH_MOUSEID));
    in.Handle(Mouse(SDL_MOUSEMOTION, 100, 100, SDL_TOUCH_MOUSEID));
    InputFrame f = Next(in);
    EXPECT_FALSE(f.primaryHeld);
    EXPECT_EQ(f.pointer, Vector2{});
}

TEST_F(SdlInputTest, FingersGetSmallIdsAndALiftedFingerShowsOneLastFrame) {
    // SDL's ids are mapped to the lowest free small number: 9001 becomes 0 and 42 becomes 1. The
    // position is 0.25 * 540 = 135 and (1 - 0.75) * 960 = 240.
    in.Handle(FingerEvent(SDL_FINGERDOWN, 9001, 0.25f, 0.75f));
    in.Handle(FingerEvent(SDL_FINGERDOWN, 42, 0.5f, 0.5f));
    InputFrame f = Next(in);
    ASSERT_EQ(f.fingers.size(), 2u);
    EXPECT_EQ(f.fingers[0].id, 0);
    EXPECT_FLOAT_EQ(f.fingers[0].position.x, 135.0f);
    EXPECT_FLOAT_EQ(f.fingers[0].position.y, 240.0f);
    EXPECT_EQ(f.fingers[1].id, 1);

    // Down and up within one frame: seen once, where it was lifted.
    in.Handle(FingerEvent(SDL_FINGERMOTION, 9001, 0.5f, 0.75f));
    in.Handle(FingerEvent(SDL_FINGERUP, 9001, 0.5f, 0.75f));
    f = Next(in);
    ASSERT_EQ(f.fingers.size(), 2u);
    EXPECT_FLOAT_EQ(f.fingers[0].position.x, 270.0f);

    // The lifted finger is gone one frame later, and the other keeps id 1 although it is now first
    // in the list: ids are not list positions.
    f = Next(in);
    ASSERT_EQ(f.fingers.size(), 1u);
    EXPECT_EQ(f.fingers[0].id, 1);

    // A new finger takes the free id.
    in.Handle(FingerEvent(SDL_FINGERDOWN, 7, 0.1f, 0.1f));
    f = Next(in);
    ASSERT_EQ(f.fingers.size(), 2u);
    // The new finger is added at the end with id 0, so the list is not sorted by id.
    EXPECT_EQ(f.fingers[1].id, 0);
}

TEST_F(SdlInputTest, KeysArePressedOnceHeldUntilReleasedAndEditingKeysType) {
    in.Handle(Key(SDL_KEYDOWN, SDLK_a));
    in.Handle(Key(SDL_KEYDOWN, SDLK_a, true));
    in.Handle(Key(SDL_KEYDOWN, SDLK_BACKSPACE));
    in.Handle(Key(SDL_KEYDOWN, SDLK_RETURN));
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "\xC3\xA9", sizeof(text.text.text));
    in.Handle(text);
    InputFrame f = Next(in);
    // The repeat event adds no second press of A. Backspace and Return also type a character each,
    // and the text follows in the order the events came.
    EXPECT_EQ(f.keysDown, (std::vector<KeyCode>{KeyCode::A, KeyCode::Backspace, KeyCode::Return}));
    EXPECT_EQ(std::count(f.keysHeld.begin(), f.keysHeld.end(), KeyCode::A), 1);
    EXPECT_EQ(f.text, "\b\n\xC3\xA9");

    in.Handle(Key(SDL_KEYUP, SDLK_a));
    f = Next(in);
    EXPECT_TRUE(f.keysDown.empty());
    EXPECT_EQ(std::count(f.keysHeld.begin(), f.keysHeld.end(), KeyCode::A), 0);
    EXPECT_TRUE(f.text.empty());
}

// Both ends of the letter, digit and function key ranges are tried. The keypad's Enter shares
// Return, and a key without an engine counterpart gives None.
TEST(KeyFromSdl, MapsTheEngineKeysAndNothingElse) {
    const std::pair<SDL_Keycode, KeyCode> cases[] = {
        {SDLK_a, KeyCode::A},
        {SDLK_z, KeyCode::Z},
        {SDLK_0, KeyCode::Alpha0},
        {SDLK_9, KeyCode::Alpha9},
        {SDLK_F1, KeyCode::F1},
        {SDLK_F12, KeyCode::F12},
        {SDLK_SPACE, KeyCode::Space},
        {SDLK_KP_ENTER, KeyCode::Return},
        {SDLK_ESCAPE, KeyCode::Escape},
        {SDLK_LEFT, KeyCode::LeftArrow},
        {SDLK_BACKQUOTE, KeyCode::BackQuote},
        {SDLK_RCTRL, KeyCode::RightControl},
        {SDLK_CAPSLOCK, KeyCode::None},
        {SDLK_F13, KeyCode::None},
    };
    for (auto [sdl, key] : cases) EXPECT_EQ(KeyFromSdl(sdl), key) << SDL_GetKeyName(sdl);
}

}  // namespace
}  // namespace engine

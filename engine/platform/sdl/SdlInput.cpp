// SDL events to engine input.
#include "engine/platform/sdl/SdlInput.h"

#include <algorithm>

namespace engine {

// Collects SDL mouse, touch, keyboard and text events between frames and hands them over as one
// engine input frame. Handle updates the state event by event, converting positions on arrival
// with the sizes and view origin set at that moment, so those must be set first. Fill then copies
// the state out and clears what belongs to a single frame: new key presses, typed text, the click
// latch and lifted fingers. Held keys, the held button and fingers still down carry over to the
// next frame.
KeyCode KeyFromSdl(SDL_Keycode key) {
    // The offset arithmetic relies on both enumerations listing letters in order: SDLK_c is SDLK_a
    // + 2 and so becomes KeyCode::A + 2. The digit and function key ranges work the same way.
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    switch (key) {
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_BACKQUOTE:
            return KeyCode::BackQuote;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
            return KeyCode::Minus;
        case SDLK_EQUALS:
            return KeyCode::Equals;
        case SDLK_PLUS:
        case SDLK_KP_PLUS:
            return KeyCode::Plus;
        case SDLK_PERIOD:
            return KeyCode::Period;
        case SDLK_COMMA:
            return KeyCode::Comma;
        case SDLK_SLASH:
            return KeyCode::Slash;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        default:
            return KeyCode::None;
    }
}

// Sizes are raised to at least 1 because FromWindow divides by the window size, which may be
// reported as 0.
void SdlInput::SetSizes(int windowW, int windowH, int pixelW, int pixelH) {
    windowW_ = std::max(windowW, 1);
    windowH_ = std::max(windowH, 1);
    pixelW_ = std::max(pixelW, 1);
    pixelH_ = std::max(pixelH, 1);
}

void SdlInput::SetViewOrigin(int x, int y) {
    viewX_ = x;
    viewY_ = y;
}

// Example: in an 800 × 600 window with 1600 × 1200 pixels and a view origin of (0, 100), the point
// (100, 50) scales to (200, 100), flips to y = 1100 and ends at (200, 1000).
Vector2 SdlInput::FromWindow(float x, float y) const {
    // SDL counts from the top left in window units; the engine from the bottom left in pixels.
    float sx = float(pixelW_) / float(windowW_), sy = float(pixelH_) / float(windowH_);
    return {x * sx - float(viewX_), float(pixelH_) - y * sy - float(viewY_)};
}

// Touch positions arrive as fractions of the window, 0 to 1 from the top left, so they scale
// straight to pixels without the window size.
Vector2 SdlInput::FromNormalised(float x, float y) const {
    return {x * float(pixelW_) - float(viewX_), (1.0f - y) * float(pixelH_) - float(viewY_)};
}

// Returns the smallest number no tracked finger holds, so ids stay small and are reused: with 0
// and 2 taken, the next finger gets 1. The loop ends because the list is finite.
int SdlInput::NextFingerId() const {
    for (int id = 0;; ++id)
        if (std::none_of(fingers_.begin(), fingers_.end(),
                         [&](const Finger& f) { return f.engineId == id; }))
            return id;
}

void SdlInput::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEMOTION:
            // Touches also arrive as synthetic mouse events; the fingers speak for themselves.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            pointer_ = FromWindow(float(e.motion.x), float(e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            pointer_ = FromWindow(float(e.button.x), float(e.button.y));
            buttonHeld_ = true;
            // Remembers the press until the next Fill, so a click pressed and released between two
            // frames is still seen as held for one frame.
            clickLatched_ = true;
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            pointer_ = FromWindow(float(e.button.x), float(e.button.y));
            buttonHeld_ = false;
            break;
        case SDL_FINGERDOWN: {
            auto it = std::find_if(fingers_.begin(), fingers_.end(),
                                   [&](const Finger& f) { return f.id == e.tfinger.fingerId; });
            Vector2 p = FromNormalised(e.tfinger.x, e.tfinger.y);
            if (it == fingers_.end()) {
                fingers_.push_back({e.tfinger.fingerId, NextFingerId(), p, false});
            } else {
                // The same SDL finger came down again before Fill removed its lifted entry; it
                // keeps its engine id, and clearing the flag stops Fill from dropping it.
                it->position = p;
                it->lifted = false;
            }
            break;
        }
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            for (Finger& f : fingers_) {
                if (f.id != e.tfinger.fingerId) continue;
                f.position = FromNormalised(e.tfinger.x, e.tfinger.y);
                // Only marked here. Fill reports the finger once more at its last position and
                // then removes it, so a tap shorter than a frame is not lost.
                if (e.type == SDL_FINGERUP) f.lifted = true;
            }
            break;
        case SDL_KEYDOWN: {
            KeyCode k = KeyFromSdl(e.key.keysym.sym);
            // Editing keys reach text fields through the typed text, as on a phone keyboard.
            if (e.key.keysym.sym == SDLK_BACKSPACE) text_ += '\b';
            if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) text_ += '\n';
            if (k == KeyCode::None || e.key.repeat) break;
            keysDown_.push_back(k);
            if (std::find(keysHeld_.begin(), keysHeld_.end(), k) == keysHeld_.end())
                keysHeld_.push_back(k);
            break;
        }
        case SDL_KEYUP:
            // `keysDown_` is left alone, so a key tapped within one frame still shows up as
            // pressed there, though not as held.
            std::erase(keysHeld_, KeyFromSdl(e.key.keysym.sym));
            break;
        case SDL_TEXTINPUT:
            text_ += e.text.text;
            break;
        default:
            break;
    }
}

// Call once per frame, after that frame's events went through Handle, since a second call would
// find the presses and text already gone. Lists and text are appended to `frame`, while the
// pointer and button state overwrite it.
void SdlInput::Fill(InputFrame& frame) {
    frame.pointer = pointer_;
    frame.primaryHeld = buttonHeld_ || clickLatched_;
    clickLatched_ = false;
    for (const Finger& f : fingers_) frame.fingers.push_back({f.engineId, f.position});
    // Must follow the copy above, or a finger lifted since the last call would vanish without its
    // final position being reported.
    std::erase_if(fingers_, [](const Finger& f) { return f.lifted; });
    frame.keysDown.insert(frame.keysDown.end(), keysDown_.begin(), keysDown_.end());
    frame.keysHeld.insert(frame.keysHeld.end(), keysHeld_.begin(), keysHeld_.end());
    keysDown_.clear();
    frame.text += text_;
    text_.clear();
}

}  // namespace engine

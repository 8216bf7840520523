// Turns SDL's events into the engine's per-frame input: the mouse as the primary pointer,
// touch fingers, keys and typed text, in pixels with the origin at the bottom left.
#pragma once

#include <SDL2/SDL.h>

#include <vector>

#include "engine/input/Input.h"

namespace engine {

// The engine key for an SDL key, KeyCode::None for keys the engine does not know.
KeyCode KeyFromSdl(SDL_Keycode key);

class SdlInput {
  public:
    // Window size in SDL's coordinates and the drawable size in pixels; events arrive in the
    // first and the engine reads the second.
    void SetSizes(int windowW, int windowH, int pixelW, int pixelH);
    // The bottom left corner, in drawable pixels, of the part the game is shown in when it is
    // letterboxed; the engine's coordinates start there. The drawable's corner by default.
    void SetViewOrigin(int x, int y);

    void Handle(const SDL_Event& e);
    // This frame's input; presses and touches that began and ended since the last call
    // still show for this one frame, so a quick click is never lost.
    void Fill(InputFrame& frame);

  private:
    struct Finger {
        SDL_FingerID id;
        int engineId;
        Vector2 position;
        bool lifted;
    };
    Vector2 FromWindow(float x, float y) const;
    Vector2 FromNormalised(float x, float y) const;
    int NextFingerId() const;

    int windowW_ = 1, windowH_ = 1, pixelW_ = 1, pixelH_ = 1;
    int viewX_ = 0, viewY_ = 0;
    Vector2 pointer_;
    bool buttonHeld_ = false;
    bool clickLatched_ = false;  // pressed since the last frame, maybe released already
    std::vector<Finger> fingers_;
    std::vector<KeyCode> keysDown_;
    std::vector<KeyCode> keysHeld_;
    std::string text_;
};

}  // namespace engine

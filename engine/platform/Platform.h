// What a back end gives the engine: input for each frame, the length of each frame,
// drawing, and device services (vibration). Headless and window back ends implement it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

class World;

class Platform {
  public:
    virtual ~Platform() = default;
    // Fills this frame's input; false once the platform wants to stop (window closed).
    virtual bool PollInput(InputFrame& frame) = 0;
    // Seconds since the previous frame (the virtual clock's fixed step when headless).
    virtual double FrameDelta() = 0;
    // Draws the world (nothing when headless): the frame's draw step, called inside every
    // frame after LateUpdate and before what was destroyed in it goes.
    virtual void Draw(World&) {}
    // Shows what the frame drew, once the frame is over (nothing when headless).
    virtual void Present(World&) {}
    // Waits as the target frame rate asks (nothing when headless).
    virtual void Pace() {}
    // For a loop driven from outside, which calls back once per display refresh and cannot
    // wait (a browser): whether a frame is due on this call, by the time since the last one
    // and the target frame rate. Such a loop calls this instead of pacing.
    virtual bool FrameDue() { return true; }
    virtual bool IsHeadless() const = 0;
};

// Input for a scripted run: called before each frame with the frame's number (1-based)
// and the frame's input to fill.
using InputScript = std::function<void(std::uint64_t frame, InputFrame& input)>;

// One turn of the outer loop, for loops of their own: clears the world's input and lets the
// platform fill it (false once the platform wants to stop), then, once the caller has added
// its scripted input, runs the frame with it (frame length, screen and notices included,
// drawn in its draw step), presents and paces.
bool PollFrameInput(World& world, Platform& platform);
void RunFrame(World& world, Platform& platform);

// Runs `frames` frames of the world on the platform (0: until the platform or the game
// quits). A frame lasts the script's `frameStep` when it sets one, else the platform's
// step; headless, a screen size the script sets becomes the screen's and the pause and
// focus notifications it gives are sent before the frame. Returns the number of frames run.
std::uint64_t RunFrames(World& world, Platform& platform, std::uint64_t frames,
                        const InputScript& script = nullptr);

}  // namespace engine

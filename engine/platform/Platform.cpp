// The outer loop shared by every back end.
#include "engine/platform/Platform.h"

#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace engine {

// The clear has to come before the poll, as it would otherwise wipe what the platform has just
// filled in.
bool PollFrameInput(World& world, Platform& platform) {
    InputFrame& in = world.input();
    in.Clear();
    return platform.PollInput(in);
}

void RunFrame(World& world, Platform& platform) {
    InputFrame& in = world.input();
    // Headless, the screen and the notifications are the script's; a window has its own.
    if (platform.IsHeadless()) {
        // A size with either side at 0 or below counts as none given, and the screen keeps the
        // size it has.
        if (in.screenWidth > 0 && in.screenHeight > 0)
            Screen::SetSize(in.screenWidth, in.screenHeight);
        for (auto [notice, value] : in.notices) {
            if (notice == AppNotice::Pause)
                world.SendApplicationPause(value);
            else
                world.SendApplicationFocus(value);
        }
    }
    // Asked for on every frame, even when the script's frameStep then takes its place.
    const double step = platform.FrameDelta();
    world.Frame(in.frameStep > 0 ? in.frameStep : step, [&] { platform.Draw(world); });
    platform.Present(world);
    platform.Pace();
}

std::uint64_t RunFrames(World& world, Platform& platform, std::uint64_t frames,
                        const InputScript& script) {
    std::uint64_t run = 0;
    // The quit request is looked at between frames only, so a frame that asks to quit is still
    // finished and counted.
    while ((frames == 0 || run < frames) && !Application::QuitRequested()) {
        if (!PollFrameInput(world, platform)) break;
        // The script runs after the poll, so it adds to or overrides the platform's input. The
        // number is that of the frame about to run: with a count of 0 it is given 1.
        if (script) script(world.frameCount() + 1, world.input());
        RunFrame(world, platform);
        ++run;
    }
    return run;
}

}  // namespace engine

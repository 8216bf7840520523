// The window back end: an SDL window with an OpenGL 3.3 context, input from SDL's events,
// frames paced to the target frame rate, drawing through the GL renderer, vibration
// through an SDL haptic device and sound through SDL's audio device when there are.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"
#include "engine/platform/Png.h"

namespace engine {

struct SdlWindowOptions {
    int width = 540;  // portrait, in window units; shrunk to fit a smaller display
    int height = 960;
    std::string title = "Runner";
    bool hidden = false;  // for tests: draw without showing a window
    // Each frame lasts exactly 1 / target frame rate and is not paced, and focus changes
    // neither pause nor reach the game, so a scripted window run repeats frame for frame
    // (screenshots at given frames).
    bool virtualClock = false;
    // Opens the audio device (never for a hidden window, which draws off-screen for tests);
    // without one the game is silent.
    bool audio = true;
};

class SdlPlatform final : public Platform {
  public:
    // Opens the window; null and `error` when there is no display or no OpenGL 3.3.
    static std::unique_ptr<SdlPlatform> Create(const SdlWindowOptions& options, std::string& error);
    // A hidden window of the default size, for drawing off-screen (tests, benchmarks). Without
    // a display it uses SDL's off-screen driver, unless SDL_VIDEODRIVER names another.
    static std::unique_ptr<SdlPlatform> CreateHidden(std::string& error);
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // False once the window was closed or Escape pressed. While the window is minimised or
    // out of focus it waits for it to come back (game time stands still), after telling the
    // game (focus lost, then paused; resumed, then focus gained).
    bool PollInput(InputFrame& frame) override;
    double FrameDelta() override;
    // Draws the world into the off-screen frame, in the frame's draw step.
    void Draw(World& world) override;
    // Shows the frame drawn, and saves the screenshots asked for at this frame.
    void Present(World& world) override;
    void Pace() override;
    // Handles the events that came since the last call; false while the window is away (a
    // hidden page) and between the frames of the target rate.
    bool FrameDue() override;
    bool IsHeadless() const override { return false; }

    // For a host that sees the game leave and come back itself (a browser page hidden and
    // shown): the same notices as minimising and restoring the window, and the time away
    // is not a frame's time.
    void SetAway(bool away);
    bool away() const;
    // What the screen's notch, corners and home bar take, in drawable pixels from each edge;
    // the game's UI keeps clear of the part that falls inside its view.
    void SetSafeInsets(int left, int right, int top, int bottom);
    // After the GL context was lost and given back (a browser's WebGL): every GL object is
    // made again, and the next frame draws as before. False with `error` when it cannot.
    bool RestoreRenderer(std::string& error);

    // The last frame drawn, as it was shown; empty before the first one.
    RgbImage ReadFrame() const;
    bool SaveScreenshot(const std::string& path, std::string& error) const;
    // Saves the frame `frame` (the world's frame count, from 1) as a PNG once it is shown.
    void ScreenshotAt(std::uint64_t frame, std::string path);
    // Lines for the screenshots asked for with ScreenshotAt: written, or why not (not
    // reached, not written); false when one is missing.
    bool ScreenshotReport(std::vector<std::string>& lines) const;
    int pixelWidth() const;
    int pixelHeight() const;
    // The letterboxed part of the window the game is shown in, pixels from the bottom left.
    struct ViewRect {
        int x = 0, y = 0, w = 0, h = 0;
        bool operator==(const ViewRect&) const = default;
    };
    ViewRect view() const;
    // The largest rectangle of `aspect` (width over height) centred in a drawable of
    // `width` × `height` pixels.
    static ViewRect Letterbox(int width, int height, float aspect);
    // The view of a drawable: the whole of it for any shape from `widest` to `narrowest`
    // (width over height; a tall phone is filled), else the letterbox of the nearer one.
    static ViewRect FitView(int width, int height, float widest, float narrowest);
    // The narrowest shape filled without bars: 9:21.
    static constexpr float kNarrowestAspect = 9.0f / 21.0f;

  private:
    struct Impl;
    explicit SdlPlatform(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> impl_;
};

}  // namespace engine

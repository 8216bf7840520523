// The window back end: an SDL window with an OpenGL 3.3 context, input from SDL's events,
// frames paced to the target frame rate, drawing through the GL renderer, and vibration
// through an SDL haptic device when there is one.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/Platform.h"
#include "engine/platform/Png.h"

namespace engine {

struct SdlWindowOptions {
    int width = 540;  // portrait, in window units; shrunk to fit a smaller display
    int height = 960;
    std::string title = "Runner";
    bool hidden = false;  // for tests: draw without showing a window
};

class SdlPlatform final : public Platform {
  public:
    // Opens the window; null and `error` when there is no display or no OpenGL 3.3.
    static std::unique_ptr<SdlPlatform> Create(const SdlWindowOptions& options, std::string& error);
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // False once the window was closed.
    bool PollInput(InputFrame& frame) override;
    double FrameDelta() override;
    // Shows the frame; the world is drawn in its draw step, before the end of its frame.
    void Present(World& world) override;
    void Pace() override;
    bool IsHeadless() const override { return false; }

    // The last frame drawn, as it was shown; empty before the first one.
    RgbImage ReadFrame() const;
    bool SaveScreenshot(const std::string& path, std::string& error) const;
    int pixelWidth() const;
    int pixelHeight() const;

  private:
    struct Impl;
    explicit SdlPlatform(std::unique_ptr<Impl> impl);
    void DrawWorld(World& world);

    std::unique_ptr<Impl> impl_;
};

}  // namespace engine

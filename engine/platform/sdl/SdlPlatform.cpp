// SDL window, GL context, events, pacing, haptics and the audio device.
//
// In this file, in order: the vibration back end; Impl (the window, the GL context, the
// renderer, the audio device, event handling); creating the window; input, frame timing,
// drawing and presenting; screenshots; pacing; reading the frame back; the view (the letterbox,
// the safe insets, the away state) and restoring a lost renderer.
#include "engine/platform/sdl/SdlPlatform.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/haptics/Haptics.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/sdl/Gl.h"
#include "engine/platform/sdl/GlRenderer.h"
#include "engine/platform/sdl/GlUtil.h"
#include "engine/platform/sdl/SdlAudio.h"
#include "engine/platform/sdl/SdlInput.h"
#ifdef __EMSCRIPTEN__
#include "engine/platform/sdl/WebPage.h"
#endif

namespace engine {
namespace {

#if defined(__EMSCRIPTEN__)
// In a page Escape leaves full screen; the page's own back is the browser's.
constexpr bool kEscapeQuits = false;
constexpr const char* kContextName = "WebGL 2";
#else
constexpr bool kEscapeQuits = true;
constexpr const char* kContextName = "OpenGL 3.3";
#endif

// Vibration on an SDL haptic device (a game pad's rumble); what was asked is also recorded
// so tools and logs see it as they do without a device.
class SdlHaptics final : public HapticsBackend {
  public:
    explicit SdlHaptics(SDL_Haptic* h) : h_(h) {}
    ~SdlHaptics() override { SDL_HapticClose(h_); }
    void Vibrate(int milliseconds, int amplitude) override {
        // SDL takes rumble strength as a fraction from 0 to 1, so the engine's amplitude is
        // divided by its maximum: half of kMaxAmplitude plays at 0.5.
        SDL_HapticRumblePlay(h_, float(amplitude) / float(Haptics::kMaxAmplitude),
                             static_cast<Uint32>(milliseconds));
        Haptics::recorder().Vibrate(milliseconds, amplitude);
    }

  private:
    SDL_Haptic* h_;
};

}  // namespace

struct SdlPlatform::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    Uint32 subsystems = 0;
    std::unique_ptr<SdlHaptics> haptics;
    std::unique_ptr<SdlAudio> audio;
    std::unique_ptr<gl::GlRenderer> renderer = std::make_unique<gl::GlRenderer>();
    gl::FrameTarget target;
    SdlInput input;
    bool hasFrame = false;  // the target holds a drawn frame
    bool minimised = false, focused = true;
    bool open = true;  // false once the window was closed or Escape pressed
    bool virtualClock = false;
    int insetL = 0, insetR = 0, insetT = 0, insetB = 0;  // the screen's, drawable pixels
    float aspect = 9.0f / 16.0f;                         // width over height the game is drawn at
    ViewRect view;
    Uint64 lastDelta = 0, nextFrame = 0;
    FramePacer pacer;  // FrameDue's choice of refreshes
    struct Shot {
        std::uint64_t frame;
        std::string path;
        bool done = false;
        std::string error;
    };
    std::vector<Shot> shots;

    ~Impl() {
        if (context) {
            // GL objects go while their context is current.
            SDL_GL_MakeCurrent(window, context);
            target.Release();
            renderer.reset();
            SDL_GL_DeleteContext(context);
        }
        if (window) SDL_DestroyWindow(window);
        if (haptics) {
            Haptics::SetBackend(nullptr);
            haptics.reset();
        }
        if (audio) {
            // Closed first: its thread mixes under its own lock until then.
            audio.reset();
            Audio::SetBackend(nullptr);
        }
        if (subsystems) SDL_QuitSubSystem(subsystems);
    }

    void UpdateSizes() {
        int ww = 0, wh = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GL_GetDrawableSize(window, &pw, &ph);
        if (pw <= 0 || ph <= 0) return;  // minimised: keep the last size
        // Any portrait shape from the window's own to 9:21 is filled; beyond, the game keeps
        // the nearer shape, centred, black bars on the rest.
        const ViewRect v = FitView(pw, ph, aspect, kNarrowestAspect);
        view = v;
        input.SetSizes(ww, wh, pw, ph);
        input.SetViewOrigin(v.x, v.y);
        Screen::SetSize(v.w, v.h);
        // Only what the insets take of the view itself: bars already keep the UI clear.
        Screen::SetSafeInsets({std::max(0, insetL - v.x), std::max(0, insetR - (pw - v.x - v.w)),
                               std::max(0, insetT - (ph - v.y - v.h)), std::max(0, insetB - v.y)});
    }

    // One event: closing, the window going away and back, or input for the next frame.
    void Handle(const SDL_Event& ev, World* world) {
        if (ev.type == SDL_QUIT) {
            open = false;
        } else if (ev.type == SDL_WINDOWEVENT) {
            const bool track = !virtualClock;  // a scripted run ignores the desktop
            switch (ev.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    open = false;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
#if defined(__EMSCRIPTEN__)
                case SDL_WINDOWEVENT_HIDDEN:  // the page's tab hidden or the phone locked
#endif
                    if (track) SetWindowState(world, true, focused);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                    if (track) SetWindowState(world, false, focused);
                    break;
#if !defined(__EMSCRIPTEN__)
                case SDL_WINDOWEVENT_HIDDEN:
                    // A window not shown makes no sound; the game's pause follows minimise
                    // and focus.
                    if (audio) audio->SetHidden(true);
                    break;
#endif
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    if (track)
                        SetWindowState(world, minimised,
                                       ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    UpdateSizes();
                    break;
                default:
                    break;
            }
        } else if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_ESCAPE && !virtualClock &&
                   kEscapeQuits) {
            open = false;  // the desktop's back button
        } else {
            // A page may sound only after a touch or click: the first one starts the device.
            if (audio && (ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_FINGERDOWN))
                audio->OnUserGesture();
            input.Handle(ev);
        }
    }

    // Tells the game the window went away or came back; paused while minimised or out of
    // focus, in the order a phone reports leaving and returning.
    void SetWindowState(World* world, bool nowMinimised, bool nowFocused) {
        const bool wasPaused = minimised || !focused;
        const bool focusChanged = nowFocused != focused;
        minimised = nowMinimised;
        focused = nowFocused;
        const bool paused = minimised || !focused;
        if (audio) audio->SetHidden(paused);  // no frames run meanwhile to tell the mixer
        if (!world) return;
        if (focusChanged && !focused) world->SendApplicationFocus(false);
        if (paused != wasPaused) world->SendApplicationPause(paused);
        if (focusChanged && focused) world->SendApplicationFocus(true);
    }
};

SdlPlatform::SdlPlatform(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlPlatform::~SdlPlatform() {
#ifdef __EMSCRIPTEN__
    web::AttachPage(nullptr);
#endif
}

std::unique_ptr<SdlPlatform> SdlPlatform::CreateHidden(std::string& error) {
    // Create refuses a driver that shows nothing unless the environment names it, so the name is
    // set there first. The 0 leaves a value already present alone.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SdlWindowOptions o;
    o.hidden = true;
    return Create(o, error);
}

std::unique_ptr<SdlPlatform> SdlPlatform::Create(const SdlWindowOptions& options,
                                                 std::string& error) {
    auto impl = std::make_unique<Impl>();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    impl->subsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
    // SDL falls back to drivers that show nothing when there is no display; those count
    // as a display only when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
        !(asked && SDL_strcasecmp(asked, driver) == 0)) {
        error = "no display";
        return nullptr;
    }

    // A portrait window that fits the display, keeping its shape.
    int w = options.width, h = options.height;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        float fit = std::min({1.0f, float(usable.w) / float(w), float(usable.h) / float(h)});
        w = std::max(1, int(float(w) * fit));
        h = std::max(1, int(float(h) * fit));
    }
#if defined(__EMSCRIPTEN__)
    // WebGL 2.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                   (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!impl->window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context) {
        error = std::string("no ") + kContextName + " context: " + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
#if !defined(__EMSCRIPTEN__)
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed, the driver offers " +
                std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return nullptr;
    }
    SDL_GL_SetSwapInterval(0);  // the platform paces frames itself
#endif
    impl->aspect = float(w) / float(h);
    impl->virtualClock = options.virtualClock;
    if (!impl->renderer->Init(error)) return nullptr;
    impl->renderer->SetContentRoot(Settings::ContentRoot());
    impl->UpdateSizes();
    float dpi = 0;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(impl->window), &dpi, nullptr, nullptr) == 0 &&
        dpi > 0)
        Screen::SetDpi(dpi);

    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0) {
        impl->subsystems |= SDL_INIT_HAPTIC;
        for (int i = 0; i < SDL_NumHaptics() && !impl->haptics; ++i) {
            SDL_Haptic* hd = SDL_HapticOpen(i);
            if (hd && SDL_HapticRumbleInit(hd) == 0) {
                impl->haptics = std::make_unique<SdlHaptics>(hd);
                Haptics::SetBackend(impl->haptics.get());
            } else if (hd) {
                SDL_HapticClose(hd);
            }
        }
    }
    if (options.audio && !options.hidden) {
#ifdef __EMSCRIPTEN__
        const bool waitForGesture = true;  // a page may sound only after the first touch
#else
        const bool waitForGesture = false;
#endif
        std::string audioError;
        impl->audio = SdlAudio::Open(waitForGesture, audioError);
        if (impl->audio) {
            Audio::SetBackend(impl->audio.get());
        } else {
            Debug::Log("No audio device (" + audioError + "): the game is silent");
        }
    }
    SDL_StartTextInput();
    std::unique_ptr<SdlPlatform> platform(new SdlPlatform(std::move(impl)));
#ifdef __EMSCRIPTEN__
    web::AttachPage(platform.get());
#endif
    return platform;
}

bool SdlPlatform::PollInput(InputFrame& frame) {
    Impl& s = *impl_;
    s.UpdateSizes();
    World* world = World::CurrentOrNull();
    SDL_Event e;
    while (SDL_PollEvent(&e)) s.Handle(e, world);
#if !defined(__EMSCRIPTEN__)
    // Away: no frames until the window is back, and the time away is not a frame's time.
    // (A page cannot wait: there FrameDue holds the frames back.)
    if (s.open && (s.minimised || !s.focused)) {
        while (s.open && (s.minimised || !s.focused))
            if (SDL_WaitEventTimeout(&e, 250)) s.Handle(e, world);
        s.lastDelta = 0;
        s.nextFrame = 0;
        s.UpdateSizes();
    }
#endif
    s.input.Fill(frame);
    return s.open;
}

bool SdlPlatform::FrameDue() {
    Impl& s = *impl_;
    World* world = World::CurrentOrNull();
    SDL_Event e;
    // Input between frames is kept for the next one.
    while (SDL_PollEvent(&e)) s.Handle(e, world);
    if (!s.open) return true;  // the next poll says so
    if (s.minimised || !s.focused) {
        // The time away is not a frame's time.
        s.lastDelta = 0;
        s.pacer.Reset();
        return false;
    }
    if (s.virtualClock) return true;
    const double now = double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
    return s.pacer.Due(now, Application::EffectiveFrameRate());
}

// Seconds since the last call. With the virtual clock, and on the first call or the first after a
// wait, it is one frame at the target rate: 1/60 at 60 frames a second.
double SdlPlatform::FrameDelta() {
    Impl& s = *impl_;
    if (s.virtualClock) return 1.0 / Application::EffectiveFrameRate();
    const Uint64 now = SDL_GetPerformanceCounter();
    double dt = s.lastDelta ? double(now - s.lastDelta) / double(SDL_GetPerformanceFrequency())
                            : 1.0 / Application::EffectiveFrameRate();
    s.lastDelta = now;
    return dt;
}

void SdlPlatform::Draw(World& world) {
    Impl& s = *impl_;
    int pw = 0, ph = 0;
    SDL_GL_GetDrawableSize(s.window, &pw, &ph);
    if (pw <= 0 || ph <= 0) return;
    const ViewRect v = s.view.w > 0 ? s.view : ViewRect{0, 0, pw, ph};
    if (!s.target.Ensure(v.w, v.h)) return;
    s.target.Bind();
    s.renderer->Draw(world, v.w, v.h);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    s.hasFrame = true;
}

void SdlPlatform::Present(World& world) {
    Impl& s = *impl_;
    if (!s.hasFrame) return;
    int pw = 0, ph = 0;
    SDL_GL_GetDrawableSize(s.window, &pw, &ph);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const ViewRect v = s.view.w > 0 ? s.view : ViewRect{0, 0, pw, ph};
    s.target.BlitToWindow(v.x, v.y, v.w, v.h);
    SDL_GL_SwapWindow(s.window);

    const std::uint64_t shown = world.frameCount();
    for (Impl::Shot& shot : s.shots) {
        if (shot.done || shot.frame != shown) continue;
        shot.done = true;
        SaveScreenshot(shot.path, shot.error);
    }
}

void SdlPlatform::ScreenshotAt(std::uint64_t frame, std::string path) {
    impl_->shots.push_back({frame, std::move(path), false, {}});
}

bool SdlPlatform::ScreenshotReport(std::vector<std::string>& lines) const {
    bool all = true;
    for (const Impl::Shot& shot : impl_->shots) {
        const std::string at = " (frame " + std::to_string(shot.frame) + ")";
        if (!shot.done) {
            lines.push_back("no screenshot " + shot.path + at + ": the run ended before it");
            all = false;
        } else if (!shot.error.empty()) {
            lines.push_back("no screenshot " + shot.path + at + ": " + shot.error);
            all = false;
        } else {
            lines.push_back("screenshot written to " + shot.path + at);
        }
    }
    return all;
}

void SdlPlatform::Pace() {
    Impl& s = *impl_;
#if defined(__EMSCRIPTEN__)
    return;  // the browser calls back once per display refresh; FrameDue picks the frames
#endif
    if (s.virtualClock) return;
    const Uint64 freq = SDL_GetPerformanceFrequency();
    const Uint64 step = freq / Uint64(std::max(1, Application::EffectiveFrameRate()));
    Uint64 now = SDL_GetPerformanceCounter();
    // Too far behind (a stall, a breakpoint): start again from now instead of rushing.
    if (s.nextFrame == 0 || now > s.nextFrame + step) s.nextFrame = now;
    while (now < s.nextFrame) {
        Uint64 left = (s.nextFrame - now) * 1000 / freq;
        if (left > 1)
            SDL_Delay(static_cast<Uint32>(left - 1));
        else
            SDL_Delay(0);
        now = SDL_GetPerformanceCounter();
    }
    s.nextFrame += step;
}

RgbImage SdlPlatform::ReadFrame() const {
    const Impl& s = *impl_;
    RgbImage img;
    if (!s.hasFrame || !s.target.framebuffer()) return img;
    img.width = s.target.width();
    img.height = s.target.height();
    const std::size_t n = std::size_t(img.width) * std::size_t(img.height);
    // RGBA: the one form OpenGL ES (WebGL) must read.
    std::vector<std::uint8_t> rgba(n * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.target.framebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    img.pixels.resize(n * 3);
    for (std::size_t i = 0; i < n; ++i) {
        img.pixels[i * 3] = rgba[i * 4];
        img.pixels[i * 3 + 1] = rgba[i * 4 + 1];
        img.pixels[i * 3 + 2] = rgba[i * 4 + 2];
    }
    return img;
}

bool SdlPlatform::SaveScreenshot(const std::string& path, std::string& error) const {
    RgbImage img = ReadFrame();
    if (img.pixels.empty()) {
        error = "no frame was drawn";
        return false;
    }
    return WritePng(path, img, error);
}

int SdlPlatform::pixelWidth() const {
    return impl_->view.w;
}

int SdlPlatform::pixelHeight() const {
    return impl_->view.h;
}

// The half pixel of slack keeps a window that is right up to rounding free of bars. At aspect
// 0.5625, 1920 by 1080 gives a width of 608 at x 656, 1080 by 2400 gives a height of 1920 at y
// 240, and 607 by 1080 is used whole. aspect has to be above 0.
SdlPlatform::ViewRect SdlPlatform::Letterbox(int width, int height, float aspect) {
    ViewRect v{0, 0, width, height};
    if (float(width) > float(height) * aspect + 0.5f)
        v.w = std::max(1, int(std::lround(float(height) * aspect)));
    else if (float(width) < float(height) * aspect - 0.5f)
        v.h = std::max(1, int(std::lround(float(width) / aspect)));
    v.x = (width - v.w) / 2;
    v.y = (height - v.h) / 2;
    return v;
}

void SdlPlatform::SetAway(bool away) {
    Impl& s = *impl_;
    if (away == (s.minimised || !s.focused)) return;
    s.SetWindowState(World::CurrentOrNull(), away, !away);
    if (!away) {
        s.lastDelta = 0;
        s.nextFrame = 0;
        s.pacer.Reset();
    }
}

bool SdlPlatform::away() const {
    return impl_->minimised || !impl_->focused;
}

void SdlPlatform::SetSafeInsets(int left, int right, int top, int bottom) {
    Impl& s = *impl_;
    s.insetL = std::max(0, left);
    s.insetR = std::max(0, right);
    s.insetT = std::max(0, top);
    s.insetB = std::max(0, bottom);
    s.UpdateSizes();
}

bool SdlPlatform::RestoreRenderer(std::string& error) {
    Impl& s = *impl_;
    SDL_GL_MakeCurrent(s.window, s.context);
    // The old objects died with the context; deleting their names is harmless.
    s.target.Release();
    auto renderer = std::make_unique<gl::GlRenderer>();
    if (!renderer->Init(error)) return false;
    renderer->SetContentRoot(Settings::ContentRoot());
    s.renderer = std::move(renderer);
    s.hasFrame = false;
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    return true;
}

SdlPlatform::ViewRect SdlPlatform::FitView(int width, int height, float widest, float narrowest) {
    const float shape = height > 0 ? float(width) / float(height) : widest;
    if (shape > widest) return Letterbox(width, height, widest);
    if (shape < narrowest) return Letterbox(width, height, narrowest);
    return {0, 0, width, height};
}

SdlPlatform::ViewRect SdlPlatform::view() const {
    return impl_->view;
}

}  // namespace engine

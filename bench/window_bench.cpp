// The window back end drawing the shipped main scene mid-level, off-screen at the portrait
// reference size 1080 × 1920 under whatever GL the machine has (llvmpipe on CI): the
// frame's CPU time (submitting), its GPU time (a timer query, where the driver has one),
// the whole frame to the finished picture (its rate as `fps`), and the draw calls it takes;
// beside it, in the same run, the bare frame of the same target with nothing to draw but
// one camera's clear (`bare_ms`, and the frame as a multiple of it, `x_bare`).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>

#include "bench/support/ShippedScene.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/platform/sdl/GlRenderer.h"
#include "engine/platform/sdl/GlUtil.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/spline/SplineFollower.h"
#include "game/player/PlayerSplineMovement.h"

namespace {

constexpr double kFrame = 1.0 / 30.0;
constexpr int kWidth = 1080, kHeight = 1920;

// The GL context (a hidden window's), a renderer and a 1080 x 1920 target of our own.
struct OffScreen {
    std::unique_ptr<engine::SdlPlatform> platform;
    std::unique_ptr<engine::gl::GlRenderer> renderer;
    std::unique_ptr<engine::gl::FrameTarget> target;

    bool Open(benchmark::State& state) {
        std::string error;
        platform = engine::SdlPlatform::CreateHidden(error);
        if (!platform) {
            state.SkipWithError(("no window back end: " + error).c_str());
            return false;
        }
        renderer = std::make_unique<engine::gl::GlRenderer>();
        if (!renderer->Init(error)) {
            state.SkipWithError(error.c_str());
            return false;
        }
        renderer->SetContentRoot(engine::Settings::ContentRoot());
        target = std::make_unique<engine::gl::FrameTarget>();
        if (!target->Ensure(kWidth, kHeight)) {
            state.SkipWithError("no 1080 x 1920 frame target");
            return false;
        }
        return true;
    }
    ~OffScreen() {
        target.reset();  // GL objects go before their context
        renderer.reset();
    }
};

// The yardstick: one camera, nothing to draw.
std::unique_ptr<engine::World> BareWorld() {
    auto world = std::make_unique<engine::World>(1);
    world->CreateGameObject("Camera")->AddComponent<engine::Camera>();
    return world;
}

// Draws `world` once per iteration after `step` (not timed: the game's own frame is the
// world benchmark's), reporting the figures as counters; with `bare`, that world is drawn
// after each frame too and timed apart, as the yardstick.
void Measure(benchmark::State& state, OffScreen& gl, engine::World& world,
             const std::function<void()>& step, engine::World* bare = nullptr) {
    engine::Screen::SetSize(kWidth, kHeight);
    const bool timer = epoxy_has_gl_extension("GL_ARB_timer_query") || epoxy_gl_version() >= 33;
    GLuint query = 0;
    if (timer) glGenQueries(1, &query);
    double cpu = 0, gpu = 0, calls = 0, bareTime = 0, frameTime = 0;
    auto drawBare = [&] {
        gl.target->Bind();
        const auto t0 = std::chrono::steady_clock::now();
        gl.renderer->Draw(*bare, kWidth, kHeight);
        glFinish();
        bareTime += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    auto draw = [&](bool timed) {
        gl.target->Bind();
        if (timer) glBeginQuery(GL_TIME_ELAPSED, query);
        const auto t0 = std::chrono::steady_clock::now();
        gl.renderer->Draw(world, kWidth, kHeight);
        const auto t1 = std::chrono::steady_clock::now();
        if (timer) glEndQuery(GL_TIME_ELAPSED);
        glFinish();
        const auto t2 = std::chrono::steady_clock::now();
        if (!timed) return;
        cpu += std::chrono::duration<double>(t1 - t0).count();
        if (timer) {
            GLuint64 ns = 0;
            glGetQueryObjectui64v(query, GL_QUERY_RESULT, &ns);
            gpu += double(ns) * 1e-9;
        }
        calls += double(gl.renderer->drawCalls());
        frameTime += std::chrono::duration<double>(t2 - t0).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    };
    for (int i = 0; i < 5; ++i) {
        step();
        draw(false);
    }
    for (auto _ : state) {
        step();
        draw(true);
        if (bare) drawBare();
    }
    const double it = double(state.iterations());
    state.counters["cpu_ms"] = cpu / it * 1e3;
    state.counters["gpu_ms"] = timer ? gpu / it * 1e3 : -1;
    state.counters["draw_calls"] = calls / it;
    if (bare && bareTime > 0) {
        state.counters["bare_ms"] = bareTime / it * 1e3;
        state.counters["x_bare"] = frameTime / bareTime;
    }
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (query) glDeleteQueries(1, &query);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

void BM_WindowFrameMidLevel(benchmark::State& state) {
    OffScreen gl;
    if (!gl.Open(state)) return;
    auto bare = BareWorld();  // first: a world made later would reset the clock and input
    auto world = bench::ShippedMainScene();
    engine::Screen::SetSize(kWidth, kHeight);
    engine::InputFrame input;
    auto frame = [&] {
        world->SetInput(input);
        world->Frame(kFrame);
        input.Clear();
    };
    bench::StartPlay(*world, 150);  // five seconds into the level
    auto* walk = world->FindObjectOfType<game::PlayerSplineMovement>();
    engine::SplineFollower* follower = walk->follower.get();
    const double from = follower->GetPercent(), to = from + 0.2;
    std::uint64_t n = 0;
    Measure(
        state, gl, *world,
        [&] {
            ++n;
            input.pointer = {540.0f + 300.0f * std::sin(static_cast<float>(n) * 0.08f), 900.0f};
            input.primaryHeld = true;
            // The same stretch over and over, so items stay ahead and the end stays away.
            if (follower->GetPercent() > to) follower->SetPercent(from);
            frame();
        },
        bare.get());
}
// Fixed iteration counts: repetitions then agree on them, whatever the load of the machine.
BENCHMARK(BM_WindowFrameMidLevel)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// The anchor: the same target cleared by one camera and nothing drawn, what the software
// GL costs at this size before any of the scene.
void BM_WindowFrameBare(benchmark::State& state) {
    OffScreen gl;
    if (!gl.Open(state)) return;
    auto world = BareWorld();
    Measure(state, gl, *world, [&] { world->Frame(kFrame); });
}
BENCHMARK(BM_WindowFrameBare)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The window back end drawing the shipped main scene mid-level, off-screen at the portrait
// reference size 1080 × 1920 under whatever GL the machine has (llvmpipe on CI): the
// frame's CPU time (submitting), its GPU time (a timer query, where the driver has one),
// the whole frame to the finished picture (its rate as `fps`), and the draw calls it takes;
// beside it, in the same run, the bare frame of the same target with nothing to draw but
// one camera's clear (`bare_ms`, and the frame as a multiple of it, `x_bare`). Then the same
// frame draw by draw, each finished on its own: what it drew, the pixels it shaded and its
// time, printed as a table after the benchmarks (where the frame's pixel work goes).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

// The shipped main scene five seconds into the level, and a step that rides the same
// stretch of it over and over, so items stay ahead and the end stays away.
struct MidLevel {
    std::unique_ptr<engine::World> world = bench::ShippedMainScene();
    engine::InputFrame input;
    engine::SplineFollower* follower = nullptr;
    double from = 0, to = 0;
    std::uint64_t n = 0;

    MidLevel() {
        engine::Screen::SetSize(kWidth, kHeight);
        bench::StartPlay(*world, 150);
        follower = world->FindObjectOfType<game::PlayerSplineMovement>()->follower.get();
        from = follower->GetPercent();
        to = from + 0.2;
    }
    void Step() {
        ++n;
        input.pointer = {540.0f + 300.0f * std::sin(static_cast<float>(n) * 0.08f), 900.0f};
        input.primaryHeld = true;
        if (follower->GetPercent() > to) follower->SetPercent(from);
        world->SetInput(input);
        world->Frame(kFrame);
        input.Clear();
    }
};

void BM_WindowFrameMidLevel(benchmark::State& state) {
    OffScreen gl;
    if (!gl.Open(state)) return;
    auto bare = BareWorld();  // first: a world made later would reset the clock and input
    MidLevel mid;
    Measure(
        state, gl, *mid.world, [&] { mid.Step(); }, bare.get());
}
// Fixed iteration counts: repetitions then agree on them, whatever the load of the machine.
BENCHMARK(BM_WindowFrameMidLevel)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// Each clear and draw of the mid-level frame finished on its own: its time and the pixels it
// shaded (samples passing the depth test). Frames draw different things as the items go by,
// so the table takes the frames of the most common sequence of draws, and per draw the
// medians over them.
struct Drawn {
    std::string key, what;  // the object or flat draw, and how the frame described it
    double ms = 0, pixels = 0;
};
std::vector<std::vector<Drawn>>& DrawnFrames() {
    static std::vector<std::vector<Drawn>> frames;
    return frames;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct DrawTimer final : engine::gl::GlRenderer::DrawWatcher {
    GLuint query = 0;
    std::chrono::steady_clock::time_point t0;
    std::vector<Drawn>* frame = nullptr;  // where this frame's draws go; none: not kept

    DrawTimer() { glGenQueries(1, &query); }
    ~DrawTimer() override { glDeleteQueries(1, &query); }
    void Before() override {
        glFinish();
        glBeginQuery(GL_SAMPLES_PASSED, query);
        t0 = std::chrono::steady_clock::now();
    }
    void After(const std::string& what) override {
        glEndQuery(GL_SAMPLES_PASSED);
        glFinish();
        const double ms =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() * 1e3;
        GLuint samples = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
        if (!frame) return;
        // Meshes by the object they show; flat draws by their place (what they hold varies).
        std::string key = what.starts_with("flat") ? "flat" : what.substr(0, what.find(" x"));
        frame->push_back({key, what, ms, double(samples)});
    }
};

void BM_WindowFrameDraws(benchmark::State& state) {
    OffScreen gl;
    if (!gl.Open(state)) return;
    auto bare = BareWorld();  // as the frame benchmark makes them, so it is the same level
    MidLevel mid;
    DrawTimer timer;
    gl.renderer->Watch(&timer);
    engine::Screen::SetSize(kWidth, kHeight);
    for (int i = 0; i < 5; ++i) {
        mid.Step();
        gl.target->Bind();
        gl.renderer->Draw(*mid.world, kWidth, kHeight);
    }
    DrawnFrames().clear();
    for (auto _ : state) {
        mid.Step();
        gl.target->Bind();
        timer.frame = &DrawnFrames().emplace_back();
        const auto t0 = std::chrono::steady_clock::now();
        gl.renderer->Draw(*mid.world, kWidth, kHeight);
        glFinish();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    timer.frame = nullptr;
    gl.renderer->Watch(nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}
BENCHMARK(BM_WindowFrameDraws)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

void PrintDrawTable() {
    const auto& frames = DrawnFrames();
    if (frames.empty()) return;
    auto keys = [](const std::vector<Drawn>& f) {
        std::vector<std::string> k;
        for (const Drawn& d : f) k.push_back(d.key);
        return k;
    };
    std::map<std::vector<std::string>, std::vector<const std::vector<Drawn>*>> bySequence;
    for (const auto& f : frames) bySequence[keys(f)].push_back(&f);
    const auto& chosen =
        std::max_element(bySequence.begin(), bySequence.end(), [](auto& a, auto& b) {
            return a.second.size() < b.second.size();
        })->second;
    std::printf(
        "\nThe mid-level frame draw by draw, each finished alone (medians of the %zu of %zu "
        "frames that drew the same)\n",
        chosen.size(), frames.size());
    std::printf("%-50s %10s %9s %7s %8s\n", "draw", "pixels", "ms", "share", "ns/px");
    std::vector<double> ms, pixels;
    for (std::size_t i = 0; i < chosen.front()->size(); ++i) {
        std::vector<double> m, p;
        for (const auto* f : chosen) {
            m.push_back((*f)[i].ms);
            p.push_back((*f)[i].pixels);
        }
        ms.push_back(Median(m));
        pixels.push_back(Median(p));
    }
    double msSum = 0, pixelSum = 0;
    for (std::size_t i = 0; i < ms.size(); ++i) {
        msSum += ms[i];
        pixelSum += pixels[i];
    }
    for (std::size_t i = 0; i < ms.size(); ++i)
        std::printf("%-50.50s %10.0f %9.3f %6.1f%% %8.2f\n", (*chosen.front())[i].what.c_str(),
                    pixels[i], ms[i], msSum > 0 ? 100.0 * ms[i] / msSum : 0.0,
                    pixels[i] > 0 ? ms[i] * 1e6 / pixels[i] : 0.0);
    std::printf("%-50s %10.0f %9.3f   (%.2f shaded pixels a screen pixel)\n", "sum", pixelSum,
                msSum, pixelSum / (double(kWidth) * kHeight));
}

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

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    PrintDrawTable();
    benchmark::Shutdown();
    return 0;
}

// A whole gameplay frame of the shipped main scene, mid-level: the creature rides the path
// among pick-ups and spikes while the player steers, with the end stage (zones, bystanders)
// placed; beside it the engine's bare frame of an empty world and of as many plain objects.
// Each with its allocations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "bench/support/AllocCounter.h"
#include "bench/support/ShippedScene.h"
#include "devtools/Console.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Content.h"
#include "engine/core/Debug.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/spline/SplineFollower.h"
#include "engine/tween/TweenSystem.h"
#include "game/flow/GameManager.h"
#include "game/level/LevelManager.h"
#include "game/player/PlayerEnergy.h"
#include "game/player/PlayerSplineMovement.h"
#include "game/world/Multiplier.h"
#include "game/world/RandomNPC.h"
#include "game/world/ScoreManager.h"

namespace {

constexpr double kFrame = 1.0 / 30.0;
// World units of path ridden over and over mid-level.
constexpr double kStretch = 100.0;

// `contacts` false switches the creature's trigger off: the same frame without the
// events that contacts start (thrown parts, drains, pops), which allocate by nature.
// `depletion` runs the final depletion too (slowed so it never runs out): its every update
// toggles the energy icon's tween, a cancel and a new scale tween.
// Mean nanoseconds a frame of the growth benchmark, by corner count, one value a run, for
// the table at exit.
std::map<int, std::vector<double>>& GrowthTable() {
    static std::map<int, std::vector<double>> table;
    return table;
}
double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// One frame; kept out of line so a profiler can count only the frames
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*MeasuredFrame*').
[[gnu::noinline]] void MeasuredFrame(void (*step)(void*), void* context) {
    step(context);
}
template <class F>
void Measured(F& f) {
    MeasuredFrame([](void* c) { (*static_cast<F*>(c))(); }, &f);
}

void GameplayFrameMidLevel(benchmark::State& state, bool contacts, bool depletion = false,
                           int corners = 0) {
    auto world = bench::ShippedMainScene();
    if (corners > 0) world->FindObjectOfType<game::LevelManager>()->platformLenght = corners;
    engine::InputFrame input;
    auto frame = [&] {
        world->SetInput(input);
        world->Frame(kFrame);
        input.Clear();
    };
    bench::StartPlay(*world, 60);  // a few seconds into the level
    auto* walk = world->FindObjectOfType<game::PlayerSplineMovement>();
    engine::SplineFollower* follower = walk->follower.get();
    const double from = follower->GetPercent();
    // A quarter of the shipped path, the same length on any path, so every path length rides
    // past as many items per loop.
    const double to = follower->spline->Travel(from, kStretch);
    if (corners > 0) state.counters["stretch_percent"] = 100.0 * (to - from);
    if (!contacts)
        walk->transform().GetChild(1)->gameObject().GetComponent<engine::BoxCollider>()->SetEnabled(
            false);
    auto* energy = world->FindObjectOfType<game::PlayerEnergy>();
    if (depletion) {
        energy->energy = 0.9f;
        energy->fullDepletionDuration = 1e7f;
        energy->StartFinalDepletion();
    }

    std::uint64_t n = 0;
    auto step = [&] {
        ++n;
        input.pointer = {540.0f + 300.0f * std::sin(static_cast<float>(n) * 0.08f), 900.0f};
        input.primaryHeld = true;
        // The same stretch over and over, so items stay ahead and the end stays away.
        if (follower->GetPercent() > to) follower->SetPercent(from);
        frame();
    };
    for (int i = 0; i < 90; ++i) step();
    const auto start = std::chrono::steady_clock::now();
    bench::RunCountingAllocs(state, "allocs_per_frame", [&] { Measured(step); });
    if (corners > 0) {
        const double ns =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                .count() /
            static_cast<double>(state.iterations());
        GrowthTable()[corners].push_back(ns);
        state.counters["corners"] = corners;
        if (GrowthTable().count(4)) state.counters["x_4_corners"] = ns / Median(GrowthTable()[4]);
    }
    state.counters["bystanders"] =
        static_cast<double>(world->FindObjectsOfType<game::RandomNPC>().size());
    state.counters["zones"] =
        static_cast<double>(world->FindObjectsOfType<game::Multiplier>().size());
    state.counters["objects"] = static_cast<double>(world->ObjectCount());
    state.counters["tweens"] =
        static_cast<double>(world->GetSystem<engine::TweenSystem>().ActiveCount());
    state.counters["state_is_gameplay"] =
        game::GameManager::Instance->CurrentStateName() == "Gameplay" ? 1 : 0;
}
void BM_GameplayFrameMidLevel(benchmark::State& state) {
    GameplayFrameMidLevel(state, true);
}
BENCHMARK(BM_GameplayFrameMidLevel)->Unit(benchmark::kMicrosecond);
void BM_GameplayFrameMidLevelNoContacts(benchmark::State& state) {
    GameplayFrameMidLevel(state, false);
}
BENCHMARK(BM_GameplayFrameMidLevelNoContacts)->Unit(benchmark::kMicrosecond);
void BM_GameplayFrameFinalDepletionNoContacts(benchmark::State& state) {
    GameplayFrameMidLevel(state, false, true);
}
BENCHMARK(BM_GameplayFrameFinalDepletionNoContacts)->Unit(benchmark::kMicrosecond);

// The same mid-level frame on longer paths: its cost should follow what is near the
// creature, not the length of the level. Run 4 first; each row says its ratio to it. As
// many frames for every length, so the contacts of the first rides (parts taken once) weigh
// the same in each, and a profiler's count of instructions compares.
void BM_GameplayFrameCorners(benchmark::State& state) {
    GameplayFrameMidLevel(state, true, false, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_GameplayFrameCorners)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Arg(32)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20000);

// Allocations by kind of frame over a whole level's ride with contacts: frames where a
// contact began or ended, where a part was taken (the score moved), where the energy
// changed, and the rest; then frames of the final depletion with contacts still on (each
// toggles the icon's pulse). The time is that of all ride frames together.
// The headless back end logs every sound started, and each log line becomes a console entry,
// which allocates by nature; `quiet_audio` stands in for a device, whose sounds go unlogged,
// as in the window game. `run_out_allocs` is the frame where the depletion runs out (the
// break, the loss and its reports and stored progress): the level's end, not mid-level.
struct QuietAudio final : engine::AudioBackend {
    bool pullsSamples() const override { return false; }
};
void GameplayFrameAllocsByKind(benchmark::State& state, bool quietAudio, bool consoleFull = false) {
    QuietAudio quiet;
    if (quietAudio) engine::Audio::SetBackend(&quiet);
    auto world = bench::ShippedMainScene();
    engine::InputFrame input;
    bench::StartPlay(*world, 60);
    const std::string logFile =
        (std::filesystem::temp_directory_path() / "bench-world-runner.log").string();
    if (consoleFull) {
        // As the runner logs: to a file too.
        engine::Debug::SetLogFile(logFile);
        // Each clip of the scene played until every entry of the console has been written
        // over with its line: from then on, as in a long run, an entry is reused as it is.
        for (engine::AudioSource* s : world->FindObjectsOfType<engine::AudioSource>(true))
            for (std::size_t i = 0; s->clip && i < Tolvi::Console::kMaxEntries; ++i) s->Play();
        world->Frame(kFrame);
    }
    auto* walk = world->FindObjectOfType<game::PlayerSplineMovement>();
    engine::SplineFollower* follower = walk->follower.get();
    const double from = follower->GetPercent(), to = from + 0.25;
    auto* energy = world->FindObjectOfType<game::PlayerEnergy>();
    auto& physics = world->GetSystem<engine::PhysicsSystem>();
    game::ScoreManager* score = game::GameManager::Instance->ScoreManager();
    enum { kContact, kPart, kEnergy, kPlain, kKinds };
    double allocs[kKinds] = {}, frames[kKinds] = {};
    std::uint64_t n = 0;
    auto step = [&] {
        ++n;
        input.pointer = {540.0f + 300.0f * std::sin(static_cast<float>(n) * 0.08f), 900.0f};
        input.primaryHeld = true;
        if (follower->GetPercent() > to) follower->SetPercent(from);
        const std::size_t contacts = physics.contactCount();
        const int points = score ? score->score : 0;
        const float e = energy->energy;
        const std::size_t before = bench::AllocCount();
        world->SetInput(input);
        world->Frame(kFrame);
        input.Clear();
        const auto made = static_cast<double>(bench::AllocCount() - before);
        const int kind = (score ? score->score : 0) != points ? kPart
                         : energy->energy != e                ? kEnergy
                         : physics.contactCount() != contacts ? kContact
                                                              : kPlain;
        allocs[kind] += made;
        frames[kind] += 1;
    };
    for (int i = 0; i < 90; ++i) step();
    for (double& a : allocs) a = 0;
    for (double& f : frames) f = 0;
    for (auto _ : state) step();
    const char* names[kKinds] = {"contact", "part", "energy", "plain"};
    for (int k = 0; k < kKinds; ++k) {
        state.counters[std::string(names[k]) + "_frames"] = frames[k];
        state.counters[std::string(names[k]) + "_allocs_per_frame"] =
            frames[k] > 0 ? allocs[k] / frames[k] : 0.0;
    }

    // The final depletion over the same stretch, long enough never to run out here.
    energy->energy = std::max(energy->energy, 0.5f);
    energy->fullDepletionDuration = 1e7f;
    energy->StartFinalDepletion();
    double depletionAllocs = 0, depletionFrames = 0;
    for (int i = 0; i < 600; ++i) {
        const std::size_t before = bench::AllocCount();
        step();
        depletionAllocs += static_cast<double>(bench::AllocCount() - before);
        ++depletionFrames;
    }
    state.counters["depletion_frames"] = depletionFrames;
    state.counters["depletion_allocs_per_frame"] = depletionAllocs / depletionFrames;
    // And once more, short, to its end.
    energy->fullDepletionDuration = 0.1f;
    energy->StartFinalDepletion();
    const std::size_t before = bench::AllocCount();
    for (int i = 0; i < 3; ++i) {
        world->SetInput(input);
        world->Frame(kFrame);
    }
    state.counters["run_out_allocs"] = static_cast<double>(bench::AllocCount() - before);
    if (quietAudio) engine::Audio::SetBackend(nullptr);
    if (consoleFull) {
        engine::Debug::SetLogFile("");
        std::filesystem::remove(logFile);
    }
}
void BM_GameplayFrameAllocsByKind(benchmark::State& state) {
    GameplayFrameAllocsByKind(state, state.range(0) != 0);
}
BENCHMARK(BM_GameplayFrameAllocsByKind)
    ->ArgName("quiet_audio")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20000);

// The same with the headless sounds logged, once the console is full (a long run): a log
// line then reaches the console, standard error and the log file without allocating.
void BM_GameplayFrameAllocsByKindConsoleFull(benchmark::State& state) {
    GameplayFrameAllocsByKind(state, false, true);
}
BENCHMARK(BM_GameplayFrameAllocsByKindConsoleFull)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20000);

void BM_BareEngineFrame(benchmark::State& state) {
    engine::World world(1);
    world.LoadSceneNow(0);
    for (int i = 0; i < 10; ++i) world.Frame(kFrame);
    bench::RunCountingAllocs(state, "allocs_per_frame", [&] { world.Frame(kFrame); });
}
BENCHMARK(BM_BareEngineFrame)->Unit(benchmark::kMicrosecond);

// The engine's frame over as many objects as the main scene holds mid-level, each with
// only its transform, under a few roots: what the object count alone costs a frame.
void BM_BareEngineFrameSameObjectCount(benchmark::State& state) {
    std::size_t count = 0;
    {
        auto shipped = bench::ShippedMainScene();
        for (int i = 0; i < 80; ++i) shipped->Frame(kFrame);
        count = shipped->ObjectCount();
    }
    auto bare = bench::BareWorldOf(count);
    engine::World& world = *bare;
    for (int i = 0; i < 10; ++i) world.Frame(kFrame);
    bench::RunCountingAllocs(state, "allocs_per_frame", [&] { world.Frame(kFrame); });
    state.counters["objects"] = static_cast<double>(world.ObjectCount());
}
BENCHMARK(BM_BareEngineFrameSameObjectCount)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!GrowthTable().empty()) {
        // The median over the runs (repetitions) of each corner count, against 4 corners.
        std::printf(
            "\nframe against corners (median of %zu runs of the mean frame)\n%8s %10s %10s\n",
            GrowthTable().begin()->second.size(), "corners", "us/frame", "x 4");
        const double base = GrowthTable().count(4) ? Median(GrowthTable()[4]) : 0.0;
        for (const auto& [corners, runs] : GrowthTable()) {
            const double ns = Median(runs);
            std::printf("%8d %10.3f %10.2f\n", corners, ns / 1000.0, base > 0 ? ns / base : 0.0);
        }
    }
    return 0;
}

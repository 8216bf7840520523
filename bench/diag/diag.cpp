// local diagnosis only: backtraces of allocations in non-plain frames
#include <execinfo.h>
#include <cxxabi.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include <new>
#include <atomic>

#include "bench/support/ShippedScene.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/spline/SplineFollower.h"
#include "game/flow/GameManager.h"
#include "game/player/PlayerEnergy.h"
#include "game/player/PlayerSplineMovement.h"
#include "game/world/ScoreManager.h"

// gRec is raised only around the code being measured. gIn is set while a trace is taken, so an
// allocation made by backtrace itself is neither recorded nor traced in turn.
static bool gRec = false, gIn = false;
struct Trace { void* f[24]; int n; };
// Static storage, so that recording needs no heap. Each measured stretch starts by setting gN to
// 0, which discards the traces before it.
static Trace gTr[20000]; static int gN = 0;
// Replaces the global allocator so that each allocation through it can leave a stack trace. Once
// 20000 traces are held, further requests are still served but not recorded.
void* operator new(std::size_t n) {
    if (gRec && !gIn && gN < 20000) { gIn = true; gTr[gN].n = backtrace(gTr[gN].f, 24); ++gN; gIn = false; }
    // malloc may return null for a size of zero, which would be taken for exhaustion here, so at
    // least one byte is requested.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so both forms of delete must hand it to
// free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

// Turns a return address into a readable name. From text shaped like "module(_Z3foov+0x1f)
// [address]" it cuts "_Z3foov" and demangles it to "foo()". A name that does not demangle is kept
// as it is, and with no name at all the whole text stays.
static std::string Sym(void* a) {
    char** s = backtrace_symbols(&a, 1);
    std::string r = s[0]; free(s);
    auto l = r.find('('), p = r.find('+', l);
    if (l != std::string::npos && p != std::string::npos) {
        std::string m = r.substr(l + 1, p - l - 1);
        int st; char* d = abi::__cxa_demangle(m.c_str(), 0, 0, &st);
        if (d) { r = d; free(d); } else if (!m.empty()) r = m;
    }
    if (r.size() > 140) r = r.substr(0, 140);
    return r;
}

#include "game/level/LevelManager.h"
#include "game/level/PlaceableItemManager.h"
#include "engine/spline/SplineMesh.h"
// Builds the level six times in one world and records only the last pass, so the earlier five can
// bring pools and lists to size. Allocations are then grouped by call stack, with depth setting
// how many callers tell two sites apart.
int LevelDiag(int depth) {
    auto world = bench::ShippedMainScene();
    for (int i = 0; i < 7; ++i) world->Frame(1.0/30);
    auto* level = world->FindObjectOfType<game::LevelManager>();
    auto* items = world->FindObjectOfType<game::PlaceableItemManager>();
    engine::SplineMesh* road = level->platformCreator->splineMesh.get();
    engine::RoutineScheduler& routines = world->routines();
    // Starts from the world's own time and frame number, so the steps below carry both forward.
    double clock = world->gameTime();
    std::uint64_t frame = world->frameCount();
    std::map<std::string, int> sites; int total = 0;
    for (int it = 0; it < 6; ++it) {
        // The previous pass's items are removed before recording starts, which keeps their
        // destruction out of the figures.
        if (engine::GameObject* old = items->pickUps()) world->DestroyImmediate(old);
        gN = 0; gRec = it == 5;
        level->InitializeLevel();
        clock += 0.1;
        routines.SetClock(clock, clock, ++frame);
        routines.Tick();
        (void)road->mesh().vertexCount();
        gRec = false;
        if (it != 5) continue;
        total = gN;
        for (int i = 0; i < gN; ++i) {
            std::string k;
            // Frame 0 is operator new itself and is skipped; a depth of 8 joins frames 1 to 8, or
            // fewer if the stack is shorter.
            for (int j = 1; j < gTr[i].n && j < depth + 1; ++j) k += "  " + Sym(gTr[i].f[j]) + "\n";
            sites[k]++;
        }
    }
    printf("level allocs=%d items=%d\n", total, (int)items->pickUps()->transform().childCount());
    std::vector<std::pair<int, std::string>> v;
    for (auto& [s, c] : sites) v.push_back({c, s});
    // Sorting through reverse iterators puts the highest counts first.
    std::sort(v.rbegin(), v.rend());
    for (size_t i = 0; i < v.size() && i < 40; ++i) printf("-- %d\n%s", v[i].first, v[i].second.c_str());
    return 0;
}
int main(int argc, char** argv) {
    if (getenv("LEVEL")) return LevelDiag(atoi(argv[1]));
    int depth = argc > 1 ? atoi(argv[1]) : 8;
    int nframes = argc > 2 ? atoi(argv[2]) : 3000;
    auto world = bench::ShippedMainScene();
    engine::InputFrame input;
    bench::StartPlay(*world, 60);
    auto* walk = world->FindObjectOfType<game::PlayerSplineMovement>();
    engine::SplineFollower* follower = walk->follower.get();
    const double from = follower->GetPercent(), to = from + 0.25;
    auto* energy = world->FindObjectOfType<game::PlayerEnergy>();
    auto& physics = world->GetSystem<engine::PhysicsSystem>();
    game::ScoreManager* score = game::GameManager::Instance->ScoreManager();
    std::map<std::string, int> sites[4]; int frames[4] = {}, allocs[4] = {};
    for (int n = 0; n < nframes; ++n) {
        input.pointer = {540.0f + 300.0f * std::sin(static_cast<float>(n+1) * 0.08f), 900.0f};
        input.primaryHeld = true;
        // Keeps the run within a quarter of the path by sending the follower back to its start, so
        // any number of frames can be played.
        if (follower->GetPercent() > to) follower->SetPercent(from);
        const std::size_t contacts = physics.contactCount();
        const int points = score ? score->score : 0;
        const float e = energy->energy;
        world->SetInput(input);
        // The first 90 frames are warm-up, neither recorded nor counted: 3000 frames give 2910
        // measured ones.
        gN = 0; gRec = n >= 90;
        world->Frame(1.0/30);
        gRec = false;
        input.Clear();
        // Compares the values taken before the frame with those after it, and the first change
        // found decides: score, then energy, then contacts. A frame that changes both score and
        // contacts therefore counts as "part". The numbers index names below.
        int kind = (score ? score->score : 0) != points ? 1 : energy->energy != e ? 2 : physics.contactCount() != contacts ? 0 : 3;
        if (n < 90) continue;
        frames[kind]++; allocs[kind] += gN;
        for (int i = 0; i < gN; ++i) {
            std::string k;
            for (int j = 1; j < gTr[i].n && j < depth + 1; ++j) k += "  " + Sym(gTr[i].f[j]) + "\n";
            // With NOLOG set, logging allocations are taken back out of the total, but only if
            // Debug::Write lies within the depth printed.
            if (k.find("Debug::Write") != std::string::npos && getenv("NOLOG")) { allocs[kind]--; continue; }
            sites[kind][k]++;
        }
    }
    const char* names[] = {"contact", "part", "energy", "plain"};
    for (int k = 0; k < 4; ++k) {
        printf("==== %s frames=%d allocs=%d\n", names[k], frames[k], allocs[k]);
        std::vector<std::pair<int, std::string>> v;
        for (auto& [s, c] : sites[k]) v.push_back({c, s});
        std::sort(v.rbegin(), v.rend());
        for (size_t i = 0; i < v.size() && i < 25; ++i) printf("-- %d\n%s", v[i].first, v[i].second.c_str());
    }
}

// Cost of one physics step with many trigger colliders of which a few move, and the heap
// allocations per step in a steady state.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/support/AllocCounter.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {
namespace {

constexpr int kMoving = 10;
constexpr float kPathLength = 1000;

struct Listener : Behaviour {
    int heard = 0;
    void OnTriggerEnter(Collider&) override { ++heard; }
    void OnTriggerExit(Collider&) override { ++heard; }
};

// Pick-up-like triggers strewn along a long path; movers walk along it, wrapping round at
// its end, touching a trigger every few steps.
void BM_PhysicsStep(benchmark::State& state) {
    const int colliders = static_cast<int>(state.range(0));
    World world(1);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> side(-3, 3), along(0, kPathLength);
    for (int i = 0; i < colliders - kMoving; ++i) {
        auto* go = world.CreateGameObject("Item");
        go->transform().SetPosition({side(rng), 0.5f, along(rng)});
        Collider* c;
        if (i % 2) {
            c = go->AddComponent<SphereCollider>();
        } else {
            c = go->AddComponent<BoxCollider>();
        }
        c->isTrigger = true;
        go->AddComponent<Listener>();
    }
    std::vector<Transform*> movers;
    for (int i = 0; i < kMoving; ++i) {
        auto* go = world.CreateGameObject("Mover");
        go->transform().SetPosition({side(rng), 0.5f, along(rng)});
        auto* c = go->AddComponent<CapsuleCollider>();
        c->isTrigger = true;
        go->AddComponent<Listener>();
        movers.push_back(&go->transform());
    }
    PhysicsSystem& physics = PhysicsSystem::Of(world);
    auto step = [&] {
        for (Transform* t : movers) {
            Vector3 p = t->position();
            p.z += 0.2f;  // 10 units per second
            if (p.z > kPathLength) p.z -= kPathLength;
            t->SetPosition(p);
        }
        physics.FixedStep();
    };
    for (int i = 0; i < 500; ++i) step();  // settle the sort and grow the buffers
    std::size_t before = bench::AllocCount();
    for (auto _ : state) step();
    state.counters["allocs_per_step"] =
        static_cast<double>(bench::AllocCount() - before) / static_cast<double>(state.iterations());
    state.counters["contacts"] = static_cast<double>(physics.contactCount());
}
BENCHMARK(BM_PhysicsStep)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

// A pile of triggers on one spot, all touching each other (n (n - 1) / 2 contacts), and a
// mover walking to and fro past it, touching it on every other pass: a step should cost what
// the mover touches, not the pile's contacts.
void BM_PhysicsStepBesideAPile(benchmark::State& state) {
    const int pile = static_cast<int>(state.range(0));
    World world(1);
    for (int i = 0; i < pile; ++i) {
        auto* go = world.CreateGameObject("Item");
        go->transform().SetPosition({0, 0.01f * static_cast<float>(i), 0});
        go->AddComponent<SphereCollider>()->isTrigger = true;
        go->AddComponent<Listener>();
    }
    auto* mover = world.CreateGameObject("Mover");
    mover->AddComponent<CapsuleCollider>()->isTrigger = true;
    mover->AddComponent<Listener>();
    PhysicsSystem& physics = PhysicsSystem::Of(world);
    std::uint64_t n = 0;
    auto step = [&] {
        const float x = static_cast<float>(n++ % 200) * 0.1f - 10.0f;  // from -10 to 10
        mover->transform().SetPosition({x, 0, (n / 200) % 2 ? 0.0f : 3.0f});
        physics.FixedStep();
    };
    for (int i = 0; i < 400; ++i) step();
    const std::size_t before = bench::AllocCount();
    for (auto _ : state) step();
    state.counters["allocs_per_step"] =
        static_cast<double>(bench::AllocCount() - before) / static_cast<double>(state.iterations());
    state.counters["pile_contacts"] = static_cast<double>(pile * (pile - 1) / 2);
}
BENCHMARK(BM_PhysicsStepBesideAPile)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();

// World systems run at the place in the frame their class names, whatever order they were
// created in: phase by phase in frame order between the behaviours' hooks, by order within
// a phase. One created during the frame takes its place at once; one with no frame work is
// in no frame list.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/routine/Routine.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

std::vector<std::string> gJournal;

void Note(std::string what) {
    gJournal.push_back(std::move(what));
}

template <int Order>
class FixedProbe final : public WorldSystem {
  public:
    static constexpr SystemPhase kPhase = SystemPhase::FixedStep;
    static constexpr int kOrder = Order;
    explicit FixedProbe(World&) {}
    void FixedStep() override { Note("fixed " + std::to_string(Order)); }
    void OnSceneUnloaded() override { Note("unloaded fixed " + std::to_string(Order)); }
};

template <int Order>
class UpdateProbe final : public WorldSystem {
  public:
    static constexpr SystemPhase kPhase = SystemPhase::Update;
    static constexpr int kOrder = Order;
    explicit UpdateProbe(World&) {}
    void Update() override { Note("update " + std::to_string(Order)); }
    void OnSceneUnloaded() override { Note("unloaded update " + std::to_string(Order)); }
};

template <int Order>
class AfterProbe final : public WorldSystem {
  public:
    static constexpr SystemPhase kPhase = SystemPhase::AfterRoutines;
    static constexpr int kOrder = Order;
    explicit AfterProbe(World&) {}
    void AfterRoutines() override { Note("after " + std::to_string(Order)); }
};

template <int Order>
class LateProbe final : public WorldSystem {
  public:
    static constexpr SystemPhase kPhase = SystemPhase::LateUpdate;
    static constexpr int kOrder = Order;
    explicit LateProbe(World&) {}
    void LateUpdate() override { Note("late " + std::to_string(Order)); }
    void OnSceneUnloaded() override { Note("unloaded late " + std::to_string(Order)); }
};

class StateOnly final : public WorldSystem {
  public:
    static constexpr SystemPhase kPhase = SystemPhase::None;
    static constexpr int kOrder = 1;
    explicit StateOnly(World&) {}
    void OnSceneUnloaded() override { Note("unloaded state"); }
};

// Creates systems of the update phase from its own first update.
class Spawner final : public WorldSystem {
  public:
    static constexpr SystemPhase kPhase = SystemPhase::Update;
    static constexpr int kOrder = 20;
    explicit Spawner(World& w) : world_(w) {}
    void Update() override {
        Note("spawner");
        if (spawned_) return;
        spawned_ = true;
        world_.GetSystem<UpdateProbe<30>>();  // after this one: runs in this pass
        world_.GetSystem<UpdateProbe<10>>();  // before it: from the next frame
        world_.GetSystem<AfterProbe<10>>();   // a later phase: this frame
        world_.GetSystem<FixedProbe<10>>();   // an earlier phase: next frame
    }

  private:
    World& world_;
    bool spawned_ = false;
};

class HookProbe : public Behaviour {
  public:
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Start() override {
        Note("Start");
        StartCoroutine(Ticks());
    }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDestroy() override { Note("OnDestroy"); }

  private:
    Routine Ticks() {
        for (;;) {
            co_await NextFrame{};
            Note("routine");
        }
    }
};

using Creation = std::function<void(World&)>;

TEST(WorldSystems, RunInFrameOrderWhateverOrderTheyWereCreatedIn) {
    const std::vector<Creation> all = {
        [](World& w) { w.GetSystem<LateProbe<20>>(); },
        [](World& w) { w.GetSystem<UpdateProbe<30>>(); },
        [](World& w) { w.GetSystem<StateOnly>(); },
        [](World& w) { w.GetSystem<FixedProbe<10>>(); },
        [](World& w) { w.GetSystem<AfterProbe<10>>(); },
        [](World& w) { w.GetSystem<UpdateProbe<10>>(); },
        [](World& w) { w.GetSystem<LateProbe<10>>(); },
        [](World& w) { w.GetSystem<UpdateProbe<20>>(); },
    };
    const std::vector<std::vector<int>> creationOrders = {
        {0, 1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1, 0}, {5, 0, 3, 7, 2, 6, 1, 4}};
    const std::vector<std::string> frame = {"FixedUpdate", "fixed 10",  "Update",  "update 10",
                                            "update 20",   "update 30", "routine", "after 10",
                                            "LateUpdate",  "late 10",   "late 20", "draw"};
    const std::vector<std::string> frameEnd = {
        "OnDestroy",          "unloaded state",     "unloaded fixed 10",
        "unloaded update 10", "unloaded update 20", "unloaded update 30",
        "unloaded late 10",   "unloaded late 20",   "scene 1"};

    for (const auto& order : creationOrders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        testing::TestWorld tw(1, 50);  // one physics step per frame
        World& w = tw.world();
        w.SetSceneBuilder([](World& world, int index, Scene&) {
            Note("scene " + std::to_string(index));
            if (index == 0) world.CreateGameObject("Probe")->AddComponent<HookProbe>();
        });
        w.LoadSceneNow(0);
        for (int i : order) all[static_cast<std::size_t>(i)](w);
        // One physics step per frame, each frame with its draw step.
        auto step = [&w] {
            w.Frame(1.0 / Application::EffectiveFrameRate(), [] { Note("draw"); });
        };

        step();  // Start runs, and the routine waits for the next frame
        gJournal.clear();
        step();
        EXPECT_EQ(gJournal, frame);

        // Destruction and a scene load end the frame; the old scene's going reaches every
        // system in the same order.
        gJournal.clear();
        Object::Destroy(GameObject::Find("Probe"));
        w.RequestSceneLoad(1);
        step();
        // Destroy waits for the end of the frame: the behaviour still runs in this one.
        std::vector<std::string> want = frame;
        want.insert(want.end(), frameEnd.begin(), frameEnd.end());
        EXPECT_EQ(gJournal, want);

        // The system with no frame work is in no frame list.
        EXPECT_EQ(w.SystemsOf(SystemPhase::None),
                  std::vector<const WorldSystem*>{w.FindSystem<StateOnly>()});
        for (SystemPhase p : {SystemPhase::FixedStep, SystemPhase::Update,
                              SystemPhase::AfterRoutines, SystemPhase::LateUpdate}) {
            for (const WorldSystem* s : w.SystemsOf(p)) EXPECT_NE(s, w.FindSystem<StateOnly>());
        }
        gJournal.clear();
    }
}

TEST(WorldSystems, OneCreatedDuringTheFrameTakesItsPlaceAtOnce) {
    testing::TestWorld tw(1, 50);
    World& w = tw.world();
    w.GetSystem<Spawner>();
    gJournal.clear();
    tw.Step();
    EXPECT_EQ(gJournal, (std::vector<std::string>{"spawner", "update 30", "after 10"}));
    gJournal.clear();
    tw.Step();
    EXPECT_EQ(gJournal, (std::vector<std::string>{"fixed 10", "update 10", "spawner", "update 30",
                                                  "after 10"}));
    gJournal.clear();
}

// State of one run: a number set during it.
template <int Order>
class Tally final : public WorldSystem {
  public:
    static constexpr SystemPhase kPhase = SystemPhase::None;
    static constexpr int kOrder = Order;
    explicit Tally(World&) {}
    int value = 0;
};

// Frame number, game time and physics steps of each of `n` frames.
std::vector<std::string> Clocks(testing::TestWorld& tw, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        tw.Step();
        const World& w = tw.world();
        out.push_back(std::to_string(w.frameCount()) + " " + std::to_string(w.gameTime()) + " " +
                      std::to_string(w.physicsStepsLastFrame()) + " " +
                      std::to_string(Time::frameCount) + " " + std::to_string(Time::time));
    }
    return out;
}

// A renewed world starts again as a new one: every object goes with its OnDestroy (one kept
// across scene loads too), the systems go but the one kept, with its state, and the clocks
// and the physics steps' phase start again, so its frames run as a new world's do.
TEST(WorldSystems, ARenewedWorldStartsAgainWithOnlyTheKeptSystem) {
    std::vector<std::string> fresh;
    {
        testing::TestWorld tw(1, 30);
        fresh = Clocks(tw, 5);
    }
    testing::TestWorld tw(1, 30);
    World& w = tw.world();
    int builds = 0;
    w.SetSceneBuilder([&builds](World& world, int, Scene&) {
        ++builds;
        world.CreateGameObject("scene")->AddComponent<HookProbe>();
    });
    w.LoadSceneNow(0);
    GameObject* survivor = w.CreateGameObject("survivor");
    survivor->AddComponent<HookProbe>();
    w.DontDestroyOnLoad(survivor);
    w.GetSystem<UpdateProbe<10>>();
    w.GetSystem<Tally<1>>().value = 7;
    w.GetSystem<Tally<2>>().value = 5;
    int heard = 0;
    w.sceneLoaded().Subscribe([&heard](Scene, LoadSceneMode) { ++heard; });
    tw.Step(7);

    gJournal.clear();
    w.Renew(typeid(Tally<1>));
    EXPECT_EQ(gJournal, (std::vector<std::string>{"OnDestroy", "OnDestroy"}));
    EXPECT_EQ(w.ObjectCount(), 0u);
    EXPECT_FALSE(w.activeScene().IsValid());
    EXPECT_EQ(w.GetSystem<Tally<1>>().value, 7);
    EXPECT_EQ(w.FindSystem<UpdateProbe<10>>(), nullptr);
    EXPECT_EQ(w.GetSystem<Tally<2>>().value, 0) << "made anew";

    gJournal.clear();
    EXPECT_EQ(Clocks(tw, 5), fresh);
    EXPECT_EQ(gJournal, std::vector<std::string>{}) << "no routine, no dropped system runs";
    // The scene builder stays, and a load is a first load: nothing to unload.
    w.LoadSceneNow(0);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(heard, 0) << "a subscriber of the run before";
    EXPECT_EQ(w.ObjectCount(), 1u);
    gJournal.clear();
}

#if defined(ENGINE_ASSERTS) && ENGINE_ASSERTS
class SecondAtUpdate10 final : public WorldSystem {
  public:
    static constexpr SystemPhase kPhase = SystemPhase::Update;
    static constexpr int kOrder = 10;
    explicit SecondAtUpdate10(World&) {}
    void Update() override {}
};

TEST(WorldSystemsDeathTest, TwoSystemsCannotClaimOnePlace) {
    EXPECT_DEATH(
        {
            testing::TestWorld tw;
            tw.world().GetSystem<UpdateProbe<10>>();
            tw.world().GetSystem<SecondAtUpdate10>();
        },
        "two systems claim one place in the frame");
}
#endif

}  // namespace
}  // namespace engine

// Life-cycle order of behaviours across creation, activation, frames and destruction.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

std::vector<std::string>* gTrace = nullptr;

class Recorder : public Behaviour {
public:
    std::string label = "r";
    Ref<GameObject> other;
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Note(const char* what) {
        if (gTrace) gTrace->push_back(label + "." + what);
    }
    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("label", &T::label).Field("other", &T::other);
    }
};

class Quiet : public Behaviour {};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { gTrace = &trace; }
    void TearDown() override { gTrace = nullptr; }
    std::vector<std::string> trace;
};

TEST_F(LifecycleTest, FirstFrameRunsHooksInEngineOrder) {
    testing::TestWorld tw(1, 50);  // 0.02 s frames: exactly one physics step each
    auto* go = tw.world().CreateGameObject("A");
    auto* r = go->AddComponent<Recorder>();
    r->label = "a";
    EXPECT_EQ(trace, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    trace.clear();
    tw.Step();
    // The component was not started before the physics step: no FixedUpdate yet.
    EXPECT_EQ(trace, (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate"}));
    trace.clear();
    tw.Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, HookMaskDetectsOverrides) {
    EXPECT_EQ(HooksOf<Quiet>(), 0u);
    EXPECT_NE(HooksOf<Recorder>() & kHookUpdate, 0u);
    EXPECT_EQ(TypeRegistry::Register<Recorder>("engine.tests.Recorder").fields.size(), 2u);
}

}  // namespace
}  // namespace engine

// Life-cycle order of behaviours across creation, activation, frames and destruction, and
// what happens when a hook throws.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "engine/core/Time.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

// Behaviours append to a shared trace from their hooks, and the tests compare that trace with the
// order the engine is expected to keep. The fixture points this global at its own vector for the
// length of a test. Table-driven scenarios build objects, step a TestWorld frame by frame and
// compare the whole trace; the exception tests make one chosen hook throw and look for the log
// entry and the hooks that still ran. Labels and throw sites must be set before AddComponent,
// because the component's constructor reads them.
std::vector<std::string>* gTrace = nullptr;

void Note(const std::string& what) {
    if (gTrace) gTrace->push_back(what);
}

// Records every hook as "<label>.<hook>"; the optional actions let a case act from a hook.
class Recorder : public Behaviour {
  public:
    std::string label = "r";
    Ref<GameObject> other;
    // Only Start and Update take an action: outside a batch, Awake and OnEnable run inside
    // AddComponent, before the caller has a pointer to set one through.
    std::function<void(Recorder&)> onStart, onUpdate;

    void Awake() override { Note(label + ".Awake"); }
    void OnEnable() override { Note(label + ".OnEnable"); }
    void OnDisable() override { Note(label + ".OnDisable"); }
    void Start() override {
        // Noted before the action runs, so whatever the action triggers stands after this hook in
        // the trace.
        Note(label + ".Start");
        if (onStart) onStart(*this);
    }
    void FixedUpdate() override { Note(label + ".FixedUpdate"); }
    void Update() override {
        Note(label + ".Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Note(label + ".LateUpdate"); }
    void OnDestroy() override { Note(label + ".OnDestroy"); }
    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("label", &T::label).Field("other", &T::other);
    }
};

class Quiet : public Behaviour {};

// Labels are set before the component is added, so Awake and OnEnable already carry them.
std::string gNextLabel;
class Labelled : public Recorder {
  public:
    // Runs inside AddComponent and copies the global, so a later Add leaves this label unchanged.
    // A label assigned through the returned pointer would come too late and the trace would show
    // r.Awake.
    Labelled() { label = gNextLabel; }
};

Recorder* Add(GameObject* go, const std::string& label) {
    gNextLabel = label;
    return go->AddComponent<Labelled>();
}

class LifecycleTest : public ::testing::Test {
  protected:
    // A TestWorld is a local of the test body and is destroyed before TearDown, so a hook running
    // that late still finds a live vector.
    void SetUp() override { gTrace = &trace; }
    void TearDown() override { gTrace = nullptr; }
    std::vector<std::string> trace;
};

// One scenario: `build` makes the objects before the first frame; the test then runs
// `frames` frames, writing "#n" into the trace before frame n.
struct LifecycleCase {
    const char* name;
    // The lambdas capture nothing, so an action finds its objects at run time: by name, among the
    // roots, or as the Recorder passed in.
    std::function<void(World&)> build;
    int frames;
    std::vector<std::string> expected;
};

void PrintTo(const LifecycleCase& c, std::ostream* os) {
    *os << c.name;
}

// Matches the "#n" marks: frameCount is 1 during the first Step of a new world.
bool OnFrame(int n) {
    return Time::frameCount == n;
}

// In the expected traces a frame runs FixedUpdate, pending Starts, Update, LateUpdate and then the
// destruction of what was marked. The first frame has no FixedUpdate, later ones have one. Within
// a pass hooks follow creation order, while Awake and OnEnable appear at the point of the call
// that caused them.
const LifecycleCase kCases[] = {
    {"CreatedBeforeFirstFrame",
     [](World& w) { Add(w.CreateGameObject("A"), "a"); },
     2,
     {"a.Awake", "a.OnEnable", "#1", "a.Start", "a.Update", "a.LateUpdate", "#2", "a.FixedUpdate",
      "a.Update", "a.LateUpdate"}},
    {"CreatedDuringUpdateStartsNextFrame",
     [](World& w) {
         // B is created after this frame's Start pass, so it wakes at once but misses the rest of
         // the frame. In frame 2 it gets no FixedUpdate either, because that pass comes before its
         // Start.
         Add(w.CreateGameObject("A"), "a")->onUpdate = [](Recorder&) {
             if (OnFrame(1)) Add(GameObject::Create("B"), "b");
         };
     },
     2,
     {"a.Awake", "a.OnEnable", "#1", "a.Start", "a.Update", "b.Awake", "b.OnEnable", "a.LateUpdate",
      "#2", "a.FixedUpdate", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}},
    {"StartThatCreatesObjectsStartsThemInTheSamePass",
     [](World& w) {
         // The Start pass picks up what is added while it runs, so b starts before the first
         // Update and takes part in the whole frame.
         Add(w.CreateGameObject("A"), "a")->onStart = [](Recorder&) {
             Add(GameObject::Create("B"), "b");
         };
     },
     1,
     {"a.Awake", "a.OnEnable", "#1", "a.Start", "b.Awake", "b.OnEnable", "b.Start", "a.Update",
      "b.Update", "a.LateUpdate", "b.LateUpdate"}},
    {"CreatedOnInactiveObjectWakesWhenActivated",
     [](World& w) {
         auto* b = w.CreateGameObject("B");
         // Switched off before the component is added, so AddComponent runs no Awake. The first b
         // entry comes with SetActive(true) in frame 2, and Start waits for frame 3.
         b->SetActive(false);
         Add(b, "b");
         Add(w.CreateGameObject("A"), "a")->onUpdate = [](Recorder&) {
             if (OnFrame(2)) {
                 for (GameObject* root : World::Current().RootObjects())
                     if (root->name == "B") root->SetActive(true);
             }
         };
     },
     3,
     {"a.Awake", "a.OnEnable", "#1", "a.Start", "a.Update", "a.LateUpdate", "#2", "a.FixedUpdate",
      "a.Update", "b.Awake", "b.OnEnable", "a.LateUpdate", "#3", "a.FixedUpdate", "b.Start",
      "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}},
    {"SwitchedOffDuringFrameSkipsTheRestAndStartsOnlyOnce",
     [](World& w) {
         Add(w.CreateGameObject("A"), "a")->onUpdate = [](Recorder&) {
             GameObject* b = nullptr;
             for (GameObject* root : World::Current().RootObjects())
                 if (root->name == "B") b = root;
             // A was created first, so the switch-off comes before b.Update and b loses both
             // Update and LateUpdate. In frame 3 b has already started, so it is enabled and
             // updated in the same frame.
             if (OnFrame(2)) b->SetActive(false);
             if (OnFrame(3)) b->SetActive(true);
         };
         Add(w.CreateGameObject("B"), "b");
     },
     3,
     {"a.Awake",
      "a.OnEnable",
      "b.Awake",
      "b.OnEnable",
      "#1",
      "a.Start",
      "b.Start",
      "a.Update",
      "b.Update",
      "a.LateUpdate",
      "b.LateUpdate",
      "#2",
      "a.FixedUpdate",
      "b.FixedUpdate",
      "a.Update",
      "b.OnDisable",
      "a.LateUpdate",
      "#3",
      "a.FixedUpdate",
      "a.Update",
      "b.OnEnable",
      "b.Update",
      "a.LateUpdate",
      "b.LateUpdate"}},
    {"DisabledBehaviourAwakesButWaitsForEnable",
     [](World& w) {
         WorldBatch batch(w);  // as content does: the flag is set before the component wakes
         auto* go = w.CreateGameObject("B");
         // Without the batch, Awake and OnEnable would have run inside Add. Here waking waits
         // until the batch is destroyed at the end of the lambda, still ahead of "#1".
         Add(go, "b")->SetEnabled(false);
         Add(w.CreateGameObject("A"), "a")->onUpdate = [](Recorder&) {
             if (OnFrame(1)) GameObject::Find("B")->GetComponent<Recorder>()->SetEnabled(true);
         };
     },
     2,
     {"b.Awake", "a.Awake", "a.OnEnable", "#1", "a.Start", "a.Update", "b.OnEnable", "a.LateUpdate",
      "#2", "a.FixedUpdate", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}},
    {"DestroyedDuringFrameGoesAtFrameEndChildrenAfterParent",
     [](World& w) {
         auto* b = w.CreateGameObject("B");
         Add(b, "b");
         Add(w.CreateGameObject("C", &b->transform()), "c");
         Add(w.CreateGameObject("A"), "a")->onUpdate = [](Recorder&) {
             // Destroy only marks B, so b and c still get LateUpdate. Teardown then finishes the
             // parent's OnDisable and OnDestroy before it begins with the child.
             if (OnFrame(2)) Object::Destroy(GameObject::Find("B"));
         };
     },
     3,
     {"b.Awake",
      "b.OnEnable",
      "c.Awake",
      "c.OnEnable",
      "a.Awake",
      "a.OnEnable",
      "#1",
      "b.Start",
      "c.Start",
      "a.Start",
      "b.Update",
      "c.Update",
      "a.Update",
      "b.LateUpdate",
      "c.LateUpdate",
      "a.LateUpdate",
      "#2",
      "b.FixedUpdate",
      "c.FixedUpdate",
      "a.FixedUpdate",
      "b.Update",
      "c.Update",
      "a.Update",
      "b.LateUpdate",
      "c.LateUpdate",
      "a.LateUpdate",
      "b.OnDisable",
      "b.OnDestroy",
      "c.OnDisable",
      "c.OnDestroy",
      "#3",
      "a.FixedUpdate",
      "a.Update",
      "a.LateUpdate"}},
    {"CreatedAndDestroyedInOneFrameNeverStarts",
     [](World& w) {
         Add(w.CreateGameObject("A"), "a")->onUpdate = [](Recorder&) {
             // B has woken, so it gets OnDisable and OnDestroy although it never reached Start.
             if (OnFrame(1)) Object::Destroy(&Add(GameObject::Create("B"), "b")->gameObject());
         };
     },
     2,
     {"a.Awake", "a.OnEnable", "#1", "a.Start", "a.Update", "b.Awake", "b.OnEnable", "a.LateUpdate",
      "b.OnDisable", "b.OnDestroy", "#2", "a.FixedUpdate", "a.Update", "a.LateUpdate"}},
    {"DestroyedComponentLeavesItsObject",
     [](World& w) {
         auto* b = w.CreateGameObject("B");
         Add(b, "b1");
         Add(b, "b2")->onUpdate = [](Recorder& self) {
             // The component destroys itself, not its object, and still runs LateUpdate in this
             // frame.
             if (OnFrame(1)) Object::Destroy(&self);
         };
     },
     2,
     {"b1.Awake", "b1.OnEnable", "b2.Awake", "b2.OnEnable", "#1", "b1.Start", "b2.Start",
      "b1.Update", "b2.Update", "b1.LateUpdate", "b2.LateUpdate", "b2.OnDisable", "b2.OnDestroy",
      "#2", "b1.FixedUpdate", "b1.Update", "b1.LateUpdate"}},
};

class LifecycleOrder : public LifecycleTest, public ::testing::WithParamInterface<LifecycleCase> {};

TEST_P(LifecycleOrder, HooksRunInEngineOrder) {
    const LifecycleCase& c = GetParam();
    testing::TestWorld tw(1, 50);  // 0.02 s frames: exactly one physics step each
    c.build(tw.world());
    for (int f = 1; f <= c.frames; ++f) {
        trace.push_back("#" + std::to_string(f));
        tw.Step();
    }
    // The whole vector is compared, so an extra, missing or moved hook fails the case. The world
    // is still alive here, so nothing from its own teardown is in the trace.
    EXPECT_EQ(trace, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LifecycleOrder, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, DestroyedObjectsLeaveTheQueriesAtFrameEnd) {
    testing::TestWorld tw;
    auto* go = tw.world().CreateGameObject("Gone");
    go->tag = "Enemy";
    Add(go, "g");
    Object::Destroy(go);
    EXPECT_EQ(GameObject::FindWithTag("Enemy"), go);  // still there until the frame ends
    tw.Step();
    EXPECT_EQ(GameObject::FindWithTag("Enemy"), nullptr);
    EXPECT_EQ(tw.world().FindObjectOfType<Recorder>(true), nullptr);
    EXPECT_EQ(tw.world().ObjectCount(), 0u);
}

TEST_F(LifecycleTest, HookMaskDetectsOverrides) {
    EXPECT_EQ(HooksOf<Quiet>(), 0u);
    EXPECT_NE(HooksOf<Recorder>() & kHookUpdate, 0u);
    EXPECT_EQ(HooksOf<Labelled>(), HooksOf<Recorder>());  // inherited overrides count
    EXPECT_EQ(TypeRegistry::Register<Recorder>("tests.lifecycle.Recorder").fields.size(), 2u);
}

// ---------------------------------------------------------------- exceptions in hooks

enum class Throw { Awake, OnEnable, Start, FixedUpdate, Update, LateUpdate, OnDisable, OnDestroy };

class Thrower : public Behaviour {
  public:
    Throw where = Throw::Update;
    bool unknown = false;  // throw something that is not a std::exception
    // Notes the hook before it may throw, so the trace shows that even the throwing hook was
    // reached.
    void Hit(Throw w, const char* name) {
        Note(std::string("t.") + name);
        if (w != where) return;
        if (unknown) throw 42;
        throw std::runtime_error(std::string("boom in ") + name);
    }
    void Awake() override {
        // If this throws, the next line never runs; a missing AwakeEnd is how the test sees that
        // Awake was cut short.
        Hit(Throw::Awake, "Awake");
        Note("t.AwakeEnd");
    }
    void OnEnable() override { Hit(Throw::OnEnable, "OnEnable"); }
    void Start() override { Hit(Throw::Start, "Start"); }
    void FixedUpdate() override { Hit(Throw::FixedUpdate, "FixedUpdate"); }
    void Update() override { Hit(Throw::Update, "Update"); }
    void LateUpdate() override { Hit(Throw::LateUpdate, "LateUpdate"); }
    void OnDisable() override { Hit(Throw::OnDisable, "OnDisable"); }
    void OnDestroy() override { Hit(Throw::OnDestroy, "OnDestroy"); }
};

class ThrowerIn : public Thrower {
  public:
    // Setting `where` after AddComponent would miss Awake and OnEnable, which have run by then.
    // The value stays from test to test, so set it before adding the component.
    static inline Throw next = Throw::Update;
    ThrowerIn() { where = next; }
};

struct ThrowCase {
    Throw where;
    const char* name;
};
void PrintTo(const ThrowCase& c, std::ostream* os) {
    *os << c.name;
}

class HookException : public LifecycleTest, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(HookException, IsLoggedAndTheFrameGoesOn) {
    const ThrowCase& c = GetParam();
    testing::TestWorld tw(1, 50);
    ThrowerIn::next = c.where;
    // Created before N, so its hooks run first in a pass and an exception that got out of one
    // would cut off N's.
    auto* go = tw.world().CreateGameObject("T");
    go->AddComponent<ThrowerIn>();
    Add(tw.world().CreateGameObject("N"), "n");
    // Two frames are needed to reach FixedUpdate, which the first does not run. The third frame,
    // after Destroy, ends with OnDisable and OnDestroy.
    tw.Step(2);
    Object::Destroy(go);
    tw.Step();

    EXPECT_TRUE(tw.log().Contains(LogType::Exception, std::string("Exception: boom in ") + c.name))
        << ::testing::PrintToString(tw.log().Texts(LogType::Exception));
    // The thrower's other hooks still ran; only Awake loses its remainder.
    for (const char* h : {"t.Awake", "t.OnEnable", "t.Start", "t.FixedUpdate", "t.Update",
                          "t.LateUpdate", "t.OnDisable", "t.OnDestroy"})
        EXPECT_NE(std::find(trace.begin(), trace.end(), h), trace.end()) << h;
    // Both sides are true for the Awake case and false for the seven others.
    EXPECT_EQ(std::find(trace.begin(), trace.end(), "t.AwakeEnd") == trace.end(),
              c.where == Throw::Awake);
    // The neighbour had its full frames.
    std::vector<std::string> n;
    for (auto& s : trace)
        if (s.rfind("n.", 0) == 0) n.push_back(s);
    EXPECT_EQ(
        n, (std::vector<std::string>{"n.Awake", "n.OnEnable", "n.Start", "n.Update", "n.LateUpdate",
                                     "n.FixedUpdate", "n.Update", "n.LateUpdate", "n.FixedUpdate",
                                     "n.Update", "n.LateUpdate"}));
}

INSTANTIATE_TEST_SUITE_P(Hooks, HookException,
                         ::testing::Values(ThrowCase{Throw::Awake, "Awake"},
                                           ThrowCase{Throw::OnEnable, "OnEnable"},
                                           ThrowCase{Throw::Start, "Start"},
                                           ThrowCase{Throw::FixedUpdate, "FixedUpdate"},
                                           ThrowCase{Throw::Update, "Update"},
                                           ThrowCase{Throw::LateUpdate, "LateUpdate"},
                                           ThrowCase{Throw::OnDisable, "OnDisable"},
                                           ThrowCase{Throw::OnDestroy, "OnDestroy"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, ExceptionOfUnknownTypeIsLoggedToo) {
    testing::TestWorld tw;
    ThrowerIn::next = Throw::Update;
    auto* t = tw.world().CreateGameObject("T")->AddComponent<ThrowerIn>();
    // Early enough after AddComponent, because the chosen hook, Update, first runs in Step.
    t->unknown = true;
    tw.Step(3);
    EXPECT_EQ(tw.log().Count(LogType::Exception), 3u);  // once per frame, the game goes on
    EXPECT_TRUE(tw.log().Contains(LogType::Exception, "Exception: unknown exception"));
}

TEST_F(LifecycleTest, ExceptionTraceNamesTheCatchingSite) {
    testing::TestWorld tw;
    ThrowerIn::next = Throw::Start;
    tw.world().CreateGameObject("T")->AddComponent<ThrowerIn>();
    tw.Step();
    // Stops the test if nothing was logged; the loop below would otherwise pass without checking
    // anything.
    ASSERT_EQ(tw.log().Count(LogType::Exception), 1u);
    for (auto& m : tw.log().messages()) {
        if (m.type == LogType::Exception) {
            EXPECT_NE(m.trace.find(".cpp:"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace engine

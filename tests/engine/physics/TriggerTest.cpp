// Trigger contacts: begin and end once each, both objects told, silent ends for objects
// switched off or destroyed, and agreement with a brute-force check under random motion.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsSystem.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

// Steps a small world with one physics step per frame and compares the notices that Probe
// components write to a log with the lines each test expects. The fixture owns both world and log
// and points gLog at the log for the length of one test. Tests build objects with Make, move or
// switch them, step, and read the log together with the contact count of the physics system.
// Objects must be in place before the step that is to see them, and the log is cleared between
// phases. The random test at the end counts notices in a map instead and compares each pair with
// Overlaps.
std::vector<std::string>* gLog = nullptr;

// Writes "self<-other enter" / "self<-other exit" for every contact notice it receives.
class Probe : public Behaviour {
  public:
    // Optional hook that lets a test act in the middle of contact dispatch; when left empty, the
    // probe just logs.
    std::function<void(Collider&)> onEnter;
    // The line is logged before the hook runs, so a notice still counts when the hook switches an
    // object off.
    void OnTriggerEnter(Collider& other) override {
        if (gLog) gLog->push_back(gameObject().name + "<-" + other.gameObject().name + " enter");
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit(Collider& other) override {
        if (gLog) gLog->push_back(gameObject().name + "<-" + other.gameObject().name + " exit");
    }
};

// Box, sphere and mesh keep their default sizes, which the distances in the tests rely on. The
// capsule is sized by hand so that it too reaches half a unit along X.
Collider* AddShape(GameObject& go, ColliderKind kind) {
    switch (kind) {
        case ColliderKind::Box:
            return go.AddComponent<BoxCollider>();
        case ColliderKind::Sphere:
            return go.AddComponent<SphereCollider>();
        case ColliderKind::Capsule: {
            auto* c = go.AddComponent<CapsuleCollider>();
            c->radius = 0.5f;
            c->height = 2;
            return c;
        }
        case ColliderKind::Mesh:
            return go.AddComponent<MeshCollider>();
    }
    // Reached only by a value outside the four kinds. Make dereferences the result, so its callers
    // must pass a listed kind.
    return nullptr;
}

class TriggerTest : public ::testing::Test {
  protected:
    void SetUp() override { gLog = &log; }
    // Members are destroyed in reverse order, so the log goes before the world. Clearing the
    // pointer here keeps a notice sent while the world is torn down from writing to a dead vector.
    void TearDown() override { gLog = nullptr; }

    // No step runs in here, so physics first meets the object with its position, trigger flag and
    // probe already set.
    GameObject* Make(const std::string& name, Vector3 pos, ColliderKind kind, bool trigger) {
        auto* go = tw.world().CreateGameObject(name);
        go->transform().SetPosition(pos);
        AddShape(*go, kind)->isTrigger = trigger;
        go->AddComponent<Probe>();
        return go;
    }
    PhysicsSystem& physics() { return PhysicsSystem::Of(tw.world()); }

    testing::TestWorld tw{1, 50};  // 0.02 s frames: one physics step per frame
    std::vector<std::string> log;
};

// The names become part of GoogleTest test names, which allow only letters, digits and underscores
// and must be unique within a suite.
const char* KindName(ColliderKind k) {
    switch (k) {
        case ColliderKind::Box:
            return "Box";
        case ColliderKind::Sphere:
            return "Sphere";
        case ColliderKind::Capsule:
            return "Capsule";
        case ColliderKind::Mesh:
            return "Mesh";
    }
    return "Unknown";
}

}  // namespace

// Found by argument-dependent lookup, so test output names the shapes, not their bytes.
static void PrintTo(ColliderKind k, std::ostream* os) {
    *os << KindName(k);
}

namespace {

// Takes WithParamInterface rather than TestWithParam, because TriggerTest already brings in the
// Test base and a second one would be ambiguous.
class ShapePairTest : public TriggerTest,
                      public ::testing::WithParamInterface<std::tuple<ColliderKind, ColliderKind>> {
};

// Slides M through a resting trigger S and notes the position at which the log grows on the way in
// and on the way out.
TEST_P(ShapePairTest, ContactBeginsAndEndsOnceAndBothObjectsHearIt) {
    auto [moverKind, staticKind] = GetParam();
    GameObject* mover = Make("M", {-4, 0, 0}, moverKind, false);
    Make("S", {0, 0, 0}, staticKind, true);
    float enterX = 99, exitX = 99;
    // 33 positions from -4 to 4. Quarter units are exact in a float, so the positions noted below
    // carry no rounding error.
    for (int i = 0; i <= 32; ++i) {
        float x = -4.0f + 0.25f * static_cast<float>(i);
        mover->transform().SetPosition({x, 0, 0});
        std::size_t before = log.size();
        tw.Step();
        // 99 means no entry seen yet. The first step that adds lines sets enterX, and a later one
        // sets exitX; a repeated contact would show up as extra lines in the log.
        if (log.size() > before && enterX == 99)
            enterX = x;
        else if (log.size() > before)
            exitX = x;
    }
    // The order is part of the check: M hears before S, on entry and on exit.
    EXPECT_THAT(log, ::testing::ElementsAre("M<-S enter", "S<-M enter", "M<-S exit", "S<-M exit"));
    // Every shape reaches half a unit from its centre along X; touching counts.
    EXPECT_FLOAT_EQ(enterX, -1.0f);
    // At x = 1.0 the shapes still touch (0.5 + 0.5), so the contact lasts until the next sample,
    // 1.25. On the way in, -1.0 is the first sample that touches.
    EXPECT_FLOAT_EQ(exitX, 1.25f);
}

// Four movers by four resting shapes give 16 tests, with names such as BoxIntoSphere.
INSTANTIATE_TEST_SUITE_P(
    AllShapes, ShapePairTest,
    ::testing::Combine(::testing::Values(ColliderKind::Box, ColliderKind::Sphere,
                                         ColliderKind::Capsule, ColliderKind::Mesh),
                       ::testing::Values(ColliderKind::Box, ColliderKind::Sphere,
                                         ColliderKind::Capsule, ColliderKind::Mesh)),
    [](const auto& info) {
        return std::string(KindName(std::get<0>(info.param))) + "Into" +
               KindName(std::get<1>(info.param));
    });

// Ways to take one side of a contact away. The two Deactivate values and DisableCollider can be
// undone; the three Destroy values cannot.
enum class Off {
    DeactivateStatic,
    DisableCollider,
    DestroyStatic,
    DestroyCollider,
    DeactivateMover,
    DestroyMover
};

const char* OffName(Off off) {
    switch (off) {
        case Off::DeactivateStatic:
            return "DeactivateStatic";
        case Off::DisableCollider:
            return "DisableCollider";
        case Off::DestroyStatic:
            return "DestroyStatic";
        case Off::DestroyCollider:
            return "DestroyCollider";
        case Off::DeactivateMover:
            return "DeactivateMover";
        case Off::DestroyMover:
            return "DestroyMover";
    }
    return "Unknown";
}
void PrintTo(Off off, std::ostream* os) {
    *os << OffName(off);
}

class SwitchOffTest : public TriggerTest, public ::testing::WithParamInterface<Off> {};

// Starts with M and S overlapping, removes one side as the parameter says, and expects silence;
// then undoes the change where possible and expects a fresh entry.
TEST_P(SwitchOffTest, ContactEndsWithoutExitAndReturnsWhenSwitchedBackOn) {
    GameObject* mover = Make("M", {0.5f, 0, 0}, ColliderKind::Sphere, false);
    GameObject* stat = Make("S", {0, 0, 0}, ColliderKind::Box, true);
    tw.Step();
    // One line for each side. This is an ASSERT because the silence checked below would prove
    // nothing if no contact had begun.
    ASSERT_EQ(log.size(), 2u);
    log.clear();
    const Off off = GetParam();
    switch (off) {
        case Off::DeactivateStatic:
            stat->SetActive(false);
            break;
        case Off::DisableCollider:
            stat->GetComponent<BoxCollider>()->SetEnabled(false);
            break;
        case Off::DestroyStatic:
            Object::Destroy(stat);
            break;
        case Off::DestroyCollider:
            Object::Destroy(stat->GetComponent<BoxCollider>());
            break;
        case Off::DeactivateMover:
            mover->SetActive(false);
            break;
        case Off::DestroyMover:
            Object::Destroy(mover);
            break;
    }
    // Several steps, so that an exit sent late would be caught as well.
    tw.Step(3);
    EXPECT_THAT(log, ::testing::IsEmpty());
    EXPECT_EQ(physics().contactCount(), 0u);

    switch (off) {
        case Off::DeactivateStatic:
            stat->SetActive(true);
            break;
        case Off::DisableCollider:
            stat->GetComponent<BoxCollider>()->SetEnabled(true);
            break;
        case Off::DeactivateMover:
            mover->SetActive(true);
            break;
        default:
            return;  // gone for good
    }
    // Nothing has moved since the contact was dropped, so the entry can come only from the switch
    // back on. Which side hears first is left open here.
    tw.Step();
    EXPECT_THAT(log, ::testing::UnorderedElementsAre("M<-S enter", "S<-M enter"));
}

INSTANTIATE_TEST_SUITE_P(AllWays, SwitchOffTest,
                         ::testing::Values(Off::DeactivateStatic, Off::DisableCollider,
                                           Off::DestroyStatic, Off::DestroyCollider,
                                           Off::DeactivateMover, Off::DestroyMover),
                         [](const auto& info) { return std::string(OffName(info.param)); });

// Three overlapping pairs, each ruled out for its own reason. The groups stand 10 units or more
// apart so that none can touch another.
TEST_F(TriggerTest, PairsThatNeverMakeContact) {
    // Neither is a trigger.
    Make("A", {0, 0, 0}, ColliderKind::Box, false);
    Make("B", {0.2f, 0, 0}, ColliderKind::Box, false);
    // Two colliders of one object.
    GameObject* twin = Make("C", {10, 0, 0}, ColliderKind::Box, true);
    // One of the two is a trigger and they share a centre, so belonging to the same object is all
    // that keeps them from a contact.
    twin->AddComponent<SphereCollider>();
    // Two colliders carried by one rigid body.
    auto* body = tw.world().CreateGameObject("Body");
    body->transform().SetPosition({20, 5, 0});
    body->AddComponent<Rigidbody>()->isKinematic = true;
    // D is a trigger and E is solid, 0.2 apart, so they would qualify if they did not hang under
    // the same Rigidbody.
    Make("D", {20, 5, 0}, ColliderKind::Box, true)->transform().SetParent(&body->transform());
    Make("E", {20.2f, 5, 0}, ColliderKind::Box, false)->transform().SetParent(&body->transform());
    tw.Step(2);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(physics().contactCount(), 0u);
}

// M reaches two triggers in one step, and A's hook deactivates M while that step's notices are
// being delivered.
TEST_F(TriggerTest, ReceiverSwitchingTheOtherOffStopsFurtherNotices) {
    auto* mover = tw.world().CreateGameObject("M");
    mover->AddComponent<BoxCollider>()->size = {4, 1, 1};
    mover->AddComponent<Probe>();
    // Starts out of reach, so both contacts begin in the same later step.
    mover->transform().SetPosition({0, 10, 0});
    GameObject* a = Make("A", {0, 0, 0}, ColliderKind::Sphere, true);
    Make("B", {1.5f, 0, 0}, ColliderKind::Sphere, true);
    a->GetComponent<Probe>()->onEnter = [](Collider& other) {
        other.gameObject().SetActive(false);
    };
    tw.Step();
    // M is 4 wide and now spans -1.25 to 2.75. A ends at 0.5 and B covers 1.0 to 2.0, so both are
    // inside while staying clear of each other.
    mover->transform().SetPosition({0.75f, 0, 0});  // reaches A and B in one step
    tw.Step();
    EXPECT_FALSE(mover->activeSelf());
    // Only A's notice is pinned down. The test does not say whether B was told before the hook
    // ran.
    EXPECT_EQ(std::count(log.begin(), log.end(), "A<-M enter"), 1);
    EXPECT_EQ(physics().contactCount(), 0u);
    std::size_t heard = log.size();
    tw.Step(3);
    EXPECT_EQ(log.size(), heard);
    // M was deactivated, which ends its contacts silently, so no exit line may appear at any
    // point.
    for (const auto& line : log) EXPECT_EQ(line.find("exit"), std::string::npos) << line;
}

// A collider standing still is not read again until it says its settings changed (as the
// engine does for an authored value changed while running); one that moves is read anyway.
TEST_F(TriggerTest, ChangedShapeSettingsAreSeen) {
    // The sphere begins at x = 1.5 and the unit box ends at 0.5. At width 4 the box ends at 2.0
    // and they overlap.
    Make("M", {2, 0, 0}, ColliderKind::Sphere, false);
    GameObject* s = Make("S", {0, 0, 0}, ColliderKind::Box, true);
    auto* box = s->GetComponent<BoxCollider>();
    tw.Step();
    EXPECT_TRUE(log.empty());
    box->size = {4, 1, 1};
    tw.world().SendValidate(*box);
    tw.Step();
    EXPECT_THAT(log, ::testing::UnorderedElementsAre("M<-S enter", "S<-M enter"));
    log.clear();
    box->isTrigger = false;  // two solid colliders report nothing
    tw.world().SendValidate(*box);
    tw.Step();
    // Unlike switching a collider off, clearing isTrigger ends the contact with exit notices on
    // both sides.
    EXPECT_THAT(log, ::testing::UnorderedElementsAre("M<-S exit", "S<-M exit"));
    log.clear();
    box->isTrigger = true;
    // No SendValidate this time: the small move is what gets the flag read again, and 0.1 in
    // height leaves the shapes overlapping.
    s->transform().SetPosition({0, 0.1f, 0});
    tw.Step();
    EXPECT_THAT(log, ::testing::UnorderedElementsAre("M<-S enter", "S<-M enter"));
}

TEST_F(TriggerTest, MeshColliderTakesItsMeshBounds) {
    // The sphere begins at x = 0.9, between the 0.5 reached by the default bounds and the 1.0
    // reached by the 2-unit mesh set below.
    Make("M", {1.4f, 0, 0}, ColliderKind::Sphere, false);
    GameObject* part = Make("Part", {0, 0, 0}, ColliderKind::Mesh, true);
    tw.Step();
    EXPECT_THAT(log, ::testing::IsEmpty()) << "the unit box of its own bounds is out of reach";
    std::unique_ptr<Mesh> mesh = Mesh::Box({2, 2, 2});
    // The collider gets a plain pointer while the test keeps ownership, so the mesh must live
    // through the steps that use it.
    part->GetComponent<MeshCollider>()->sharedMesh = mesh.get();
    tw.Step();
    EXPECT_THAT(log, ::testing::UnorderedElementsAre("M<-Part enter", "Part<-M enter"));
    log.clear();
    // Two opposite corners are enough to set the bounds. The same mesh object changes in place,
    // with no new assignment and no SendValidate.
    mesh->SetVertices({{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}});  // the mesh shrinks
    tw.Step();
    EXPECT_THAT(log, ::testing::UnorderedElementsAre("M<-Part exit", "Part<-M exit"));
}

TEST_F(TriggerTest, CopiesOfATemplateTakePart) {
    GameObject* proto = tw.world().CreateTemplate("Coin");
    proto->AddComponent<SphereCollider>()->isTrigger = true;
    proto->AddComponent<Probe>();
    Make("M", {0, 0, 0}, ColliderKind::Box, false);
    tw.world().Instantiate(*proto, Vector3{0.5f, 0, 0}, Quaternion::identity());
    // The far copy touches nothing; it is there for the collider count.
    tw.world().Instantiate(*proto, Vector3{30, 0, 0}, Quaternion::identity());
    tw.Step();
    // M and the two copies. The template itself must not be counted.
    EXPECT_EQ(physics().colliderCount(), 3u);
    EXPECT_THAT(log, ::testing::UnorderedElementsAre("M<-Coin enter", "Coin<-M enter"));
}

// Random boxes, spheres and capsules, some of them large, jumping and drifting: after
// every step the recorded contacts equal a test of every pair, and the notices add up.
TEST_F(TriggerTest, ContactsMatchEveryPairTestedDirectly) {
    // The seed is fixed, so a failure comes back at the same step and pair.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-30, 30), unit(0, 1);
    std::vector<Collider*> all;
    for (int i = 0; i < 120; ++i) {
        // Appended, not "C" + ...: GCC 12 at -O3 warns falsely (-Wrestrict) on that.
        auto* go = tw.world().CreateGameObject(std::string("C").append(std::to_string(i)));
        // Heights stay within -3 to 3, which keeps the field flat and contacts frequent.
        go->transform().SetPosition({pos(rng), pos(rng) * 0.1f, pos(rng)});
        go->transform().SetEulerAngles({0, unit(rng) * 90, 0});
        // Relies on the four kinds having the values 0 to 3; another value would make AddShape
        // return null.
        Collider* c = AddShape(*go, static_cast<ColliderKind>(i % 4));
        if (auto* b = dynamic_cast<BoxCollider*>(c)) {
            // A box whose index divides by 25 may be up to 20.5 wide, others up to 3.5, so very
            // unequal sizes are mixed.
            b->size = {0.5f + unit(rng) * (i % 25 == 0 ? 20 : 3), 1, 0.5f + unit(rng) * 3};
        }
        // About four in ten are solid, so pairs of two solids, which must never be in contact,
        // occur too.
        c->isTrigger = unit(rng) < 0.6f;
        all.push_back(c);
    }
    // Keyed by receiver, then other, so each pair has two entries and both directions are checked.
    std::map<std::pair<const Collider*, const Collider*>, int> balance;
    struct Counter : Behaviour {
        std::map<std::pair<const Collider*, const Collider*>, int>* balance = nullptr;
        void OnTriggerEnter(Collider& o) override { ++(*balance)[{GetComponent<Collider>(), &o}]; }
        void OnTriggerExit(Collider& o) override { --(*balance)[{GetComponent<Collider>(), &o}]; }
    };
    // Added before the first step, so no notice goes uncounted.
    for (Collider* c : all) c->gameObject().AddComponent<Counter>()->balance = &balance;

    for (int step = 0; step < 40; ++step) {
        // Up to 15 colliders move per step: three jumps, then twelve drifts of at most half a unit
        // along X and Z. The same collider may be drawn twice.
        for (int k = 0; k < 15; ++k) {
            Transform& t = all[rng() % all.size()]->transform();
            if (k < 3) {
                t.SetPosition({pos(rng), 0, pos(rng)});  // a jump across the field
            } else {
                t.SetPosition(t.position() + Vector3{unit(rng) - 0.5f, 0, unit(rng) - 0.5f});
            }
        }
        tw.Step();
        // Read after the step and before the next moves, so these are the positions the step
        // worked on. Each shape is computed once, not once for each of the 7140 pairs.
        std::vector<WorldShape> shapes;
        for (Collider* c : all) shapes.push_back(c->worldShape());
        for (std::size_t i = 0; i < all.size(); ++i) {
            for (std::size_t j = i + 1; j < all.size(); ++j) {
                const Collider* a = all[i];
                const Collider* b = all[j];
                bool expected = (a->isTrigger || b->isTrigger) && Overlaps(shapes[i], shapes[j]);
                ASSERT_EQ(physics().InContact(*a, *b), expected)
                    << "step " << step << " pair " << i << "," << j;
                // A repeated entry would leave 2, a lost exit 1 and an exit without an entry -1.
                // Pairs never heard of start at 0 through operator[].
                ASSERT_EQ(balance[std::make_pair(a, b)], expected ? 1 : 0);
                ASSERT_EQ(balance[std::make_pair(b, a)], expected ? 1 : 0);
            }
        }
    }
}

}  // namespace
}  // namespace engine

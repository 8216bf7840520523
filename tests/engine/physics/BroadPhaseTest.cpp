// The broad phase: a moved collider is tested only against the colliders in the grid cells
// its box covers (and the few large ones), colliders are followed through their transforms
// without being polled, and piles of overlapping colliders cost only their own contacts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsSystem.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

// Writes "self<-other enter" / "self<-other exit" for every notice.
class Listener : public Behaviour {
  public:
    std::vector<std::string>* log = nullptr;
    void OnTriggerEnter(Collider& other) override {
        log->push_back(gameObject().name + "<-" + other.gameObject().name + " enter");
    }
    void OnTriggerExit(Collider& other) override {
        log->push_back(gameObject().name + "<-" + other.gameObject().name + " exit");
    }
};

class BroadPhaseTest : public ::testing::Test {
  protected:
    GameObject* Box(const std::string& name, Vector3 pos, Vector3 size, bool trigger) {
        auto* go = tw.world().CreateGameObject(name);
        go->transform().SetPosition(pos);
        auto* c = go->AddComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        go->AddComponent<Listener>()->log = &log;
        return go;
    }
    GameObject* Ball(const std::string& name, Vector3 pos, bool trigger) {
        auto* go = tw.world().CreateGameObject(name);
        go->transform().SetPosition(pos);
        go->AddComponent<SphereCollider>()->isTrigger = trigger;
        go->AddComponent<Listener>()->log = &log;
        return go;
    }
    PhysicsSystem& physics() { return PhysicsSystem::Of(tw.world()); }
    std::vector<std::string> Heard() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    testing::TestWorld tw{1, 50};  // one physics step per frame
    std::vector<std::string> log;
};

// Items on and across cell edges, at negative and positive places: each is met and left
// once, in order, and no step looks at more than the few items around the mover.
TEST_F(BroadPhaseTest, AMoverMeetsEachItemOfALongRowOnceAndVisitsOnlyItsNeighbours) {
    const float cell = PhysicsSystem::kCellSize;
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i) {
        // Centres on a cell edge and in the middle of cells: boxes in one cell or in two.
        const float x = static_cast<float>(i % 3) * cell * 0.5f - cell * 0.5f;
        names.push_back("I" + std::to_string(i));
        Box(names.back(), {x, 0, -200.0f + 2.0f * static_cast<float>(i)}, {0.5f, 1, 0.5f}, true);
    }
    GameObject* mover = Box("M", {0, 0, -210}, {cell * 1.5f, 1, 0.5f}, false);
    tw.Step();
    ASSERT_TRUE(Heard().empty());
    std::size_t most = 0;
    for (float z = -204; z <= 204; z += 0.25f) {
        mover->transform().SetPosition({0, 0, z});
        tw.Step();
        ASSERT_EQ(physics().lastStep().moved, 1u);
        most = std::max(most, physics().lastStep().visited);
    }
    std::vector<std::string> expected;
    for (const std::string& n : names) {
        expected.push_back("M<-" + n + " enter");
        expected.push_back(n + "<-M enter");
        expected.push_back("M<-" + n + " exit");
        expected.push_back(n + "<-M exit");
    }
    EXPECT_EQ(Heard(), expected);
    EXPECT_LE(most, 16u) << "a step visited items far from the mover";
    EXPECT_GE(most, 2u);
}

TEST_F(BroadPhaseTest, AColliderCarriedByItsParentIsFollowed) {
    Box("S", {20, 0, 0}, {1, 1, 1}, true);
    auto* carrier = tw.world().CreateGameObject("Carrier");
    GameObject* rider = Ball("R", {0, 0, 0}, false);
    rider->transform().SetParent(&carrier->transform(), false);
    tw.Step();
    for (int x = 1; x <= 20; ++x) {
        carrier->transform().SetPosition({static_cast<float>(x), 0, 0});
        tw.Step();
    }
    EXPECT_THAT(Heard(), ::testing::ElementsAre("R<-S enter", "S<-R enter"));
    // A new parent elsewhere takes it away.
    auto* other = tw.world().CreateGameObject("Other");
    other->transform().SetPosition({-50, 0, 0});
    rider->transform().SetParent(&other->transform(), false);
    tw.Step();
    EXPECT_THAT(Heard(), ::testing::ElementsAre("R<-S exit", "S<-R exit"));
}

// Stands in for the tween facility: a pose held back moves only when it is brought up to date.
class HoldingSettler final : public Transform::Settler {
  public:
    Vector3 target;
    void Settle(Transform& t) override {
        t.SetHeldWork(0);
        t.SetLocalPosition(target);
    }
    void Forget(Transform& t) override { t.SetHeldWork(0); }
};

TEST_F(BroadPhaseTest, APoseHeldBackAboveAColliderIsBroughtUpToDateForTheStep) {
    HoldingSettler settler;
    tw.world().SetPoseSettler(&settler);
    Box("S", {10, 0, 0}, {1, 1, 1}, true);
    auto* carrier = tw.world().CreateGameObject("Carrier");
    GameObject* rider = Ball("R", {0, 0, 0}, false);
    rider->transform().SetParent(&carrier->transform(), false);
    tw.Step();
    ASSERT_TRUE(Heard().empty());
    settler.target = {10, 0, 0};
    carrier->transform().SetHeldWork(1);  // nothing is written: the pose is only held back
    tw.Step();
    EXPECT_THAT(Heard(), ::testing::ElementsAre("R<-S enter", "S<-R enter"));
    EXPECT_EQ(carrier->transform().heldWork(), 0u);
    tw.world().SetPoseSettler(nullptr);
}

TEST_F(BroadPhaseTest, ALargeColliderIsMetFromAnyCellAndMeetsAnyCell) {
    GameObject* zone = Box("Zone", {0, 0, 0}, {400, 1, 400}, true);
    GameObject* far = Ball("Far", {500, 0, 500}, false);
    GameObject* mover = Ball("M", {300, 0, 0}, false);
    tw.Step();
    ASSERT_TRUE(Heard().empty());
    mover->transform().SetPosition({150, 0, -150});
    tw.Step();
    EXPECT_THAT(Heard(), ::testing::UnorderedElementsAre("M<-Zone enter", "Zone<-M enter"));
    EXPECT_LE(physics().lastStep().visited, 2u);   // the zone, and itself in its cell
    zone->transform().SetPosition({400, 0, 400});  // now over Far, away from M
    tw.Step();
    EXPECT_THAT(Heard(), ::testing::ElementsAre("M<-Zone exit", "Zone<-M exit", "Zone<-Far enter",
                                                "Far<-Zone enter"));
    (void)far;
}

enum class Off { Deactivate, Disable, DestroyObject, DestroyCollider };

class SwitchedOffTest : public BroadPhaseTest, public ::testing::WithParamInterface<Off> {};

// Switched off, a collider leaves its cells (a mover passing is not told of it, nor does it
// look at it); its place is taken by the next collider made; switched back on, it returns.
TEST_P(SwitchedOffTest, AColliderSwitchedOffLeavesItsCells) {
    GameObject* item = Ball("Item", {0, 0, 0}, true);
    Ball("Keep", {0, 0, 0.8f}, true);
    GameObject* mover = Box("M", {0, 0, -20}, {1, 1, 1}, false);
    tw.Step();
    Heard();
    switch (GetParam()) {
        case Off::Deactivate:
            item->SetActive(false);
            break;
        case Off::Disable:
            item->GetComponent<SphereCollider>()->SetEnabled(false);
            break;
        case Off::DestroyObject:
            Object::Destroy(item);
            break;
        case Off::DestroyCollider:
            Object::Destroy(item->GetComponent<SphereCollider>());
            break;
    }
    tw.Step();
    // The freed place goes to a new collider far away, made before the mover arrives.
    Ball("New", {40, 0, 40}, true);
    mover->transform().SetPosition({0, 0, 0});
    tw.Step();
    EXPECT_THAT(Heard(), ::testing::UnorderedElementsAre("M<-Keep enter", "Keep<-M enter"));
    EXPECT_EQ(physics().lastStep().visited, 2u);  // Keep and itself
    mover->transform().SetPosition({40, 0, 40});
    tw.Step();
    EXPECT_THAT(Heard(), ::testing::UnorderedElementsAre("M<-Keep exit", "Keep<-M exit",
                                                         "M<-New enter", "New<-M enter"));
    if (GetParam() == Off::DestroyObject || GetParam() == Off::DestroyCollider) return;
    if (GetParam() == Off::Deactivate) {
        item->SetActive(true);
    } else {
        item->GetComponent<SphereCollider>()->SetEnabled(true);
    }
    mover->transform().SetPosition({0, 0, -0.3f});
    tw.Step();
    EXPECT_THAT(Heard(), ::testing::UnorderedElementsAre("M<-New exit", "New<-M exit",
                                                         "M<-Item enter", "Item<-M enter",
                                                         "Item<-Keep enter", "Keep<-Item enter"));
}

INSTANTIATE_TEST_SUITE_P(AllWays, SwitchedOffTest,
                         ::testing::Values(Off::Deactivate, Off::Disable, Off::DestroyObject,
                                           Off::DestroyCollider),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Off::Deactivate:
                                     return std::string("Deactivate");
                                 case Off::Disable:
                                     return std::string("Disable");
                                 case Off::DestroyObject:
                                     return std::string("DestroyObject");
                                 case Off::DestroyCollider:
                                     return std::string("DestroyCollider");
                             }
                             return std::string("Unknown");
                         });

// Thirty triggers on one spot touch each other (435 contacts): a step in which one of them
// moves tests only its own 29 again, and a mover beside the pile tests none.
TEST_F(BroadPhaseTest, StackedTriggersCostOnlyTheirOwnContacts) {
    constexpr int kPile = 30;
    std::vector<GameObject*> pile;
    for (int i = 0; i < kPile; ++i)
        pile.push_back(Ball("P" + std::to_string(i), {0, 0.01f * static_cast<float>(i), 0}, true));
    GameObject* mover = Box("M", {1.2f, 0, 0}, {0.2f, 0.2f, 0.2f}, false);
    tw.Step();
    ASSERT_EQ(physics().contactCount(), std::size_t(kPile * (kPile - 1) / 2));
    Heard();
    mover->transform().SetPosition({1.1f, 0, 0});  // in the pile's cell, touching none
    tw.Step();
    EXPECT_EQ(physics().lastStep().retested, 0u);
    EXPECT_TRUE(Heard().empty());
    pile[7]->transform().SetPosition({0.05f, 0.07f, 0});
    tw.Step();
    EXPECT_EQ(physics().lastStep().retested, std::size_t(kPile - 1));
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(physics().contactCount(), std::size_t(kPile * (kPile - 1) / 2));
    pile[7]->transform().SetPosition({0, 5, 0});  // off the pile: its contacts end
    tw.Step();
    EXPECT_EQ(Heard().size(), std::size_t(2 * (kPile - 1)));
    EXPECT_EQ(physics().contactCount(), std::size_t((kPile - 1) * (kPile - 2) / 2));
}

// Solid pieces falling on one spot (thrown parts) never look at each other: a solid
// collider can touch only triggers.
TEST_F(BroadPhaseTest, AMovingPileOfSolidsVisitsOnlyTriggers) {
    std::vector<GameObject*> pile;
    for (int i = 0; i < 30; ++i)
        pile.push_back(Ball("P" + std::to_string(i), {0, 0.25f * static_cast<float>(i), 0}, false));
    Ball("T", {0, -2, 0}, true);
    tw.Step();
    ASSERT_TRUE(Heard().empty());
    for (GameObject* p : pile) p->transform().Translate({0, -1.2f, 0}, Space::World);
    tw.Step();
    EXPECT_EQ(physics().lastStep().moved, pile.size());
    EXPECT_EQ(physics().lastStep().visited, pile.size()) << "each looked at the trigger only";
    EXPECT_THAT(Heard(), ::testing::ElementsAre("P0<-T enter", "T<-P0 enter"));
}

// The contacts one collider begins in one step are told in order along the axis on which
// the colliders spread the most, whatever order they were made in.
TEST_F(BroadPhaseTest, NewContactsOfOneStepAreToldAlongTheWidestAxis) {
    for (int i = 0; i < 20; ++i) Ball("Far" + std::to_string(i), {100.0f + 10.0f * i, 0, 0}, true);
    Ball("C", {0.8f, 0, 0}, true);
    Ball("A", {-0.8f, 0, 0.1f}, true);
    Ball("B", {0, 0, -0.1f}, true);
    GameObject* mover = Box("M", {0, 0, 30}, {2, 1, 1}, false);
    tw.Step();
    Heard();
    mover->transform().SetPosition({0, 0, 0});
    tw.Step();
    EXPECT_THAT(Heard(), ::testing::ElementsAre("M<-A enter", "A<-M enter", "M<-B enter",
                                                "B<-M enter", "M<-C enter", "C<-M enter"));
}

// A body put above two touching colliders carries both: their contact ends when they next
// move, and begins again once the body is gone.
TEST_F(BroadPhaseTest, ABodyAboveTwoCollidersEndsTheirContact) {
    auto* parent = tw.world().CreateGameObject("Parent");
    GameObject* a = Ball("A", {0, 0, 0}, true);
    GameObject* b = Ball("B", {0.5f, 0, 0}, true);
    a->transform().SetParent(&parent->transform());
    b->transform().SetParent(&parent->transform());
    tw.Step();
    EXPECT_THAT(Heard(), ::testing::UnorderedElementsAre("A<-B enter", "B<-A enter"));
    auto* body = parent->AddComponent<Rigidbody>();
    body->isKinematic = true;
    parent->transform().SetPosition({0, 0, 1});
    tw.Step();
    EXPECT_THAT(Heard(), ::testing::UnorderedElementsAre("A<-B exit", "B<-A exit"));
    Object::Destroy(body);
    tw.Step();
    parent->transform().SetPosition({0, 0, 2});
    tw.Step();
    EXPECT_THAT(Heard(), ::testing::UnorderedElementsAre("A<-B enter", "B<-A enter"));
}

}  // namespace
}  // namespace engine

// Rigid bodies: force modes, the explosion force's direction and fall-off, falling,
// landing and coming to rest on the ground plane; and the registered physics types.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

// Compares component by component, so a failure shows which axis is off. `what` names the table
// row, since the loops that call this run many rows through the same lines.
void ExpectNear(Vector3 a, Vector3 b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

class RigidbodyTest : public ::testing::Test {
  protected:
    // The body gets no collider and keeps its default gravity, so tests that need either a shape
    // or weightlessness set that up themselves. The game object belongs to the test world; callers
    // end it with Object::Destroy on the object, not on the returned pointer alone.
    Rigidbody* Body(Vector3 pos, float mass = 1) {
        auto* go = tw.world().CreateGameObject("Body");
        go->transform().SetPosition(pos);
        auto* b = go->AddComponent<Rigidbody>();
        b->mass = mass;
        return b;
    }
    testing::TestWorld tw{1, 50};  // one physics step per frame
};

TEST_F(RigidbodyTest, ForceModesChangeVelocityAtTheNextStep) {
    struct Case {
        ForceMode mode;
        // Force gives 10 / 2 * 0.02 = 0.1 and Acceleration leaves out the mass, 10 * 0.02 = 0.2.
        // Impulse leaves out the step, 10 / 2 = 5, and VelocityChange leaves out both.
        float expectedVx;  // mass 2, force 10 along X, step 0.02 s
    } cases[] = {{ForceMode::Force, 0.1f},
                 {ForceMode::Acceleration, 0.2f},
                 {ForceMode::Impulse, 5.0f},
                 {ForceMode::VelocityChange, 10.0f}};
    for (const auto& c : cases) {
        Rigidbody* b = Body({0, 100, 0}, 2);
        b->useGravity = false;
        b->AddForce({10, 0, 0}, c.mode);
        // AddForce only stores the push; the velocity stays zero until the step applies it.
        EXPECT_EQ(b->velocity(), Vector3::zero());
        tw.Step();
        EXPECT_NEAR(b->velocity().x, c.expectedVx, 1e-5f);
        // The step moves the body with the velocity it has just gained: 0.1 * 0.02 = 0.002 for
        // Force. Moving before the velocity update would leave it at 0.
        EXPECT_NEAR(b->position().x, c.expectedVx * 0.02f, 1e-5f);
        tw.Step();  // a force acts once
        EXPECT_NEAR(b->velocity().x, c.expectedVx, 1e-5f);
        Object::Destroy(&b->gameObject());
    }
}

TEST_F(RigidbodyTest, ExplosionPushesAwayFromTheLoweredCentreFallingOffToTheRadius) {
    const float s = 0.70710678f;
    struct Case {
        const char* name;
        Vector3 body;
        float radius, upwards;
        // Strength falls off linearly: 5 out of 10 leaves 100 * (1 - 5/10) = 50. The modifier
        // lowers the centre by 5 for the direction only, giving (5, 5, 0) normalized; the distance
        // is still taken from the real centre, or the strength would drop to about 29. With no
        // offset there is no direction, so the push goes straight up.
        Vector3 expected;  // velocity change for a force of 100
    } cases[] = {
        {"half way out", {5, 0, 0}, 10, 0, {50, 0, 0}},
        {"lifted by the modifier", {5, 0, 0}, 10, 5, {50 * s, 50 * s, 0}},
        {"at the rim", {0, 0, -10}, 10, 0, {0, 0, 0}},
        {"beyond the radius", {11, 0, 0}, 10, 0, {0, 0, 0}},
        {"no radius: full strength anywhere", {0, 0, 20}, 0, 0, {0, 0, 100}},
        {"at the centre", {0, 0, 0}, 10, 0, {0, 100, 0}},
    };
    const Vector3 centre{0, 50, 0};
    for (const auto& c : cases) {
        Rigidbody* b = Body(centre + c.body);
        // The y component is compared too, and a step of gravity would show up in it.
        b->useGravity = false;
        b->AddExplosionForce(100, centre, c.radius, c.upwards, ForceMode::VelocityChange);
        tw.Step();
        ExpectNear(b->velocity(), c.expected, 1e-3f, c.name);
        Object::Destroy(&b->gameObject());
    }
    // The default mode is a continuous force: scaled by the step and the mass.
    Rigidbody* b = Body(centre + Vector3{5, 0, 0}, 2);
    b->useGravity = false;
    b->AddExplosionForce(100, centre, 10);
    tw.Step();
    // Half strength, 50, becomes 50 * 0.02 / 2 = 0.5 along X. The zero y shows that the omitted
    // upwards modifier adds no lift.
    ExpectNear(b->velocity(), {50 * 0.02f / 2, 0, 0}, 1e-5f, "default mode");
}

TEST_F(RigidbodyTest, FallingBodiesLandAndComeToRestOnTheGround) {
    // The second height shows that the landing follows groundHeight rather than a fixed zero.
    for (float ground : {0.0f, 2.0f}) {
        PhysicsSystem::Of(tw.world()).groundHeight = ground;
        Rigidbody* b = Body({0, 5, 0});
        b->gameObject().AddComponent<SphereCollider>()->radius = 0.5f;
        b->SetVelocity({3, 0, 0});
        tw.Step();
        EXPECT_LT(b->velocity().y, 0.0f);  // gravity pulls it down
        tw.RunFor(3);
        EXPECT_NEAR(b->position().y, ground + 0.5f, 1e-4f) << "the sphere's bottom on the plane";
        // Exact zero, not a tolerance: a body at rest keeps no leftover velocity, which would
        // otherwise make it creep in the restX check below.
        EXPECT_EQ(b->velocity(), Vector3::zero());
        EXPECT_TRUE(b->IsSleeping());
        float restX = b->position().x;
        EXPECT_GT(restX, 0.5f);  // it slid before friction stopped it
        tw.RunFor(1);
        EXPECT_FLOAT_EQ(b->position().x, restX);
        // Moving it by code wakes it: it falls again.
        b->transform().SetPosition({restX, ground + 3, 0});
        tw.RunFor(2);
        EXPECT_NEAR(b->position().y, ground + 0.5f, 1e-4f);
        Object::Destroy(&b->gameObject());
        // Runs a step with the body destroyed before the next round changes the plane's height and
        // makes a new body at the same spot.
        tw.Step();
    }
}

TEST_F(RigidbodyTest, KinematicAndDisabledBodiesStayPut) {
    Rigidbody* kinematic = Body({0, 5, 0});
    kinematic->isKinematic = true;
    Rigidbody* disabled = Body({3, 5, 0});
    disabled->SetEnabled(false);
    tw.RunFor(1);
    EXPECT_EQ(kinematic->position(), (Vector3{0, 5, 0}));
    EXPECT_EQ(disabled->position(), (Vector3{3, 5, 0}));
    // The kinematic body is still counted though it does not fall; the disabled one is not.
    EXPECT_EQ(PhysicsSystem::Of(tw.world()).bodyCount(), 1u);
}

TEST(PhysicsTypesTest, RegisteredWithTheirAuthoredFields) {
    RegisterPhysicsTypes();
    struct Case {
        const char* type;
        std::vector<std::string> fields;
    } cases[] = {
        {"engine.BoxCollider", {"isTrigger", "center", "size"}},
        {"engine.SphereCollider", {"isTrigger", "center", "radius"}},
        {"engine.CapsuleCollider", {"isTrigger", "center", "radius", "height", "direction"}},
        {"engine.MeshCollider", {"isTrigger", "sharedMesh", "boundsCenter", "boundsSize"}},
        {"engine.Rigidbody", {"mass", "drag", "useGravity", "isKinematic", "velocity"}},
    };
    for (const auto& c : cases) {
        const TypeInfo* t = TypeRegistry::Find(c.type);
        ASSERT_NE(t, nullptr) << c.type;
        ASSERT_TRUE(t->create) << c.type;
        // Checks only that each listed field is present; further fields on a type would pass.
        for (const auto& f : c.fields) EXPECT_NE(t->Field(f), nullptr) << c.type << "." << f;
    }
    const TypeInfo* box = TypeRegistry::Find("engine.BoxCollider");
    auto obj = box->create();
    // Fields are written through the registry from Json, an array of three filling x, y and z in
    // order. The cast below then reads the same object as a BoxCollider, proving that create built
    // the real type and the setters reached its members.
    box->Field("size")->set(obj.get(), Json::array({2, 3, 4}), nullptr);
    box->Field("isTrigger")->set(obj.get(), true, nullptr);
    auto* c = dynamic_cast<BoxCollider*>(obj.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->size, (Vector3{2, 3, 4}));
    EXPECT_TRUE(c->isTrigger);
    ASSERT_NE(TypeRegistry::Find("engine.Collider"), nullptr);
}

}  // namespace
}  // namespace engine

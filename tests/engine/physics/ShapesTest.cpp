// Exact overlap of collider shapes, including the cases where the bounding boxes touch
// but the shapes do not, and the effect of scale and rotation.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

// Places two colliders in a test world and asks whether their world shapes overlap, using
// distances chosen just inside or just outside contact. Builder functions describe a collider
// without creating it, so a table row can hold two shapes, two placements and the expected answer;
// the loop then makes the objects, places them and attaches the colliders. The segment distance
// functions are tested separately on plain coordinates.
struct Placement {
    // The defaults let a row write {} for an unmoved object and {{1, 0, 0}} for a position alone,
    // with no turn and scale one.
    Placement(Vector3 p = {}, Vector3 e = {}, Vector3 s = Vector3::one())
        : position(p), euler(e), scale(s) {}
    Vector3 position, euler, scale;
};

using Build = std::function<Collider*(GameObject&)>;

// The values are captured by copy, since the builder runs long after this call has returned.
Build Box(Vector3 size, Vector3 center = {}) {
    return [=](GameObject& go) {
        auto* c = go.AddComponent<BoxCollider>();
        c->size = size;
        c->center = center;
        return c;
    };
}
Build Sphere(float r) {
    return [=](GameObject& go) {
        auto* c = go.AddComponent<SphereCollider>();
        c->radius = r;
        return c;
    };
}
// The height includes the round caps, and dir picks the local axis: 0 for X, 1 for Y, 2 for Z.
// Capsule(0.5, 2, 1) thus ends at y = 1 and touches a sphere of radius 0.5 centred at 1.5, which
// the rows at 1.45 and 1.55 straddle.
Build Capsule(float r, float h, int dir) {
    return [=](GameObject& go) {
        auto* c = go.AddComponent<CapsuleCollider>();
        c->radius = r;
        c->height = h;
        c->direction = dir;
        return c;
    };
}
// Bounds are given directly, and the rows expect the collider to behave as that box.
Build Mesh(Vector3 center, Vector3 size) {
    return [=](GameObject& go) {
        auto* c = go.AddComponent<MeshCollider>();
        c->SetBounds(Bounds(center, size));
        return c;
    };
}

struct OverlapCase {
    const char* name;
    Build a;
    Placement pa;
    Build b;
    Placement pb;
    bool overlap;
};

TEST(ShapesTest, CollidersOverlapExactly) {
    // The turned boxes have centres 1.414 apart along a face normal, more than 0.5 + 0.5, though
    // their bounds overlap. The corner case reaches 0.5 + 0.707 = 1.207, just past 1.2. The Z
    // capsule at (0.7, 0.7) is 0.283 from the box edge, between the radii 0.25 and 0.3. The
    // slanted capsule's axis passes 0.067 from the corner, between 0.05 and 0.1.
    const OverlapCase cases[] = {
        {"spheres touching", Sphere(0.5f), {}, Sphere(0.5f), {{1.0f, 0, 0}}, true},
        {"spheres apart", Sphere(0.5f), {}, Sphere(0.5f), {{1.01f, 0, 0}}, false},
        {"scaled sphere reaches",
         Sphere(0.5f),
         {{}, {}, {2, 1, 1}},
         Sphere(0.5f),
         {{1.4f, 0, 0}},
         true},
        {"boxes side by side", Box({1, 1, 1}), {}, Box({1, 1, 1}), {{1.0f, 0, 0}}, true},
        {"turned boxes whose bounds overlap",
         Box({1, 1, 1}),
         {{}, {0, 45, 0}},
         Box({1, 1, 1}),
         {{1.0f, 0, 1.0f}, {0, 45, 0}},
         false},
        {"turned box corner into a box",
         Box({1, 1, 1}),
         {},
         Box({1, 1, 1}),
         {{1.2f, 0, 0}, {0, 45, 0}},
         true},
        {"box centre offset", Box({1, 1, 1}, {2, 0, 0}), {}, Sphere(0.2f), {{2.6f, 0, 0}}, true},
        {"sphere off a turned box face",
         Box({1, 1, 1}),
         {{}, {0, 45, 0}},
         Sphere(0.1f),
         {{0.6f, 0, 0.6f}},
         false},
        {"sphere at a box corner", Box({1, 1, 1}), {}, Sphere(0.2f), {{0.6f, 0.6f, 0.6f}}, true},
        {"capsule passes a box edge",
         Box({1, 1, 1}),
         {},
         Capsule(0.25f, 4, 2),
         {{0.7f, 0.7f, 0}},
         false},
        {"fatter capsule grazes the edge",
         Box({1, 1, 1}),
         {},
         Capsule(0.3f, 4, 2),
         {{0.7f, 0.7f, 0}},
         true},
        {"slanted capsule through a box",
         Box({1, 1, 1}),
         {},
         Capsule(0.1f, 6, 1),
         {{0, 0, 0}, {0, 0, 60}},
         true},
        {"slanted capsule grazes a box corner",
         Box({1, 1, 1}),
         {},
         Capsule(0.1f, 6, 1),
         {{1.5f, 0, 0}, {0, 0, 60}},
         true},
        {"slanted capsule misses a box corner",
         Box({1, 1, 1}),
         {},
         Capsule(0.05f, 6, 1),
         {{1.5f, 0, 0}, {0, 0, 60}},
         false},
        {"capsule above a box", Box({1, 1, 1}), {}, Capsule(0.25f, 3, 0), {{0, 0.8f, 0}}, false},
        {"capsule resting on a box",
         Box({1, 1, 1}),
         {},
         Capsule(0.25f, 3, 0),
         {{0, 0.7f, 0}},
         true},
        {"crossed capsules apart",
         Capsule(0.4f, 4, 0),
         {},
         Capsule(0.4f, 4, 2),
         {{0, 0.9f, 0}},
         false},
        {"crossed capsules overlapping",
         Capsule(0.45f, 4, 0),
         {},
         Capsule(0.45f, 4, 2),
         {{0, 0.89f, 0}},
         true},
        {"capsule end cap misses a sphere",
         Capsule(0.5f, 2, 1),
         {},
         Sphere(0.5f),
         {{0, 1.55f, 0}},
         false},
        {"capsule end cap meets a sphere",
         Capsule(0.5f, 2, 1),
         {},
         Sphere(0.5f),
         {{0, 1.45f, 0}},
         true},
        {"mesh bounds", Mesh({0, 1, 0}, {2, 2, 2}), {}, Sphere(0.5f), {{0, 2.4f, 0}}, true},
        {"mesh bounds scaled",
         Mesh({0, 1, 0}, {2, 2, 2}),
         {{}, {}, {1, 0.5f, 1}},
         Sphere(0.5f),
         {{0, 1.6f, 0}},
         false},
    };
    testing::TestWorld tw;
    for (const auto& c : cases) {
        auto* ga = tw.world().CreateGameObject("A");
        auto* gb = tw.world().CreateGameObject("B");
        ga->transform().SetPosition(c.pa.position);
        ga->transform().SetEulerAngles(c.pa.euler);
        ga->transform().SetLocalScale(c.pa.scale);
        gb->transform().SetPosition(c.pb.position);
        gb->transform().SetEulerAngles(c.pb.euler);
        gb->transform().SetLocalScale(c.pb.scale);
        // Colliders are attached after the transforms are set, so the world shapes below reflect
        // the final position, turn and scale.
        Collider* a = c.a(*ga);
        Collider* b = c.b(*gb);
        EXPECT_EQ(Overlaps(a->worldShape(), b->worldShape()), c.overlap) << c.name;
        // Swapping the arguments must not change the answer, whichever order the two shape kinds
        // arrive in.
        EXPECT_EQ(Overlaps(b->worldShape(), a->worldShape()), c.overlap) << c.name << " (swapped)";
        // Overlapping shapes must have intersecting bounds, or a test on bounds would discard a
        // real contact. The reverse does not hold, as the turned boxes show, so it is not checked.
        if (c.overlap) {
            EXPECT_TRUE(a->bounds().Intersects(b->bounds())) << c.name;
        }
        Object::Destroy(ga);
        Object::Destroy(gb);
        tw.Step();
    }
}

TEST(ShapesTest, SegmentDistances) {
    // Parallel, crossing and end-to-end segments.
    EXPECT_NEAR(SegmentSegmentDistanceSq({0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}), 1.0f, 1e-6f);
    // These cross at right angles, 2 apart in z; the functions return squared distances, hence 4.
    EXPECT_NEAR(SegmentSegmentDistanceSq({-1, 0, 0}, {1, 0, 0}, {0, -1, 2}, {0, 1, 2}), 4.0f,
                1e-6f);
    // On one line the gap runs from 1 to 3, again 2 squared.
    EXPECT_NEAR(SegmentSegmentDistanceSq({0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}), 4.0f, 1e-6f);
    // The last argument is the full size, so the box spans -1 to 1 on each axis.
    WorldShape box = WorldShape::Box(Matrix4x4::identity(), {}, {2, 2, 2});
    EXPECT_NEAR(SegmentBoxDistanceSq({3, -5, 0}, {3, 5, 0}, box), 4.0f, 1e-4f);
    // The nearest point is the segment's middle (2.5, 2.5), which is 1.5 away from the corner (1,
    // 1) on both axes: 2.25 + 2.25 = 4.5. Checking only the ends would give 5.
    EXPECT_NEAR(SegmentBoxDistanceSq({2, 3, 0}, {3, 2, 0}, box), 4.5f, 1e-3f);
    // A segment passing through the box has both ends outside it, yet the distance must be exactly
    // zero.
    EXPECT_EQ(SegmentBoxDistanceSq({-5, 0.5f, 0}, {5, 0.5f, 0}, box), 0.0f);
}

}  // namespace
}  // namespace engine

// What rides on a spline: the follower, the positioner and the extruded mesh.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplineMesh.h"
#include "engine/spline/SplinePositioner.h"
#include "tests/engine/spline/SplinePaths.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class SplineUsersTest : public ::testing::Test {
  protected:
    SplineUsersTest() { path->SetPoints(testing::Staircase()); }

    SplineFollower* MakeFollower(float speed) {
        auto* f = tw.world().CreateGameObject("Rig")->AddComponent<SplineFollower>();
        f->spline = path;
        f->followSpeed = speed;
        f->follow = true;
        f->onEndReached.AddListener([this] { ++arrivals; });
        return f;
    }

    testing::TestWorld tw{1, 30};
    SplineComputer* path = tw.world().CreateGameObject("Path")->AddComponent<SplineComputer>();
    int arrivals = 0;
};

TEST_F(SplineUsersTest, FollowerCoversItsSpeedInArcLengthThroughCorners) {
    SplineFollower* f = MakeFollower(10.0f);
    Vector3 last = f->transform().position();
    double travelled = 0;
    for (int frame = 1; frame <= 150; ++frame) {  // 5 seconds, both corners included
        tw.Step();
        Vector3 p = f->transform().position();
        travelled += Vector3::Distance(last, p);
        last = p;
        EXPECT_NEAR(path->DistanceAt(f->GetPercent()), 10.0 * frame / 30.0, 1e-3);
    }
    EXPECT_NEAR(travelled, 50.0, 0.05);  // measured along the object's actual track
    // Placed on the path and turned along it.
    SplineSample s = path->Evaluate(f->GetPercent());
    ExpectNear(f->transform().position(), s.position, 1e-4f);
    ExpectNear(f->transform().forward(), s.forward, 1e-4f);
    ExpectNear(f->transform().up(), Vector3::up(), 1e-4f);
    EXPECT_EQ(arrivals, 0);
}

TEST_F(SplineUsersTest, FollowerRaisesItsEndEventOncePerArrival) {
    SplineFollower* f = MakeFollower(40.0f);
    const double seconds = path->CalculateLength() / 40.0;
    tw.RunFor(seconds - 0.05);
    EXPECT_EQ(arrivals, 0);
    tw.RunFor(0.1);
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(f->GetPercent(), 1.0);
    ExpectNear(f->transform().position(), {80, 0, 112}, 1e-3f);
    tw.RunFor(2);
    EXPECT_EQ(arrivals, 1);  // resting at the end is not a new arrival

    // A second path, as the final walk: a new spline, back to the start, faster.
    auto* final = tw.world().CreateGameObject("Final")->AddComponent<SplineComputer>();
    final->type = SplineType::Linear;
    final->SetPoints({SplinePoint({80, 0, 112}), SplinePoint({80, 0, 130})});
    f->SetSpline(final);
    EXPECT_EQ(f->GetPercent(), 1.0) << "the percent stays until it is set";
    f->SetPercent(0);
    f->followSpeed = 18;
    ExpectNear(f->transform().position(), {80, 0, 112}, 1e-4f);
    tw.RunFor(0.5);
    ExpectNear(f->transform().position(), {80, 0, 121}, 1e-3f);
    tw.RunFor(0.6);
    EXPECT_EQ(arrivals, 2);
}

TEST_F(SplineUsersTest, FollowerSwitchedOffStaysButIsStillPlaced) {
    SplineFollower* f = nullptr;
    {
        WorldBatch authored(tw.world());  // fields set before Awake, as content does
        f = tw.world().CreateGameObject("Rig")->AddComponent<SplineFollower>();
        f->spline = path;
        f->followSpeed = 10;
        f->startPercent = 0.25;
        f->onEndReached.AddListener([this] { ++arrivals; });
    }
    tw.RunFor(1);  // not switched on: it stays where it was authored
    EXPECT_EQ(f->GetPercent(), 0.25);
    f->transform().SetPosition({100, 100, 100});  // something else moved it
    tw.Step();
    ExpectNear(f->transform().position(), path->EvaluatePosition(0.25), 1e-4f);
    f->SetPercent(1.0);
    tw.RunFor(1);
    EXPECT_EQ(arrivals, 0);  // put at the end, not arrived there
    f->follow = true;
    f->followSpeed = 0;
    tw.RunFor(1);
    EXPECT_EQ(arrivals, 0);
    f->SetPercent(0.99);
    f->followSpeed = 10;
    tw.RunFor(1);
    EXPECT_EQ(arrivals, 1);
}

// A follower standing still is placed again only when something it reads has changed: its
// path, its percent, its own pose or a pose above it.
TEST_F(SplineUsersTest, AStillFollowerIsPlacedAgainWhenWhatItReadsChanges) {
    auto* holder = tw.world().CreateGameObject("Holder");
    SplineFollower* f = nullptr;
    {
        WorldBatch authored(tw.world());
        f = tw.world()
                .CreateGameObject("Rig", &holder->transform())
                ->AddComponent<SplineFollower>();
        f->spline = path;
        f->startPercent = 0.5;
    }
    tw.Step(2);
    ExpectNear(f->transform().position(), path->EvaluatePosition(0.5), 1e-4f);
    path->SetPoints({SplinePoint({0, 0, 0}), SplinePoint({0, 0, 100})});
    tw.Step();
    ExpectNear(f->transform().position(), {0, 0, 50}, 1e-3f);
    holder->transform().SetPosition({7, 0, 0});  // the holder carries it off the path
    tw.Step();
    ExpectNear(f->transform().position(), {0, 0, 50}, 1e-3f);
    f->transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
    tw.Step();
    ExpectNear(f->transform().forward(), {0, 0, 1}, 1e-4f);
    auto* other = tw.world().CreateGameObject("Other")->AddComponent<SplineComputer>();
    other->SetPoints({SplinePoint({0, 5, 0}), SplinePoint({100, 5, 0})});
    f->SetSpline(other);
    tw.Step();
    ExpectNear(f->transform().position(), {50, 5, 0}, 1e-3f);
}

TEST_F(SplineUsersTest, PositionerPlacesAtADistanceAlignedAndFollowsChanges) {
    auto* item = tw.world().CreateGameObject("Item");
    auto* child = tw.world().CreateGameObject("Model", &item->transform());
    child->transform().SetLocalPosition({3, 0, 0});
    auto* pos = item->AddComponent<SplinePositioner>();
    pos->SetSpline(path);
    pos->SetDistance(70.0);
    SplineSample s = path->EvaluateAtDistance(70.0);
    ExpectNear(item->transform().position(), s.position, 1e-4f);
    ExpectNear(item->transform().forward(), s.forward, 1e-4f);
    // Its children sit sideways from the centre line, along the path's right.
    ExpectNear(child->transform().position(), s.position + s.right() * 3.0f, 1e-4f);

    path->SetPoints({SplinePoint({0, 0, 0}), SplinePoint({0, 0, 100})});
    tw.Step();
    ExpectNear(item->transform().position(), {0, 0, 70}, 1e-3f);
    // A distance written into the field is taken when the engine is told of the edit.
    pos->distance = 20;
    tw.world().SendValidate(*pos);
    ExpectNear(item->transform().position(), {0, 0, 20}, 1e-3f);
    // Switched off, it stays; switched on again, it catches up with the path.
    pos->SetEnabled(false);
    path->SetPoints({SplinePoint({0, 0, 0}), SplinePoint({50, 0, 0})});
    tw.Step();
    ExpectNear(item->transform().position(), {0, 0, 20}, 1e-3f);
    pos->SetEnabled(true);
    tw.Step();
    ExpectNear(item->transform().position(), {20, 0, 0}, 1e-3f);
}

// While its path stands still a positioner is not visited at all: the frame's cost does not
// grow with the number of items standing on it.
TEST_F(SplineUsersTest, PositionersOnAStillPathAreNotVisited) {
    std::vector<SplinePositioner*> all;
    for (int i = 0; i < 50; ++i) {
        auto* item = tw.world().CreateGameObject("Item");
        auto* pos = item->AddComponent<SplinePositioner>();
        pos->SetSpline(path);
        pos->SetDistance(i);
        all.push_back(pos);
    }
    tw.Step();  // the newly enabled ones are looked over once
    auto& system = SplinePositionerSystem::Of(tw.world());
    EXPECT_EQ(system.visitedLastFrame(), 50u);
    tw.Step(3);
    EXPECT_EQ(system.visitedLastFrame(), 0u);
    path->SetPoints({SplinePoint({0, 0, 0}), SplinePoint({0, 0, 100})});
    tw.Step();
    EXPECT_EQ(system.visitedLastFrame(), 50u);
    for (int i = 0; i < 50; i += 7)
        ExpectNear(all[i]->transform().position(), {0, 0, static_cast<float>(i)}, 1e-3f);
    tw.Step();
    EXPECT_EQ(system.visitedLastFrame(), 0u);
}

TEST_F(SplineUsersTest, ExtrudedMeshRepeatsItsPieceAlongThePath) {
    path->type = SplineType::Linear;
    path->SetPoints({SplinePoint({0, 0, 0}), SplinePoint({0, 0, 30})});
    auto* road = path->gameObject().AddComponent<SplineMesh>();
    auto* filter = path->gameObject().AddComponent<MeshFilter>();
    auto piece = Mesh::Plane(6.0f, 2.0f, 1);  // 2 x 2 vertices, one quad
    road->GetChannel(0).mesh = piece.get();
    road->GetChannel(0).count = 3;

    const Mesh& m = road->mesh();
    ASSERT_EQ(m.vertexCount(), 3 * piece->vertexCount());
    EXPECT_EQ(m.triangles().size(), 3 * piece->triangles().size());
    ExpectNear(m.bounds().min(), {-3, 0, 0}, 1e-4f);
    ExpectNear(m.bounds().max(), {3, 0, 30}, 1e-4f);
    for (Vector3 n : m.normals()) ExpectNear(n, Vector3::up(), 1e-4f);
    tw.Step();
    EXPECT_EQ(filter->sharedMesh.get(), &m);

    // The generator sets the count; the spline grows; the mesh follows on its own.
    road->GetChannel(0).count = 6;
    path->SetPoint(2, SplinePoint({30, 0, 30}));
    tw.Step();
    EXPECT_EQ(m.vertexCount(), 6 * piece->vertexCount());
    ExpectNear(m.bounds().max(), {30, 0, 33}, 1e-3f);  // heading +X, the right side is -Z
    // Size scales the cross-section.
    path->SetPointSize(0, 2.0f);
    path->SetPointSize(1, 2.0f);
    path->SetPointSize(2, 2.0f);
    tw.Step();
    ExpectNear(m.bounds().min(), {-6, 0, 0}, 1e-3f);

    // Nothing to extrude: no piece, or no path.
    road->GetChannel(0).mesh = nullptr;
    tw.Step();
    EXPECT_EQ(m.vertexCount(), 0);
}

// The road of a level of `corners` corners, as the level generator lays it: straights of
// four points, corners swerving to +X and back, some points wider than others.
std::vector<SplinePoint> LevelPath(int corners) {
    std::vector<SplinePoint> pts{SplinePoint({0, 0, 0})};
    Vector3 pos, dir = Vector3::forward();
    for (int c = 0; c <= corners; ++c) {
        for (int i = 0; i < 4; ++i) {
            pos += dir * 8.0f;
            pts.emplace_back(pos, 1.0f + 0.25f * static_cast<float>(i % 2));
        }
        if (c == corners) break;
        pos += dir * 24.0f;
        pts.emplace_back(pos);
        dir = c % 2 == 0 ? Vector3::right() : Vector3::forward();
        pos += dir * 24.0f;
        pts.emplace_back(pos);
    }
    return pts;
}

// Every bit of a mesh's geometry and bounds, folded into one number.
std::uint64_t Fingerprint(const Mesh& m) {
    std::uint64_t h = 1469598103934665603ull;
    auto fold = [&h](const void* data, std::size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    fold(m.vertices().data(), m.vertices().size() * sizeof(Vector3));
    fold(m.normals().data(), m.normals().size() * sizeof(Vector3));
    fold(m.uv().data(), m.uv().size() * sizeof(Vector2));
    fold(m.triangles().data(), m.triangles().size() * sizeof(std::uint32_t));
    const Bounds b = m.bounds();
    fold(&b, sizeof b);
    return h;
}

// The road is drawn, collided with and compared between builds: its geometry must come out
// the same to the bit however it is computed. A moved and turned road object, a second
// channel whose piece (a box) has no rows across the path and six normals, and a scaled one.
TEST_F(SplineUsersTest, ExtrudedRoadKeepsEveryBitAtEveryPathLength) {
    struct Case {
        int corners;
        std::uint64_t fingerprint;
    };
    const Case cases[] = {{4, 3497346172530424991ull},
                          {8, 7676105399439602247ull},
                          {12, 13850823915363795232ull},
                          {16, 151775924962480665ull}};
    auto road = Mesh::Plane(9.0f, 1.0f, 10);
    auto box = Mesh::Box({1.0f, 0.5f, 2.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corners);
        path->SetPoints(LevelPath(c.corners));
        path->transform().SetPositionAndRotation({3.5f, -0.25f, 7.0f},
                                                 Quaternion::Euler(0.0f, 30.0f, 0.0f));
        auto* mesh = path->GetComponent<SplineMesh>();
        if (!mesh) mesh = path->gameObject().AddComponent<SplineMesh>();
        mesh->GetChannel(0).mesh = road.get();
        mesh->GetChannel(0).count = 4 * c.corners + 3;
        mesh->GetChannel(1).mesh = box.get();
        mesh->GetChannel(1).count = c.corners;
        mesh->GetChannel(1).scale = {1.5f, 0.75f};
        const Mesh& m = mesh->mesh();
        ASSERT_EQ(m.vertexCount(),
                  (4 * c.corners + 3) * road->vertexCount() + c.corners * box->vertexCount());
        EXPECT_EQ(Fingerprint(m), c.fingerprint);
    }
}

}  // namespace
}  // namespace engine

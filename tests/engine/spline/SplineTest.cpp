// The spline component: points, interpolation kinds, length and evaluation by fraction
// and by distance, local space, and authoring through the type registry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "engine/spline/SplineComputer.h"
#include "engine/spline/SplineTypes.h"
#include "tests/engine/spline/SplinePaths.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

// Checks that a spline gives the right position, direction and length however it is asked. Points
// go in through SetPoints or SetPoint, in world coordinates, and come out by percent, which gives
// the stretch between two neighbouring points an equal share, or by distance, which is converted
// to a percent first. Several tests repeat their checks for Linear, CatmullRom and Bezier on the
// same points. Others cover too few points, repeated points, out-of-range indices, local space and
// authoring through the registry. The version number, which must change when points or the object
// move, is checked along the way.
void ExpectNear(Vector3 a, Vector3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Labels the traces, so that a failure inside a loop over kinds shows which one was active.
const char* Name(SplineType t) {
    switch (t) {
        case SplineType::Linear:
            return "Linear";
        case SplineType::CatmullRom:
            return "CatmullRom";
        case SplineType::Bezier:
            return "Bezier";
    }
    // Reached only by a value outside the listed kinds. With no default case, a compiler can warn
    // when a new kind is not handled.
    return "?";
}

// Loops over kinds read this list, so a new kind is tested only once it is added here.
constexpr SplineType kTypes[] = {SplineType::Linear, SplineType::CatmullRom, SplineType::Bezier};

class SplineTest : public ::testing::Test {
  protected:
    testing::TestWorld tw{1, 30};
    // Created from tw, so tw must stay declared above it: members are initialised in the order of
    // their declaration.
    SplineComputer* spline = tw.world().CreateGameObject("Path")->AddComponent<SplineComputer>();
};

// SetPosition moves both handles by the same offset as the point, which keeps the shape of the
// curve around it.
TEST(SplinePointTest, FreshPointIsZeroAndMovingItCarriesTheHandles) {
    SplinePoint p;
    EXPECT_EQ(p.type, SplinePointType::Smooth);
    EXPECT_EQ(p.color, Color(0, 0, 0, 0));
    EXPECT_EQ(p.normal, Vector3::zero());
    EXPECT_EQ(p.size, 0.0f);
    p.SetPosition({3, 0, 4});
    EXPECT_EQ(p.tangent, Vector3(3, 0, 4));
    EXPECT_EQ(p.tangent2, Vector3(3, 0, 4));
    p.tangent2 = {3, 0, 6};
    p.SetPosition({4, 1, 4});
    EXPECT_EQ(p.tangent, Vector3(4, 1, 4));
    // The point moved by (1, 1, 0), so the handle at (3, 0, 6) ends at (4, 1, 6), still 2 units
    // ahead of it.
    EXPECT_EQ(p.tangent2, Vector3(4, 1, 6));
}

TEST_F(SplineTest, StraightSplineHasItsLengthAndEvenDistancesInEveryKind) {
    for (SplineType type : kTypes) {
        SCOPED_TRACE(Name(type));
        spline->type = type;
        spline->SetPoints(testing::Straight());
        EXPECT_NEAR(spline->CalculateLength(), 30.0, 1e-3);
        // The gaps are 10 and 20 long but each takes half of the percent range, so percent and
        // distance do not run evenly together. On the linear spline, distance 22.5 is 12.5 into
        // the second gap: 0.5 + 0.5 x 12.5 / 20 = 0.8125.
        for (float d : {0.0f, 5.0f, 10.0f, 22.5f, 30.0f}) {
            SplineSample s = spline->EvaluateAtDistance(d);
            ExpectNear(s.position, {0, 0, d}, 0.02f);
            ExpectNear(s.forward, Vector3::forward(), 1e-4f);
            ExpectNear(s.up, Vector3::up(), 1e-4f);
            ExpectNear(s.right(), Vector3::right(), 1e-4f);
            // DistanceAt has to undo the conversion that EvaluateAtDistance made.
            EXPECT_NEAR(spline->DistanceAt(s.percent), d, 1e-4);
        }
        // Beyond the ends a distance is clamped.
        ExpectNear(spline->EvaluateAtDistance(-5).position, {0, 0, 0}, 1e-5f);
        ExpectNear(spline->EvaluateAtDistance(99).position, {0, 0, 30}, 1e-5f);
    }
}

TEST_F(SplineTest, EveryKindPassesThroughItsPointsAndLinearLengthIsThePolyline) {
    auto pts = testing::Staircase();
    double polyline = 0;
    for (std::size_t i = 1; i < pts.size(); ++i)
        polyline += Vector3::Distance(pts[i - 1].position, pts[i].position);
    for (SplineType type : kTypes) {
        SCOPED_TRACE(Name(type));
        spline->type = type;
        spline->SetPoints(pts);
        // Point i lies at i / (count - 1) whatever the spacing. The staircase has 17 points, so
        // each stretch takes 1/16 of the range.
        for (std::size_t i = 0; i < pts.size(); ++i)
            ExpectNear(spline->EvaluatePosition(double(i) / (pts.size() - 1)), pts[i].position,
                       1e-3f);
        // Only the linear kind must match the sum of straight gaps, here 3 x 32 + 2 x 48 = 192;
        // the curved kinds may bow between points and differ.
        if (type == SplineType::Linear) {
            EXPECT_NEAR(spline->CalculateLength(), polyline, 1e-3);
        }
    }
}

TEST_F(SplineTest, SmoothCornerTurnsTheFrameAndKeepsItSquare) {
    spline->SetPoints(testing::Staircase());
    double length = spline->CalculateLength();
    // Samples are spaced evenly by distance, so corners and straights are covered alike, both ends
    // included.
    for (int i = 0; i <= 200; ++i) {
        SplineSample s = spline->EvaluateAtDistance(length * i / 200);
        EXPECT_NEAR(s.forward.magnitude(), 1.0f, 1e-4f);
        EXPECT_NEAR(Vector3::Dot(s.forward, s.up), 0.0f, 1e-4f);
        EXPECT_NEAR(s.position.y, 0.0f, 1e-4f);  // a flat path stays flat
        ExpectNear(s.up, Vector3::up(), 1e-4f);
    }
    // Halfway (point 8 of 17) the path runs along the swerve to +X.
    ExpectNear(spline->Evaluate(0.5).forward, Vector3::right(), 0.05f);
}

TEST_F(SplineTest, SettingPointsOneByOneGrowsTheSpline) {
    spline->SetPoints({});
    EXPECT_EQ(spline->pointCount(), 0);
    SplinePoint p;
    p.SetPosition({0, 0, 8});
    // Setting index 2 on an empty spline makes it 3 points long.
    spline->SetPoint(2, p);
    ASSERT_EQ(spline->pointCount(), 3);
    EXPECT_EQ(spline->GetPoint(0), SplinePoint());  // the new points in between are fresh
    EXPECT_EQ(spline->GetPoint(2).position, Vector3(0, 0, 8));
    spline->SetPointSize(2, 1.0f);
    EXPECT_EQ(spline->GetPoint(2).size, 1.0f);
    auto v = spline->version();
    // Point 1 now coincides with point 2. The change must still raise a new version, and the
    // length stays 8 + 0 = 8.
    spline->SetPoint(1, p);
    EXPECT_NE(spline->version(), v);
    EXPECT_NEAR(spline->CalculateLength(), 8.0, 1e-3);

    spline->SetPoint(-1, p);
    // Index 3 is one past the end. SetPoint would grow the spline there, but SetPointSize only
    // edits existing points and logs an error.
    spline->SetPointSize(3, 1.0f);
    EXPECT_EQ(spline->pointCount(), 3);
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "Spline point -1 is out of range"));
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "Spline point 3 is out of range"));
}

TEST_F(SplineTest, FewerThanTwoPointsEvaluateWithoutLength) {
    spline->transform().SetPosition({1, 2, 3});
    EXPECT_EQ(spline->CalculateLength(), 0.0);
    // With no points at all, the object's own position is the answer.
    EXPECT_EQ(spline->Evaluate(0.5).position, Vector3(1, 2, 3));
    spline->SetPoint(0, SplinePoint({4, 0, 0}));
    EXPECT_EQ(spline->CalculateLength(), 0.0);
    // A single point has no length to travel along, so distance 3 still gives that point, and
    // Travel stays at the percent it started from.
    EXPECT_EQ(spline->EvaluateAtDistance(3).position, Vector3(4, 0, 0));
    EXPECT_EQ(spline->Travel(0.0, 5.0), 0.0);
}

// A generated path with straights of length 0 or less repeats points or turns back on
// itself; every look-up must stay finite in every kind.
TEST_F(SplineTest, CoincidentAndBackwardPointsKeepLookUpsFinite) {
    // In turn: points repeated at the start and end, a path that doubles back on itself, and three
    // points in one place.
    const std::vector<std::vector<SplinePoint>> paths = {
        {SplinePoint({0, 0, 0}), SplinePoint({0, 0, 0}), SplinePoint({0, 0, 0}),
         SplinePoint({0, 0, 24}), SplinePoint({24, 0, 24}), SplinePoint({24, 0, 24})},
        {SplinePoint({0, 0, 0}), SplinePoint({0, 0, -8}), SplinePoint({0, 0, 16}),
         SplinePoint({-8, 0, 16}), SplinePoint({16, 0, 16})},
        {SplinePoint({2, 0, 2}), SplinePoint({2, 0, 2}), SplinePoint({2, 0, 2})},
    };
    for (SplineType type : kTypes) {
        for (std::size_t k = 0; k < paths.size(); ++k) {
            SCOPED_TRACE(std::string(Name(type)) + ", path " + std::to_string(k));
            spline->type = type;
            spline->SetPoints(paths[k]);
            const double length = spline->CalculateLength();
            ASSERT_TRUE(std::isfinite(length));
            // The first two paths cover some ground; the third has all its points in one spot and
            // must measure exactly 0.
            EXPECT_EQ(length > 0.0, k < 2);
            // Runs from 1 before the start to 1 past the end, so clamping is covered too. The path
            // without length is still sampled from -1 to 1.
            for (double d = -1.0; d <= length + 1.0; d += 0.25) {
                const double percent = spline->PercentAtDistance(d);
                ASSERT_TRUE(std::isfinite(percent) && percent >= 0.0 && percent <= 1.0) << d;
                ASSERT_TRUE(std::isfinite(spline->DistanceAt(percent))) << d;
                const SplineSample s = spline->Evaluate(percent);
                for (const Vector3& v : {s.position, s.forward, s.up})
                    ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z))
                        << d;
                // Where points coincide their difference is zero and gives no direction, yet the
                // frame must still have a unit forward.
                EXPECT_NEAR(s.forward.magnitude(), 1.0f, 1e-4f) << d;
            }
            ASSERT_TRUE(std::isfinite(spline->Travel(0.3, 5.0)));
        }
    }
}

TEST_F(SplineTest, LocalPointsFollowTheirObject) {
    spline->space = SplineSpace::Local;
    spline->transform().SetPosition({5, 0, 0});
    spline->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    // Space and transform are set first because SetPoints converts with the transform of that
    // moment; setting them afterwards would shift the points.
    spline->SetPoints({SplinePoint({5, 0, 0}), SplinePoint({15, 0, 0})});  // given in world
    // The offset from the object is 15 - 5 = 10 along world X. A quarter turn about y carries
    // local +Z to world +X, so it is stored as z = 10.
    EXPECT_NEAR(spline->GetPoints()[1].position.z, 10.0f, 1e-5f);  // stored relative to the object
    ExpectNear(spline->EvaluatePosition(1), {15, 0, 0}, 1e-4f);
    auto v = spline->version();
    spline->transform().SetPosition({5, 0, 7});
    // No point was edited, but the world path moved by 7 along z, so anything cached by version
    // has to be refreshed.
    EXPECT_NE(spline->version(), v);
    ExpectNear(spline->EvaluatePosition(1), {15, 0, 7}, 1e-4f);
    ExpectNear(spline->Evaluate(0.5).forward, Vector3::right(), 1e-4f);
}

TEST_F(SplineTest, ContentAuthorsTheSplineThroughTheRegistry) {
    RegisterSplineTypes();
    const TypeInfo* info = TypeRegistry::Find("engine.SplineComputer");
    ASSERT_NE(info, nullptr);
    // Enum fields are authored by name, not by number.
    info->Field("type")->set(spline, Json("Linear"), nullptr);
    // Fields left out of an entry keep their defaults: neither point names a type, and it reads
    // back as "Smooth" below.
    info->Field("points")->set(spline, Json::parse(R"([
        {"position": [0, 0, 0], "size": 1},
        {"position": [0, 0, 4], "size": 1, "normal": [0, 1, 0]}
    ])"),
                               nullptr);
    EXPECT_EQ(spline->type, SplineType::Linear);
    EXPECT_NEAR(spline->CalculateLength(), 4.0, 1e-5);
    Json back = info->Field("points")->get(spline);
    EXPECT_EQ(back[1]["position"], Json::parse("[0.0, 0.0, 4.0]"));
    EXPECT_EQ(back[1]["type"], Json("Smooth"));
    // These names must be found as well, since content refers to types by such strings.
    for (const char* name :
         {"engine.SplineMesh", "engine.SplineFollower", "engine.SplinePositioner",
          "engine.SplinePoint", "engine.SplineMeshChannel"})
        EXPECT_NE(TypeRegistry::Find(name), nullptr) << name;
}

}  // namespace
}  // namespace engine

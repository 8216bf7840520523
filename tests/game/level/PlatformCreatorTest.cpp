// The path generator on a path object built in code: point and mesh counts, the staircase's
// headings, the points handed to the spline, the random draws, long paths and the faulty
// shapes an editor can author; and the level build that calls it before the placement.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/spline/SplineComputer.h"
#include "engine/spline/SplineMesh.h"
#include "engine/spline/SplinePositioner.h"
#include "game/level/LevelManager.h"
#include "game/level/PlaceableItem.h"
#include "game/level/PlaceableItemManager.h"
#include "game/level/PlatformCreator.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::LogType;
using engine::SplineComputer;
using engine::SplineMesh;
using engine::Vector3;
using game::LevelManager;
using game::PlatformCreator;

// The path object carries the spline, the mesh and the creator together, as the creator looks for
// the first two on its own object. Tests call GeneratePlaform and then read the result from the
// spline, the mesh channel and the creator's fields.
class PlatformCreatorTest : public ::testing::Test {
  protected:
    PlatformCreatorTest() {
        auto& w = tw.world();
        guide = w.CreateGameObject("Guide");
        auto* path = w.CreateGameObject("Path");
        spline = path->AddComponent<SplineComputer>();
        spline->type = engine::SplineType::CatmullRom;
        mesh = path->AddComponent<SplineMesh>();
        creator = path->AddComponent<PlatformCreator>();
        // Only the guide needs assigning, since it is a separate object.
        creator->guide = &guide->transform();
    }

    std::vector<Vector3> Points() const {
        std::vector<Vector3> out;
        for (int i = 0; i < spline->pointCount(); ++i)
            out.push_back(spline->GetPoint(i, engine::SplineSpace::World).position);
        return out;
    }

    engine::testing::TestWorld tw{7};
    engine::GameObject* guide = nullptr;
    SplineComputer* spline = nullptr;
    SplineMesh* mesh = nullptr;
    PlatformCreator* creator = nullptr;
};

TEST_F(PlatformCreatorTest, PointAndMeshCountsFollowTheShape) {
    struct Case {
        // Points are 1 + (corners + 1) * perStraight + 2 * corners: for 3 corners with 4 per
        // straight, 1 + 16 + 6 = 23.
        int corners, straight, perStraight;
        // The mesh count is (corners + 1) * (straight * 96 / 64) in whole numbers, plus 6 per
        // corner. For 3 corners and straight 2 that is 4 * 3 + 18 = 30; at straight 1 the 1.5
        // drops to 1, giving 22.
        int points, meshCount;
    };
    const Case cases[] = {
        {0, 1, 4, 5, 1},      {0, 2, 4, 5, 3},       {0, 3, 4, 5, 4},    {0, 4, 4, 5, 6},
        {3, 2, 4, 23, 30},    {3, 1, 4, 23, 22},     {1, 2, 1, 5, 12},   {5, 2, 4, 35, 48},
        {6, 2, 4, 41, 57},    {2, 3, 10, 35, 24},    {7, 1, 10, 95, 50}, {15, 2, 4, 95, 138},
        {16, 2, 4, 101, 147}, {20, 1, 10, 251, 141}, {-2, 2, 4, 5, 3},
    };
    // One creator serves all cases, so its counters have to restart on each call. A negative
    // number of corners gives the same result as 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.corners) + " corners, straight " +
                     std::to_string(c.straight) + ", " + std::to_string(c.perStraight) +
                     " per straight");
        creator->pointsPerStraightSection = c.perStraight;
        creator->GeneratePlaform(c.corners, c.straight);
        EXPECT_EQ(creator->pointIndex, c.points);
        EXPECT_EQ(PlatformCreator::PointsFor(c.corners, c.perStraight), c.points);
        EXPECT_EQ(spline->pointCount(), c.points);
        EXPECT_EQ(mesh->GetChannel(0).count, c.meshCount);
        // The buffer holds at least 100 points and grows when the path needs more, as with the 101
        // and 251 in the table.
        EXPECT_GE(creator->splinePoints.size(), std::max<std::size_t>(100, c.points));
    }
    EXPECT_EQ(tw.log().Count(LogType::Warning), 0u);
    EXPECT_EQ(tw.log().Count(LogType::Error), 0u);
}

TEST_F(PlatformCreatorTest, TheStaircaseSwervesOnOddCornersAndTurnsBackOnEvenOnes) {
    creator->GeneratePlaform(9, 2);
    const std::vector<Vector3> p = Points();
    // The start, ten straights of 4 points and two points for each of nine corners: 1 + 40 + 18 =
    // 59.
    ASSERT_EQ(p.size(), 1u + 10 * 4 + 2 * 9);
    EXPECT_EQ(p[0], Vector3::zero());
    // Walk the path as it should be: 24 units into each corner along the old heading, 24
    // out along the new one, then 32 units of straight in four steps.
    Vector3 at, heading = Vector3::forward();
    // The += inside the check is deliberate: the macro evaluates its arguments once, so the
    // expected position moves on by one step per point.
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(p[i], at += heading * 8.0f);
    // Index of the point where the path enters the corner. The start and the first straight use 0
    // to 4, and a corner with its following straight uses 6 more.
    int next = 5;
    for (int corner = 1; corner <= 9; ++corner) {
        SCOPED_TRACE("corner " + std::to_string(corner));
        EXPECT_EQ(p[next], at += heading * 24.0f);
        // The leg out of the corner is 24 long, so dividing by that gives a unit heading. Lengths
        // are whole multiples of 8, which keeps the comparisons exact.
        const Vector3 out = (p[next + 1] - p[next]) / 24.0f;
        if (corner % 2 == 1) {
            EXPECT_TRUE(out == Vector3::right() || out == Vector3::left())
                << "odd corners swerve to +X or -X";
        } else {
            EXPECT_EQ(out, Vector3::forward()) << "even corners turn back to +Z";
        }
        heading = out;
        EXPECT_EQ(p[next + 1], at += heading * 24.0f);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(p[next + 2 + i], at += heading * 8.0f);
        next += 6;
    }
    EXPECT_EQ(guide->transform().position(), p.back()) << "the guide stays at the last point";
}

TEST_F(PlatformCreatorTest, OnlyOddCornersDrawAndEachDrawPicksTheSide) {
    engine::Random::InitState(99);
    std::vector<float> expected;
    // Repeats the draws the generator should make from the same seed: 1 means +X, anything else
    // -X.
    for (int i = 0; i < 4; ++i) expected.push_back(engine::Random::Range(0, 2) == 1 ? 1.0f : -1.0f);
    // The fifth draw marks the position in the random sequence. One draw too many or too few in
    // the generator would give a different value here.
    const int after = engine::Random::Range(0, 1000000);

    engine::Random::InitState(99);
    creator->GeneratePlaform(8, 1);
    EXPECT_EQ(engine::Random::Range(0, 1000000), after) << "eight corners draw four times";
    const std::vector<Vector3> p = Points();
    for (int k = 0; k < 4; ++k) {
        const int corner = 2 * k + 1;
        // Before corner c come c straights of 4 points, two points for each earlier corner and the
        // start. Corner 3 is entered at 12 + 4 + 1 = 17.
        const int in = 4 * corner + 2 * (corner - 1) + 1;
        EXPECT_EQ(p[in + 1].x - p[in].x, expected[k] * 24) << "corner " << corner;
    }
}

TEST_F(PlatformCreatorTest, HandedPointsAreFlatSizeOneWithZeroNormalsAndReplaceThePreviousPath) {
    creator->GeneratePlaform(12, 3);
    // The second path is the shorter one, 29 points against 77, so leftovers from the first would
    // sit just past its end.
    creator->GeneratePlaform(4, 1);
    ASSERT_EQ(spline->pointCount(), 1 + 5 * 4 + 2 * 4);
    for (int i = 0; i < spline->pointCount(); ++i) {
        const engine::SplinePoint pt = spline->GetPoint(i);
        EXPECT_EQ(pt.position.y, 0.0f) << i;
        EXPECT_EQ(pt.size, 1.0f) << i;
        EXPECT_EQ(pt.normal, Vector3::zero()) << i;
        EXPECT_EQ(pt.color, engine::Color(0, 0, 0, 0)) << i;
        EXPECT_EQ(pt.type, engine::SplinePointType::Smooth) << i;
        EXPECT_EQ(pt.tangent, pt.position) << i;
        EXPECT_EQ(pt.tangent2, pt.position) << i;
    }
    // The buffer past the path is fresh: nothing of the longer path is left in it.
    for (std::size_t i = creator->pointIndex; i < creator->splinePoints.size(); ++i)
        EXPECT_EQ(creator->splinePoints[i], engine::SplinePoint{}) << i;
}

TEST_F(PlatformCreatorTest, AStraightOfZeroOrLessWarnsAndTheSplineStaysFinite) {
    for (int straight : {0, -1}) {
        SCOPED_TRACE("straight " + std::to_string(straight));
        // Cleared so that the warning of the first pass cannot satisfy the check of the second.
        tw.log().Clear();
        creator->GeneratePlaform(3, straight);
        EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Warning,
                                               "straight length of " + std::to_string(straight)));
        // Whole-number division truncates toward zero: straight 0 gives 0 + 18 = 18, and straight
        // -1 gives 4 * -1 + 18 = 14.
        EXPECT_EQ(mesh->GetChannel(0).count, 4 * ((straight * 96) / 64) + 3 * 6);
        const double length = spline->CalculateLength();
        EXPECT_TRUE(std::isfinite(length));
        EXPECT_GT(length, 0.0);
        // The range starts before the path and ends after it, so distances outside it are covered
        // too. Straights of 0 stack their points on one spot, where a direction could otherwise
        // become a division by zero.
        for (double d = -1; d <= length + 1; d += 0.5) {
            const double percent = spline->PercentAtDistance(d);
            ASSERT_TRUE(std::isfinite(percent)) << d;
            const engine::SplineSample s = spline->Evaluate(percent);
            ASSERT_TRUE(std::isfinite(s.position.x) && std::isfinite(s.forward.x) &&
                        std::isfinite(s.forward.z) && std::isfinite(s.up.y))
                << d;
            ASSERT_TRUE(std::isfinite(spline->DistanceAt(percent))) << d;
        }
        tw.Step();  // the road mesh rebuilds along it
        // One sum tests all three coordinates: an infinity or NaN in any of them leaves the sum
        // not finite.
        for (const Vector3& v : mesh->mesh().vertices())
            ASSERT_TRUE(std::isfinite(v.x + v.y + v.z));
    }
}

TEST_F(PlatformCreatorTest, PointsPerStraightOutsideTheEditorRangeWarnAndAreUsedAsTheyAre) {
    creator->pointsPerStraightSection = 0;
    creator->GeneratePlaform(2, 2);
    EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Warning, "pointsPerStraightSection is 0"));
    EXPECT_EQ(spline->pointCount(), 1 + 2 * 2) << "straights add no points, corners still do";
    // The mesh count does not depend on the points per straight: three straights of 3 and two
    // corners of 6 give 21.
    EXPECT_EQ(mesh->GetChannel(0).count, 3 * 3 + 2 * 6);

    tw.log().Clear();
    creator->pointsPerStraightSection = 12;
    creator->GeneratePlaform(9, 1);
    EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Warning, "pointsPerStraightSection is 12"));
    // One start, ten straights of 12 points and 18 corner points make 139.
    EXPECT_EQ(spline->pointCount(), 1 + 10 * 12 + 2 * 9);
    // Five straights run along +Z, and every corner advances 24 units along it.
    EXPECT_NEAR(Points().back().z, 5 * 16.0f + 9 * 24.0f, 1e-3) << "twelve steps of a third";
}

TEST_F(PlatformCreatorTest, MissingReferencesSkipOnlyTheirStep) {
    // The fixture's spline and mesh exist in the same world, but on another object, so this
    // creator must not pick them up.
    auto* bare = tw.world().CreateGameObject("Bare")->AddComponent<PlatformCreator>();
    bare->GeneratePlaform(2, 1);
    EXPECT_EQ(bare->pointIndex, 1 + 3 * 4 + 2 * 2) << "the points are still laid out";
    EXPECT_EQ(bare->autoCount, 3 + 2 * 6);
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "splineComputer was not found!"));
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "splineMesh was not found!"));
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "guide was not found!"));
    // After clearing, a second run shows that the missing guide is not reported again.
    tw.log().Clear();
    bare->GeneratePlaform(2, 1);
    EXPECT_FALSE(tw.log().Contains(LogType::Error, "guide was not found!")) << "said once";
}

TEST_F(PlatformCreatorTest, TheLevelBuildLaysThePathThenPlacesTheItemsAndCountsLevels) {
    auto* items = tw.world().CreateGameObject("Items")->AddComponent<game::PlaceableItemManager>();
    items->splineComputer = spline;
    items->startingPad = 10;
    items->distanceBetweenGroups = 8;
    // The template needs all three pieces, the component, the positioner and a first child, or the
    // manager would refuse it.
    engine::GameObject* item = tw.world().CreateTemplate("Item");
    item->AddComponent<game::PlaceableItem>();
    item->AddComponent<engine::SplinePositioner>();
    tw.world().CreateTemplate("Model", &item->transform());
    game::GroupOfItems line;
    line.prefabs = {item};
    line.numberOfItems = {1, 1};
    items->groupOfItems = {line};

    // Created last, because it looks up the creator and the item manager on creation and both must
    // exist by then.
    auto* level = tw.world().CreateGameObject("Level")->AddComponent<LevelManager>();
    EXPECT_EQ(level->platformCreator.get(), creator) << "found when created";
    EXPECT_EQ(level->itemManager.get(), items);
    // Five corners and straight 2 are a row of the table of shapes above, which gives the 35
    // points and 48 meshes.
    level->platformLenght = 5;
    level->platformStraight = 2;
    EXPECT_EQ(level->levelIndex(), -1);
    level->InitializeLevel();
    EXPECT_EQ(spline->pointCount(), 35);
    EXPECT_EQ(mesh->GetChannel(0).count, 48);
    EXPECT_EQ(level->levelIndex(), 0);
    EXPECT_EQ(items->pickUps(), nullptr) << "the items come 0.1 seconds later";
    tw.RunFor(0.15);
    ASSERT_NE(items->pickUps(), nullptr);
    // Along the whole new path, one every 8 units from 10.
    const int expected = static_cast<int>((spline->CalculateLength() - 10) / 8) + 1;
    // For a path of length 90 this would be 80 / 8 + 1 = 11. The slack of one allows for the item
    // nearest the path's end.
    EXPECT_NEAR(items->pickUps()->transform().childCount(), expected, 1);
    level->InitializeLevel();
    EXPECT_EQ(level->levelIndex(), 1);

    auto* lost = tw.world().CreateGameObject("Lost")->AddComponent<LevelManager>();
    // The references are cleared after creation, since the lookup would have found the fixture's
    // objects. The index stays at -1, so a build without them does not count as a level.
    lost->platformCreator = nullptr;
    lost->itemManager = nullptr;
    lost->InitializeLevel();
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "PlatformCreator was not found!"));
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "PlaceableItemManager was not found!"));
    EXPECT_EQ(lost->levelIndex(), -1);
}

}  // namespace

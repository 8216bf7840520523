// Path generation: straight, corner, straight, ... with every second corner turning back
// to +Z, so the path is a staircase that swerves to +X or -X at random.
#include "game/level/PlatformCreator.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Random.h"

namespace game {

// Turns a corner count and a straight length into control points for a spline and a repetition
// count for the road mesh. GeneratePlaform checks the shape, sizes and clears the buffer, lets
// GeometrySequence fill it, then copies the points to the spline. Create_Straight and Create_Curve
// share one cursor, a position and a yaw, so each piece begins where the last ended. The totals
// worked out before building must match what those two methods add.
void PlatformCreator::Awake() {
    if (!splineComputer) splineComputer = GetComponent<engine::SplineComputer>();
    if (!splineMesh) splineMesh = GetComponent<engine::SplineMesh>();
    splinePoints.assign(kBufferPoints, engine::SplinePoint{});
}

namespace {

// The origin, _points for each straight and two for each corner: 3 corners with 2 points per
// straight need 1 + 4 * 2 + 6 = 15.
long long PointsNeeded(int _pathLength, int _points) {
    const long long corners = std::max(_pathLength, 0);
    const long long perStraight = std::max(_points, 0);
    return 1 + (corners + 1) * perStraight + 2 * corners;
}

// As Create_Straight and Create_Curve add them up, without overflow.
long long MeshRepetitionsNeeded(int _pathLength, int _straightLength) {
    const long long corners = std::max(_pathLength, 0);
    // Divided per straight, since Create_Straight truncates each one: length 1 gives 1 repetition,
    // not 1.5, so 3 corners make 4 * 1 + 18 = 22.
    return (corners + 1) * ((static_cast<long long>(_straightLength) * 96) / 64) + 6 * corners;
}

}  // namespace

int PlatformCreator::PointsFor(int _pathLength, int _points) {
    return static_cast<int>(std::min<long long>(PointsNeeded(_pathLength, _points), INT_MAX));
}

// Empty means accepted. LevelManager::InitializeLevel searches the text for
// "pointsPerStraightSection" to decide whether to name this object, so that word belongs in the
// points message alone.
std::string PlatformCreator::ShapeRefusal(int _pathLength, int _straightLength, int _points) {
    const long long points = PointsNeeded(_pathLength, _points);
    if (points > kMaxPoints)
        return "platformLenght " + std::to_string(_pathLength) + " and pointsPerStraightSection " +
               std::to_string(_points) + " make a path of " + std::to_string(points) +
               " control points, more than the " + std::to_string(kMaxPoints) + " a level may have";
    const long long repetitions = MeshRepetitionsNeeded(_pathLength, _straightLength);
    if (repetitions > kMaxMeshRepetitions)
        return "platformLenght " + std::to_string(_pathLength) + " and platformStraight " +
               std::to_string(_straightLength) + " make a road of " + std::to_string(repetitions) +
               " mesh repetitions, more than the " + std::to_string(kMaxMeshRepetitions) +
               " a level may have";
    return {};
}

void PlatformCreator::GeneratePlaform(int _pathLength, int _straightLength) {
    if (pointsPerStraightSection < 1 || pointsPerStraightSection > 10)
        engine::Debug::LogWarning("pointsPerStraightSection is " +
                                  std::to_string(pointsPerStraightSection) +
                                  ", outside 1 to 10: straights " +
                                  (pointsPerStraightSection < 1 ? "add no points" : "are dense"));
    if (_straightLength <= 0)
        engine::Debug::LogWarning("A straight length of " + std::to_string(_straightLength) +
                                  " gives coincident or backward control points");

    // A shape beyond what a level may need would take the memory of the machine: the path
    // is left empty rather than built.
    if (const std::string refusal =
            ShapeRefusal(_pathLength, _straightLength, pointsPerStraightSection);
        !refusal.empty()) {
        engine::Debug::LogError("No path is generated: " + refusal);
        capacity_ = kBufferPoints;
        ResetPoints();
        pointIndex = 0;
        autoCount = 0;
        if (engine::SplineMesh* mesh = splineMesh.get()) mesh->GetChannel(0).count = 0;
        return;
    }
    // Long paths get the buffer they need; it never shrinks below the usual 100 points.
    capacity_ = std::max(kBufferPoints, PointsFor(_pathLength, pointsPerStraightSection));
    // Needs capacity_ already set, because it sizes the buffer that PlacePoint writes to by index.
    ResetPoints();
    GeometrySequence(_pathLength, _straightLength);

    engine::SplineComputer* spline = splineComputer.get();
    if (!spline) {
        engine::Debug::LogError("splineComputer was not found!");
        return;
    }
    // Only the first pointIndex entries were laid out; the rest of the buffer is zeroed padding.
    for (int i = 0; i < pointIndex; ++i) {
        spline->SetPoint(i, splinePoints[static_cast<std::size_t>(i)], engine::SplineSpace::World);
        spline->SetPointSize(i, 1.0f);
    }
}

void PlatformCreator::ResetPoints() {
    // Same storage from level to level: a fresh, zeroed buffer without a new allocation.
    splinePoints.assign(static_cast<std::size_t>(capacity_), engine::SplinePoint{});
    cursorPosition_ = engine::Vector3::zero();
    MoveGuide();
    if (engine::SplineComputer* spline = splineComputer.get()) {
        // GeneratePlaform sets points by index only, so without this the tail of a longer earlier
        // path would remain.
        static const std::vector<engine::SplinePoint> kNone;
        spline->SetPoints(kNone, engine::SplineSpace::World);
    }
}

void PlatformCreator::GeometrySequence(int _pathLength, int _straightLength) {
    // ResetPoints returns the position to the start but not the yaw; a rebuilt path could
    // otherwise set off sideways.
    cursorYaw_ = 0.0f;
    MoveGuide();
    splinePoints[0].SetPosition(engine::Vector3::zero());
    pointIndex = 1;
    autoCount = 0;

    Create_Straight(pointIndex, _straightLength, pointsPerStraightSection);
    for (int i = 0; i < _pathLength; ++i) {
        Create_Curve(pointIndex, true, false);
        Create_Straight(pointIndex, _straightLength, pointsPerStraightSection);
    }

    if (engine::SplineMesh* mesh = splineMesh.get())
        mesh->GetChannel(0).count = autoCount;
    else
        engine::Debug::LogError("splineMesh was not found!");
}

void PlatformCreator::Create_Straight(int& _index, int _length, int _points) {
    if (_points >= 1) {
        for (int i = 0; i < _points; ++i) {
            const engine::Vector3 forward = Forward();
            const engine::Vector3 step = forward * (kStraightUnit * static_cast<float>(_length)) /
                                         static_cast<float>(_points);
            PlacePoint(_index, cursorPosition_ + step);
        }
    }
    autoCount += (_length * 96) / 64;
}

// Adds two points: the corner itself, one leg ahead in the old heading, then one leg beyond it in
// the new heading. The yaw must change between the two.
void PlatformCreator::Create_Curve(int& _index, bool _randomDirection, bool _left) {
    PlacePoint(_index, cursorPosition_ + Forward() * kCornerLeg);

    if (_randomDirection) {
        // A sideways heading turns back to +Z without a draw, so the yaw stays 0, 90 or -90 and
        // the path never doubles back. Only odd corners draw: 3 corners take 2 values from the
        // shared random source, which the item placement draws from later.
        if (cursorYaw_ != 0.0f)
            cursorYaw_ = 0.0f;
        else
            cursorYaw_ += engine::Random::Range(0, 2) == 1 ? 90.0f : -90.0f;
    } else {
        cursorYaw_ += _left ? -90.0f : 90.0f;
    }
    MoveGuide();

    PlacePoint(_index, cursorPosition_ + Forward() * kCornerLeg);
    autoCount += 6;
}

// Does not grow the buffer, so a point added to a straight or corner must also be counted in
// PointsNeeded.
void PlatformCreator::PlacePoint(int& _index, engine::Vector3 position) {
    splinePoints[static_cast<std::size_t>(_index)].SetPosition(position);
    cursorPosition_ = position;
    MoveGuide();
    ++_index;
}

engine::Vector3 PlatformCreator::Forward() const {
    // Right angles exactly, so that straights run true along the axes.
    const float yaw = std::fmod(cursorYaw_, 360.0f);
    // fmod keeps the sign, so both signs of each angle are matched: -450 becomes -90 and gives -X.
    if (yaw == 0.0f) return {0, 0, 1};
    if (yaw == 90.0f || yaw == -270.0f) return {1, 0, 0};
    if (yaw == -90.0f || yaw == 270.0f) return {-1, 0, 0};
    if (yaw == 180.0f || yaw == -180.0f) return {0, 0, -1};
    const float rad = yaw * 3.14159265358979f / 180.0f;
    return {std::sin(rad), 0, std::cos(rad)};
}

// The guide only mirrors the cursor; the layout never reads it back, so a path is still built
// without one.
void PlatformCreator::MoveGuide() {
    if (engine::Transform* g = guide.get()) {
        g->SetPositionAndRotation(cursorPosition_, engine::Quaternion::Euler(0, cursorYaw_, 0));
    } else if (!guideReported_) {
        guideReported_ = true;
        engine::Debug::LogError("guide was not found!");
    }
}

}  // namespace game

// The path generator: lays out the level's walkable path as the control points of the
// spline on its own object (a staircase of straights and right-angle corners that always
// advances along +Z) and sets how often the road mesh repeats along it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/reflect/Reflect.h"
#include "engine/spline/SplineComputer.h"
#include "engine/spline/SplineMesh.h"
#include "engine/spline/SplinePoint.h"
#include "tolvi/tools/CachedReferences.h"

namespace game {

class PlatformCreator : public com::Tolvi::Tools::CachedReferences {
  public:
    static constexpr int kBufferPoints = 100;  // the smallest point buffer
    static constexpr float kStraightUnit = 16.0f;
    static constexpr float kCornerLeg = 24.0f;

    // Control points in every straight stretch; the editor keeps it within 1 ... 10.
    int pointsPerStraightSection = 4;
    // The drawing cursor; it is left where the last point was put.
    engine::Ref<engine::Transform> guide;
    // Taken from this object when it is created.
    engine::Ref<engine::SplineComputer> splineComputer;
    engine::Ref<engine::SplineMesh> splineMesh;

    // The point buffer (index 0 is the path's start) and the number of points written.
    std::vector<engine::SplinePoint> splinePoints;
    int pointIndex = 0;
    // Repetitions of the road mesh along the path.
    int autoCount = 0;

    void Awake() override;

    // A new path of `_pathLength` corners and straights of `_straightLength` × 16 units,
    // replacing the previous one.
    void GeneratePlaform(int _pathLength, int _straightLength);

    // How many points a path of this shape holds (the largest int when it holds more).
    static int PointsFor(int _pathLength, int _points);

    // What one path may need, far above any authored level: its control points and the
    // repetitions of the road mesh along it (each costs memory when the mesh is built).
    static constexpr long long kMaxPoints = 10000;
    static constexpr long long kMaxMeshRepetitions = 10000;
    // Empty when a path of this shape fits those limits; otherwise why not, naming the
    // fields that ask for it ("platformLenght 1000 and pointsPerStraightSection 10 make
    // ...").
    static std::string ShapeRefusal(int _pathLength, int _straightLength, int _points);

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("pointsPerStraightSection", &T::pointsPerStraightSection)
            .Field("guide", &T::guide)
            .Field("splineComputer", &T::splineComputer)
            .Field("splineMesh", &T::splineMesh);
    }

  private:
    void ResetPoints();
    void GeometrySequence(int _pathLength, int _straightLength);
    void Create_Straight(int& _index, int _length, int _points);
    void Create_Curve(int& _index, bool _randomDirection, bool _left);
    // Puts the point at `_index` at `position` and the cursor there.
    void PlacePoint(int& _index, engine::Vector3 position);
    void MoveGuide();
    // The cursor's heading: yaw 0 is +Z, +90 is +X.
    engine::Vector3 Forward() const;

    // The cursor itself; the guide object shows it. Kept here so that a missing guide
    // costs only its display.
    engine::Vector3 cursorPosition_;
    float cursorYaw_ = 0;  // degrees
    int capacity_ = kBufferPoints;
    bool guideReported_ = false;
};

}  // namespace game

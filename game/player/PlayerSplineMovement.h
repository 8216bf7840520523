// The creature's forward motion: the rig rides the level path on its spline follower.
#pragma once

#include "engine/reflect/Reflect.h"
#include "engine/spline/SplineFollower.h"
#include "tolvi/tools/CachedReferences.h"

namespace game {

class PlayerSplineMovement : public com::Tolvi::Tools::CachedReferences {
  public:
    float speed = 10.0f;  // world units per second along the path
    // The follower on this object, found when it is created.
    engine::Ref<engine::SplineFollower> follower;
    // Once set (the level is lost), StartMoving does nothing.
    bool DisabledMovement = false;

    bool IsWalking() const { return isWalking_; }

    void Awake() override;
    void StartMoving();
    void StopMoving();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("speed", &T::speed)
            .Field("follower", &T::follower)
            .Field("DisabledMovement", &T::DisabledMovement)
            .Property("IsWalking", &T::IsWalking, nullptr)
            .Method("StartMoving", &T::StartMoving)
            .Method("StopMoving", &T::StopMoving);
    }

  private:
    engine::SplineFollower* Follower();

    bool isWalking_ = false;
    bool followerReported_ = false;
};

}  // namespace game

// A runner: dressed at random when created, and when told to start it hops, turns about
// and runs off along its own path.
#pragma once

#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/spline/SplineFollower.h"
#include "game/world/RandomBodyPart.h"
#include "tolvi/tools/CachedReferences.h"

namespace game {

class NPC : public com::Tolvi::Tools::CachedReferences {
  public:
    std::vector<RandomBodyPart> parts;
    // Taken at creation: the animator of `model`, the follower of this object, and child 0.
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::SplineFollower> npcFollower;
    engine::Ref<engine::GameObject> model;

    void Awake() override;

    void GenerateRandomNPC();
    // Trigger "Run", a hop, a half turn, then off along the path at speed 19.
    void StartRunning();
    // Only sets the trigger "Hide".
    void StopRunning();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("parts", &T::parts)
            .Field("animator", &T::animator)
            .Field("npcFollower", &T::npcFollower)
            .Field("model", &T::model)
            .Method("GenerateRandomNPC", &T::GenerateRandomNPC)
            .Method("StartRunning", &T::StartRunning)
            .Method("StopRunning", &T::StopRunning);
    }
};

}  // namespace game

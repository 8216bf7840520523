// A bystander of the chase: dressed at random on its first frame, it hops and turns away
// when the chase starts; a touch by the creature flattens or grabs it and raises the
// multiplier. The first grab of a level ends the level's play.
#pragma once

#include <functional>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/routine/Routine.h"
#include "game/world/RandomBodyPart.h"
#include "tolvi/tools/CachedReferences.h"

namespace engine {
class Collider;
}

namespace game {

class RandomNPC : public com::Tolvi::Tools::CachedReferences {
  public:
    std::vector<RandomBodyPart> parts;
    engine::Ref<engine::Animator> animator;
    // True: a touch flattens; false: a touch grabs.
    bool flatten = true;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void StartRunning();
    // Trigger "RUN", a hop, then a half turn; 1.05 s in all.
    engine::Routine _RunAnimation();
    void GetFlattened();
    void GetGrabbed(engine::Collider& playerCol);
    engine::Routine _WaitAndDoStuff(float time, std::function<void()> action);

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("parts", &T::parts)
            .Field("animator", &T::animator)
            .Field("flatten", &T::flatten)
            .Method("StartRunning", &T::StartRunning)
            .Method("GetFlattened", &T::GetFlattened);
    }

  private:
    // The creature whose level a grab has ended; empty again after the scene reloads,
    // when the creature it names has gone.
    static inline engine::Ref<engine::GameObject> grabbedBy_;
};

}  // namespace game

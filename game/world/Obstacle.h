// Obstacles: hazards along the path that arm themselves half a second after creation and
// report the creature entering and leaving them, again on every new entry. The spikes
// knock a head or leg off, drain energy while touched, and throb.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/routine/Routine.h"
#include "tolvi/tools/CachedReferences.h"

namespace engine {
class Collider;
}

namespace game {

class Obstacle : public com::Tolvi::Tools::CachedReferences {
  public:
    // From 0.5 s after creation on; never cleared.
    bool active = false;

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    virtual void OnPlayerEnterObstacle(engine::GameObject* _player) = 0;
    virtual void OnPlayerExitObstacle(engine::GameObject* _player) = 0;

    engine::Routine Activate();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("active", &T::active);
    }

  protected:
    Obstacle() = default;
    Obstacle(const Obstacle&) = default;
};

class ObstacleSpikes : public Obstacle {
  public:
    void OnPlayerEnterObstacle(engine::GameObject* _player) override;
    // Stops the drain and the throb; the scale stays where the throb left it.
    void OnPlayerExitObstacle(engine::GameObject* _player) override;

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        Obstacle::Reflect(t);
    }
};

}  // namespace game

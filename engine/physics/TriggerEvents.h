// Turns a trigger's contacts into event lists, so content can start runners or light a
// zone when the creature arrives: a tag filter, a once-only switch, and enter and exit
// lists.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/reflect/Reflect.h"

namespace engine {

class Collider;

class TriggerEvents final : public Behaviour {
  public:
    // Only contacts with objects of this tag count; empty lets every object count.
    std::string tagFilter = "Player";
    // Each list runs at most once in the object's life: the first counted entry runs
    // onEnter, the first counted exit after it runs onExit.
    bool triggerOnce = false;
    EventList onEnter;
    EventList onExit;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    bool Counts(const Collider& other) const;

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("tagFilter", &T::tagFilter)
            .Field("triggerOnce", &T::triggerOnce)
            .Field("onEnter", &T::onEnter)
            .Field("onExit", &T::onExit);
    }

  private:
    bool entered_ = false, exited_ = false;
};

}  // namespace engine

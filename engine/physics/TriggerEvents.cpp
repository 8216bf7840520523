// Trigger contacts to event lists.
#include "engine/physics/TriggerEvents.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace engine {

bool TriggerEvents::Counts(const Collider& other) const {
    return tagFilter.empty() || other.gameObject().CompareTag(tagFilter);
}

void TriggerEvents::OnTriggerEnter(Collider& other) {
    if (!Counts(other)) return;
    if (triggerOnce && entered_) return;
    entered_ = true;
    onEnter.Invoke();
}

void TriggerEvents::OnTriggerExit(Collider& other) {
    if (!Counts(other)) return;
    // With the switch on, an exit counts only after the counted entry.
    if (triggerOnce && (!entered_ || exited_)) return;
    exited_ = true;
    onExit.Invoke();
}

}  // namespace engine

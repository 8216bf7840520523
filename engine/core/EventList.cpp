// Invoking an event list entry by entry.
#include "engine/core/EventList.h"

#include "engine/core/World.h"

namespace engine {

void EventList::Invoke() const {
    if (!entries_) return;
    std::shared_ptr<const std::vector<Entry>> hold = entries_;
    for (const Entry& e : *hold) {
        Object* target = nullptr;
        if (e.bound) {
            target = e.target.object();
            if (!target) continue;
        }
        World::Guard([&] { e.call(target); });
    }
}

}  // namespace engine

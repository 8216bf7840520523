// Invoking an event list entry by entry.
#include "engine/core/EventList.h"

#include "engine/core/World.h"

namespace engine {

void EventList::Invoke() const {
    // Copy: a callback may rebind this list.
    std::vector<Entry> snapshot = entries_;
    for (const Entry& e : snapshot) {
        Object* target = nullptr;
        if (e.bound) {
            target = e.target.object();
            if (!target) continue;
        }
        World::Guard([&] { e.call(target); });
    }
}

}  // namespace engine

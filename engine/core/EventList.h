// Event lists: callbacks invoked in order, bound in content (a target object and one of
// its operations) or added in code. A bound entry whose target is gone is skipped.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class EventList {
public:
    struct Entry {
        RefBase target;                     // unset for entries added in code
        bool bound = false;                 // true when the entry has a target
        std::function<void(Object*)> call;  // receives the live target (null if unbound)
        std::string description;            // "Player/PlayerEnergy.StartFinalDepletion"
    };

    void AddListener(std::function<void()> f) {
        entries_.push_back({RefBase{}, false, [f = std::move(f)](Object*) { f(); }, "code"});
    }
    void AddBound(const Object* target, std::function<void(Object*)> call, std::string desc) {
        entries_.push_back({RefBase(target), true, std::move(call), std::move(desc)});
    }
    void RemoveAllListeners() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const std::vector<Entry>& entries() const { return entries_; }

    // Each entry runs even if an earlier one threw (the exception is logged).
    void Invoke() const;

private:
    std::vector<Entry> entries_;
};

}  // namespace engine

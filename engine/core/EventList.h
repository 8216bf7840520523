// Event lists: callbacks invoked in order, bound in content (a target object and one of
// its operations) or added in code. A bound entry whose target is gone is skipped.
#pragma once

#include <functional>
#include <memory>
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

    EventList() = default;
    // A copy owns its entries (and so re-points its targets when a hierarchy is copied).
    EventList(const EventList& o)
        : entries_(o.entries_ ? std::make_shared<std::vector<Entry>>(*o.entries_) : nullptr) {}
    EventList& operator=(const EventList& o) {
        if (this != &o)
            entries_ = o.entries_ ? std::make_shared<std::vector<Entry>>(*o.entries_) : nullptr;
        return *this;
    }
    EventList(EventList&&) noexcept = default;
    EventList& operator=(EventList&&) noexcept = default;

    void AddListener(std::function<void()> f) {
        Mutable().push_back({RefBase{}, false, [f = std::move(f)](Object*) { f(); }, "code"});
    }
    void AddBound(const Object* target, std::function<void(Object*)> call, std::string desc) {
        Mutable().push_back({RefBase(target), true, std::move(call), std::move(desc)});
    }
    void RemoveAllListeners() { entries_.reset(); }
    std::size_t size() const { return entries_ ? entries_->size() : 0; }
    bool empty() const { return size() == 0; }
    const std::vector<Entry>& entries() const {
        static const std::vector<Entry> none;
        return entries_ ? *entries_ : none;
    }

    // Each entry runs even if an earlier one threw (the exception is logged). Changes made
    // by a callback take effect from the next invocation.
    void Invoke() const;

  private:
    // Copy on write, so an invocation in progress keeps the entries it started with
    // without copying them on every call.
    std::vector<Entry>& Mutable() {
        if (!entries_) {
            entries_ = std::make_shared<std::vector<Entry>>();
        } else if (entries_.use_count() > 1) {
            entries_ = std::make_shared<std::vector<Entry>>(*entries_);
        }
        return *entries_;
    }
    std::shared_ptr<std::vector<Entry>> entries_;
};

}  // namespace engine

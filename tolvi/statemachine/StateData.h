// One authored state: its name, the actions and event lists run on enter, each physics
// step, each frame and on exit, and the conditions that can leave it; and the list of a
// machine's records, which live states share.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/EventList.h"
#include "engine/core/Object.h"
#include "engine/reflect/Reflect.h"
#include "tolvi/statemachine/StateAction.h"
#include "tolvi/statemachine/StateCondition.h"

namespace com::Tolvi::StateMachine {

using ActionList = std::vector<engine::Ref<StateAction>>;
using ConditionList = std::vector<engine::Ref<StateCondition>>;

// An absent list in content reads as an empty one, which is skipped the same way.
struct StateData {
    std::string name;
    ActionList onEnterActions;
    engine::EventList onEnterEvents;
    ActionList fixedUpdateActions;
    engine::EventList fixedEvents;
    ActionList updateActions;
    engine::EventList updateEvents;
    ActionList onExitActions;
    engine::EventList onExitEvents;
    ConditionList stateChangeConditions;

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Field("name", &T::name)
            .Field("onEnterActions", &T::onEnterActions)
            .Field("onEnterEvents", &T::onEnterEvents)
            .Field("fixedUpdateActions", &T::fixedUpdateActions)
            .Field("fixedEvents", &T::fixedEvents)
            .Field("updateActions", &T::updateActions)
            .Field("updateEvents", &T::updateEvents)
            .Field("onExitActions", &T::onExitActions)
            .Field("onExitEvents", &T::onExitEvents)
            .Field("stateChangeConditions", &T::stateChangeConditions);
    }
};

// A machine's records, used like a std::vector<StateData>. Each record is held on its own
// and a live state built from it shares it, so adding, removing or replacing records after
// the machine is built leaves every live state whole. A copy copies the records.
class StateRecords {
    using Slots = std::vector<std::shared_ptr<StateData>>;

    template <class V, class It>
    class Iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = StateData;
        using difference_type = std::ptrdiff_t;
        using pointer = V*;
        using reference = V&;

        Iterator() = default;
        explicit Iterator(It it) : it_(it) {}
        V& operator*() const { return **it_; }
        V* operator->() const { return it_->get(); }
        Iterator& operator++() {
            ++it_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator was = *this;
            ++it_;
            return was;
        }
        bool operator==(const Iterator&) const = default;

      private:
        It it_{};
    };

  public:
    using value_type = StateData;
    using iterator = Iterator<StateData, Slots::iterator>;
    using const_iterator = Iterator<const StateData, Slots::const_iterator>;

    StateRecords() = default;
    StateRecords(std::initializer_list<StateData> records) {
        for (const StateData& r : records) push_back(r);
    }
    StateRecords(const StateRecords& o) {
        for (const StateData& r : o) push_back(r);
    }
    StateRecords& operator=(const StateRecords& o) {
        if (this != &o) *this = StateRecords(o);
        return *this;
    }
    StateRecords(StateRecords&&) noexcept = default;
    StateRecords& operator=(StateRecords&&) noexcept = default;

    std::size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    StateData& operator[](std::size_t i) { return *slots_[i]; }
    const StateData& operator[](std::size_t i) const { return *slots_[i]; }
    iterator begin() { return iterator(slots_.begin()); }
    iterator end() { return iterator(slots_.end()); }
    const_iterator begin() const { return const_iterator(slots_.begin()); }
    const_iterator end() const { return const_iterator(slots_.end()); }

    void push_back(StateData r) { slots_.push_back(std::make_shared<StateData>(std::move(r))); }
    void erase(std::size_t i) { slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(i)); }
    void clear() { slots_.clear(); }
    // Grows with empty records or drops the last ones; live states keep theirs either way.
    void resize(std::size_t n) {
        if (n < slots_.size()) slots_.resize(n);
        while (slots_.size() < n) push_back(StateData{});
    }

    // Record i, shared with whoever builds a live state from it.
    std::shared_ptr<StateData> Share(std::size_t i) const { return slots_[i]; }

  private:
    Slots slots_;
};

}  // namespace com::Tolvi::StateMachine

// Components: what a scene object is made of. The engine creates, calls and destroys
// them; Behaviour adds the enabled flag and the life-cycle hooks.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;
class Component;
class Collider;

// Which hooks a class overrides; the engine calls only those.
enum Hook : std::uint32_t {
    kHookAwake = 1u << 0,
    kHookOnEnable = 1u << 1,
    kHookOnDisable = 1u << 2,
    kHookStart = 1u << 3,
    kHookFixedUpdate = 1u << 4,
    kHookUpdate = 1u << 5,
    kHookLateUpdate = 1u << 6,
    kHookTriggerEnter = 1u << 7,
    kHookTriggerExit = 1u << 8,
    kHookAppPause = 1u << 9,
    kHookAppFocus = 1u << 10,
    kHookAppQuit = 1u << 11,
    kHookValidate = 1u << 12,
    kHookDestroy = 1u << 13,
};

// A small number per concrete component class, taken when the class is first used: type
// queries answer from a table indexed by it instead of a dynamic_cast per component.
using ComponentTypeId = std::uint32_t;  // 0: none known, queries fall back to dynamic_cast

namespace detail {
ComponentTypeId NewComponentTypeId();
}

template <class T>
ComponentTypeId ComponentTypeIdOf() {
    static const ComponentTypeId id = detail::NewComponentTypeId();
    return id;
}

// What the engine knows about a component's concrete class without the type registry.
struct ComponentTraits {
    std::uint32_t hooks = 0;
    Component* (*clone)(const Component&) = nullptr;  // null when the class cannot be copied
    bool isBehaviour = false;
    ComponentTypeId typeId = 0;
    const std::type_info* type = nullptr;  // the class typeId stands for
};

class Component : public Object {
  public:
    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    std::string_view Name() const override;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    const ComponentTraits& traits() const { return traits_; }
    ComponentTypeId typeId() const { return traits_.typeId; }

  protected:
    Component() = default;
    Component(const Component& o) : Object(o) {}  // a copy belongs to no object yet
    Component& operator=(const Component&) = default;

    GameObject* gameObject_ = nullptr;

  private:
    friend class GameObject;
    friend class World;
    ComponentTraits traits_;
    bool awoken_ = false;
    bool destroyRequested_ = false;
};

namespace detail {
// Ids past this many classes are not tabled; their queries use dynamic_cast.
inline constexpr ComponentTypeId kTypeTableSize = 1024;
// For one query type T, what a component of each concrete class answers: 0 not asked yet,
// 1 not a T, else 4 * offset + 2, the offset from the Component to its T (one per concrete
// class, so a cross-cast to an interface is tabled too).
template <class T>
inline std::atomic<std::int32_t> gTypeMatch[kTypeTableSize];

template <class T>
std::int32_t LearnTypeMatch(const Component* c, std::atomic<std::int32_t>& slot) {
    const T* t = dynamic_cast<const T*>(c);
    std::int32_t m = 1;
    if (t) {
        const auto offset = reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c);
        m = static_cast<std::int32_t>(offset) * 4 + 2;
    }
    slot.store(m, std::memory_order_relaxed);
    return m;
}
}  // namespace detail

// The component as a T (a base class, the class itself or an interface it implements), or
// null: what dynamic_cast<T*> answers, asked once per concrete class and query type.
template <class T>
T* ComponentAs(const Component* c) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, Component>) {
        return const_cast<Component*>(c);
    } else {
        if (!c) return nullptr;
        const ComponentTypeId id = c->typeId();
        if (id == 0 || id >= detail::kTypeTableSize)
            return const_cast<U*>(dynamic_cast<const U*>(c));
        auto& slot = detail::gTypeMatch<U>[id];
        std::int32_t m = slot.load(std::memory_order_relaxed);
        if (m == 0) m = detail::LearnTypeMatch<U>(c, slot);
        if (m == 1) return nullptr;
        if constexpr (requires(const Component* p) { static_cast<const U*>(p); }) {
            return const_cast<U*>(static_cast<const U*>(c));
        } else {
            return const_cast<U*>(
                reinterpret_cast<const U*>(reinterpret_cast<const char*>(c) + (m - 2) / 4));
        }
    }
}

template <class T>
Component* CloneComponent(const Component& c) {
    if constexpr (std::is_copy_constructible_v<T>) {
        return new T(static_cast<const T&>(c));
    } else {
        return nullptr;
    }
}

}  // namespace engine

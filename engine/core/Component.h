// Components: what a scene object is made of. The engine creates, calls and destroys
// them; Behaviour adds the enabled flag and the life-cycle hooks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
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

// What the engine knows about a component's concrete class without the type registry.
struct ComponentTraits {
    std::uint32_t hooks = 0;
    Component* (*clone)(const Component&) = nullptr;  // null when the class cannot be copied
    bool isBehaviour = false;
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

template <class T>
Component* CloneComponent(const Component& c) {
    if constexpr (std::is_copy_constructible_v<T>) {
        return new T(static_cast<const T&>(c));
    } else {
        return nullptr;
    }
}

}  // namespace engine

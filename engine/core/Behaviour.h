// Behaviour: a component with an enabled flag, life-cycle hooks and routines.
#pragma once

#include <type_traits>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace engine {

class Behaviour : public Component {
  public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool isActiveAndEnabled() const;

    // Hooks; override the ones you need (keep them public: the engine detects overrides).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationFocus(bool) {}
    virtual void OnApplicationQuit() {}
    virtual void OnValidate() {}
    virtual void OnDestroy() {}

    // Runs the routine up to its first wait now; it stops when this object is switched
    // off or destroyed.
    RoutineHandle StartCoroutine(Routine r);
    void StopCoroutine(RoutineHandle h);
    void StopAllCoroutines();

  protected:
    Behaviour() = default;
    Behaviour(const Behaviour& o) : Component(o), enabled_(o.enabled_) {}
    Behaviour& operator=(const Behaviour&) = default;

  private:
    friend class World;
    bool enabled_ = true;
    bool enableNotified_ = false;  // OnEnable ran and OnDisable is owed
    bool started_ = false;
    bool startQueued_ = false;
    int slots_[3] = {-1, -1, -1};  // positions in the fixed, frame and late hook lists
};

template <class T>
constexpr std::uint32_t HooksOf() {
    if constexpr (!std::is_base_of_v<Behaviour, T>) {
        return 0;
    } else {
        std::uint32_t m = 0;
#define ENGINE_HOOK(name, bit) \
    if (!std::is_same_v<decltype(&T::name), decltype(&Behaviour::name)>) m |= bit;
        ENGINE_HOOK(Awake, kHookAwake)
        ENGINE_HOOK(OnEnable, kHookOnEnable)
        ENGINE_HOOK(OnDisable, kHookOnDisable)
        ENGINE_HOOK(Start, kHookStart)
        ENGINE_HOOK(FixedUpdate, kHookFixedUpdate)
        ENGINE_HOOK(Update, kHookUpdate)
        ENGINE_HOOK(LateUpdate, kHookLateUpdate)
        ENGINE_HOOK(OnTriggerEnter, kHookTriggerEnter)
        ENGINE_HOOK(OnTriggerExit, kHookTriggerExit)
        ENGINE_HOOK(OnApplicationPause, kHookAppPause)
        ENGINE_HOOK(OnApplicationFocus, kHookAppFocus)
        ENGINE_HOOK(OnApplicationQuit, kHookAppQuit)
        ENGINE_HOOK(OnValidate, kHookValidate)
        ENGINE_HOOK(OnDestroy, kHookDestroy)
#undef ENGINE_HOOK
        return m;
    }
}

template <class T>
ComponentTraits TraitsOf() {
    return ComponentTraits{HooksOf<T>(), &CloneComponent<T>, std::is_base_of_v<Behaviour, T>,
                           ComponentTypeIdOf<T>(), &typeid(T)};
}

}  // namespace engine

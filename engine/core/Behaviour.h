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

    // Hooks, in the order a frame reaches them; the last four come from outside the frame.
    // Override the ones you need (keep them public: the engine detects overrides and calls
    // only those).
    //
    // Once: when created on an active object, or when its object first becomes active.
    virtual void Awake() {}
    // Right after Awake, then each time the object becomes active with this enabled.
    virtual void OnEnable() {}
    // Each physics step (0.02 s of game time), as many as the frame's game time calls for.
    virtual void FixedUpdate() {}
    // Inside a physics step, after every FixedUpdate: a trigger contact began.
    virtual void OnTriggerEnter(Collider&) {}
    // Inside a physics step, after every FixedUpdate: a trigger contact ended.
    virtual void OnTriggerExit(Collider&) {}
    // Once, after the frame's physics steps and before this behaviour's first Update.
    virtual void Start() {}
    // Every frame, after the physics steps; routines resume and tweens advance after it.
    virtual void Update() {}
    // Every frame, after every Update, routine and tween, before drawing.
    virtual void LateUpdate() {}
    // When the object goes inactive or this is disabled; before OnDestroy on a destroy.
    virtual void OnDisable() {}
    // If it had woken: at the end of the frame of Destroy, at once on DestroyImmediate.
    virtual void OnDestroy() {}
    // Between frames: the app went to the background (true) or came back (false).
    virtual void OnApplicationPause(bool) {}
    // Between frames: the window lost (false) or gained (true) the focus.
    virtual void OnApplicationFocus(bool) {}
    // Once, when the app quits, after the last frame.
    virtual void OnApplicationQuit() {}
    // When World::SendValidate says an authored value of this changed while running.
    virtual void OnValidate() {}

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

// Starting and steering tweens:
//   Tween::Value(go, 0.0f, 1.0f, 0.5f).SetEase(Ease::easeOutBack).SetDelay(0.1f)
//       .SetLoopPingPong(1).SetOnUpdate([](float v) { ... }).SetOnComplete([] { ... });
// Every tween is attached to one scene object: Tween::Cancel(go) stops all of that object's
// tweens without completing them, and a tween whose object is destroyed stops silently.
// Tweens run on game time unless SetUseUnscaledTime() puts them on real time.
#pragma once

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenSystem.h"

namespace engine {

template <class T>
concept TweenableValue = std::same_as<T, float> || std::same_as<T, Vector2> ||
    std::same_as<T, Vector3> || std::same_as<T, Color>;

namespace detail {
template <TweenableValue T>
TweenValue ToTweenValue(const T& v) {
    if constexpr (std::is_same_v<T, float>)
        return {v, 0, 0, 0};
    else if constexpr (std::is_same_v<T, Vector2>)
        return {v.x, v.y, 0, 0};
    else if constexpr (std::is_same_v<T, Vector3>)
        return {v.x, v.y, v.z, 0};
    else
        return {v.r, v.g, v.b, v.a};
}
template <TweenableValue T>
T FromTweenValue(const TweenValue& v) {
    if constexpr (std::is_same_v<T, float>)
        return v.x;
    else if constexpr (std::is_same_v<T, Vector2>)
        return {v.x, v.y};
    else if constexpr (std::is_same_v<T, Vector3>)
        return {v.x, v.y, v.z};
    else
        return {v.x, v.y, v.z, v.w};
}
}  // namespace detail

// A light handle on one tween; every call does nothing once the tween has completed or
// been cancelled. Valid while the world that runs the tween lives.
template <TweenableValue T>
class TweenHandle {
  public:
    TweenHandle() = default;
    TweenHandle(TweenSystem* system, TweenId id) : system_(system), id_(id) {}

    // No easing set means linear.
    TweenHandle SetEase(Ease ease) const {
        if (auto* r = record()) r->ease = ease;
        return *this;
    }
    // Seconds before the tween starts (on the tween's clock); a start value taken from the object
    // is read when the delay is over.
    TweenHandle SetDelay(float seconds) const {
        if (auto* r = record()) r->delay = seconds > 0 ? seconds : 0;
        return *this;
    }
    // Runs the tween, its delay included, on real time, so it moves at the same pace
    // whatever the time scale (an overlay shown while the game is paused at scale 0).
    TweenHandle SetUseUnscaledTime(bool unscaled = true) const {
        if (auto* r = record()) r->unscaled = unscaled;
        return *this;
    }
    // There and back `loops` times (each leg lasts the tween's time), then complete on the
    // start value; zero or fewer loops run forever.
    TweenHandle SetLoopPingPong(int loops = -1) const {
        if (auto* r = record()) {
            r->loop = TweenLoop::PingPong;
            r->loops = loops;
        }
        return *this;
    }
    // Start to end `loops` times, each cycle restarting from the start value; zero or fewer
    // loops run forever.
    TweenHandle SetLoopClamp(int loops = -1) const {
        if (auto* r = record()) {
            r->loop = TweenLoop::Clamp;
            r->loops = loops;
        }
        return *this;
    }
    // Called on every update with the current value (after it has been applied).
    template <class F>
    requires std::invocable<F&, T> TweenHandle SetOnUpdate(F f)
    const {
        if (auto* r = record())
            r->onUpdate = [f = std::move(f)](const TweenValue& v) mutable {
                f(detail::FromTweenValue<T>(v));
            };
        return *this;
    }
    // Called once after the last update of a finite tween; never after a cancel.
    template <class F>
    requires std::invocable<F&> TweenHandle SetOnComplete(F f)
    const {
        if (auto* r = record()) r->onComplete = std::move(f);
        return *this;
    }

    bool IsActive() const { return record() != nullptr; }
    void Cancel() const {
        if (system_) system_->Cancel(id_);
    }
    TweenId id() const { return id_; }

  private:
    TweenSystem::Record* record() const { return system_ ? system_->Find(id_) : nullptr; }

    TweenSystem* system_ = nullptr;
    TweenId id_;
};

class Tween {
  public:
    // A value from `from` to `to`, seen only through the update callback.
    static TweenHandle<float> Value(GameObject* target, float from, float to, float time);
    static TweenHandle<Vector2> Value(GameObject* target, Vector2 from, Vector2 to, float time);
    static TweenHandle<Vector3> Value(GameObject* target, Vector3 from, Vector3 to, float time);
    static TweenHandle<Color> Value(GameObject* target, Color from, Color to, float time);

    // Transform tweens start from the object's value when they begin.
    static TweenHandle<Vector3> Move(GameObject* target, Vector3 to, float time);
    static TweenHandle<Vector3> MoveLocal(GameObject* target, Vector3 to, float time);
    static TweenHandle<float> MoveLocalX(GameObject* target, float to, float time);
    static TweenHandle<float> MoveLocalY(GameObject* target, float to, float time);
    static TweenHandle<float> MoveLocalZ(GameObject* target, float to, float time);
    static TweenHandle<Vector3> Scale(GameObject* target, Vector3 to, float time);
    static TweenHandle<float> ScaleY(GameObject* target, float to, float time);
    // Turns the object by `angle` degrees about `axis` in its own space; the update value is
    // the angle turned so far. A clamp loop restarts each turn from the starting rotation.
    static TweenHandle<float> RotateAround(GameObject* target, Vector3 axis, float angle,
                                           float time);

    // A field of a component, from its value when the tween begins (a canvas group's alpha):
    //   Tween::To(group, &CanvasGroup::alpha, 1.0f, 0.25f)
    // The tween is attached to the component's scene object and stops with the component.
    template <class C, class M, class B>
    requires(std::is_base_of_v<Component, C>&& std::is_base_of_v<B, C> && !std::is_function_v<M> &&
             TweenableValue<M>) static TweenHandle<M> To(C* component, M B::*field,
                                                         std::type_identity_t<M> to, float time) {
        return To(
            component, [field](C& c) { return c.*field; }, [field](C& c, M v) { c.*field = v; }, to,
            time);
    }

    // A value read and written through a component's accessors (an anchored position):
    //   Tween::To(rect, &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition,
    //             Vector2{0, 0}, 0.3f)
    template <class C, class Get, class Set,
              class V = std::remove_cvref_t<std::invoke_result_t<Get&, C&>>>
    requires(std::is_base_of_v<Component, C>&& TweenableValue<V>&&
                 std::invocable<Set&, C&, V>) static TweenHandle<V> To(C* component, Get get,
                                                                       Set set,
                                                                       std::type_identity_t<V> to,
                                                                       float time) {
        if (!component) return Missing<V>();
        TweenSystem& s = SystemOf(component->gameObject());
        TweenId id = s.Start(component->gameObject(), TweenSystem::Kind::Property, time);
        TweenSystem::Record* r = s.Find(id);
        r->owner = component->GetInstanceID();
        r->fromCurrent = true;
        r->to = detail::ToTweenValue<V>(to);
        // The record checks that the component is alive before either accessor runs.
        r->read = [component, get]() mutable {
            return detail::ToTweenValue<V>(std::invoke(get, *component));
        };
        r->write = [component, set](const TweenValue& v) mutable {
            std::invoke(set, *component, detail::FromTweenValue<V>(v));
        };
        return {&s, id};
    }

    // Stops every tween attached to the object, without completion callbacks.
    static void Cancel(GameObject* target);
    static bool IsTweening(GameObject* target);

  private:
    static TweenSystem& SystemOf(GameObject& go) { return go.world().GetSystem<TweenSystem>(); }
    static void ReportMissing();
    template <TweenableValue V>
    static TweenHandle<V> Missing() {
        ReportMissing();
        return {};
    }
};

}  // namespace engine

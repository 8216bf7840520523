// The named tween starters.
#include "engine/tween/Tween.h"

#include "engine/core/Debug.h"

namespace engine {
namespace {

using Kind = TweenSystem::Kind;

// Starts a record on the target's world; null when there is no target.
template <TweenableValue T>
TweenHandle<T> Begin(GameObject* target, Kind kind, float time, const TweenValue& from,
                     const TweenValue& to, bool fromCurrent, std::uint8_t axis = 0) {
    TweenSystem& s = target->world().GetSystem<TweenSystem>();
    TweenId id = s.Start(*target, kind, time);
    // Nothing between Start and this lookup can end the tween, so the result is used untested.
    TweenSystem::Record* r = s.Find(id);
    r->from = from;
    r->to = to;
    // When set, `from` is only a placeholder: the first step after the delay overwrites it with
    // the object's value at that moment.
    r->fromCurrent = fromCurrent;
    r->axis = axis;
    return {&s, id};
}

// Both ends come from the caller, so the step never reads the object for a start value. A missing
// target yields an empty handle, on which a chain of setters still runs without effect.
template <TweenableValue T>
TweenHandle<T> ValueTween(GameObject* target, T from, T to, float time) {
    if (!target) {
        Debug::LogError("Tween target is missing");
        return {};
    }
    return Begin<T>(target, Kind::Value, time, detail::ToTweenValue(from), detail::ToTweenValue(to),
                    false);
}

// Leaves `from` empty for the first step to fill in. T follows from `to`: a float for the
// single-axis kinds, a Vector3 for whole vectors. `axis` matters only to the former.
template <TweenableValue T>
TweenHandle<T> FromCurrent(GameObject* target, Kind kind, T to, float time, std::uint8_t axis = 0) {
    if (!target) {
        Debug::LogError("Tween target is missing");
        return {};
    }
    return Begin<T>(target, kind, time, {}, detail::ToTweenValue(to), true, axis);
}

}  // namespace

TweenHandle<float> Tween::Value(GameObject* target, float from, float to, float time) {
    return ValueTween(target, from, to, time);
}
TweenHandle<Vector2> Tween::Value(GameObject* target, Vector2 from, Vector2 to, float time) {
    return ValueTween(target, from, to, time);
}
TweenHandle<Vector3> Tween::Value(GameObject* target, Vector3 from, Vector3 to, float time) {
    return ValueTween(target, from, to, time);
}
TweenHandle<Color> Tween::Value(GameObject* target, Color from, Color to, float time) {
    return ValueTween(target, from, to, time);
}

TweenHandle<Vector3> Tween::Move(GameObject* target, Vector3 to, float time) {
    return FromCurrent(target, Kind::Position, to, time);
}
TweenHandle<Vector3> Tween::MoveLocal(GameObject* target, Vector3 to, float time) {
    return FromCurrent(target, Kind::LocalPosition, to, time);
}
// The last argument is the component index. Each update rereads the local position and replaces
// just that component, so tweens on different axes of one object can run together.
TweenHandle<float> Tween::MoveLocalX(GameObject* target, float to, float time) {
    return FromCurrent(target, Kind::LocalAxis, to, time, 0);
}
TweenHandle<float> Tween::MoveLocalY(GameObject* target, float to, float time) {
    return FromCurrent(target, Kind::LocalAxis, to, time, 1);
}
TweenHandle<float> Tween::MoveLocalZ(GameObject* target, float to, float time) {
    return FromCurrent(target, Kind::LocalAxis, to, time, 2);
}
TweenHandle<Vector3> Tween::Scale(GameObject* target, Vector3 to, float time) {
    return FromCurrent(target, Kind::LocalScale, to, time);
}
TweenHandle<float> Tween::ScaleY(GameObject* target, float to, float time) {
    return FromCurrent(target, Kind::ScaleAxis, to, time, 1);
}

TweenHandle<float> Tween::RotateAround(GameObject* target, Vector3 axis, float angle, float time) {
    if (!target) {
        Debug::LogError("Tween target is missing");
        return {};
    }
    // The angle travels in the x component from 0, so a linear turn of 90 degrees reports 45
    // halfway. fromCurrent stays false because the step saves the starting rotation separately.
    auto h = Begin<float>(target, Kind::RotateAround, time, {}, {angle, 0, 0, 0}, false);
    TweenSystem& s = target->world().GetSystem<TweenSystem>();
    // Begin has no axis parameter, so the record is looked up again; this must happen before the
    // first step, which copies the axis for the whole tween.
    s.Find(h.id())->rotationAxis = axis.normalized();
    return h;
}

void Tween::Cancel(GameObject* target) {
    if (!target) return;
    // No tween system in the world means nothing to stop, so null is no error here.
    if (auto* s = target->world().FindSystem<TweenSystem>()) s->Cancel(*target);
}

// True during a delay as well, because a record counts as live from its start.
bool Tween::IsTweening(GameObject* target) {
    if (!target) return false;
    auto* s = target->world().FindSystem<TweenSystem>();
    return s && s->IsTweening(*target);
}

// Lets the To templates in the header log the error without Tween.h including Debug.h.
void Tween::ReportMissing() {
    Debug::LogError("Tween target is missing");
}

}  // namespace engine

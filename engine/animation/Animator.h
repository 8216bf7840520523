// Animators: a graph of authored states with durations, transitions on bool, int and
// trigger parameters, and timed events; the current state plays at the animator's speed.
// A state's clip is a set of keyed curves that move named children of the animator's
// object (local position, rotation or scale); the animator system samples the current
// state's curves every frame, after it has advanced the state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/reflect/Reflect.h"

namespace engine {

template <class T>
class TypeBuilder;

enum class AnimatorParameterType { Bool, Int, Trigger };
inline constexpr std::string_view kAnimatorParameterTypeNames[] = {"Bool", "Int", "Trigger"};
static_assert(NamesEveryValue(kAnimatorParameterTypeNames, AnimatorParameterType::Trigger),
              "one name per AnimatorParameterType");

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    bool defaultBool = false;
    int defaultInt = 0;

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("name", &T::name)
            .Field("type", &T::type)
            .Field("defaultBool", &T::defaultBool)
            .Field("defaultInt", &T::defaultInt);
    }
};

// If / IfNot test a bool or trigger; the others compare an int with the threshold.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };
inline constexpr std::string_view kAnimatorConditionModeNames[] = {"If",   "IfNot",  "Greater",
                                                                   "Less", "Equals", "NotEqual"};
static_assert(NamesEveryValue(kAnimatorConditionModeNames, AnimatorConditionMode::NotEqual),
              "one name per AnimatorConditionMode");

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    int threshold = 0;

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("parameter", &T::parameter)
            .Field("mode", &T::mode)
            .Field("threshold", &T::threshold);
    }
};

// Taken when every condition holds (and, with an exit time, once the source state has
// played that far); triggers among its conditions are used up.
struct AnimatorTransition {
    std::string destination;
    bool hasExitTime = false;
    float exitTime = 1;  // normalised time of the source state
    std::vector<AnimatorCondition> conditions;
    // Seconds over which the destination's curves take over from the pose they find, so a
    // change of gait does not jump; 0 switches at once.
    float blendTime = 0;

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("destination", &T::destination)
            .Field("hasExitTime", &T::hasExitTime)
            .Field("exitTime", &T::exitTime)
            .Field("conditions", &T::conditions)
            .Field("blendTime", &T::blendTime);
    }
};

// What a curve moves on its target.
enum class AnimatedProperty { LocalPosition, LocalRotation, LocalScale };
inline constexpr std::string_view kAnimatedPropertyNames[] = {"LocalPosition", "LocalRotation",
                                                              "LocalScale"};
static_assert(NamesEveryValue(kAnimatedPropertyNames, AnimatedProperty::LocalScale),
              "one name per AnimatedProperty");

// How a curve runs from one key to the next: straight; eased in and out, so it rests at
// every key (a swing between two extremes moves like a pendulum); or held until the next.
enum class CurveInterpolation { Linear, Smooth, Constant };
inline constexpr std::string_view kCurveInterpolationNames[] = {"Linear", "Smooth", "Constant"};
static_assert(NamesEveryValue(kCurveInterpolationNames, CurveInterpolation::Constant),
              "one name per CurveInterpolation");

// A value at a time, in seconds from the start of the state. Rotations are Euler angles in
// degrees, interpolated as angles, so a key may turn by more than half a turn.
struct AnimationKey {
    float time = 0;
    Vector3 value;

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("time", &T::time).Field("value", &T::value);
    }
};

// One keyed property of one transform: `path` names a child of the animator's object by
// name or by a path of names ("Leg0", "Body/Tail"); empty or "." is the object itself.
// Before its first key the curve holds the first value, after its last the last one.
struct AnimationCurve {
    std::string path;
    AnimatedProperty property = AnimatedProperty::LocalPosition;
    CurveInterpolation interpolation = CurveInterpolation::Smooth;
    std::vector<AnimationKey> keys;  // in time order

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("path", &T::path)
            .Field("property", &T::property)
            .Field("interpolation", &T::interpolation)
            .Field("keys", &T::keys);
    }
};

// Raised when the state's normalised time passes `normalizedTime` (each loop, for a
// looping state).
struct AnimatorStateEvent {
    float normalizedTime = 1;
    EventList onEvent;

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("normalizedTime", &T::normalizedTime).Field("onEvent", &T::onEvent);
    }
};

struct AnimatorState {
    std::string name;
    float duration = 1;  // the clip's length in seconds
    float frameRate = 30;
    bool loop = false;
    std::vector<AnimatorTransition> transitions;
    std::vector<AnimatorStateEvent> events;
    // The clip's motion; a looping state wraps its curves at `duration`, another holds
    // their values at `duration` once it has played through.
    std::vector<AnimationCurve> curves{};

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("name", &T::name)
            .Field("duration", &T::duration)
            .Field("frameRate", &T::frameRate)
            .Field("loop", &T::loop)
            .Field("transitions", &T::transitions)
            .Field("events", &T::events)
            .Field("curves", &T::curves);
    }
};

struct AnimatorStateInfo {
    int fullPathHash = 0;   // of "Base Layer.<name>"
    int shortNameHash = 0;  // of the name alone
    float normalizedTime = 0;
    float length = 0;
    float speed = 0;
    bool loop = false;
    bool IsName(std::string_view name) const;
};

struct AnimationClipData {
    std::string_view name;
    float length = 0;
    float frameRate = 0;
};

struct AnimatorClipInfo {
    AnimationClipData clip;
    float weight = 1;
};

class Animator : public Behaviour {
  public:
    Animator() = default;
    Animator(const Animator& o);
    Animator& operator=(const Animator&) = delete;

    // The authored graph. After changing it in code once the animator has run, call Rebuild.
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;  // tried first, from every state
    std::string defaultState;                             // empty: the first state
    float speed = 1;  // playback speed; 0 freezes the current pose

    void SetBool(std::string_view name, bool value);
    void SetInteger(std::string_view name, int value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetBool(std::string_view name) const;  // also tells whether a trigger is set
    int GetInteger(std::string_view name) const;
    // The same by the parameter's StringToHash, worked out once by the caller, for
    // parameters set every frame.
    void SetBool(int id, bool value);
    void SetInteger(int id, int value);
    void SetTrigger(int id);
    void ResetTrigger(int id);

    // Jumps to a state, by name or by either of its hashes, at a normalised time.
    void Play(std::string_view stateName, float normalizedTime = 0);
    void Play(int stateHash, int layer = -1, float normalizedTime = 0);
    static int StringToHash(std::string_view text);

    // The playing state (null before the graph has a state).
    const AnimatorState* currentState() const;
    std::string_view currentStateName() const;
    float normalizedTime() const {
        EnsureBuilt();
        return time_;
    }
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layer = 0) const;

    // One update: plays the current state for deltaTime x speed, raises the events it
    // passes, then takes the first transition whose conditions hold.
    void Advance(float deltaTime);
    // Puts the current state's curves on their targets at the state's present time.
    void Sample();
    void Rebuild();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnValidate() override { Rebuild(); }

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("parameters", &T::parameters)
            .Field("states", &T::states)
            .Field("anyStateTransitions", &T::anyStateTransitions)
            .Field("defaultState", &T::defaultState)
            .Field("speed", &T::speed);
    }

  private:
    friend class AnimatorSystem;
    struct Condition {
        int parameter;  // -1: unknown, never holds
        AnimatorConditionMode mode;
        int threshold;
    };
    struct Transition {
        int destination;
        bool hasExitTime;
        float exitTime;
        float blendTime;
        std::uint32_t firstCondition, conditionCount;
    };
    struct StateLinks {
        std::uint32_t firstTransition = 0, transitionCount = 0;
        std::uint32_t firstCurve = 0;  // into targets_
        int fullPathHash = 0, shortNameHash = 0;
    };
    // The pose a curve's target had when a blended transition entered the state.
    struct BlendStart {
        Vector3 value;
        Quaternion rotation;
    };

    void EnsureBuilt();
    // Queries see a graph changed since the last update: building is a cache refresh.
    void EnsureBuilt() const { const_cast<Animator*>(this)->EnsureBuilt(); }
    bool Built() const;
    int ParameterIndex(std::string_view name) const;
    int Writable(std::string_view name, AnimatorParameterType type);
    int Writable(int id, AnimatorParameterType type);
    int Writable(int index, std::string_view name, AnimatorParameterType type);
    void Warn(std::string_view name, const char* problem);
    void AddTransitions(const std::vector<AnimatorTransition>& list);
    void Enter(int state, float normalizedTime, float blendTime = 0);
    void ResolveTargets();
    void CheckCurves(const AnimatorState& state);
    // False when a receiver switched the animator off or moved it to another state.
    bool RaiseEvents(float from, float to, bool inclusive);
    bool TryTransitions(std::uint32_t first, std::uint32_t count, bool fromAnyState);
    bool Holds(const Transition& t) const;

    std::vector<int> values_;  // one per parameter
    std::vector<std::string> valueNames_;
    std::vector<int> valueHashes_;  // StringToHash of each parameter's name
    std::vector<Condition> conditions_;
    std::vector<Transition> transitions_;
    std::vector<StateLinks> links_;
    StateLinks anyState_;
    // One per curve of every state, in state order; found on first use after a rebuild,
    // so content may add the children after the animator.
    struct CurveTarget {
        Ref<Transform> transform;
        // The last rotation curve value and its rotation: constant curves (a still leg)
        // and repeated samples turn the same way again.
        Vector3 euler;
        Quaternion turn;
        bool turned = false;
        Transform* get() const { return transform.get(); }
    };
    std::vector<CurveTarget> targets_;
    bool targetsResolved_ = false;
    std::vector<BlendStart> blendStart_;  // as many as the most curves of one state
    float blendTime_ = 0, blendElapsed_ = 0;
    std::vector<std::string> warned_;
    const void* builtStates_ = nullptr;
    const void* builtParameters_ = nullptr;
    const void* builtAny_ = nullptr;
    std::size_t builtCounts_[3] = {0, 0, 0};
    bool built_ = false;
    int current_ = -1;
    int playingHash_ = 0;
    float time_ = 0;
    bool freshEntry_ = false;  // events at the entry time itself are still due
    std::uint32_t entries_ = 0;
    int slot_ = -1;
};

}  // namespace engine

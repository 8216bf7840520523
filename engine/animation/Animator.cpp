// Animator parameters, state playback, timed events and transitions; the per-frame system.
//
// Sections: building (the graph from its authored records), parameters, playback (states,
// timed events, transitions), clips, life cycle, the system.
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/animation/AnimatorSystem.h"
#include "engine/core/Assert.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
// Plays authored state graphs by turning the authored lists into flat tables of transitions,
// conditions and curve targets, joined by index. Each frame AnimatorSystem::Update calls Advance,
// which moves the time on, raises the events passed and tries the transitions, and then Sample,
// which writes the pose of whatever state is current by then. The setters store parameter values
// for the transitions to test. Code that enters through the tables calls EnsureBuilt first,
// because their indexes only fit the lists they were built from. An animator is in the system's
// list only while enabled.
constexpr std::string_view kLayerPrefix = "Base Layer.";
// A state shorter than this counts as finished as soon as it starts.
constexpr float kMinDuration = 1e-6f;
// Looping events raised for at most this many loops in one update.
constexpr int kMaxLoopsPerUpdate = 64;

// FNV-1a over the bytes, relying on unsigned wrap-around. The loop variable is unsigned char so
// that bytes above 127 are not sign-extended before the xor.
std::uint32_t Fnv(std::uint32_t h, std::string_view s) {
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}
// Hashing b on from the result of a gives the hash of the joined text without building it:
// Hash("Base Layer.", "Run") equals StringToHash("Base Layer.Run").
int Hash(std::string_view a, std::string_view b = {}) {
    return static_cast<int>(Fnv(Fnv(2166136261u, a), b));
}
}  // namespace

// Accepts the bare state name or the one with the layer prefix, so both "Run" and "Base Layer.Run"
// match the state Run.
bool AnimatorStateInfo::IsName(std::string_view name) const {
    int h = Animator::StringToHash(name);
    return h == fullPathHash || h == shortNameHash;
}

int Animator::StringToHash(std::string_view text) {
    return Hash(text);
}

// Copies just the authored graph and the speed. The tables, parameter values, playing state and
// system slot are left out, so the copy builds its own tables and starts from its own defaults.
Animator::Animator(const Animator& o)
    : Behaviour(o),
      parameters(o.parameters),
      states(o.states),
      anyStateTransitions(o.anyStateTransitions),
      defaultState(o.defaultState),
      speed(o.speed) {}

// ---------------------------------------------------------------- building

bool Animator::Built() const {
    // Compares the address and size of each authored list with those noted by Rebuild. This is
    // cheap enough for every call, but an element edited in place changes neither and does not
    // cause a rebuild.
    return built_ && builtStates_ == states.data() && builtParameters_ == parameters.data() &&
           builtAny_ == anyStateTransitions.data() && builtCounts_[0] == states.size() &&
           builtCounts_[1] == parameters.size() && builtCounts_[2] == anyStateTransitions.size();
}

void Animator::EnsureBuilt() {
    if (!Built()) Rebuild();
}

// The first parameter of that name wins; -1 means there is none. The index also fits values_,
// valueNames_ and valueHashes_ once the graph is built.
int Animator::ParameterIndex(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

void Animator::Warn(std::string_view name, const char* problem) {
    // Once per name: parameters are usually set every frame.
    for (const auto& w : warned_)
        if (w == name) return;
    warned_.emplace_back(name);
    Debug::LogWarning(std::string("Animator '") + gameObject().name + "': parameter '" +
                      std::string(name) + "' " + problem);
}

// Appends to the shared transitions_ and conditions_, so the caller notes the size before and
// after to know which range belongs to a state.
void Animator::AddTransitions(const std::vector<AnimatorTransition>& list) {
    for (const AnimatorTransition& t : list) {
        // There is no break in the search, so among states of the same name the last one becomes
        // the destination.
        int dest = -1;
        for (std::size_t i = 0; i < states.size(); ++i)
            if (states[i].name == t.destination) dest = static_cast<int>(i);
        if (dest < 0) {
            Debug::LogError(std::string("Animator '") + gameObject().name +
                            "': transition to unknown state '" + t.destination + "'");
            // Skipped before its conditions are added, so a dropped transition leaves no stray
            // entries in either table.
            continue;
        }
        // The size of conditions_ is read before the loop below adds to it, which makes it the
        // index of this transition's first condition.
        Transition rt{dest,
                      t.hasExitTime,
                      t.exitTime,
                      t.blendTime,
                      static_cast<std::uint32_t>(conditions_.size()),
                      static_cast<std::uint32_t>(t.conditions.size())};
        for (const AnimatorCondition& c : t.conditions) {
            int p = ParameterIndex(c.parameter);
            if (p < 0) {
                Debug::LogError(std::string("Animator '") + gameObject().name +
                                "': condition on unknown parameter '" + c.parameter + "'");
            }
            // A condition on an unknown parameter is kept with index -1, and Holds then refuses
            // the transition. Leaving it out would let the transition fire with one condition
            // fewer.
            conditions_.push_back({p, c.mode, c.threshold});
        }
        transitions_.push_back(rt);
    }
}

// Remakes every table from the authored lists, then either carries on with the playing state or
// enters the starting one.
void Animator::Rebuild() {
    // Parameter values survive a rebuild by name; new parameters take their defaults.
    std::vector<int> values(parameters.size());
    std::vector<std::string> names(parameters.size());
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const AnimatorParameter& p = parameters[i];
        names[i] = p.name;
        // Triggers have no authored default and start unset.
        values[i] = p.type == AnimatorParameterType::Int    ? p.defaultInt
                    : p.type == AnimatorParameterType::Bool ? (p.defaultBool ? 1 : 0)
                                                            : 0;
        for (std::size_t j = 0; j < valueNames_.size(); ++j)
            if (valueNames_[j] == p.name) values[i] = values_[j];
    }
    // Swapped only after the loop above, which still needs the old names and values to carry them
    // over.
    valueNames_.swap(names);
    values_.swap(values);
    valueHashes_.resize(valueNames_.size());
    for (std::size_t i = 0; i < valueNames_.size(); ++i)
        valueHashes_[i] = StringToHash(valueNames_[i]);
    conditions_.clear();
    transitions_.clear();
    // Each state gets ranges into the flat tables. States with 2, 0 and 3 curves get firstCurve 0,
    // 2 and 2, targets_ gets 5 slots, and blendStart_ gets 3, enough for the largest state, since
    // only one state blends in at a time.
    links_.assign(states.size(), StateLinks{});
    std::size_t curves = 0, mostCurves = 0;
    for (std::size_t i = 0; i < states.size(); ++i) {
        links_[i].firstTransition = static_cast<std::uint32_t>(transitions_.size());
        AddTransitions(states[i].transitions);
        links_[i].transitionCount =
            static_cast<std::uint32_t>(transitions_.size()) - links_[i].firstTransition;
        links_[i].firstCurve = static_cast<std::uint32_t>(curves);
        links_[i].fullPathHash = Hash(kLayerPrefix, states[i].name);
        links_[i].shortNameHash = Hash(states[i].name);
        curves += states[i].curves.size();
        mostCurves = std::max(mostCurves, states[i].curves.size());
        CheckCurves(states[i]);
    }
    targets_.assign(curves, CurveTarget{});
    // Children are looked up on first use by ResolveTargets, not here.
    targetsResolved_ = false;
    blendStart_.assign(mostCurves, BlendStart{});
    anyState_.firstTransition = static_cast<std::uint32_t>(transitions_.size());
    AddTransitions(anyStateTransitions);
    anyState_.transitionCount =
        static_cast<std::uint32_t>(transitions_.size()) - anyState_.firstTransition;

    // These are the addresses and sizes that Built compares against.
    builtStates_ = states.data();
    builtParameters_ = parameters.data();
    builtAny_ = anyStateTransitions.data();
    builtCounts_[0] = states.size();
    builtCounts_[1] = parameters.size();
    builtCounts_[2] = anyStateTransitions.size();
    built_ = true;

    // Keep playing the same state when it still exists; otherwise start over.
    if (current_ >= 0) {
        for (std::size_t i = 0; i < links_.size(); ++i) {
            // Matched by name hash because the index may have shifted: with a state inserted in
            // front, state 2 is now state 3. The time within the state is left as it was.
            if (links_[i].shortNameHash == playingHash_) {
                current_ = static_cast<int>(i);
                return;
            }
        }
    }
    current_ = -1;
    // The first state is the fallback when no default is named or the named one is unknown; -1
    // remains when there are no states, and nothing is entered.
    int start = states.empty() ? -1 : 0;
    if (!defaultState.empty()) {
        start = -1;
        for (std::size_t i = 0; i < states.size(); ++i)
            if (states[i].name == defaultState) start = static_cast<int>(i);
        if (start < 0) {
            Debug::LogError(std::string("Animator '") + gameObject().name +
                            "': unknown default state '" + defaultState + "'");
            start = states.empty() ? -1 : 0;
        }
    }
    if (start >= 0) Enter(start, 0);
}

// ---------------------------------------------------------------- parameters

int Animator::Writable(std::string_view name, AnimatorParameterType type) {
    // Building must come before the lookup, since the index returned is used on values_, which has
    // to be as long as parameters.
    EnsureBuilt();
    return Writable(ParameterIndex(name), name, type);
}

// Finds the parameter by the hash of its name. An id that matches nothing is reported as "#" and
// the number, as there is no name to show.
int Animator::Writable(int id, AnimatorParameterType type) {
    EnsureBuilt();
    for (std::size_t i = 0; i < valueHashes_.size(); ++i)
        if (valueHashes_[i] == id) return Writable(static_cast<int>(i), valueNames_[i], type);
    return Writable(-1, "#" + std::to_string(id), type);
}

// The check shared by both lookups: returns the index if a setter of this type may write the
// parameter, otherwise warns and returns -1, which the setters take as do nothing.
int Animator::Writable(int i, std::string_view name, AnimatorParameterType type) {
    if (i < 0) {
        Warn(name, "does not exist");
        return -1;
    }
    AnimatorParameterType actual = parameters[static_cast<std::size_t>(i)].type;
    // SetBool may also write a trigger, but SetTrigger and ResetTrigger on a bool are refused, and
    // an int accepts only SetInteger.
    bool boolLike = type != AnimatorParameterType::Int && actual != AnimatorParameterType::Int;
    if (actual != type && !(boolLike && type == AnimatorParameterType::Bool)) {
        Warn(name, "has another type");
        return -1;
    }
    return i;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (int i = Writable(name, AnimatorParameterType::Bool); i >= 0) values_[i] = value ? 1 : 0;
}

void Animator::SetBool(int id, bool value) {
    if (int i = Writable(id, AnimatorParameterType::Bool); i >= 0) values_[i] = value ? 1 : 0;
}
void Animator::SetInteger(int id, int value) {
    if (int i = Writable(id, AnimatorParameterType::Int); i >= 0) values_[i] = value;
}
// The trigger stays set until a transition that tests it is taken or ResetTrigger clears it.
void Animator::SetTrigger(int id) {
    if (int i = Writable(id, AnimatorParameterType::Trigger); i >= 0) values_[i] = 1;
}
void Animator::ResetTrigger(int id) {
    if (int i = Writable(id, AnimatorParameterType::Trigger); i >= 0) values_[i] = 0;
}

void Animator::SetInteger(std::string_view name, int value) {
    if (int i = Writable(name, AnimatorParameterType::Int); i >= 0) values_[i] = value;
}

void Animator::SetTrigger(std::string_view name) {
    if (int i = Writable(name, AnimatorParameterType::Trigger); i >= 0) values_[i] = 1;
}

void Animator::ResetTrigger(std::string_view name) {
    if (int i = Writable(name, AnimatorParameterType::Trigger); i >= 0) values_[i] = 0;
}

// An unknown name reads as false without a warning. The type is not checked, so an int other than
// 0 reads as true.
bool Animator::GetBool(std::string_view name) const {
    EnsureBuilt();
    int i = ParameterIndex(name);
    return i >= 0 && values_[static_cast<std::size_t>(i)] != 0;
}

int Animator::GetInteger(std::string_view name) const {
    EnsureBuilt();
    int i = ParameterIndex(name);
    return i >= 0 ? values_[static_cast<std::size_t>(i)] : 0;
}

// ---------------------------------------------------------------- playback

const AnimatorState* Animator::currentState() const {
    // Null when the graph has no states; the other queries about the current state rely on this
    // check.
    EnsureBuilt();
    if (current_ < 0 || static_cast<std::size_t>(current_) >= states.size()) return nullptr;
    return &states[static_cast<std::size_t>(current_)];
}

std::string_view Animator::currentStateName() const {
    const AnimatorState* s = currentState();
    return s ? std::string_view(s->name) : std::string_view();
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const {
    AnimatorStateInfo info;
    const AnimatorState* s = currentState();
    if (!s) return info;
    const StateLinks& l = links_[static_cast<std::size_t>(current_)];
    info.fullPathHash = l.fullPathHash;
    info.shortNameHash = l.shortNameHash;
    // Not wrapped for looping states: 2.25 means two full loops and a quarter of the third.
    info.normalizedTime = time_;
    info.length = s->duration;
    info.speed = speed;
    info.loop = s->loop;
    return info;
}

// The state itself stands for its clip, so there is at most one entry, even during a blend.
std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int) const {
    std::vector<AnimatorClipInfo> out;
    if (const AnimatorState* s = currentState())
        out.push_back({{s->name, s->duration, s->frameRate}, 1.0f});
    return out;
}

// Makes a state current; the graph must be built and the index valid. It restarts the state even
// if it is already playing.
void Animator::Enter(int state, float normalizedTime, float blendTime) {
    current_ = state;
    playingHash_ = links_[static_cast<std::size_t>(state)].shortNameHash;
    time_ = normalizedTime;
    // Lets the first step also raise an event placed exactly at the entry time.
    freshEntry_ = true;
    // Counts entries so that RaiseEvents notices a receiver's Play even when it leads back to the
    // same state.
    ++entries_;
    // Cleared first, so the early return below leaves a plain cut without a blend.
    blendTime_ = 0;
    blendElapsed_ = 0;
    const AnimatorState& s = states[static_cast<std::size_t>(state)];
    if (blendTime <= 0 || s.curves.empty()) return;
    // The pose last written (by the state left behind) is where the new curves start from.
    if (!targetsResolved_) ResolveTargets();
    // The transforms are read as they stand, so a blend that interrupts another starts from the
    // mixed pose and does not jump. blendStart_ is indexed by curve within the state, targets_ by
    // curve within the graph.
    const std::uint32_t first = links_[static_cast<std::size_t>(state)].firstCurve;
    for (std::size_t i = 0; i < s.curves.size(); ++i) {
        if (Transform* t = targets_[first + i].get()) {
            switch (s.curves[i].property) {
                case AnimatedProperty::LocalPosition:
                    blendStart_[i].value = t->localPosition();
                    break;
                case AnimatedProperty::LocalRotation:
                    blendStart_[i].rotation = t->localRotation();
                    break;
                case AnimatedProperty::LocalScale:
                    blendStart_[i].value = t->localScale();
                    break;
            }
        }
    }
    blendTime_ = blendTime;
}

// Cuts to the state without a blend. With an unknown name the current state goes on playing and
// only a warning is logged.
void Animator::Play(std::string_view stateName, float normalizedTime) {
    EnsureBuilt();
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == stateName) {
            Enter(static_cast<int>(i), normalizedTime);
            return;
        }
    }
    Debug::LogWarning(std::string("Animator '") + gameObject().name + "': no state named '" +
                      std::string(stateName) + "'");
}

// Takes the hash of either form of the name; the middle argument is ignored.
void Animator::Play(int stateHash, int, float normalizedTime) {
    EnsureBuilt();
    for (std::size_t i = 0; i < links_.size(); ++i) {
        if (links_[i].fullPathHash == stateHash || links_[i].shortNameHash == stateHash) {
            Enter(static_cast<int>(i), normalizedTime);
            return;
        }
    }
    Debug::LogWarning(std::string("Animator '") + gameObject().name + "': no state with hash " +
                      std::to_string(stateHash));
}

// Raises the events after from and up to and including to, so adjoining steps neither repeat nor
// miss one. Returns false when a receiver has changed things so that the caller must stop.
bool Animator::RaiseEvents(float from, float to, bool inclusive) {
    const std::uint32_t entry = entries_;
    const std::size_t state = static_cast<std::size_t>(current_);
    if (states[state].events.empty()) return true;
    const bool loop = states[state].loop;
    // A looping state's time keeps growing, so each event recurs at k plus its own time. Stepping
    // from 0.9 to 1.2 with an event at 0.1 tests 0.1 for k = 0, which is out of range, and 1.1 for
    // k = 1, which fires.
    const int firstLoop = loop ? static_cast<int>(std::floor(from)) : 0;
    const int lastLoop =
        loop ? std::min(static_cast<int>(std::floor(to)), firstLoop + kMaxLoopsPerUpdate) : 0;
    // Tells after each event whether the receiver destroyed this animator; it is tested before any
    // member is read.
    Ref<Animator> self(this);
    for (int k = firstLoop; k <= lastLoop; ++k) {
        // Index loop: the list belongs to the graph, which a receiver may not change.
        for (std::size_t i = 0; i < states[state].events.size(); ++i) {
            const float at = static_cast<float>(k) + states[state].events[i].normalizedTime;
            if (!(inclusive ? at >= from : at > from) || at > to) continue;
            states[state].events[i].onEvent.Invoke();
            // A receiver may have switched the animator off or sent it to another state.
            if (!self || !isActiveAndEnabled() || entries_ != entry || !Built()) return false;
        }
    }
    return true;
}

// True when the exit time has passed and all conditions are met; with neither, the transition is
// taken at the first try.
bool Animator::Holds(const Transition& t) const {
    // Compared with the unwrapped time, so an exit time of 2.5 on a looping state waits for two
    // and a half loops.
    if (t.hasExitTime && time_ < t.exitTime) return false;
    for (std::uint32_t c = 0; c < t.conditionCount; ++c) {
        const Condition& k = conditions_[t.firstCondition + c];
        if (k.parameter < 0) return false;
        const int v = values_[static_cast<std::size_t>(k.parameter)];
        bool ok = false;
        switch (k.mode) {
            case AnimatorConditionMode::If:
                ok = v != 0;
                break;
            case AnimatorConditionMode::IfNot:
                ok = v == 0;
                break;
            case AnimatorConditionMode::Greater:
                ok = v > k.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = v < k.threshold;
                break;
            case AnimatorConditionMode::Equals:
                ok = v == k.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                ok = v != k.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Takes the first transition in authored order that holds, and no more than one.
bool Animator::TryTransitions(std::uint32_t first, std::uint32_t count, bool fromAnyState) {
    for (std::uint32_t i = 0; i < count; ++i) {
        const Transition& t = transitions_[first + i];
        // From any state, a transition does not restart the state it leads to.
        if (fromAnyState && t.destination == current_) continue;
        if (!Holds(t)) continue;
        // Triggers are used up only by the transition taken, and only those it tests. The index
        // cannot be -1 here, because Holds has refused such transitions.
        for (std::uint32_t c = 0; c < t.conditionCount; ++c) {
            const Condition& k = conditions_[t.firstCondition + c];
            if (parameters[static_cast<std::size_t>(k.parameter)].type ==
                AnimatorParameterType::Trigger)
                values_[static_cast<std::size_t>(k.parameter)] = 0;
        }
        Enter(t.destination, 0, t.blendTime);
        return true;
    }
    return false;
}

// One frame of playback: time, then events, then transitions. Transitions are tried even when the
// step is 0, so a paused animator can still change state.
void Animator::Advance(float deltaTime) {
    EnsureBuilt();
    if (current_ < 0) return;
    const float step = deltaTime * speed;
    // Blend time is in seconds scaled by speed, and is counted before the transitions so that a
    // newly entered state starts its blend at 0.
    if (step > 0) blendElapsed_ += step;
    if (step > 0) {
        const float duration = states[static_cast<std::size_t>(current_)].duration;
        const float from = time_;
        // Time is counted in lengths of the state: a step of 0.5 in a state lasting 2 adds 0.25. A
        // state with practically no duration jumps to at least 1, which avoids dividing by zero.
        time_ = duration > kMinDuration ? time_ + step / duration : std::max(time_ + step, 1.0f);
        const bool inclusive = freshEntry_;
        // Cleared before the events are raised: a receiver that calls Play sets it again for the
        // new state, and that must not be overwritten.
        freshEntry_ = false;
        if (!RaiseEvents(from, time_, inclusive)) return;
    }
    // Transitions from any state come before the current state's own, which are tried only if none
    // of those was taken.
    if (!TryTransitions(anyState_.firstTransition, anyState_.transitionCount, true)) {
        const StateLinks& l = links_[static_cast<std::size_t>(current_)];
        TryTransitions(l.firstTransition, l.transitionCount, false);
    }
}

// ---------------------------------------------------------------- clips

namespace {

// The curve's value at a time in seconds, held at the first and last key outside their range.
// Needs at least one key, which Sample checks, and keys in time order.
Vector3 Evaluate(const AnimationCurve& c, float seconds) {
    const std::vector<AnimationKey>& k = c.keys;
    if (seconds <= k.front().time) return k.front().value;
    if (seconds >= k.back().time) return k.back().value;
    // Finds the last key not later than seconds, stopping one short of the end so that i + 1 is
    // valid. Where two inner keys share a time, the later one counts from that time on, which
    // makes a sudden step.
    std::size_t i = 0;
    while (i + 2 < k.size() && k[i + 1].time <= seconds) ++i;
    const float span = k[i + 1].time - k[i].time;
    float u = span > 0 ? (seconds - k[i].time) / span : 1.0f;
    switch (c.interpolation) {
        case CurveInterpolation::Constant:
            return u < 1.0f ? k[i].value : k[i + 1].value;
        case CurveInterpolation::Smooth:
            // Eases in and out with no slope at either key: a quarter of the way, u = 0.25,
            // becomes about 0.156.
            u = u * u * (3.0f - 2.0f * u);
            break;
        case CurveInterpolation::Linear:
            break;
    }
    return Vector3::LerpUnclamped(k[i].value, k[i + 1].value, u);
}

}  // namespace

// Only reports: the curve stays in use. Equal times are accepted, and one error per curve is
// enough.
void Animator::CheckCurves(const AnimatorState& state) {
    for (const AnimationCurve& c : state.curves) {
        for (std::size_t i = 1; i < c.keys.size(); ++i) {
            if (c.keys[i].time < c.keys[i - 1].time) {
                Debug::LogError(std::string("Animator '") + gameObject().name + "': the keys of '" +
                                c.path + "' in state '" + state.name + "' are not in time order");
                break;
            }
        }
    }
}

// Runs once per build, for the curves of all states. An empty path or "." means the animator's own
// object. A missing child leaves a null target, which Enter and Sample skip, so its warning is not
// repeated every frame.
void Animator::ResolveTargets() {
    targetsResolved_ = true;
    for (std::size_t s = 0; s < states.size(); ++s) {
        const std::uint32_t first = links_[s].firstCurve;
        for (std::size_t i = 0; i < states[s].curves.size(); ++i) {
            const std::string& path = states[s].curves[i].path;
            Transform* t = path.empty() || path == "." ? &transform() : transform().Find(path);
            if (!t)
                Debug::LogWarning(std::string("Animator '") + gameObject().name + "': state '" +
                                  states[s].name + "' animates '" + path +
                                  "', which is not a child of it");
            targets_[first + i].transform = t;
        }
    }
}

// Writes the current state's pose to its targets. Coming after Advance, it already shows a state
// entered in this frame.
void Animator::Sample() {
    EnsureBuilt();
    if (current_ < 0) return;
    const AnimatorState& s = states[static_cast<std::size_t>(current_)];
    if (s.curves.empty()) return;
    if (!targetsResolved_) ResolveTargets();
    // Looping time keeps only its fraction, 2.25 becoming 0.25; otherwise the pose holds at the
    // end once the time passes 1.
    float t = s.loop ? time_ - std::floor(time_) : std::clamp(time_, 0.0f, 1.0f);
    // A looping state that has just played through shows its last keys, not its first.
    if (s.loop && t == 0.0f && time_ > 0.0f) t = 1.0f;
    const float seconds = t * s.duration;
    // With a blend of 0.2 seconds and 0.05 elapsed the weight is 0.25: a quarter new curve, three
    // quarters the pose held on entry. From 1 on, the start pose is ignored.
    const float weight = blendTime_ > 0 ? std::min(1.0f, blendElapsed_ / blendTime_) : 1.0f;
    const std::uint32_t first = links_[static_cast<std::size_t>(current_)].firstCurve;
    for (std::size_t i = 0; i < s.curves.size(); ++i) {
        const AnimationCurve& c = s.curves[i];
        CurveTarget& slot = targets_[first + i];
        Transform* target = slot.get();
        if (!target || c.keys.empty()) continue;
        Vector3 v = Evaluate(c, seconds);
        switch (c.property) {
            case AnimatedProperty::LocalPosition:
                if (weight < 1) v = Vector3::LerpUnclamped(blendStart_[i].value, v, weight);
                target->SetLocalPosition(v);
                break;
            case AnimatedProperty::LocalRotation: {
                // The quaternion is computed again only when the angles differ bit for bit from
                // the last ones, which spares the conversion while a rotation is held.
                if (!slot.turned || std::memcmp(&slot.euler, &v, sizeof v) != 0) {
                    slot.euler = v;
                    slot.turn = Quaternion::Euler(v);
                    slot.turned = true;
                }
                // Blended in a copy, so that the stored rotation still matches the stored angles.
                Quaternion q = slot.turn;
                if (weight < 1) q = Quaternion::Slerp(blendStart_[i].rotation, q, weight);
                target->SetLocalRotation(q);
                break;
            }
            case AnimatedProperty::LocalScale:
                if (weight < 1) v = Vector3::LerpUnclamped(blendStart_[i].value, v, weight);
                target->SetLocalScale(v);
                break;
        }
    }
}

// ---------------------------------------------------------------- life cycle

void Animator::Awake() {
    // Reports graph errors and enters the starting state at creation, without waiting for the
    // first update.
    EnsureBuilt();
}

void Animator::OnEnable() {
    // Playback is not reset, so an animator switched back on goes on from where it stopped.
    AnimatorSystem::Of(gameObject().world()).Add(*this);
}

void Animator::OnDisable() {
    // The system may not be there, in which case there is no list to leave.
    if (auto* s = gameObject().world().FindSystem<AnimatorSystem>()) s->Remove(*this);
}

// ---------------------------------------------------------------- the system

void AnimatorSystem::Add(Animator& a) {
    // A slot of 0 or more means already listed, so adding twice does not advance an animator twice
    // per frame.
    if (a.slot_ >= 0) return;
    a.slot_ = static_cast<int>(animators_.size());
    animators_.push_back(&a);
    ++live_;
}

void AnimatorSystem::Remove(Animator& a) {
    if (a.slot_ < 0) return;
    ENGINE_ASSERT(static_cast<std::size_t>(a.slot_) < animators_.size() &&
                      animators_[static_cast<std::size_t>(a.slot_)] == &a,
                  "an animator's slot holds another animator");
    ENGINE_ASSERT(live_ > 0, "more animators removed than were added");
    // The entry is emptied, not erased, because Update may be walking the list by index; erasing
    // would shift the others and make it skip one.
    animators_[static_cast<std::size_t>(a.slot_)] = nullptr;
    a.slot_ = -1;
    dirty_ = true;
    --live_;
}

void AnimatorSystem::Update() {
    const float dt = Time::deltaTime;
    // Animators enabled by an event in this pass start with the next frame.
    const std::size_t n = animators_.size();
    // The entry is read again before Sample, since an event in Advance may have emptied it or made
    // the list grow and move.
    for (std::size_t i = 0; i < n; ++i) {
        if (Animator* a = animators_[i]) World::Guard([&] { a->Advance(dt); });
        // Sampled only while still enabled: an event may have switched it off.
        if (Animator* a = animators_[i]) World::Guard([&] { a->Sample(); });
    }
    if (dirty_) {
        // Done after the walk, when no index is in use. Order is kept and slots are renumbered:
        // with A, null, C, the slot of C goes from 2 to 1.
        std::erase(animators_, nullptr);
        for (std::size_t i = 0; i < animators_.size(); ++i)
            animators_[i]->slot_ = static_cast<int>(i);
        dirty_ = false;
    }
}

}  // namespace engine

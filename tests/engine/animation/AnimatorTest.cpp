// Animators: parameters and conditions, triggers used up by the transition they fire,
// exit times, any-state transitions, timed events, speed, state and clip queries, clips of
// keyed curves on named children (looping, held, blended), and a graph authored as field
// values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/AnimationTypes.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorSystem.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

using Mode = AnimatorConditionMode;
using Type = AnimatorParameterType;

// Builds a state from the parts these tests vary. Events, curves and the frame rate keep their
// defaults, and a test that needs them sets them on the returned copy before handing it to the
// animator.
AnimatorState State(std::string name, float duration, bool loop,
                    std::vector<AnimatorTransition> transitions = {}) {
    AnimatorState s;
    s.name = std::move(name);
    s.duration = duration;
    s.loop = loop;
    s.transitions = std::move(transitions);
    return s;
}
// The exit time is a fraction of the source state's duration, not seconds: with 1, a 0.5 s state
// is left at 0.5 s. It counts when hasExitTime is true. The blend time is not a parameter here, so
// a test that wants a blend sets it on the stored transition afterwards.
AnimatorTransition To(std::string dest, std::vector<AnimatorCondition> conditions,
                      bool hasExitTime = false, float exitTime = 1) {
    return {std::move(dest), hasExitTime, exitTime, std::move(conditions)};
}
// The trailing false and 0 are the starting values, so a parameter begins unset whatever its type.
AnimatorParameter Param(std::string name, Type type) {
    return {std::move(name), type, false, 0};
}

// The time is a fraction of the state's duration: 0.25 in a two-second state means half a second
// in. Callbacks here capture test locals by reference, so those locals must live as long as the
// state can still play.
AnimatorStateEvent Event(float at, std::function<void()> f) {
    AnimatorStateEvent e;
    e.normalizedTime = at;
    e.onEvent.AddListener(std::move(f));
    return e;
}

// Sets a trigger in its own Update, as game components do.
class Driver : public Behaviour {
  public:
    Animator* animator = nullptr;
    std::string trigger;
    void Update() override {
        // The animator pointer is used as soon as a trigger name is set, so a test assigns the
        // animator first.
        if (!trigger.empty()) animator->SetTrigger(trigger);
        // Clearing the name makes this a single request. Otherwise the trigger would be set again
        // on the next frame and hide whether the animator had used it up.
        trigger.clear();
    }
};

class AnimatorTest : public ::testing::Test {
  protected:
    // Outside a batch the component is added before its graph exists. The tests fill in parameters
    // and states afterwards, and the animator still starts from them.
    Animator* Make(const char* name = "Rig") {
        return tw.world().CreateGameObject(name)->AddComponent<Animator>();
    }
    testing::TestWorld tw{1, 8};  // 0.125 s frames: exact in binary
};

TEST_F(AnimatorTest, TriggerIsUsedUpByTheTransitionItFires) {
    Animator* a = Make();
    a->parameters = {Param("Hide", Type::Trigger), Param("Other", Type::Trigger)};
    // Idle and Hide both wait for the same trigger. If it survived the first transition, the
    // second would carry the animator on to After, which is what the later steps look for.
    a->states = {State("Idle", 1, true, {To("Hide", {{"Hide", Mode::If, 0}})}),
                 State("Hide", 1, false, {To("After", {{"Hide", Mode::If, 0}})}),
                 State("After", 1, false)};
    auto* driver = a->gameObject().AddComponent<Driver>();
    driver->animator = a;
    // With no default state named, the first state in the list is current, even before a frame has
    // run.
    EXPECT_EQ(a->currentStateName(), "Idle");
    driver->trigger = "Hide";
    tw.Step();  // set in Update, taken in the same frame
    EXPECT_EQ(a->currentStateName(), "Hide");
    // GetBool also reads a trigger, giving true while it is set and not yet used.
    EXPECT_FALSE(a->GetBool("Hide"));
    tw.Step(4);
    EXPECT_EQ(a->currentStateName(), "Hide") << "the used trigger must not fire the next one";
    // A trigger no transition asks for stays set.
    a->SetTrigger("Other");
    tw.Step(2);
    EXPECT_TRUE(a->GetBool("Other"));
    // Setting the trigger afresh does fire Hide's own transition, so the earlier wait was due to
    // the used trigger and not to a broken transition.
    a->SetTrigger("Hide");
    tw.Step();
    EXPECT_EQ(a->currentStateName(), "After");
    a->ResetTrigger("Other");
    EXPECT_FALSE(a->GetBool("Other"));
}

// Each case gives a condition list, the two parameter values and whether one frame should reach
// Target. Greater is strict, so 3 passes "greater than 2" and 2 does not. With two conditions both
// must hold: walking with 4 legs fails a list that also asks for 2.
TEST_F(AnimatorTest, ConditionsOnBoolAndIntParameters) {
    struct Case {
        std::vector<AnimatorCondition> conditions;
        bool walking;
        int legs;
        bool moves;
    } cases[] = {
        {{{"isWalking", Mode::If, 0}}, true, 0, true},
        {{{"isWalking", Mode::If, 0}}, false, 0, false},
        {{{"isWalking", Mode::IfNot, 0}}, false, 0, true},
        {{{"Legs", Mode::Greater, 2}}, false, 3, true},
        {{{"Legs", Mode::Greater, 2}}, false, 2, false},
        {{{"Legs", Mode::Less, 2}}, false, 1, true},
        {{{"Legs", Mode::Equals, 4}}, false, 4, true},
        {{{"Legs", Mode::Equals, 4}}, false, 3, false},
        {{{"Legs", Mode::NotEqual, 4}}, false, 3, true},
        {{{"isWalking", Mode::If, 0}, {"Legs", Mode::Equals, 2}}, true, 2, true},
        {{{"isWalking", Mode::If, 0}, {"Legs", Mode::Equals, 2}}, true, 4, false},
    };
    // The whole table runs twice, once setting parameters by name and once by hash, so both routes
    // must give the same result.
    for (bool byHash : {false, true}) {
        for (const auto& c : cases) {
            Animator* a = Make();
            a->parameters = {Param("isWalking", Type::Bool), Param("Legs", Type::Int)};
            a->states = {State("Idle", 1, true, {To("Target", c.conditions)}),
                         State("Target", 1, true)};
            if (byHash) {
                a->SetBool(Animator::StringToHash("isWalking"), c.walking);
                a->SetInteger(Animator::StringToHash("Legs"), c.legs);
            } else {
                a->SetBool("isWalking", c.walking);
                a->SetInteger("Legs", c.legs);
            }
            // Reading back by name also shows that a value set through the hash reached the same
            // parameter.
            EXPECT_EQ(a->GetInteger("Legs"), c.legs);
            tw.Step();
            EXPECT_EQ(a->currentStateName(), c.moves ? "Target" : "Idle")
                << "walking " << c.walking << ", legs " << c.legs << ", by hash " << byHash;
            Object::Destroy(&a->gameObject());
        }
    }
}

TEST_F(AnimatorTest, AnyStateTransitionsAndExitTimes) {
    Animator* a = Make();
    a->parameters = {Param("Hide", Type::Trigger), Param("isWalking", Type::Bool)};
    a->states = {State("Idle", 1, true, {To("Walk", {{"isWalking", Mode::If, 0}})}),
                 State("Walk", 1, true), State("Hide", 0.5f, false, {To("Gone", {}, true, 1)}),
                 State("Gone", 1, false)};
    // These transitions belong to the animator, not to a state. Walk has no transitions of its
    // own, so leaving it for Hide can come from this list alone.
    a->anyStateTransitions = {To("Hide", {{"Hide", Mode::If, 0}})};
    a->SetBool("isWalking", true);
    tw.Step();
    EXPECT_EQ(a->currentStateName(), "Walk");
    a->SetTrigger("Hide");
    // The frame that takes a transition enters the new state at time 0. Its clock starts moving on
    // the next frame, which is why the counts below begin after this step.
    tw.Step();
    EXPECT_EQ(a->currentStateName(), "Hide");
    tw.Step(3);  // 0.375 s of a 0.5 s state
    EXPECT_EQ(a->currentStateName(), "Hide");
    // The fourth frame brings the state to 0.5 s, a normalized time of 1. The transition has no
    // conditions, so reaching the exit time is enough.
    tw.Step();
    EXPECT_EQ(a->currentStateName(), "Gone");
}

TEST_F(AnimatorTest, TimedEventsFireAsTheStatePassesThem) {
    int ends = 0, loops = 0, late = 0;
    Animator* a = Make();
    a->parameters = {Param("Hide", Type::Trigger)};
    AnimatorState hide = State("Hide", 1, false);
    hide.events = {Event(1.0f, [&] { ++ends; })};
    AnimatorState walk = State("Walk", 1, true, {To("Hide", {{"Hide", Mode::If, 0}})});
    walk.events = {Event(0.5f, [&] { ++loops; })};
    a->states = {walk, hide};
    // 25 frames of 0.125 s make 3.125 loops. The event at 0.5 is passed at 0.5, 1.5 and 2.5 s,
    // hence three calls.
    tw.Step(8 * 3 + 1);  // a little over three loops
    EXPECT_EQ(loops, 3);
    a->SetTrigger("Hide");
    tw.Step();
    ASSERT_EQ(a->currentStateName(), "Hide");
    // Seven frames after entry the state stands at 0.875, just short of the event at 1.0. The
    // frame length adds up without rounding, so the eighth frame lands on 1.0 exactly.
    tw.Step(7);
    EXPECT_EQ(ends, 0);
    tw.Step();  // one second into the state: its end
    EXPECT_EQ(ends, 1);
    EXPECT_FLOAT_EQ(a->normalizedTime(), 1.0f);
    tw.Step(16);
    EXPECT_EQ(ends, 1) << "a state that does not loop ends once";

    // A receiver that sends the animator elsewhere stops the old state's later events.
    AnimatorState multi = State("Multi", 1, false);
    // Both events share the time 0.5 and fall due in the same frame. The first one switches state,
    // so the second must be dropped although its time has been reached.
    multi.events = {Event(0.5f, [&] { a->Play("Walk"); }), Event(0.5f, [&] { ++late; })};
    a->states.push_back(multi);
    // The state list was extended after the animator had already run, so the graph is rebuilt
    // before Play asks for the new state.
    a->Rebuild();
    a->Play("Multi");
    // Four frames reach 0.5 s. A state started by Play between frames advances on the very next
    // frame, unlike one entered by a transition during a frame.
    tw.Step(4);
    EXPECT_EQ(a->currentStateName(), "Walk");
    EXPECT_EQ(late, 0);
}

// Half a second of a two-second state is a normalized time of 0.25 at speed 1, exactly on the
// event, and 0.5 at speed 2, past it. At speed 0 time stays at 0 and the event is not reached.
TEST_F(AnimatorTest, SpeedScalesPlaybackAndZeroFreezes) {
    for (float speed : {0.0f, 1.0f, 2.0f}) {
        int events = 0;
        Animator* a = Make();
        AnimatorState s = State("Run", 2, true);
        s.events = {Event(0.25f, [&] { ++events; })};
        a->states = {s};
        a->speed = speed;
        tw.Step(4);  // half a second
        EXPECT_FLOAT_EQ(a->normalizedTime(), 0.25f * speed);
        EXPECT_EQ(events, speed > 0 ? 1 : 0);
        Object::Destroy(&a->gameObject());
    }
}

TEST_F(AnimatorTest, StateAndClipQueriesAndPlayByHash) {
    Animator* a = Make();
    AnimatorState walk = State("Walk", 0.8f, true);
    walk.frameRate = 24;
    a->states = {State("Idle", 1, true), walk};
    // The second argument is the starting point as a fraction, here 0.4 s into 0.8 s. The queries
    // below run without a step, so Play takes effect at once.
    a->Play("Walk", 0.5f);
    AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Walk"));
    // A state answers to its bare name and to the name prefixed with its layer.
    EXPECT_TRUE(info.IsName("Base Layer.Walk"));
    EXPECT_FALSE(info.IsName("Idle"));
    EXPECT_EQ(info.shortNameHash, Animator::StringToHash("Walk"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.5f);
    EXPECT_FLOAT_EQ(info.length, 0.8f);
    EXPECT_TRUE(info.loop);
    auto clips = a->GetCurrentAnimatorClipInfo(0);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_FLOAT_EQ(clips[0].clip.length, 0.8f);
    EXPECT_FLOAT_EQ(clips[0].clip.frameRate, 24.0f);
    EXPECT_FLOAT_EQ(clips[0].weight, 1.0f);

    Animator* copy = Make("Ragdoll");
    copy->states = a->states;
    // The hash taken from one animator finds the state in another that holds the same states, so a
    // copy can take up a pose from the first one's state info. In this overload the layer comes
    // before the starting fraction.
    copy->Play(info.fullPathHash, 0, 0.25f);
    EXPECT_EQ(copy->currentStateName(), "Walk");
    EXPECT_FLOAT_EQ(copy->normalizedTime(), 0.25f);
}

TEST_F(AnimatorTest, MistakesInTheGraphOrItsUseAreLogged) {
    Animator* a = Make();
    a->parameters = {Param("Legs", Type::Int)};
    // This transition has neither conditions nor an exit time, so with a real destination it would
    // fire on the first frame. Staying in Idle through the last steps shows that it is ignored.
    a->states = {State("Idle", 1, true, {To("Nowhere", {})})};
    a->SetBool("isWalking", true);
    a->SetBool("isWalking", true);
    a->SetTrigger("Legs");
    a->SetTrigger(Animator::StringToHash("Legs"));  // the same mistake, told once
    a->SetBool(Animator::StringToHash("isRunning"), true);
    // A failed Play warns and leaves the current state as it was.
    a->Play("Missing");
    EXPECT_EQ(a->currentStateName(), "Idle");
    EXPECT_TRUE(
        tw.log().Contains(LogType::Error, "Animator 'Rig': transition to unknown state 'Nowhere'"));
    // The whole list is compared, so order and number matter: the repeated isWalking call and the
    // second Legs call add no lines. A parameter known by hash alone is reported by its number.
    EXPECT_EQ(tw.log().Texts(LogType::Warning),
              (std::vector<std::string>{"Animator 'Rig': parameter 'isWalking' does not exist",
                                        "Animator 'Rig': parameter 'Legs' has another type",
                                        "Animator 'Rig': parameter '#" +
                                            std::to_string(Animator::StringToHash("isRunning")) +
                                            "' does not exist",
                                        "Animator 'Rig': no state named 'Missing'"}));
    tw.Step(3);
    EXPECT_EQ(a->currentStateName(), "Idle");
}

// The path is relative to the animator's object: "." is the object itself and "Leg/Foot" a
// grandchild. A key holds a time and three numbers, which for a rotation are Euler angles in
// degrees.
AnimationCurve Curve(std::string path, AnimatedProperty property, CurveInterpolation interpolation,
                     std::vector<AnimationKey> keys) {
    return {std::move(path), property, interpolation, std::move(keys)};
}

void ExpectNear(Vector3 a, Vector3 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// The x angle of a rotation about x alone, in degrees within (-180, 180].
float Pitch(const Transform& t) {
    float x = t.localEulerAngles().x;
    // An angle of 330 becomes -30, so a swing through zero can be compared with plain signed
    // numbers.
    return x > 180 ? x - 360 : x;
}

TEST_F(AnimatorTest, ClipCurvesMoveNamedChildrenAsTheStatePlays) {
    Animator* a = Make();
    Transform* leg = &tw.world().CreateGameObject("Leg", &a->transform())->transform();
    Transform* foot = &tw.world().CreateGameObject("Foot", leg)->transform();
    AnimatorState walk = State("Walk", 1, true);
    // The three curves differ in path, property and interpolation at once, so each sample below
    // checks all three kinds against the same clock.
    walk.curves = {
        // A swing that rests at both extremes.
        Curve("Leg", AnimatedProperty::LocalRotation, CurveInterpolation::Smooth,
              {{0, {30, 0, 0}}, {0.5f, {-30, 0, 0}}, {1, {30, 0, 0}}}),
        Curve(".", AnimatedProperty::LocalPosition, CurveInterpolation::Linear,
              {{0, {0, 0, 0}}, {0.5f, {0, 1, 0}}, {1, {0, 0, 0}}}),
        Curve("Leg/Foot", AnimatedProperty::LocalScale, CurveInterpolation::Constant,
              {{0, {1, 1, 1}}, {0.5f, {2, 2, 2}}}),
    };
    a->states = {walk};
    // Frame 1 is a quarter of the way from the key at 0 to the key at 0.5. Linear height gives
    // 0.25. Smooth easing gives 0.0625 * 2.5 = 0.15625, so the pitch is 30 - 60 * 0.15625 =
    // 20.625. Frame 8 ends the loop: the scale is still 2, where wrapping to time 0 would give 1.
    struct Sample {
        int frames;  // of 0.125 s since the start
        float pitch, height, scale;
    } samples[] = {
        {1, 30 - 60 * (0.25f * 0.25f * (3 - 2 * 0.25f)), 0.25f, 1},
        {2, 0, 0.5f, 1},
        {4, -30, 1, 2},
        {6, 0, 0.5f, 2},
        {8, 30, 0, 2},  // the last keys at the end of a loop
        {9, 30 - 60 * (0.25f * 0.25f * (3 - 2 * 0.25f)), 0.25f, 1},  // and round again
    };
    int at = 0;
    for (const Sample& s : samples) {
        // Sample frames count from the start, so only the difference from the last one is stepped.
        tw.Step(s.frames - at);
        at = s.frames;
        SCOPED_TRACE("frame " + std::to_string(s.frames));
        EXPECT_NEAR(Pitch(*leg), s.pitch, 1e-3f);
        ExpectNear(a->transform().localPosition(), {0, s.height, 0}, "position");
        ExpectNear(foot->localScale(), {s.scale, s.scale, s.scale}, "scale");
    }
}

TEST_F(AnimatorTest, AStateThatDoesNotLoopHoldsItsLastKeysAndKeysHoldOutsideTheirTimes) {
    Animator* a = Make();
    Transform* body = &tw.world().CreateGameObject("Body", &a->transform())->transform();
    a->parameters = {Param("Hide", Type::Trigger)};
    AnimatorState idle = State("Idle", 1, true, {To("Hide", {{"Hide", Mode::If, 0}})});
    AnimatorState hide = State("Hide", 1, false);
    // The keys start late and end early: before the first the first value holds.
    hide.curves = {Curve("Body", AnimatedProperty::LocalScale, CurveInterpolation::Linear,
                         {{0.25f, {1, 1, 1}}, {0.75f, {0, 0, 0}}})};
    a->states = {idle, hide};
    tw.Step();
    ExpectNear(body->localScale(), {1, 1, 1}, "an idle state without curves leaves it alone");
    a->SetTrigger("Hide");
    tw.Step();  // entered at 0; sampled at 0
    ExpectNear(body->localScale(), {1, 1, 1}, "before the first key");
    // 0.375 s is a quarter of the way from the key at 0.25 to the key at 0.75, so the scale has
    // fallen from 1 to 0.75.
    tw.Step(3);  // 0.375 s
    ExpectNear(body->localScale(), {0.75f, 0.75f, 0.75f}, "between the keys");
    tw.Step(20);
    ExpectNear(body->localScale(), {0, 0, 0}, "held after the state has played through");
}

TEST_F(AnimatorTest, ABlendedTransitionTakesOverFromThePoseItFinds) {
    Animator* a = Make();
    Transform* leg = &tw.world().CreateGameObject("Leg", &a->transform())->transform();
    a->parameters = {Param("isWalking", Type::Bool)};
    AnimatorState idle = State("Idle", 1, true);
    idle.curves = {Curve("Leg", AnimatedProperty::LocalRotation, CurveInterpolation::Constant,
                         {{0, {40, 0, 0}}}),
                   Curve("Leg", AnimatedProperty::LocalPosition, CurveInterpolation::Constant,
                         {{0, {0, 2, 0}}})};
    idle.transitions = {To("Walk", {{"isWalking", Mode::If, 0}})};
    idle.transitions[0].blendTime = 0.5f;
    AnimatorState walk = State("Walk", 1, true);
    // Position comes before rotation here, the reverse of Idle. A blend that paired curves by
    // their place in the list would mix the two properties.
    walk.curves = {Curve("Leg", AnimatedProperty::LocalPosition, CurveInterpolation::Constant,
                         {{0, {0, 0, 0}}}),
                   Curve("Leg", AnimatedProperty::LocalRotation, CurveInterpolation::Constant,
                         {{0, {-20, 0, 0}}})};
    walk.transitions = {To("Idle", {{"isWalking", Mode::IfNot, 0}})};
    a->states = {idle, walk};
    tw.Step();
    EXPECT_NEAR(Pitch(*leg), 40, 1e-3f);
    a->SetBool("isWalking", true);
    tw.Step();  // entered, not yet blended
    EXPECT_NEAR(Pitch(*leg), 40, 1e-3f);
    EXPECT_NEAR(leg->localPosition().y, 2, 1e-4f);
    // A quarter of the 0.5 s is two frames' worth doubled, so these two frames make half the
    // blend: pitch goes from 40 to the midpoint 10 and height from 2 to 1.
    tw.Step(2);  // half of the blend
    EXPECT_NEAR(Pitch(*leg), 10, 1e-2f) << "rotations blend along the shorter arc";
    EXPECT_NEAR(leg->localPosition().y, 1, 1e-4f);
    tw.Step(2);
    EXPECT_NEAR(Pitch(*leg), -20, 1e-3f);
    EXPECT_NEAR(leg->localPosition().y, 0, 1e-4f);
    // Without a blend time the way back is immediate.
    a->SetBool("isWalking", false);
    tw.Step();
    EXPECT_NEAR(Pitch(*leg), 40, 1e-3f);
}

TEST_F(AnimatorTest, ClipsAreSampledOnlyWhileTheAnimatorRunsAndFaultsAreLogged) {
    Animator* a = Make();
    Transform* leg = &tw.world().CreateGameObject("Leg", &a->transform())->transform();
    AnimatorState walk = State("Walk", 1, true);
    // One sound curve stands beside three faulty ones: a missing target, keys out of time order
    // and no keys at all. The sound one must go on moving the leg: 0.25 s of a rise from 0 to 8
    // gives 2.
    walk.curves = {
        Curve("Leg", AnimatedProperty::LocalPosition, CurveInterpolation::Linear,
              {{0, {0, 0, 0}}, {1, {0, 8, 0}}}),
        Curve("Tail", AnimatedProperty::LocalRotation, CurveInterpolation::Linear,
              {{0, {0, 0, 0}}, {1, {0, 90, 0}}}),
        Curve("Leg", AnimatedProperty::LocalScale, CurveInterpolation::Linear,
              {{0.5f, {1, 1, 1}}, {0.25f, {2, 2, 2}}}),
        Curve("Leg", AnimatedProperty::LocalRotation, CurveInterpolation::Linear, {}),
    };
    a->states = {walk};
    tw.Step(2);
    EXPECT_NEAR(leg->localPosition().y, 2, 1e-4f) << "a missing target costs only its curve";
    tw.Step(2);
    // Four frames have played by now, yet the missing child is reported once, not once a frame.
    EXPECT_EQ(tw.log().Texts(LogType::Warning),
              std::vector<std::string>{
                  "Animator 'Rig': state 'Walk' animates 'Tail', which is not a child of it"});
    EXPECT_TRUE(tw.log().Contains(
        LogType::Error, "Animator 'Rig': the keys of 'Leg' in state 'Walk' are not in time order"));
    ExpectNear(leg->localRotation() * Vector3::forward(), Vector3::forward(),
               "a curve without keys moves nothing");

    a->gameObject().SetActive(false);
    // The curve runs from 0 to 8, so -1 is a height it cannot produce and any write by the
    // animator would show.
    leg->SetLocalPosition({0, -1, 0});
    tw.Step(3);
    EXPECT_EQ(leg->localPosition().y, -1) << "an inactive animator writes nothing";
    // Disabling comes before the object is activated again, so no frame runs with the animator
    // both active and enabled.
    a->SetEnabled(false);
    a->gameObject().SetActive(true);
    tw.Step(3);
    EXPECT_EQ(leg->localPosition().y, -1) << "nor does a disabled one";
    a->SetEnabled(true);
    tw.Step();
    // Any height above 0 will do, so the test does not depend on whether the state resumes or
    // starts over.
    EXPECT_GT(leg->localPosition().y, 0);
}

// Content writes the graph as field values; event lists are bound by the loader.
class CountingBinder : public ResolveContext {
  public:
    int calls = 0;
    Object* Resolve(const Json&, const std::type_info&) override { return nullptr; }
    void Bind(const Json& bindings, EventList& list) override {
        // One listener is added per binding, whatever method it names. Each keeps a pointer to
        // this binder, which must therefore outlive any firing of the event.
        for (std::size_t i = 0; i < bindings.size(); ++i) list.AddListener([this] { ++calls; });
    }
};

TEST_F(AnimatorTest, GraphAuthoredAsFieldValues) {
    // Registration comes first because the lookup by type name on the next line depends on it.
    RegisterAnimationTypes();
    const TypeInfo* type = TypeRegistry::Find("engine.Animator");
    ASSERT_NE(type, nullptr);
    // Enumerations are written by name, and omitted fields keep their defaults: Hide gives no loop
    // setting and its condition no threshold.
    Json graph = Json::parse(R"({
        "parameters": [{"name": "Hide", "type": "Trigger"}],
        "defaultState": "Walk",
        "speed": 2,
        "states": [
            {"name": "Idle", "duration": 1, "loop": true},
            {"name": "Walk", "duration": 1, "loop": true,
             "transitions": [{"destination": "Hide",
                              "conditions": [{"parameter": "Hide", "mode": "If"}]}]},
            {"name": "Hide", "duration": 0.5,
             "events": [{"normalizedTime": 1, "onEvent": [{"method": "OnHideComplete"}]}],
             "curves": [{"path": "Body", "property": "LocalScale", "interpolation": "Linear",
                         "keys": [{"time": 0, "value": [1, 1, 1]},
                                  {"time": 0.5, "value": [0, 0, 0]}]}]}
        ]
    })");
    CountingBinder binder;
    auto* go = tw.world().CreateGameObject("Rig");
    Transform* body = &tw.world().CreateGameObject("Body", &go->transform())->transform();
    Animator* a;
    {
        WorldBatch batch(tw.world());  // fields are set before Awake, as content does
        a = go->AddComponent<Animator>();
        // Each top-level key names a field of the animator. The binder travels with the value, so
        // the event list nested inside a state is bound as well.
        for (auto& [key, value] : graph.items()) type->Field(key)->set(a, value, &binder);
    }
    // Idle is first in the list, so starting in Walk shows that the default state was honoured.
    EXPECT_EQ(a->currentStateName(), "Walk");
    a->SetTrigger("Hide");
    tw.Step();
    EXPECT_EQ(a->currentStateName(), "Hide");
    tw.Step(2);  // 0.25 s at speed 2 plays the half-second state through
    EXPECT_EQ(binder.calls, 1);
    // Exact comparison works here because the state has reached its last key, whose value is
    // applied as written.
    EXPECT_EQ(body->localScale(), Vector3(0, 0, 0));
    EXPECT_EQ(AnimatorSystem::Of(tw.world()).count(), 1u);
}

}  // namespace
}  // namespace engine

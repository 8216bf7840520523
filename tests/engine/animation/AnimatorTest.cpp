// Animators: parameters and conditions, triggers used up by the transition they fire,
// exit times, any-state transitions, timed events, speed, state and clip queries, and a
// graph authored as field values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorSystem.h"
#include "engine/animation/Types.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

using Mode = AnimatorConditionMode;
using Type = AnimatorParameterType;

AnimatorState State(std::string name, float duration, bool loop,
                    std::vector<AnimatorTransition> transitions = {}) {
    AnimatorState s;
    s.name = std::move(name);
    s.duration = duration;
    s.loop = loop;
    s.transitions = std::move(transitions);
    return s;
}
AnimatorTransition To(std::string dest, std::vector<AnimatorCondition> conditions,
                      bool hasExitTime = false, float exitTime = 1) {
    return {std::move(dest), hasExitTime, exitTime, std::move(conditions)};
}
AnimatorParameter Param(std::string name, Type type) {
    return {std::move(name), type, false, 0};
}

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
        if (!trigger.empty()) animator->SetTrigger(trigger);
        trigger.clear();
    }
};

class AnimatorTest : public ::testing::Test {
  protected:
    Animator* Make(const char* name = "Rig") {
        return tw.world().CreateGameObject(name)->AddComponent<Animator>();
    }
    testing::TestWorld tw{1, 8};  // 0.125 s frames: exact in binary
};

TEST_F(AnimatorTest, TriggerIsUsedUpByTheTransitionItFires) {
    Animator* a = Make();
    a->parameters = {Param("Hide", Type::Trigger), Param("Other", Type::Trigger)};
    a->states = {State("Idle", 1, true, {To("Hide", {{"Hide", Mode::If, 0}})}),
                 State("Hide", 1, false, {To("After", {{"Hide", Mode::If, 0}})}),
                 State("After", 1, false)};
    auto* driver = a->gameObject().AddComponent<Driver>();
    driver->animator = a;
    EXPECT_EQ(a->currentStateName(), "Idle");
    driver->trigger = "Hide";
    tw.Step();  // set in Update, taken in the same frame
    EXPECT_EQ(a->currentStateName(), "Hide");
    EXPECT_FALSE(a->GetBool("Hide"));
    tw.Step(4);
    EXPECT_EQ(a->currentStateName(), "Hide") << "the used trigger must not fire the next one";
    // A trigger no transition asks for stays set.
    a->SetTrigger("Other");
    tw.Step(2);
    EXPECT_TRUE(a->GetBool("Other"));
    a->SetTrigger("Hide");
    tw.Step();
    EXPECT_EQ(a->currentStateName(), "After");
    a->ResetTrigger("Other");
    EXPECT_FALSE(a->GetBool("Other"));
}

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
    for (const auto& c : cases) {
        Animator* a = Make();
        a->parameters = {Param("isWalking", Type::Bool), Param("Legs", Type::Int)};
        a->states = {State("Idle", 1, true, {To("Target", c.conditions)}),
                     State("Target", 1, true)};
        a->SetBool("isWalking", c.walking);
        a->SetInteger("Legs", c.legs);
        EXPECT_EQ(a->GetInteger("Legs"), c.legs);
        tw.Step();
        EXPECT_EQ(a->currentStateName(), c.moves ? "Target" : "Idle")
            << "walking " << c.walking << ", legs " << c.legs;
        Object::Destroy(&a->gameObject());
    }
}

TEST_F(AnimatorTest, AnyStateTransitionsAndExitTimes) {
    Animator* a = Make();
    a->parameters = {Param("Hide", Type::Trigger), Param("isWalking", Type::Bool)};
    a->states = {State("Idle", 1, true, {To("Walk", {{"isWalking", Mode::If, 0}})}),
                 State("Walk", 1, true), State("Hide", 0.5f, false, {To("Gone", {}, true, 1)}),
                 State("Gone", 1, false)};
    a->anyStateTransitions = {To("Hide", {{"Hide", Mode::If, 0}})};
    a->SetBool("isWalking", true);
    tw.Step();
    EXPECT_EQ(a->currentStateName(), "Walk");
    a->SetTrigger("Hide");
    tw.Step();
    EXPECT_EQ(a->currentStateName(), "Hide");
    tw.Step(3);  // 0.375 s of a 0.5 s state
    EXPECT_EQ(a->currentStateName(), "Hide");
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
    tw.Step(8 * 3 + 1);  // a little over three loops
    EXPECT_EQ(loops, 3);
    a->SetTrigger("Hide");
    tw.Step();
    ASSERT_EQ(a->currentStateName(), "Hide");
    tw.Step(7);
    EXPECT_EQ(ends, 0);
    tw.Step();  // one second into the state: its end
    EXPECT_EQ(ends, 1);
    EXPECT_FLOAT_EQ(a->normalizedTime(), 1.0f);
    tw.Step(16);
    EXPECT_EQ(ends, 1) << "a state that does not loop ends once";

    // A receiver that sends the animator elsewhere stops the old state's later events.
    AnimatorState multi = State("Multi", 1, false);
    multi.events = {Event(0.5f, [&] { a->Play("Walk"); }), Event(0.5f, [&] { ++late; })};
    a->states.push_back(multi);
    a->Rebuild();
    a->Play("Multi");
    tw.Step(4);
    EXPECT_EQ(a->currentStateName(), "Walk");
    EXPECT_EQ(late, 0);
}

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
    a->Play("Walk", 0.5f);
    AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Walk"));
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
    copy->Play(info.fullPathHash, 0, 0.25f);
    EXPECT_EQ(copy->currentStateName(), "Walk");
    EXPECT_FLOAT_EQ(copy->normalizedTime(), 0.25f);
}

TEST_F(AnimatorTest, MistakesInTheGraphOrItsUseAreLogged) {
    Animator* a = Make();
    a->parameters = {Param("Legs", Type::Int)};
    a->states = {State("Idle", 1, true, {To("Nowhere", {})})};
    a->SetBool("isWalking", true);
    a->SetBool("isWalking", true);
    a->SetTrigger("Legs");
    a->Play("Missing");
    EXPECT_EQ(a->currentStateName(), "Idle");
    EXPECT_TRUE(
        tw.log().Contains(LogType::Error, "Animator 'Rig': transition to unknown state 'Nowhere'"));
    EXPECT_EQ(tw.log().Texts(LogType::Warning),
              (std::vector<std::string>{"Animator 'Rig': parameter 'isWalking' does not exist",
                                        "Animator 'Rig': parameter 'Legs' has another type",
                                        "Animator 'Rig': no state named 'Missing'"}));
    tw.Step(3);
    EXPECT_EQ(a->currentStateName(), "Idle");
}

// Content writes the graph as field values; event lists are bound by the loader.
class CountingBinder : public ResolveContext {
  public:
    int calls = 0;
    Object* Resolve(const Json&, const std::type_info&) override { return nullptr; }
    void Bind(const Json& bindings, EventList& list) override {
        for (std::size_t i = 0; i < bindings.size(); ++i) list.AddListener([this] { ++calls; });
    }
};

TEST_F(AnimatorTest, GraphAuthoredAsFieldValues) {
    RegisterAnimationTypes();
    const TypeInfo* type = TypeRegistry::Find("engine.Animator");
    ASSERT_NE(type, nullptr);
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
             "events": [{"normalizedTime": 1, "onEvent": [{"method": "OnHideComplete"}]}]}
        ]
    })");
    CountingBinder binder;
    auto* go = tw.world().CreateGameObject("Rig");
    Animator* a;
    {
        WorldBatch batch(tw.world());  // fields are set before Awake, as content does
        a = go->AddComponent<Animator>();
        for (auto& [key, value] : graph.items()) type->Field(key)->set(a, value, &binder);
    }
    EXPECT_EQ(a->currentStateName(), "Walk");
    a->SetTrigger("Hide");
    tw.Step();
    EXPECT_EQ(a->currentStateName(), "Hide");
    tw.Step(2);  // 0.25 s at speed 2 plays the half-second state through
    EXPECT_EQ(binder.calls, 1);
    EXPECT_EQ(AnimatorSystem::Of(tw.world()).count(), 1u);
}

}  // namespace
}  // namespace engine

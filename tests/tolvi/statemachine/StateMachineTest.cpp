// The named-state machine: action skipping, condition order, starting state, state changes
// and the authoring faults it reports, driven through real frames where timing matters.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/EngineTest.h"
#include "tolvi/statemachine/StateMachineTypes.h"
#include "tolvi/statemachine/StateManager.h"

namespace {

using namespace com::Tolvi::StateMachine;
using engine::LogType;
using engine::testing::TestWorld;
using Journal = std::vector<std::string>;

// Writes its label to the journal when run and returns a fixed answer, where true asks for the
// remaining actions to be skipped. The journal is held by reference and has to outlive the action.
class RecordingAction : public StateAction {
  public:
    RecordingAction(Journal& j, std::string label, bool skipRest)
        : journal(j), label(std::move(label)), skipRest(skipRest) {}
    bool Execute() override {
        journal.push_back(label);
        return skipRest;
    }
    Journal& journal;
    std::string label;
    bool skipRest;
};

// A condition whose answer the test can change between frames. It counts how often it is asked,
// which lets the tests see the order and the number of asks as well as the outcome.
class ScriptedCondition : public StateCondition {
  public:
    bool allow = false;
    // When false, the condition returns no answer at all, which is different from answering with
    // allow set to false.
    bool answers = true;
    int asked = 0;
    // Targets answered on the first asks, in turn; later asks answer the authored target.
    std::vector<std::string> answeredTargets;
    std::optional<ConditionData> CheckForCondition() override {
        // Counted before the early return, so an ask that gets no answer counts as well.
        ++asked;
        if (!answers) return std::nullopt;
        // The counter has already moved on, so the first ask reads entry 0. With targets {"A",
        // "C"}, the first ask answers A, the second C and the third the authored target.
        std::size_t i = static_cast<std::size_t>(asked - 1);
        return ConditionData(allow, i < answeredTargets.size() ? answeredTargets[i] : targetState);
    }
};

class TestMachine : public StateManager {};

// Builds records whose every action and event writes "<state>.<what>" to the journal.
class StateMachineTest : public ::testing::Test {
  protected:
    // Runs before every test body, so the types are registered before Machine adds a component.
    // Registration is repeated for each test and has to allow that.
    void SetUp() override { RegisterStateMachineTypes(); }

    // The fixture owns the action and hands out a raw pointer for the record's lists. Growth of
    // the vector moves the unique_ptrs and not the actions, so pointers given out earlier stay
    // valid.
    StateAction* Action(const std::string& label, bool skipRest = false) {
        actions.push_back(std::make_unique<RecordingAction>(journal, label, skipRest));
        return actions.back().get();
    }
    ScriptedCondition* Condition(const std::string& target, bool allow) {
        conditions.push_back(std::make_unique<ScriptedCondition>());
        conditions.back()->targetState = target;
        conditions.back()->allow = allow;
        // The name shows up in the machine's error text: a condition with target A is reported as
        // "toA".
        conditions.back()->name = "to" + target;
        return conditions.back().get();
    }
    StateData Record(const std::string& name) {
        StateData d;
        d.name = name;
        auto event = [this, name](const char* what) {
            // The state's name is captured by value because the listener outlives this call. The
            // other capture is a bare pointer, which is fine for string literals since they last
            // for the whole program.
            return [this, name, what] { journal.push_back(name + "." + what); };
        };
        d.onEnterEvents.AddListener(event("enterEvent"));
        d.fixedEvents.AddListener(event("fixedEvent"));
        d.updateEvents.AddListener(event("updateEvent"));
        d.onExitEvents.AddListener(event("exitEvent"));
        return d;
    }
    // A machine of the given records, not yet started.
    TestMachine* Machine(StateRecords records) {
        // The records can be set after the component is added because the machine builds its
        // states in its first frame, not on creation.
        auto* m = tw.world().CreateGameObject("Machine")->AddComponent<TestMachine>();
        m->statesData = std::move(records);
        return m;
    }
    // Journal entries of the next frame only.
    Journal Frame() {
        // Cleared first and returned as a copy, so the caller sees this frame alone and can keep
        // the result while later frames write to the journal.
        journal.clear();
        tw.Step();
        return journal;
    }

    TestWorld tw{1, 50};  // one physics step per frame keeps the journals short
    Journal journal;
    std::vector<std::unique_ptr<RecordingAction>> actions;
    std::vector<std::unique_ptr<ScriptedCondition>> conditions;
};

TEST_F(StateMachineTest, SkippingActionStopsActionsButNotEventsUntilTheNextFrameWork) {
    struct Case {
        const char* name;
        bool skipOnEnter;  // the first enter action asks to skip the rest
        std::vector<void (State::*)()> calls;
        Journal expected;
    };
    // In the second case e1 asks for a skip, so e2 and the next two physics passes run no actions,
    // though their events still fire. The first Tick also passes over u1 and then ends the skip,
    // so f1 and u1 run in the following round. In the third case no Tick comes between, so the
    // skip lasts through OnExit and even silences e1 on the second OnEnter.
    const Case cases[] = {
        {"no skip",
         false,
         {&State::OnEnter, &State::FixedTick, &State::Tick, &State::OnExit},
         {"e1", "e2", "B.enterEvent", "f1", "B.fixedEvent", "u1", "B.updateEvent", "x1",
          "B.exitEvent"}},
        {"skip holds through physics and frame work",
         true,
         {&State::OnEnter, &State::FixedTick, &State::FixedTick, &State::Tick, &State::FixedTick,
          &State::Tick},
         {"e1", "B.enterEvent", "B.fixedEvent", "B.fixedEvent", "B.updateEvent", "f1",
          "B.fixedEvent", "u1", "B.updateEvent"}},
        {"skip reaches the exit work before the frame work",
         true,
         {&State::OnEnter, &State::OnExit, &State::OnEnter},
         {"e1", "B.enterEvent", "B.exitEvent", "B.enterEvent"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = std::make_shared<StateData>(Record("B"));
        data->onEnterActions = {Action("e1", c.skipOnEnter), Action("e2")};
        data->fixedUpdateActions = {Action("f1")};
        data->updateActions = {Action("u1")};
        data->onExitActions = {Action("x1")};
        State state(data);
        // The journal belongs to the fixture and is shared by the cases, so entries of the
        // previous one have to go.
        journal.clear();
        // The phases are called directly on the state, without a machine or a world, so a case can
        // put them in orders that frames would not produce, such as OnExit right after OnEnter.
        for (auto call : c.calls) (state.*call)();
        EXPECT_EQ(journal, c.expected);
    }
}

TEST_F(StateMachineTest, LiveStateSharesTheRecordsLists) {
    auto data = std::make_shared<StateData>(Record("B"));
    State state(data);
    // Added after the state was built: it runs only if the state refers to the record itself and
    // not to a copy of its lists.
    data->updateActions.push_back(Action("late"));
    state.Tick();
    EXPECT_EQ(journal, (Journal{"late", "B.updateEvent"}));
    EXPECT_EQ(state.Name(), "B");
}

TEST_F(StateMachineTest, RecordsChangedAfterTheBuildLeaveTheLiveStatesWhole) {
    auto* m = Machine({Record("A"), Record("B"), Record("C")});
    // The first frame builds the three states and enters the second record.
    tw.Step();
    ASSERT_EQ(m->CurrentStateName(), "B");

    // Enough records to move any contiguous storage several times over.
    // Appended, not "X" + ...: GCC 12 at -O3 warns falsely (-Wrestrict) on that.
    for (int i = 0; i < 64; ++i)
        m->statesData.push_back(Record(std::string("X").append(std::to_string(i))));
    // The live state still shares its own record, wherever the list keeps it.
    m->statesData[1].updateActions.push_back(Action("u"));
    EXPECT_EQ(Frame(), (Journal{"B.fixedEvent", "u", "B.updateEvent"}));

    // Removed from the list, or the list replaced: the states built from it live on.
    m->statesData.erase(1);
    m->statesData = StateRecords{Record("Z")};
    EXPECT_EQ(Frame(), (Journal{"B.fixedEvent", "u", "B.updateEvent"}));
    journal.clear();
    // The list now holds nothing but Z, so finding C shows that names are looked up among the
    // built states and not among the records.
    m->SetState("C");
    EXPECT_EQ(journal, (Journal{"B.exitEvent", "C.enterEvent"}));
    // Still A, B and C: neither the 64 appended records nor Z became states, since the build
    // happened once, before they were added.
    EXPECT_EQ(m->allStates.size(), 3u);

    // A copy of the records is a copy: changing it leaves the original alone.
    StateRecords copy = m->statesData;
    copy[0].name = "Y";
    EXPECT_EQ(m->statesData[0].name, "Z");
}

TEST_F(StateMachineTest, StartsInTheSecondRecordOnTheFirstFrame) {
    auto* m = Machine({Record("A"), Record("B"), Record("C")});
    // Until the first frame the machine has no states and no current one, though its records are
    // already in place.
    EXPECT_EQ(m->CurrentState(), nullptr);
    EXPECT_EQ(m->allStates.size(), 0u);

    // Physics step, then Start enters B, then B's first frame work.
    EXPECT_EQ(Frame(), (Journal{"B.enterEvent", "B.updateEvent"}));
    EXPECT_EQ(m->CurrentStateName(), "B");
    // B was entered from no state, so there is no previous one to report.
    EXPECT_EQ(m->LastState(), nullptr);
    EXPECT_EQ(m->allStates.size(), 3u);
    EXPECT_NE(m->GetState("A"), nullptr);
    // Looking up an unknown name gives null and logs nothing, as the error count at the end of the
    // test confirms; SetState with an unknown name does log an error.
    EXPECT_EQ(m->GetState("D"), nullptr);

    // Without conditions it never changes by itself.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Frame(), (Journal{"B.fixedEvent", "B.updateEvent"}));
    EXPECT_EQ(m->CurrentStateName(), "B");
    EXPECT_EQ(tw.log().Count(LogType::Error), 0u);
}

TEST_F(StateMachineTest, ConditionsAreAskedInOrderAndTheFirstAllowingOneWins) {
    struct Case {
        const char* name;
        bool firstAllows, secondAllows;
        const char* expectedState;
        int firstAsked, secondAsked;
    };
    // A condition that allows the change is asked a second time, for its target, while a refusing
    // one is asked once. When both allow, the first is asked twice and the second not at all. When
    // just the second allows, the counts are 1 and 2.
    const Case cases[] = {
        {"both allow", true, true, "C", 2, 0},
        {"only second allows", false, true, "A", 1, 2},
        {"none allows", false, false, "B", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StateData b = Record("B");
        ScriptedCondition* first = Condition("C", c.firstAllows);
        ScriptedCondition* second = Condition("A", c.secondAllows);
        b.stateChangeConditions = {first, second};
        // The record is copied into the machine, but its condition pointers are not followed, so
        // the counters read below are those of the objects the machine asked.
        auto* m = Machine({Record("A"), b, Record("C")});
        tw.Step();
        EXPECT_EQ(m->CurrentStateName(), c.expectedState);
        EXPECT_EQ(first->asked, c.firstAsked);
        EXPECT_EQ(second->asked, c.secondAsked);
        // The machine is destroyed and one more frame is run, so that it does not work alongside
        // the machine of the next case.
        engine::Object::Destroy(&m->gameObject());
        tw.Step();
    }
}

TEST_F(StateMachineTest, TheTargetIsTakenFromTheSecondAnswer) {
    struct Case {
        const char* name;
        const char* authoredTarget;
        std::vector<std::string> answers;
        const char* expectedState;
    };
    // The first ask settles whether to change and the second where to. In the first row both asks
    // are scripted, so the authored "Nowhere" is not used. In the second row a machine that kept
    // the first answer would end in A instead of C.
    const Case cases[] = {
        {"answer over the authored field", "Nowhere", {"C", "C"}, "C"},
        {"second answer over the first", "A", {"A", "C"}, "C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StateData b = Record("B");
        ScriptedCondition* cond = Condition(c.authoredTarget, true);
        cond->answeredTargets = c.answers;
        b.stateChangeConditions = {cond};
        auto* m = Machine({Record("A"), b, Record("C")});
        tw.log().Clear();
        tw.Step();
        EXPECT_EQ(m->CurrentStateName(), c.expectedState);
        EXPECT_EQ(cond->asked, 2);
        // A lookup of "Nowhere" would have logged an error, so a count of zero shows that it was
        // not tried.
        EXPECT_EQ(tw.log().Count(LogType::Error), 0u);
        engine::Object::Destroy(&m->gameObject());
        tw.Step();
    }
}

TEST_F(StateMachineTest, ALateChangeTakesEffectThatFrameAndTheNewStateWorksFromTheNext) {
    StateData b = Record("B");
    ScriptedCondition* go = Condition("C", false);
    b.stateChangeConditions = {go};
    auto* m = Machine({Record("A"), b, Record("C")});
    tw.Step();

    // The condition refused during the first frame, so B is still current and the change falls
    // entirely within the next frame.
    go->allow = true;
    // B finishes its physics and frame work before the conditions are asked. C is entered in the
    // same frame, but its own update has to wait for the next one.
    EXPECT_EQ(Frame(), (Journal{"B.fixedEvent", "B.updateEvent", "B.exitEvent", "C.enterEvent"}));
    EXPECT_EQ(m->CurrentStateName(), "C");
    EXPECT_EQ(m->LastState()->Name(), "B");
    EXPECT_EQ(Frame(), (Journal{"C.fixedEvent", "C.updateEvent"}));
}

TEST_F(StateMachineTest, SetStateLeavesThenEnters) {
    struct Case {
        const char* target;
        Journal expected;
        const char* current;  // empty: none
    };
    // Setting the current state again is a full change, with exit and enter events. For an unknown
    // name, B has already been left when the lookup fails, so the machine ends with no current
    // state and does not fall back to B.
    const Case cases[] = {
        {"C", {"B.exitEvent", "C.enterEvent"}, "C"},
        {"B", {"B.exitEvent", "B.enterEvent"}, "B"},
        {"A", {"B.exitEvent", "A.enterEvent"}, "A"},
        {"Nowhere", {"B.exitEvent"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        auto* m = Machine({Record("A"), Record("B"), Record("C")});
        tw.Step();
        tw.log().Clear();
        journal.clear();

        // The change happens inside the call: the journal is compared straight after it, with no
        // frame in between.
        m->SetState(c.target);

        EXPECT_EQ(journal, c.expected);
        EXPECT_EQ(m->CurrentStateName(), c.current);
        ASSERT_NE(m->LastState(), nullptr);
        EXPECT_EQ(m->LastState()->Name(), "B");
        bool unknown = std::string(c.current).empty();
        // Compared with a flag and not just expected to be true, so the known names also check
        // that this error is absent.
        EXPECT_EQ(tw.log().Contains(LogType::Error, std::string(c.target) + " was not found!"),
                  unknown);
        if (unknown) {
            // No current state: frames do nothing until a known name is set.
            EXPECT_EQ(Frame(), Journal{});
            m->SetState("C");
            EXPECT_EQ(m->CurrentStateName(), "C");
            // The previous state is taken from the current one at each change, and here there was
            // none; B is not remembered across the gap.
            EXPECT_EQ(m->LastState(), nullptr);
        }
        engine::Object::Destroy(&m->gameObject());
        tw.Step();
    }
}

TEST_F(StateMachineTest, AuthoringFaultsAreLogged) {
    struct Case {
        const char* name;
        std::vector<std::string> records;
        bool emptyEntries;
        const char* error;      // a substring of the expected error
        const char* startedIn;  // empty: no state entered
    };
    // A duplicate name or fewer than two records leaves the machine without a current state. An
    // empty entry is milder: it is reported by state, index and list name, and B is still entered.
    const Case cases[] = {
        {"duplicate name", {"A", "B", "A"}, false, "State name A is already registered!", ""},
        {"one record", {"A"}, false, "at least two states", ""},
        {"no records", {}, false, "at least two states", ""},
        {"empty entries", {"A", "B"}, true, "State B: entry 0 of updateActions is empty", "B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StateRecords records;
        for (auto& n : c.records) records.push_back(Record(n));
        if (c.emptyEntries) {
            // The null comes before the working action, so a loop that stopped at the first empty
            // entry would leave "u" out of the journal.
            records[1].updateActions = {nullptr, Action("u")};
            records[1].stateChangeConditions = {nullptr};
        }
        auto* m = Machine(std::move(records));
        // Cleared after the records are handed over, so the errors found below come from the
        // machine's first frame.
        tw.log().Clear();
        journal.clear();
        tw.Step();
        EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Error, c.error));
        EXPECT_EQ(m->CurrentStateName(), c.startedIn);
        if (c.emptyEntries) {
            EXPECT_TRUE(tw.log().ContainsSubstring(
                LogType::Error, "State B: entry 0 of stateChangeConditions is empty"));
            // The rest of the list still runs.
            EXPECT_EQ(journal, (Journal{"B.enterEvent", "u", "B.updateEvent"}));
        }
        engine::Object::Destroy(&m->gameObject());
        tw.Step();
    }
}

TEST_F(StateMachineTest, AConditionWithoutAnAnswerIsLoggedAndTheNextOneAsked) {
    StateData b = Record("B");
    // Set to allow, so that staying out of A can be put down to the missing answer and not to a
    // refusal.
    ScriptedCondition* silent = Condition("A", true);
    silent->answers = false;
    b.stateChangeConditions = {silent, Condition("C", true)};
    auto* m = Machine({Record("A"), b, Record("C")});
    tw.Step();
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "State B: condition toA gave no answer"));
    // The search went on to the second condition within the same frame, and that one leads to C.
    EXPECT_EQ(m->CurrentStateName(), "C");
}

}  // namespace

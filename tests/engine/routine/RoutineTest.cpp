// Routines on behaviours: waits in game and real time, frames, predicates and nested
// routines, and every way of stopping them.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Time.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

// Runs coroutines on a behaviour in a test world stepped at 30 frames per second and compares the
// marks they leave. A mark joins a word to the frame number, so a log shows both order and timing.
// The waits and the ways of stopping come from tables of cases, each run on a fresh host, while
// single tests cover predicates, errors, nesting and teardown. Where routines are stopped, the
// world's count of running routines is checked as well, because a silent log alone does not prove
// that a routine is gone.
class Host : public Behaviour {
  public:
    std::vector<std::string> log;
    std::function<void(Host&)> onUpdate;
    void Update() override {
        // Calling an empty std::function throws, and most tests leave the hook unset.
        if (onUpdate) onUpdate(*this);
    }
    // The frame number is read at the moment of the call. Before the first step it is 0, hence
    // marks such as "ran@0".
    void Mark(const std::string& what) {
        log.push_back(what + "@" + std::to_string(Time::frameCount));
    }
};

Routine WaitGame(Host& h, double s) {
    co_await WaitForSeconds(s);
    h.Mark("game");
}
Routine WaitReal(Host& h, double s) {
    co_await WaitForSecondsRealtime(s);
    h.Mark("real");
}
Routine WaitFrame(Host& h) {
    co_await NextFrame{};
    h.Mark("next");
}
// The name is taken by value so that the coroutine frame keeps its own copy; a reference to the
// caller's temporary would dangle after the first wait. The loop has no exit, so the routine
// counts as running until something stops it.
Routine Forever(Host& h, std::string name) {
    for (;;) {
        co_await NextFrame{};
        h.Mark(name);
    }
}
Routine Inner(Host& h, int frames) {
    h.Mark("inner-begin");
    // With frames at 0 the loop body is skipped, and the routine reaches its end without
    // suspending.
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
    h.Mark("inner-end");
}
Routine Outer(Host& h, int frames) {
    h.Mark("outer-begin");
    // The outer routine carries on in the same frame in which the nested one ends. With 2 frames,
    // "inner-end" and "outer-after" are both marked at frame 2.
    co_await Inner(h, frames);
    h.Mark("outer-after");
    co_await Inner(h, 0);  // a nested routine that finishes at once does not suspend
    h.Mark("outer-end");
}

class RoutineTest : public ::testing::Test {
  protected:
    Host* MakeHost(const std::string& name = "Host") {
        return tw.world().CreateGameObject(name)->AddComponent<Host>();
    }
    testing::TestWorld tw{1, 30};
};

// Waits started before the first frame, at 30 frames per second (frame n ends at n/30 s).
struct WaitCase {
    // Also used as the test name suffix, so it must be unique in its table and hold only
    // characters GoogleTest accepts in names.
    const char* name;
    // A factory rather than a routine, because the table is built before the host exists.
    std::function<Routine(Host&)> make;
    float timeScale;
    std::vector<std::string> expected;  // within 40 frames
};
void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.name;
}

class Waits : public RoutineTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(Waits, ResumeOnTheRightFrame) {
    const WaitCase& c = GetParam();
    Host* h = MakeHost();
    // Set before the routine starts, so the scale applies to the whole wait. At 0.5, half a second
    // of game time takes one real second, or 30 frames.
    Time::timeScale = c.timeScale;
    h->StartCoroutine(c.make(*h));
    // Forty frames run past the latest expected mark, at frame 30, so an extra or late mark would
    // show up too.
    tw.Step(40);
    EXPECT_EQ(h->log, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Waits,
    ::testing::Values(
        WaitCase{"GameTime", [](Host& h) { return WaitGame(h, 0.5); }, 1.0f, {"game@15"}},
        WaitCase{"GameTimeHalfSpeed", [](Host& h) { return WaitGame(h, 0.5); }, 0.5f, {"game@30"}},
        WaitCase{
            "GameTimeStandsStillAtScaleZero", [](Host& h) { return WaitGame(h, 0.5); }, 0.0f, {}},
        WaitCase{
            "GameTimeZeroWaitsAFrame", [](Host& h) { return WaitGame(h, 0); }, 1.0f, {"game@1"}},
        WaitCase{"RealTime", [](Host& h) { return WaitReal(h, 0.5); }, 1.0f, {"real@15"}},
        WaitCase{
            "RealTimeRunsAtScaleZero", [](Host& h) { return WaitReal(h, 0.5); }, 0.0f, {"real@15"}},
        WaitCase{"NextFrame", [](Host& h) { return WaitFrame(h); }, 1.0f, {"next@1"}},
        WaitCase{"Nested",
                 [](Host& h) { return Outer(h, 2); },
                 1.0f,
                 {"outer-begin@0", "inner-begin@0", "inner-end@2", "outer-after@2", "inner-begin@2",
                  "inner-end@2", "outer-end@2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, WaitsStartedDuringAFrameMeasureFromThatFrame) {
    Host* h = MakeHost();
    h->onUpdate = [](Host& self) {
        // The frame count equals 3 during one frame, so the three routines are started once, from
        // inside that frame's update.
        if (Time::frameCount == 3) {
            self.StartCoroutine(WaitFrame(self));
            self.StartCoroutine(WaitGame(self, 0.1));  // from 0.1 s: due at 0.2 s, frame 6
            self.StartCoroutine(WaitReal(self, 0.1));
        }
    };
    tw.Step(10);
    // The last two fall due in the same frame and resume in the order they were started.
    EXPECT_EQ(h->log, (std::vector<std::string>{"next@4", "game@6", "real@6"}));
}

TEST_F(RoutineTest, WaitUntilResumesOnTheFirstFrameThePredicateHolds) {
    Host* h = MakeHost();
    bool open = false;
    int checks = 0;
    // The flag and the counter come in as parameters, not captures: parameters are kept in the
    // coroutine frame, while captures live in the lambda object. Both refer to locals of the test,
    // which outlast the routine.
    auto gate = [](Host& self, bool& flag, int& n) -> Routine {
        co_await WaitUntil([&] {
            ++n;
            return flag;
        });
        self.Mark("open");
    };
    h->StartCoroutine(gate(*h, open, checks));
    tw.Step(3);
    open = true;
    tw.Step(2);
    EXPECT_EQ(h->log, (std::vector<std::string>{"open@4"}));
    // The predicate is false on frames 1, 2 and 3 and true on frame 4.
    EXPECT_EQ(checks, 4);  // once per frame, not before the frame after the start

    AsyncOperation op;
    // The operation is passed by value, yet completing the test's own object must end the wait, so
    // copies have to share their state.
    auto waitOp = [](Host& self, AsyncOperation o) -> Routine {
        co_await WaitUntil(o);
        self.Mark("done");
    };
    h->StartCoroutine(waitOp(*h, op));
    tw.Step(2);
    op.Complete();
    tw.Step();
    // Five frames had passed before this routine started; two more go by while it waits, and it
    // resumes on the eighth.
    EXPECT_EQ(h->log.back(), "done@8");
}

TEST_F(RoutineTest, GameWaitResumesAfterTheTimeScaleReturns) {
    Host* h = MakeHost();
    Time::timeScale = 0;
    h->StartCoroutine(WaitGame(*h, 0.2));
    h->StartCoroutine(WaitReal(*h, 0.2));
    // At 30 frames per second 0.2 s is six frames. The real wait ends at frame 6, while thirty
    // frames at scale 0 add nothing to the game wait, which then needs its full six frames and
    // ends at 36.
    tw.Step(30);
    EXPECT_EQ(h->log, (std::vector<std::string>{"real@6"}));
    Time::timeScale = 1;
    tw.Step(6);
    EXPECT_EQ(h->log, (std::vector<std::string>{"real@6", "game@36"}));
}

// ---------------------------------------------------------------- stopping

struct StopCase {
    const char* name;
    // Receives the handle of routine "a" alone; the cases that stop everything ignore it.
    std::function<void(testing::TestWorld&, Host&, RoutineHandle a)> stop;
    std::vector<std::string> expected;  // marks after the stop, over three frames
    std::size_t left;                   // routines still running afterwards
};
void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class Stopping : public RoutineTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(Stopping, EndsExactlyTheRoutinesItShould) {
    const StopCase& c = GetParam();
    Host* h = MakeHost();
    RoutineHandle a = h->StartCoroutine(Forever(*h, "a"));
    h->StartCoroutine(Forever(*h, "b"));
    // Counts as two running routines, the outer and the inner one, which makes four in all;
    // stopping "a" leaves three. The 100-frame wait keeps it from adding marks during the test.
    h->StartCoroutine(Outer(*h, 100));  // a nested routine, stopped with its owner
    ASSERT_TRUE(a);
    tw.Step();
    // Drops the marks made up to frame 1, so the expected lists begin at frame 2.
    h->log.clear();
    // Tells whether the host still exists after the stop. In the destroy case h may no longer be
    // read, and only the count is checked.
    Ref<Host> host(h);
    c.stop(tw, *h, a);
    tw.Step(3);
    if (host) {
        EXPECT_EQ(host->log, c.expected);
    }
    EXPECT_EQ(tw.world().routines().Count(), c.left);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Stopping,
    ::testing::Values(
        StopCase{"One",
                 [](testing::TestWorld&, Host& h, RoutineHandle a) { h.StopCoroutine(a); },
                 {"b@2", "b@3", "b@4"},
                 3},
        StopCase{"All",
                 [](testing::TestWorld&, Host& h, RoutineHandle) { h.StopAllCoroutines(); },
                 {},
                 0},
        StopCase{
            "Deactivate",
            [](testing::TestWorld&, Host& h, RoutineHandle) { h.gameObject().SetActive(false); },
            {},
            0},
        StopCase{"DeactivateParent",
                 [](testing::TestWorld& tw, Host& h, RoutineHandle) {
                     // The host's own active flag is left alone here: it becomes inactive only
                     // through its new parent.
                     auto* p = tw.world().CreateGameObject("P");
                     h.transform().SetParent(&p->transform());
                     p->SetActive(false);
                 },
                 {},
                 0},
        StopCase{
            "Destroy",
            [](testing::TestWorld&, Host& h, RoutineHandle) { Object::Destroy(&h.gameObject()); },
            {},
            0},
        StopCase{"DisableOnlyKeepsThemRunning",
                 [](testing::TestWorld&, Host& h, RoutineHandle) { h.SetEnabled(false); },
                 {"a@2", "b@2", "a@3", "b@3", "a@4", "b@4"},
                 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, StopAllFromInsideOneOfThemEndsEveryOne) {
    Host* h = MakeHost();
    auto stopper = [](Host& self) -> Routine {
        co_await NextFrame{};
        self.StopAllCoroutines();
        self.Mark("after-stop");  // the body runs on to its next wait, as it would
        co_await NextFrame{};
        self.Mark("never");
    };
    // Appended, not "f" + ...: GCC 12 at -O3 warns falsely (-Wrestrict) on that.
    for (int i = 0; i < 3; ++i)
        h->StartCoroutine(Forever(*h, std::string("f").append(std::to_string(i))));
    // Started last, so the three others have already resumed and marked frame 1 by the time it
    // stops them all.
    h->StartCoroutine(stopper(*h));
    tw.Step(3);
    EXPECT_EQ(h->log, (std::vector<std::string>{"f0@1", "f1@1", "f2@1", "after-stop@1"}));
    EXPECT_EQ(tw.world().routines().Count(), 0u);
}

TEST_F(RoutineTest, NestedRoutineThatSwitchesItsObjectOffAtOnce) {
    Host* h = MakeHost();
    auto hide = [](Host& self) -> Routine {
        self.gameObject().SetActive(false);  // stops the caller too, before any wait
        self.Mark("hidden");
        co_await NextFrame{};
        self.Mark("never");
    };
    // The captured hide is read after the first wait, from the lambda object itself, so caller has
    // to stay alive while its routine runs.
    auto caller = [hide](Host& self) -> Routine {
        co_await NextFrame{};
        co_await hide(self);
        self.Mark("never-after");
    };
    auto first = [hide](Host& self) -> Routine {
        co_await hide(self);
        self.Mark("never-first");
    };
    h->StartCoroutine(caller(*h));
    tw.Step(3);
    // On frame 1 the caller resumes and the nested body runs at once. Switching the object off
    // ends both, so neither later mark appears.
    EXPECT_EQ(h->log, (std::vector<std::string>{"hidden@1"}));
    EXPECT_EQ(tw.world().routines().Count(), 0u);
    // The same before the caller's first wait.
    h->log.clear();
    // An inactive object refuses new routines, so it has to be switched on again first.
    h->gameObject().SetActive(true);
    h->StartCoroutine(first(*h));
    tw.Step(2);
    // Three frames have passed, and the nested body runs during the StartCoroutine call itself,
    // before the next step.
    EXPECT_EQ(h->log, (std::vector<std::string>{"hidden@3"}));
    EXPECT_EQ(tw.world().routines().Count(), 0u);
}

// A routine started while its owner is being torn down must not outlive it.
class Farewell : public Behaviour {
  public:
    // Points to a counter outside the behaviour, so the test can still read it once the behaviour
    // is gone.
    int* resumed = nullptr;
    static Routine Later(Farewell& self) {
        co_await NextFrame{};
        ++*self.resumed;  // would touch a freed behaviour
    }
    void OnDisable() override { StartCoroutine(Later(*this)); }
    void OnDestroy() override { StartCoroutine(Later(*this)); }
};

TEST_F(RoutineTest, RoutinesStartedDuringDestructionDoNotOutliveTheirOwner) {
    int resumed = 0;
    tw.world().LoadSceneNow(0);
    for (int way = 0; way < 3; ++way) {
        auto* go = tw.world().CreateGameObject("F");
        go->AddComponent<Farewell>()->resumed = &resumed;
        tw.Step();
        // The three ways are destroying the whole object, destroying just the component, and
        // loading a scene.
        if (way == 0) Object::Destroy(go);
        if (way == 1) Object::Destroy(go->GetComponent<Farewell>());
        if (way == 2) tw.world().LoadSceneNow(way);  // the scene goes, and the object with it
        // The routine would wait a single frame, so three are enough for a survivor to show itself
        // in the counter.
        tw.Step(3);
        EXPECT_EQ(tw.world().routines().Count(), 0u) << way;
    }
    EXPECT_EQ(resumed, 0);
}

TEST_F(RoutineTest, CannotStartOnAnInactiveObject) {
    Host* h = MakeHost("Sleeper");
    h->gameObject().SetActive(false);
    // The refusal shows in two ways, an empty handle and a logged error that names the object; no
    // exception is expected.
    EXPECT_FALSE(h->StartCoroutine(Forever(*h, "x")));
    EXPECT_TRUE(tw.log().Contains(
        LogType::Error,
        "Coroutine couldn't be started because the game object 'Sleeper' is inactive!"));
    EXPECT_EQ(tw.world().routines().Count(), 0u);
}

TEST_F(RoutineTest, ExceptionEndsOnlyItsRoutine) {
    Host* h = MakeHost();
    auto thrower = [](Host& self) -> Routine {
        co_await NextFrame{};
        self.Mark("throwing");
        throw std::runtime_error("routine broke");
    };
    auto badWait = [](Host&) -> Routine {
        // Here the exception comes from the predicate, not from the routine's body, and must still
        // end this routine alone.
        co_await WaitUntil([]() -> bool { throw std::runtime_error("predicate broke"); });
    };
    h->StartCoroutine(thrower(*h));
    h->StartCoroutine(badWait(*h));
    h->StartCoroutine(Forever(*h, "f"));
    tw.Step(2);
    // The healthy routine was started last, so its mark at frame 1 shows that the failures do not
    // cut short the rest of that frame.
    EXPECT_EQ(h->log, (std::vector<std::string>{"throwing@1", "f@1", "f@2"}));
    EXPECT_TRUE(tw.log().Contains(LogType::Exception, "Exception: routine broke"));
    EXPECT_TRUE(tw.log().Contains(LogType::Exception, "Exception: predicate broke"));
    EXPECT_EQ(tw.world().routines().Count(), 1u);
}

TEST_F(RoutineTest, HandleIsEmptyForARoutineThatFinishesAtOnce) {
    Host* h = MakeHost();
    auto instant = [](Host& self) -> Routine {
        self.Mark("ran");
        co_return;
    };
    // The body runs to its end inside StartCoroutine, which leaves nothing to stop or query.
    EXPECT_FALSE(h->StartCoroutine(instant(*h)));
    EXPECT_EQ(h->log, (std::vector<std::string>{"ran@0"}));
    RoutineHandle f = h->StartCoroutine(Forever(*h, "f"));
    EXPECT_TRUE(tw.world().routines().IsRunning(f));
    h->StopCoroutine(f);
    h->StopCoroutine(f);  // twice is harmless
    EXPECT_FALSE(tw.world().routines().IsRunning(f));
}

}  // namespace
}  // namespace engine

// The log console: every command's output and errors, the location cut, entries and their
// shading, the filters, the trace pop-up, the error notification, and the faults it guards
// against (logging while building an entry, other threads, an endless log).
#include <gtest/gtest.h>

#include <thread>

#include "devtools/ErrorNotification.h"
#include "devtools/LogElement.h"
#include "devtools/SwitchLogVisibility.h"
#include "devtools/TraceLog.h"
#include "engine/core/Time.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "tests/devtools/OverlayFixture.h"

namespace tests {

// Static values of every kind `ggv` prints.
struct ConsoleStatics {
    // The fields keep their values between commands. The ggv test reads them, changes two and
    // reads them again, so these starting values are what its first expected list spells out.
    static inline int count = 42;
    // Beside `precise` this checks that a float is printed as a float: widened to double, 0.1f
    // would read 0.10000000149011612, while the test expects 0.1 for both.
    static inline float ratio = 0.1f;
    static inline double precise = 0.1;
    static inline bool on = true;
    static inline std::string title = "hello";
    static inline engine::Ref<engine::GameObject> target;
    // Stays null throughout. ggv must print a null reference as empty text after "nothing: ".
    static inline engine::Ref<engine::GameObject> nothing;
    static inline const int kMax = 7;

    // The order of these calls is the order ggv lists the fields in, and the test indexes its
    // output by it: `ratio` is [1] and `on` is [3]. Each call hands over the field's address, so a
    // value changed after registration shows in the next listing.
    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.StaticField("count", &count)
            .StaticField("ratio", &ratio)
            .StaticField("precise", &precise)
            .StaticField("on", &on)
            .StaticField("title", &title)
            .StaticField("target", &target)
            .StaticField("nothing", &nothing)
            .StaticField("kMax", &kMax);
    }
};

// Logs whenever a copy of it wakes: an entry template carrying it logs while entries are
// being built.
class LoudEntry final : public engine::Behaviour {
  public:
    // Building one entry logs a message that needs an entry of its own, whose building logs again.
    // Without a limit in the console this chain would never end.
    void Awake() override { engine::Debug::Log("loud"); }
};

}  // namespace tests

namespace Tolvi::testing {
namespace {

using engine::LogType;

// Tests drive the console through the overlay of the base fixture. Run() submits a command line
// and returns what was logged, while Entries() and TextOf() look at what the console built from
// the log. Keep the two apart: the log can hold messages that never became an entry.
class ConsoleTest : public OverlayTest {
  protected:
    // The base builds the overlay, so it must run before console() is used. Short colour names let
    // the expected strings spell out the tags. The last two steps drop entries and messages from
    // setting up, so each test counts from zero.
    void SetUp() override {
        OverlayTest::SetUp();
        console().highlightColor = "hl";
        console().errorColor = "err";
        console().CleanAllLogs();
        tw.Step();  // the cleared entries go
        tw.log().Clear();
    }
    // The messages a line logs: "Log: text" or "Error: text".
    std::vector<std::string> Run(const std::string& line) {
        // Forgets earlier messages, so the result holds this line's messages alone. A test that
        // needs older ones must read them before calling Run().
        tw.log().Clear();
        console().SubmitLine(line);
        std::vector<std::string> out;
        for (auto& m : tw.log().messages())
            out.push_back(engine::LogTypeName(m.type) + (": " + m.text));
        return out;
    }
    // Gives the live entries from oldest to newest, skipping references whose entry is gone. The
    // pointers are a snapshot: new messages are missing from it, and past the entry limit an entry
    // it points to may be rewritten with a newer message. Call it again after logging.
    std::vector<LogElement*> Entries() {
        std::vector<LogElement*> out;
        for (auto& e : console().elements)
            if (e) out.push_back(e.get());
        return out;
    }
    std::string TextOf(LogElement* e) { return e->text->text(); }
};

// `logged` is the full list in order, each with its type in front as Run() gives it. An empty list
// means the line must log nothing at all.
struct LineCase {
    const char* line;
    std::vector<std::string> logged;
};
// Cases print as the line typed, so test names stay readable and the same in every build.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << '"' << c.line << '"';
}

// Takes the parameter interface rather than TestWithParam, because ConsoleTest already brings
// gtest's Test base and TestWithParam would add a second one.
class Lines : public ConsoleTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(Lines, LogExactlyWhatTheCommandSays) {
    EXPECT_EQ(Run(GetParam().line), GetParam().logged) << "line \"" << GetParam().line << "\"";
}

// The cases fix the parsing rules. Words are split at single spaces, so "sum 2  3" has three
// parameters, the middle one empty, and fails the count; " ls" has an empty command word and is
// ignored. Command words match in any case, and errors show them in lower case. Numbers must fit a
// 32-bit int, with an optional sign, and each bad one gets its own error. The sum wraps:
// 2147483647+1 gives -2147483648. "%s%n" and "{0}" must come back as typed, never read as a
// format.
INSTANTIATE_TEST_SUITE_P(
    Commands, Lines,
    ::testing::Values(
        LineCase{"ls",
                 {"Log: <color=hl>LS</color> > parameters 0/0",
                  "Log: <color=hl>SUM</color> > parameters 2/2",
                  "Log: <color=hl>GGV</color> > parameters 1/1"}},
        LineCase{"sum 2 3", {"Log: <color=hl>SUM:</color> 2+3=5"}},
        LineCase{"SUM 2 3", {"Log: <color=hl>SUM:</color> 2+3=5"}},
        LineCase{"sum -7 +3", {"Log: <color=hl>SUM:</color> -7+3=-4"}},
        LineCase{"sum 2147483647 1", {"Log: <color=hl>SUM:</color> 2147483647+1=-2147483648"}},
        LineCase{"sum -2147483648 -1", {"Log: <color=hl>SUM:</color> -2147483648+-1=2147483647"}},
        LineCase{"sum 2  3",
                 {"Error: <color=err>ERROR: sum requires exactly 2 parameters</color>"}},
        LineCase{"sum 2", {"Error: <color=err>ERROR: sum requires exactly 2 parameters</color>"}},
        LineCase{"ls x", {"Error: <color=err>ERROR: ls requires exactly 0 parameter</color>"}},
        LineCase{"ggv", {"Error: <color=err>ERROR: ggv requires exactly 1 parameter</color>"}},
        LineCase{"foo", {"Error: <color=err>ERROR: Command foo not found!</color>"}},
        LineCase{"Foo bar", {"Error: <color=err>ERROR: Command foo not found!</color>"}},
        LineCase{" ls", {}}, LineCase{"", {}},
        LineCase{"sum 2147483648 1",
                 {"Error: <color=err>ERROR: 2147483648 is not a whole number</color>"}},
        LineCase{"sum 1.5 x",
                 {"Error: <color=err>ERROR: 1.5 is not a whole number</color>",
                  "Error: <color=err>ERROR: x is not a whole number</color>"}},
        LineCase{"sum 0x10 1", {"Error: <color=err>ERROR: 0x10 is not a whole number</color>"}},
        LineCase{"sum - 1", {"Error: <color=err>ERROR: - is not a whole number</color>"}},
        LineCase{"sum %s%n {0}",
                 {"Error: <color=err>ERROR: %s%n is not a whole number</color>",
                  "Error: <color=err>ERROR: {0} is not a whole number</color>"}},
        LineCase{"ggv Nope", {"Error: <color=err>ERROR: Type Nope not found!</color>"}},
        LineCase{"ggv Tolvi.Console", {"Log: instance: Console"}},
        LineCase{"ggv Tolvi.TolviDebugger",
                 {"Log: instance: DebugOverlay", "Log: SWIPE_LENGTH_PERCENTAGE: 15",
                  "Log: MAX_TIME_SWIPE: 0.35"}}));

// Covers the value formats: True and False for bools, an object's name for a reference, and
// exponent form for a large float. The type is found by its full name and by the part after the
// dot.
TEST_F(ConsoleTest, GgvListsTheStaticFieldsOfATypeInOrder) {
    engine::TypeRegistry::Register<tests::ConsoleStatics>("tests.ConsoleStatics");
    engine::GameObject* target = tw.world().CreateGameObject("Target");
    tests::ConsoleStatics::target = target;
    const std::vector<std::string> want = {
        "Log: count: 42",    "Log: ratio: 0.1",     "Log: precise: 0.1", "Log: on: True",
        "Log: title: hello", "Log: target: Target", "Log: nothing: ",    "Log: kMax: 7"};
    EXPECT_EQ(Run("ggv tests.ConsoleStatics"), want);
    EXPECT_EQ(Run("ggv ConsoleStatics"), want) << "a unique short name";
    // Changed after registration on purpose: the next listing must read the fields afresh rather
    // than repeat stored text.
    tests::ConsoleStatics::on = false;
    tests::ConsoleStatics::ratio = 1e20f;
    EXPECT_EQ(Run("ggv tests.ConsoleStatics")[3], "Log: on: False");
    EXPECT_EQ(Run("ggv tests.ConsoleStatics")[1], "Log: ratio: 1e+20");
}

// The command is added as "ECHO" but typed and reported as "echo"; ls shows it in upper case. With
// 1 to 3 parameters allowed, "echo a b" runs the callback and a bare "echo" is refused with the
// "between" wording, which the built-in commands with a fixed count don't use.
TEST_F(ConsoleTest, AddedCommandsRunByTheirLowerCaseWordAndCheckTheirRange) {
    std::vector<std::string> got;
    Console::AddCommand({"ECHO", 1, 3, [&](const std::vector<std::string>& p) { got = p; }});
    EXPECT_TRUE(Run("echo a b").empty());
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Run("echo"),
              (std::vector<std::string>{
                  "Error: <color=err>ERROR: echo requires between 1 and 3 parameters</color>"}));
    // ls lists commands in the order they were added, so the new one comes last, after LS, SUM and
    // GGV.
    EXPECT_EQ(Run("ls").back(), "Log: <color=hl>ECHO</color> > parameters 1/3");
}

TEST_F(ConsoleTest, AddingACommandBeforeTheConsoleIsSetUpIsLoggedAndIgnored) {
    // The static instance is put back before the last check. Until then AddCommand has no console
    // to add to and must warn instead of following a null reference.
    const engine::Ref<Console> saved = Console::instance;
    Console::instance = nullptr;
    Console::AddCommand({"early", 0, 0, nullptr});
    EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Warning, "Console was not found!"));
    Console::instance = saved;
    // Three are the built-in ls, sum and ggv, so "early" was neither added nor kept for later.
    EXPECT_EQ(console().commands.size(), 3u);
}

// Goes through real input: a tap to focus the field, then typed text. The overlay must be open on
// window 0, the console, and have run some frames before the field's centre is worth tapping.
TEST_F(ConsoleTest, TheCommandFieldRunsItsLineAndClears) {
    debugger().ShowDebugger();
    debugger().SetActiveWindow(0);
    tw.Step(12);
    tw.Tap(CentreOf("Container/Console/Command"));
    auto* field = Part("Container/Console/Command").GetComponent<engine::InputField>();
    ASSERT_TRUE(field->isFocused());
    // Drops whatever opening the overlay and tapping logged, so the sum found below comes from the
    // typed line.
    tw.log().Clear();
    Type("sum 2 3");
    EXPECT_TRUE(tw.log().Contains(LogType::Log, "<color=hl>SUM:</color> 2+3=5"));
    EXPECT_EQ(field->text(), "");
}

struct CutCase {
    const char* trace;
    const char* location;  // "" for none
};

// Needs no overlay, since SourceLocation is static and works on the trace text alone.
class Cuts : public ::testing::TestWithParam<CutCase> {};

TEST_P(Cuts, TakeThePathAndLineOfTheFirstSourceLine) {
    // Builds the suffix as it is added to an entry's text: a smaller size, a line break, then the
    // place in brackets. With no location the whole suffix is empty, not an empty pair of
    // brackets.
    const std::string want = *GetParam().location
                                 ? std::string("<size=18>\n(") + GetParam().location + ")</size>"
                                 : std::string();
    EXPECT_EQ(Console::SourceLocation(GetParam().trace), want);
}

// The first line naming a source file decides. "first line" names none and is skipped, but
// "odd.cpp:3 without a place" names one without "(at ...)", so the result is empty even though a
// good line follows. The place must end its line, which rules out "and more", and the file must be
// a .cpp or .h, which rules out c.txt. An " at" among the parameters doesn't mislead the cut.
INSTANTIATE_TEST_SUITE_P(
    Traces, Cuts,
    ::testing::Values(CutCase{"void game::Win() (at game/flow/GameManager.cpp:42)\n",
                              "game/flow/GameManager.cpp:42"},
                      CutCase{"T engine::F() (at engine/core/Object.h:7)\n",
                              "engine/core/Object.h:7"},
                      CutCase{"void f(std::vector<int>&) (at a/b.cpp:3)", "a/b.cpp:3"},
                      CutCase{"void f(int what at) (at c.cpp:1)", "c.cpp:1"},
                      CutCase{"first line\n\nvoid g() (at d.cpp:9)\n", "d.cpp:9"},
                      CutCase{"odd.cpp:3 without a place\nvoid g() (at d.cpp:9)\n", ""},
                      CutCase{"void f() (at c.cpp:1) and more", ""},
                      CutCase{"void f() (at c.txt:1)", ""}, CutCase{"", ""}));

TEST_F(ConsoleTest, EntriesShowTheMessageWithItsLocationAndAlternateTheirShade) {
    engine::Debug::Log("one");
    engine::Debug::LogWarning("two");
    engine::Debug::LogError("three");
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    // rfind(text, 0) == 0 is a "starts with" check. It stops before the line number, so moving
    // code in this file doesn't break the test.
    EXPECT_EQ(TextOf(entries[0]).rfind("one<size=18>\n(tests/devtools/ConsoleTest.cpp:", 0), 0u)
        << TextOf(entries[0]);
    EXPECT_NE(entries[0]->trace.find("ConsoleTest.cpp"), std::string::npos);
    const engine::Color shaded{0.13f, 0.13f, 0.13f, 1};
    EXPECT_NE(entries[0]->background->color, shaded) << "the template's colour first";
    EXPECT_EQ(entries[1]->background->color, shaded);
    EXPECT_NE(entries[2]->background->color, shaded);
    EXPECT_EQ(entries[0]->image->color, entries[0]->logTint);
    EXPECT_EQ(entries[1]->image->color, entries[1]->warningTint);
    EXPECT_EQ(entries[2]->image->color, entries[2]->errorTint);
    EXPECT_EQ(entries[2]->logType, LogType::Error);
    EXPECT_EQ(entries[2]->console.get(), &console());
    // Cleaning keeps the shading's turn.
    console().CleanAllLogs();
    tw.Step();
    EXPECT_EQ(console().viewport->childCount(), 0);
    // The fourth message since setup: the turns run plain, shaded, plain, shaded. Had cleaning
    // reset them, this entry would have the template's colour.
    engine::Debug::Log("four");
    EXPECT_EQ(Entries()[0]->background->color, shaded);
}

// Switch(1) flips the warnings filter and Switch(2) the errors filter; each call reverses the
// last. Hidden entries are deactivated, not removed, so showing them again needs no rebuilding and
// keeps their order.
TEST_F(ConsoleTest, FiltersHideAndShowEntriesOfTheirKindInTheirPlace) {
    auto* warnings = Part("Container/Console/Filters/Warnings").GetComponent<SwitchLogVisibility>();
    engine::Debug::LogWarning("w1");
    engine::Debug::Log("l1");
    warnings->Switch(1);
    EXPECT_FALSE(console().showingWarnings);
    EXPECT_FLOAT_EQ(warnings->canvasGroup->alpha, 0.12f);
    engine::Debug::LogWarning("w2");
    engine::Debug::LogError("e1");
    auto entries = Entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_FALSE(entries[0]->gameObject().activeSelf());
    EXPECT_TRUE(entries[1]->gameObject().activeSelf());
    EXPECT_FALSE(entries[2]->gameObject().activeSelf()) << "a new warning starts hidden";
    EXPECT_TRUE(entries[3]->gameObject().activeSelf());
    warnings->Switch(1);
    EXPECT_FLOAT_EQ(warnings->canvasGroup->alpha, 1.0f);
    for (LogElement* e : entries) EXPECT_TRUE(e->gameObject().activeSelf());
    // The order is w1, l1, w2, e1, so w2 belongs at index 2. It was created hidden and still took
    // its place among the others.
    EXPECT_EQ(entries[2]->transform().GetSiblingIndex(), 2);
    // Errors cover errors, assertions and exceptions.
    engine::Debug::LogAssertion("a1");
    engine::Debug::LogException("x1");
    Part("Container/Console/Filters/Errors").GetComponent<SwitchLogVisibility>()->Switch(2);
    // Fetched again because the assertion and the exception came after the last snapshot. They are
    // entries 4 and 5, behind e1 at 3.
    entries = Entries();
    EXPECT_FALSE(entries[3]->gameObject().activeSelf());
    EXPECT_FALSE(entries[4]->gameObject().activeSelf());
    EXPECT_FALSE(entries[5]->gameObject().activeSelf());
    EXPECT_TRUE(entries[1]->gameObject().activeSelf());
}

TEST_F(ConsoleTest, AnEntryOpensItsTraceInThePopUpEvenWhileTheGameIsPaused) {
    // With the time scale at 0, anything animated on game time would stand still, so the checks
    // after the steps pass only if the pop-up runs on real time.
    engine::Time::timeScale = 0;
    engine::Debug::Log("traced");
    LogElement* entry = Entries().back();
    auto* popup = Part("Trace Popup").GetComponent<TraceLog>();
    EXPECT_FALSE(popup->gameObject().activeSelf());
    entry->ShowTrace();
    EXPECT_TRUE(popup->gameObject().activeSelf());
    EXPECT_EQ(popup->text->text(), entry->trace);
    tw.Step(7);  // 0.2 s of real time
    EXPECT_NEAR(popup->background->alpha, 0.6f, 1e-4f);
    EXPECT_EQ(popup->main->transform().localScale(), (engine::Vector3{1, 1, 1}));
    // A long trace opens at its top.
    std::string lines;
    // Two hundred lines are meant to overflow the view, so that top and bottom are different
    // scroll positions.
    for (int i = 0; i < 200; ++i) lines += "line " + std::to_string(i) + "\n";
    popup->ShowTraceLog(lines);
    tw.Step();
    // Moves to the bottom after the pop-up was asked to open. It must still end at 1, the top, so
    // the pop-up has to set the position in the frames that follow, not just once in ShowTraceLog.
    popup->scrollRect->SetNormalizedPosition({0, 0});
    tw.Step(7);
    EXPECT_NEAR(popup->scrollRect->verticalNormalizedPosition(), 1, 1e-4f);
    popup->HideTraceLog();
    tw.Step(4);
    EXPECT_NEAR(popup->background->alpha, 0, 1e-4f);
    EXPECT_FALSE(popup->gameObject().activeSelf());
    // No trace: the pop-up says how to get one.
    entry->trace.clear();
    entry->ShowTrace();
    EXPECT_EQ(popup->text->text(), TraceLog::kNoTrace);
    // Closing and opening at once leaves it open.
    popup->HideTraceLog();
    popup->ShowTraceLog("again");
    tw.Step(10);
    EXPECT_TRUE(popup->gameObject().activeSelf());
}

// The box's height tells the state: y is -80 at rest below the screen and 0 when raised. The steps
// between give it time to move.
TEST_F(ConsoleTest, ErrorsRaiseTheNotificationUnlessTheConsoleIsInView) {
    ErrorNotification& n = *debugger().errorNotification;
    engine::RectTransform& box = *n.container;
    EXPECT_NEAR(box.anchoredPosition().y, -80, 1e-3f) << "it rests below the screen";
    engine::Debug::Log("not an error");
    tw.Step(5);
    EXPECT_NEAR(box.anchoredPosition().y, -80, 1e-3f);
    engine::Debug::LogError("bad");
    tw.Step(4);
    EXPECT_NEAR(box.anchoredPosition().y, 0, 1e-3f);
    EXPECT_EQ(n.text->text().rfind("bad<size=18>\n(", 0), 0u) << "with the location";
    // A tap on it opens the console and puts it away.
    tw.Tap(box.screenRect().center());
    EXPECT_TRUE(debugger().showing);
    EXPECT_EQ(debugger().currentWindow, 0);
    tw.Step(10);
    EXPECT_NEAR(box.anchoredPosition().y, -80, 1e-3f);
    // Emptied as a marker: if the next error reached the notification, its text would be filled
    // again even if the box didn't move.
    n.text->SetText("");
    engine::Debug::LogError("seen in the console");
    tw.Step(5);
    EXPECT_EQ(n.text->text(), "");
    EXPECT_NEAR(box.anchoredPosition().y, -80, 1e-3f);
    // Open on another window: errors pop up again.
    debugger().SetActiveWindow(1);
    engine::Debug::LogError("elsewhere");
    tw.Step(5);
    EXPECT_NEAR(box.anchoredPosition().y, 0, 1e-3f);
}

TEST_F(ConsoleTest, MessagesLoggedWhileBuildingAnEntryAreAppendedAfterItUpToALimit) {
    engine::TypeRegistry::Register<tests::LoudEntry>("tests.LoudEntry");
    // A copy is changed and put in place of the console's template, so the noisy component isn't
    // added to the original.
    engine::GameObject* loud = tw.world().CopyAsTemplate(*console().logElementObj);
    loud->AddComponent<tests::LoudEntry>();
    console().logElementObj = loud;
    debugger().SetActiveWindow(0);  // entries wake, and log, only under an active window
    tw.log().Clear();
    // "first" wakes an entry that logs loud 1, whose entry logs loud 2, and so on. The entry for
    // loud 100 logs one more, which is over the limit and left out. That makes 1 + 100 entries,
    // plus the warning that counts the loss.
    engine::Debug::Log("first");
    const auto entries = Entries();
    // The message, 100 queued for it, and the warning about the one left out.
    ASSERT_EQ(entries.size(), 102u);
    EXPECT_EQ(TextOf(entries[0]).rfind("first", 0), 0u);
    EXPECT_EQ(TextOf(entries[100]).rfind("loud", 0), 0u);
    EXPECT_EQ(
        TextOf(entries[101])
            .rfind("1 message logged while console entries were being built was left out of the "
                   "console",
                   0),
        0u);
    EXPECT_EQ(entries[101]->logType, LogType::Warning);
    // Everything still reached the log.
    EXPECT_EQ(tw.log().Texts(LogType::Log).size(), 1u + 102u);
    // The next message starts afresh.
    engine::Debug::Log("second");
    // Another 102 entries, the same as for "first": the count of queued messages starts again with
    // each outside message.
    EXPECT_EQ(Entries().size(), 204u);
}

TEST_F(ConsoleTest, MessagesFromOtherThreadsBecomeEntriesOnTheMainThreadInOrder) {
    std::thread worker([] {
        for (int i = 0; i < 3; ++i) engine::Debug::Log("worker " + std::to_string(i));
    });
    // After the join all three messages have been logged, so finding no entries proves they are
    // waiting for the main thread rather than still on their way. The next step turns them into
    // entries.
    worker.join();
    EXPECT_TRUE(Entries().empty()) << "not built on the worker";
    tw.Step();
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(TextOf(entries[i]).rfind("worker " + std::to_string(i), 0), 0u);
}

TEST_F(ConsoleTest, OnlyTheNewestFiveHundredEntriesAreKept) {
    // Appended, not "m" + ...: GCC 12 at -O3 warns falsely (-Wrestrict) on that.
    for (int i = 0; i < 520; ++i) engine::Debug::Log(std::string("m").append(std::to_string(i)));
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), Console::kMaxEntries);
    EXPECT_EQ(TextOf(entries.front()).rfind("m20<", 0), 0u);
    EXPECT_EQ(TextOf(entries.back()).rfind("m519<", 0), 0u);
    tw.Step();
    EXPECT_EQ(console().viewport->childCount(), 500);
}

// Past the limit the oldest entry is written over: it reads as a new entry made from the
// template (its colour, shown by its own kind's filter), and a long log builds nothing more.
TEST_F(ConsoleTest, PastTheLimitTheOldestEntryBecomesTheNewestAsTheTemplateMadeIt) {
    // Set before logging so that the warnings are built hidden. A reused entry then has a state
    // that must be undone: inactive, and shaded if it was every second one.
    console().showingWarnings = false;
    for (int i = 0; i < 500; ++i)
        engine::Debug::LogWarning(std::string("w").append(std::to_string(i)));
    tw.Step();
    const auto full = Entries();
    ASSERT_EQ(full.size(), Console::kMaxEntries);
    const engine::Color shaded{0.13f, 0.13f, 0.13f, 1};
    const engine::Color plain = full[0]->background->color;
    ASSERT_EQ(full[1]->background->color, shaded);
    ASSERT_FALSE(full[1]->gameObject().activeSelf()) << "warnings are filtered out";
    // Taken after a step, once the list is full. From here on, logging must leave the number of
    // objects in the world unchanged.
    const std::size_t objects = tw.world().ObjectCount();

    engine::Debug::Log("first over");
    // After 501 entries the next turn would be shaded. Forcing it to plain makes "second over",
    // which takes the place of the shaded w1, show whether the old colour was cleared.
    console().showLogBackground = false;  // the next entry is the template's colour
    engine::Debug::Log("second over");
    const auto now = Entries();
    ASSERT_EQ(now.size(), Console::kMaxEntries);
    // "first over" replaced w0 and "second over" replaced w1, so w2 is now the oldest.
    EXPECT_EQ(TextOf(now.front()).rfind("w2<", 0), 0u);
    EXPECT_EQ(TextOf(now[now.size() - 2]).rfind("first over", 0), 0u);
    LogElement* last = now.back();
    EXPECT_EQ(TextOf(last).rfind("second over", 0), 0u);
    EXPECT_EQ(last->logType, LogType::Log);
    EXPECT_EQ(last->background->color, plain) << "the shading of the entry it was is gone";
    EXPECT_TRUE(last->gameObject().activeSelf()) << "logs are shown";
    // The reused object must also move to the end of the viewport's children, index 499 of 500, or
    // it would be drawn where the old message stood.
    EXPECT_EQ(&last->transform(), console().viewport->GetChild(499));
    for (int i = 0; i < 200; ++i) engine::Debug::Log(std::string("m").append(std::to_string(i)));
    tw.Step();
    EXPECT_EQ(tw.world().ObjectCount(), objects);
    EXPECT_EQ(console().viewport->childCount(), 500);
    EXPECT_EQ(TextOf(Entries().back()).rfind("m199<", 0), 0u);
}

// Two messages arrive without a template, yet the exact list allows a single error: the report
// must be remembered, not repeated for each message.
TEST_F(ConsoleTest, AMissingEntryTemplateIsReportedOnceAndNothingBreaks) {
    console().logElementObj = nullptr;
    engine::Debug::Log("a");
    engine::Debug::Log("b");
    EXPECT_EQ(tw.log().Texts(LogType::Error),
              (std::vector<std::string>{"logElementObj was not found!"}));
    EXPECT_TRUE(Entries().empty());
}

}  // namespace
}  // namespace Tolvi::testing

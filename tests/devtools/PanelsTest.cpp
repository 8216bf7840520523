// The reflection panels on a test component with every supported field type, an
// enumeration, a vector, a read-only property, operations with and without an argument:
// what each panel lists, in what order, what the editors write, and rows whose component
// has gone.
#include <gtest/gtest.h>

#include "devtools/Actions.h"
#include "devtools/BooleanUI.h"
#include "devtools/DebuggingVariables.h"
#include "engine/core/Time.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "tests/devtools/OverlayFixture.h"

namespace tests {

enum class Mode { Walk, Run };  // no names registered: content would read it as a number

// The component the panel tests inspect. Its counters record calls to its operations, and its
// starting values are the texts the rows are expected to show.
class PanelTarget final : public engine::Behaviour {
  public:
    // Both field marks together, so one registration puts a field in the variables rows and in the
    // actions rows.
    static constexpr std::uint32_t kBoth = engine::kConsoleField | engine::kDebugField;
    int count = 3;
    float speed = 1.5f;
    std::string title = "runner";
    bool flying = true;
    Mode mode = Mode::Run;
    engine::Vector3 offset{1, 2, 3};
    // Registered without marks, so it must appear in neither panel.
    int hidden = 0;
    int jumps = 0, boosts = 0, added = 0;

    int Total() const { return count * 2; }
    void Jump() { ++jumps; }
    void Boost() { ++boosts; }
    void Add(int n) { added += n; }

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        // The order of the fields here is the order of the rows the tests expect. Total has no
        // setter and gets no row despite its marks, Add is left out with a warning because it
        // takes an argument, and Unmarked reuses Jump without a mark. A marked field or operation
        // added here changes the expected lists and the row counts of 6, 8 and 9 below.
        t.Field("count", &T::count, kBoth)
            .Field("speed", &T::speed, kBoth)
            .Field("title", &T::title, kBoth)
            .Field("flying", &T::flying, kBoth)
            .Field("mode", &T::mode, kBoth)
            .Field("offset", &T::offset, kBoth)
            .Field("hidden", &T::hidden)
            .Property("Total", &T::Total, nullptr, kBoth)
            .Method("Jump", &T::Jump, engine::kConsoleFunction)
            .Method("Add", &T::Add, engine::kConsoleFunction)
            .Method("Boost", &T::Boost, engine::kConsoleFunction)
            .Method("Unmarked", &T::Jump);
    }
};

// A component class whose marked operations include static ones, its own and inherited.
class PanelBase : public engine::Behaviour {
  public:
    // Static counters keep their value from one test to the next, so a test has to zero them
    // before it counts.
    static inline int resets = 0;
    static void ResetAll() { ++resets; }

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.StaticMethod("ResetAll", &PanelBase::ResetAll, engine::kConsoleFunction);
    }
};

// Mixes one instance operation with static ones. Scale takes an argument and Unmarked has no mark,
// so neither may get a row.
class PanelStatics final : public PanelBase {
  public:
    static inline int reloads = 0, skipped = 0;
    int jumps = 0;
    static void Reload() { ++reloads; }
    static void Unmarked() { ++skipped; }
    static void Scale(int) {}
    void Jump() { ++jumps; }

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        // The base registers first, which puts ResetAll ahead of Reload in the order the
        // operations are found.
        PanelBase::Reflect(t);
        t.Method("Jump", &T::Jump, engine::kConsoleFunction)
            .StaticMethod("Reload", &PanelStatics::Reload, engine::kConsoleFunction)
            .StaticMethod("Scale", &PanelStatics::Scale, engine::kConsoleFunction)
            .StaticMethod("Unmarked", &PanelStatics::Unmarked);
    }
};

}  // namespace tests

namespace Tolvi::testing {
namespace {

using engine::LogType;
using tests::PanelTarget;

class PanelsTest : public OverlayTest {
  protected:
    void SetUp() override {
        // The "tests." prefix matters: the check of marked members over the whole registry skips
        // names that start with it.
        engine::TypeRegistry::Register<PanelTarget>("tests.PanelTarget");
        engine::TypeRegistry::Register<tests::PanelStatics>("tests.PanelStatics");
        OverlayTest::SetUp();
    }
    PanelTarget* AddTarget() {
        // A target added while the actions window is open gets no rows until that window is
        // selected or shown again, so most tests add it before OpenActions().
        return tw.world().CreateGameObject("Target")->AddComponent<PanelTarget>();
    }
    // The texts of the variables rows, in order.
    std::vector<std::string> VariableRows() {
        std::vector<std::string> out;
        for (engine::Transform* t : Part("Container/Variables/Rows").transform().children())
            if (t->gameObject().activeSelf())
                out.push_back(t->gameObject().GetComponent<engine::Text>()->text());
        return out;
    }
    // The actions window's rows below its title: operation or field names, in order.
    std::vector<engine::GameObject*> ActionRows() {
        // Fetch the rows again after the window is switched or shown, since that rebuilds them and
        // pointers from an earlier call may refer to rows that have gone.
        std::vector<engine::GameObject*> out;
        for (engine::Transform* t : Part("Container/Actions").transform().children())
            if (t->gameObject().activeSelf() && t->gameObject().name != "Title")
                out.push_back(&t->gameObject());
        return out;
    }
    std::string NameOf(engine::GameObject* row) {
        return row->transform().Find("Name")->gameObject().GetComponent<engine::Text>()->text();
    }
    // Finds a field's editor by the label shown in its row. Rows without an ActionsVariable are
    // passed over before their name is read.
    ActionsVariable* FieldRow(const std::string& name) {
        for (engine::GameObject* row : ActionRows())
            if (auto* v = row->GetComponent<ActionsVariable>(); v && NameOf(row) == name) return v;
        ADD_FAILURE() << "no field row " << name;
        return nullptr;
    }
    // Window 2 is the actions window and window 1 the variables. Twelve frames run before a test
    // reads any screen position to tap.
    void OpenActions() {
        debugger().ShowDebugger();
        debugger().SetActiveWindow(2);
        tw.Step(12);
    }
    // Types into a row's input as a user would: tap, replace the text, Return.
    void Edit(ActionsVariable* row, const std::string& text) {
        engine::InputField* f = row->inputField.get();
        tw.Tap(f->GetComponent<engine::RectTransform>()->screenRect().center());
        ASSERT_TRUE(f->isFocused());
        // One backspace for each character of the old text, then the new text; Type() adds the
        // Return. Changing "3" to "12" sends "\b12\n", and an empty text only erases. The
        // assertion above leaves just this helper, not the calling test.
        Type(std::string(f->text().size(), '\b') + text);
    }
};

TEST_F(PanelsTest, WithNothingMarkedBothPanelsAreEmpty) {
    debugger().RefreshDebuggableVariables();
    tw.Step();
    EXPECT_TRUE(VariableRows().empty());
    OpenActions();
    EXPECT_TRUE(ActionRows().empty());
}

TEST_F(PanelsTest, TheVariablesPanelListsMarkedFieldsWithTheirValues) {
    PanelTarget* target = AddTarget();
    debugger().RefreshDebuggableVariables();
    // Numbers, strings and booleans are printed after the name. The enumeration and the vector
    // have a row too, but nothing follows the colon.
    EXPECT_EQ(VariableRows(), (std::vector<std::string>{"count: 3", "speed: 1.5", "title: runner",
                                                        "flying: True", "mode: ", "offset: "}))
        << "fields only, in order; the property is not listed";
    target->count = 12;
    target->flying = false;
    target->title = "crab";
    tw.Step();
    EXPECT_EQ(VariableRows()[0], "count: 12");
    EXPECT_EQ(VariableRows()[2], "title: crab");
    EXPECT_EQ(VariableRows()[3], "flying: False");
    // An unchanged value does not rewrite its text.
    auto* speedRow = Part("Container/Variables/Rows")
                         .transform()
                         .GetChild(1)
                         ->gameObject()
                         .GetComponent<engine::Text>();
    // A marker text the panel would never write: if the row set its text on each frame, the marker
    // would be gone after the three steps. The change to 2.25 then shows that the row is still
    // being watched.
    speedRow->SetText("untouched");
    tw.Step(3);
    EXPECT_EQ(speedRow->text(), "untouched");
    target->speed = 2.25f;
    tw.Step();
    EXPECT_EQ(speedRow->text(), "speed: 2.25");
    // Refreshing again replaces the rows.
    debugger().RefreshDebuggableVariables();
    tw.Step();
    // Inactive children count as well, so rows left over from the first refresh would make this
    // twelve.
    EXPECT_EQ(Part("Container/Variables/Rows").transform().childCount(), 6);
}

TEST_F(PanelsTest, TheActionsPanelListsOperationsNewestFirstAboveTheFieldsWithAlternatingShade) {
    PanelTarget* target = AddTarget();
    OpenActions();
    std::vector<std::string> names;
    for (engine::GameObject* row : ActionRows()) names.push_back(NameOf(row));
    // Jump is found first and Boost second, and each goes to the top, so Boost ends above Jump.
    // The fields follow below in the order they were registered.
    EXPECT_EQ(names, (std::vector<std::string>{"Boost", "Jump", "count", "speed", "title", "flying",
                                               "mode", "offset"}));
    EXPECT_TRUE(tw.log().Contains(
        LogType::Warning, "PanelTarget.Add takes an argument; the actions panel leaves it out"));
    // Shading alternates in the order the rows were made: Jump, Boost, count, speed, ...
    const engine::Color dark = ActionRows()[0]->GetComponent<ActionsFunction>()->darkColor;
    auto shaded = [&](int i) {
        return ActionRows()[i]->GetComponent<engine::Image>()->color == dark;
    };
    // Rows made first, third and so on are light, the others dark: Jump light, Boost dark, count
    // light, speed dark. On screen Boost comes first, so the light rows Jump and count end up next
    // to each other.
    EXPECT_TRUE(shaded(0)) << "Boost";
    EXPECT_FALSE(shaded(1)) << "Jump";
    EXPECT_FALSE(shaded(2)) << "count";
    EXPECT_TRUE(shaded(3)) << "speed";
    // A tap on an operation row calls it.
    tw.Tap(ActionRows()[1]->GetComponent<engine::RectTransform>()->screenRect().center());
    EXPECT_EQ(target->jumps, 1);
    // Boost's row is directly above Jump's, so this also shows that the tap reached one row only.
    EXPECT_EQ(target->boosts, 0);
}

TEST_F(PanelsTest, StaticOperationsOfAComponentClassAreListedAndCalledToo) {
    using tests::PanelStatics;
    // The operations are found by way of a component in the scene, so an instance is needed even
    // for the static ones.
    auto* target = tw.world().CreateGameObject("Statics")->AddComponent<PanelStatics>();
    PanelStatics::resets = PanelStatics::reloads = PanelStatics::skipped = 0;
    OpenActions();
    std::vector<std::string> names;
    for (engine::GameObject* row : ActionRows()) names.push_back(NameOf(row));
    // Found in the order instance operations, then static ones (inherited first); each row
    // goes to the top.
    EXPECT_EQ(names, (std::vector<std::string>{"Reload", "ResetAll", "Jump"}));
    EXPECT_TRUE(tw.log().Contains(
        LogType::Warning, "PanelStatics.Scale takes an argument; the actions panel leaves it out"));
    ActionRows()[0]->GetComponent<ActionsFunction>()->ExecuteCommand();
    ActionRows()[1]->GetComponent<ActionsFunction>()->ExecuteCommand();
    ActionRows()[2]->GetComponent<ActionsFunction>()->ExecuteCommand();
    EXPECT_EQ(PanelStatics::reloads, 1);
    EXPECT_EQ(PanelStatics::resets, 1);
    EXPECT_EQ(target->jumps, 1);
    EXPECT_EQ(PanelStatics::skipped, 0);
}

TEST_F(PanelsTest, FieldEditorsShowTheValueAndWriteWhatParsesWhole) {
    PanelTarget* target = AddTarget();
    // 0.1 has no exact float value. The editor must still show "0.1" rather than a longer
    // expansion, and opening the panel must leave the stored float bit for bit as it was.
    target->speed = 0.1f;
    OpenActions();
    ActionsVariable* count = FieldRow("count");
    ActionsVariable* speed = FieldRow("speed");
    ActionsVariable* title = FieldRow("title");
    // The row's type picks its editor: 0 for integers, 1 for floats, 2 for strings, 3 for booleans
    // and -1 for types without one.
    EXPECT_EQ(count->type, 0);
    EXPECT_EQ(speed->type, 1);
    EXPECT_EQ(title->type, 2);
    EXPECT_EQ(count->inputField->text(), "3");
    EXPECT_EQ(count->inputField->contentType, engine::InputField::ContentType::IntegerNumber);
    EXPECT_EQ(speed->inputField->text(), "0.1");
    EXPECT_EQ(speed->inputField->contentType, engine::InputField::ContentType::DecimalNumber);
    EXPECT_EQ(title->inputField->text(), "runner");
    EXPECT_EQ(target->speed, 0.1f) << "opening the panel writes nothing back";

    // These three edits go through tap, focus and Return. The rejected values further down are
    // mostly set directly, followed by the handler call.
    Edit(count, "12");
    EXPECT_EQ(target->count, 12);
    Edit(speed, "-2.5");
    EXPECT_EQ(target->speed, -2.5f);
    Edit(title, "crab legs");
    EXPECT_EQ(target->title, "crab legs");

    // What does not parse whole changes nothing and is an error.
    tw.log().Clear();
    Edit(count, "");
    EXPECT_EQ(target->count, 12);
    // Too large for a 32-bit int, whose maximum is 2147483647, so it must be refused and not
    // wrapped or clamped.
    count->inputField->SetTextWithoutNotify("99999999999");
    count->OnTextChanged();
    EXPECT_EQ(target->count, 12);
    // 1e39 exceeds the largest float, about 3.4e38, though a double could hold it. "1.5.2" starts
    // with a valid number but has text left over, and " 2" begins with a space.
    for (const char* bad : {"1e39", "inf", "nan", "1.5.2", "+-1", " 2"}) {
        // The Standard content type keeps the decimal field's own rules for characters out of the
        // way, so that the row's parsing is what gets tested.
        speed->inputField->contentType = engine::InputField::ContentType::Standard;
        speed->inputField->SetTextWithoutNotify(bad);
        speed->OnTextChanged();
        EXPECT_EQ(target->speed, -2.5f) << bad;
    }
    // One error for the empty count, one for the oversized count and six for the bad speeds. The
    // log was cleared just before them.
    EXPECT_EQ(tw.log().Count(LogType::Error), 8u);
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "speed: \"inf\" is not a finite number"));
    // An exponent is accepted when the result fits, and the earlier failures do not stop the row
    // from writing.
    speed->inputField->SetTextWithoutNotify("1e3");
    speed->OnTextChanged();
    EXPECT_EQ(target->speed, 1000.0f);
}

TEST_F(PanelsTest, ABooleanRowFlipsWithTheSwitch) {
    PanelTarget* target = AddTarget();
    OpenActions();
    ActionsVariable* flying = FieldRow("flying");
    EXPECT_EQ(flying->type, 3);
    EXPECT_FALSE(flying->inputField->gameObject().activeSelf());
    BooleanUI* sw = flying->booleanUI.get();
    ASSERT_TRUE(sw->gameObject().activeSelf());
    EXPECT_TRUE(sw->boolState);
    // The dot sits at x = 25 when on and at x = -25 when off.
    EXPECT_EQ(sw->dotPosition->anchoredPosition(), (engine::Vector2{25, 0}));
    EXPECT_EQ(sw->dotColor->color, (engine::Color{1, 0.75f, 0.35f, 1}));
    int raised = 0;
    // Counts the switch's event alongside the row's own reaction to it, which writes the field.
    sw->onSwitch.AddListener([&] { ++raised; });
    tw.Tap(sw->GetComponent<engine::RectTransform>()->screenRect().center());
    EXPECT_FALSE(target->flying);
    EXPECT_EQ(raised, 1);
    // The colour is already the off colour here, while the position is checked only after more
    // frames because the dot slides.
    EXPECT_EQ(sw->dotColor->color, (engine::Color{0.5f, 0.5f, 0.5f, 1}));
    // The dot slides over 0.1 s of real time, so also while the game is paused.
    engine::Time::timeScale = 0;
    tw.Step(4);
    EXPECT_EQ(sw->dotPosition->anchoredPosition(), (engine::Vector2{-25, 0}));
}

TEST_F(PanelsTest, OtherTypesShowTheirNameAndAreNeverWritten) {
    PanelTarget* target = AddTarget();
    OpenActions();
    for (const char* name : {"mode", "offset"}) {
        ActionsVariable* row = FieldRow(name);
        EXPECT_EQ(row->type, -1) << name;
        row->inputField->SetTextWithoutNotify("1");
        // Both ways of writing are called directly, since a row of type -1 has to ignore each of
        // them.
        row->OnTextChanged();
        row->OnBooleanChanged(nullptr);
    }
    EXPECT_EQ(target->mode, tests::Mode::Run);
    EXPECT_EQ(target->offset, (engine::Vector3{1, 2, 3}));
}

TEST_F(PanelsTest, RowsWhoseComponentWentNeitherReadWriteNorCall) {
    PanelTarget* target = AddTarget();
    // The variables rows must be made while the component is alive, so that they hold a reference
    // that later goes stale.
    debugger().RefreshDebuggableVariables();
    OpenActions();
    ActionsVariable* count = FieldRow("count");
    ActionsFunction* jump = ActionRows()[1]->GetComponent<ActionsFunction>();
    engine::Object::Destroy(&target->gameObject());
    // Destruction completes at the end of the frame, so a step is needed before the rows can find
    // their component gone.
    tw.Step();
    // Clearing here means the two errors below can only come from the calls that follow.
    tw.log().Clear();
    jump->ExecuteCommand();
    count->inputField->SetTextWithoutNotify("5");
    count->OnTextChanged();
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "The component of Jump was not found!"));
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "The component of count was not found!"));
    debugger().SetActiveWindow(1);
    tw.Step(2);  // the variables rows skip their read
    // The row keeps the last value it read; the "5" put in the editor reached neither the
    // component nor this text.
    EXPECT_EQ(VariableRows()[0], "count: 3");
}

TEST_F(PanelsTest, TheActionsRowsFollowTheWindowOffAndOn) {
    OpenActions();
    EXPECT_TRUE(ActionRows().empty());
    AddTarget();
    debugger().SetActiveWindow(1);
    tw.Step();
    // The one remaining child is the title.
    EXPECT_EQ(Part("Container/Actions").transform().childCount(), 1) << "rows go with the window";
    debugger().SetActiveWindow(2);
    // Two operations and six fields, available at once without a step.
    EXPECT_EQ(ActionRows().size(), 8u);
    // Showing the overlay on the actions window builds them afresh.
    debugger().HideDebugger();
    debugger().ShowDebugger();
    EXPECT_EQ(ActionRows().size(), 8u);
    tw.Step();
    // Eight rows and the title. Rows that outlived the rebuild would raise the count, which is why
    // it is read after a step.
    EXPECT_EQ(Part("Container/Actions").transform().childCount(), 9);
}

}  // namespace
}  // namespace Tolvi::testing

// The type registry: names and factories, the faults of registering a name twice, authored
// fields by name (records and lists of records among them), enumerations closed and open,
// operations with and without argument, static fields, static operations and marks.
#include <gtest/gtest.h>

#include <functional>

#include "engine/reflect/TypeRegistry.h"
#include "tests/support/EngineTest.h"

namespace engine::reflecttest {

// Exercises the registry through Mover, a component whose Reflect lists data members, properties,
// operations and statics. Set-up registers the enumerations, then the types; after that each test
// gets a new world holding one Mover. Get, Set and Call reach that Mover by name, with JSON values
// in and out, and the tests compare the outcome with its C++ members. ByName turns object names
// into references along the way. Registrations and static members outlive a single test, so a test
// that needs a known static value writes it first.
enum class Kind { Head, Torso, Legs };
// The position in the list is the value: "Head" reads as 0, "Torso" as 1 and "Legs" as 2, so the
// order must follow the enumerators.
inline constexpr std::string_view kKindNames[] = {"Head", "Torso", "Legs"};
// The last enumerator tells the check how long the list must be: Legs is 2, which asks for three
// names. An enumerator added after Legs has to be passed here instead.
static_assert(NamesEveryValue(kKindNames, Kind::Legs), "one name per Kind");

// Open: numbers past the named ones are values too (a later format, say).
enum class Channel : std::uint8_t { Main, Side };
inline constexpr std::string_view kChannelNames[] = {"Main", "Side"};
static_assert(NamesEveryValue(kChannelNames, Channel::Side), "one name per Channel");

// The compile-time check refuses a list that misses, repeats or leaves a name empty.
static_assert(!NamesEveryValue(kChannelNames, Kind::Legs));
// Two names are the right length for Side, which is 1, so the repetition alone causes the refusal.
inline constexpr std::string_view kRepeated[] = {"Main", "Main"};
static_assert(!NamesEveryValue(kRepeated, Channel::Side));
// Again the right length and no repetition; what is left to refuse is the empty name.
inline constexpr std::string_view kEmpty[] = {"Main", ""};
static_assert(!NamesEveryValue(kEmpty, Channel::Side));

// A record with a reference inside: writing `anchor` by name needs a ResolveContext, also when the
// Span sits in a list.
struct Span {
    float min = 0, max = 1;
    Ref<GameObject> anchor;
    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        // These names are the keys of the JSON object, and a key outside the list, such as "mid",
        // is refused with the record's name.
        t.Field("min", &T::min).Field("max", &T::max).Field("anchor", &T::anchor);
    }
};

// A record that nobody registers: used as a field, it must still read and write.
struct Step {
    int count = 0;
    std::string label;
    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("count", &T::count).Field("label", &T::label);
    }
};

// Its field and operation must turn up on Mover as well, which happens because Mover::Reflect
// hands its own builder to the Reflect below.
class BaseMover : public Behaviour {
  public:
    float speed = 2.5f;
    // Absent from Reflect, so Field("jumps") finds nothing. The tests read it directly to count
    // the calls of Jump.
    int jumps = 0;
    void Jump() { ++jumps; }
    // Members are named through T, so the same list serves BaseMover's builder and that of a
    // derived class.
    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("speed", &T::speed, kConsoleField).Method("Jump", &T::Jump, kConsoleFunction);
    }
};

class Mover : public BaseMover {
  public:
    // Goes up with each default-constructed Mover, in whichever test, so its value at the start of
    // a test depends on what ran before.
    static inline int created = 0;
    // Being const it can be registered for reading alone: its `set` is null.
    static inline const int kLimit = 9;
    // The getter "lastTitle" reads through this pointer and gives an empty string while it is
    // null.
    static inline Mover* last = nullptr;

    bool flying = false;
    // The round trip writes 1 << 40, which a 32-bit field could not hold.
    std::int64_t big = 0;
    double precise = 0;
    std::string title = "runner";
    Kind kind = Kind::Torso;
    Channel channel = Channel::Main;
    Vector3 offset{0, 1, 0};
    Vector2Int count{1, 3};
    Quaternion turn = Quaternion::identity();
    Color tint{1, 0, 0, 1};
    std::vector<int> lanes{-1, 0, 1};
    // std::vector<bool> hands out proxies instead of bool references, so its elements can't be
    // read and written in the same way as those of `lanes`.
    std::vector<bool> flags;
    Span span;
    std::vector<Span> spans;
    std::vector<Step> steps;
    Ref<GameObject> target;
    // Not a field itself; JSON sees it through the property "Peek" and the operations "Total" and
    // "PeekTotal".
    int total = 0;

    // Set-up constructs a Mover before each test body, so `last` is the fixture's mover until a
    // test constructs another.
    Mover() {
        ++created;
        last = this;
    }
    void Add(int n) { total += n; }
    // A parameter taken by const reference: the converted number has to live somewhere until the
    // call returns.
    void AddTwice(const int& n) { total += 2 * n; }
    void Scale(float f) { speed *= f; }
    void Rename(const std::string& s) { title = s; }
    void Choose(Kind k) { kind = k; }
    void Fly(bool b) { flying = b; }
    // Takes a plain pointer, so the registry must turn the JSON name into an object before it can
    // call this.
    void Aim(GameObject* go) { target = go; }
    int Total() { return total; }
    // Registered twice, as the property "Peek" and as the operation "PeekTotal". Being const, it
    // has another member pointer type than Total, and the builder must accept both.
    int Peek() const { return total; }
    float Speed() const { return speed; }
    // With Speed() this forms the property "Speed", which shares its storage with the field
    // "speed". The names differ in case alone, so lookup must be case-sensitive.
    void SetSpeed(float s) { speed = s; }

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        // Must stay the first call: entries keep their order of registration, and the tests expect
        // "speed" at the front of the fields and "Jump" ahead of "Add".
        BaseMover::Reflect(t);
        // A property with a null setter, like "Peek", is read-only. The statics are given as plain
        // pointers and functions of Mover, since no object is involved, and "lastTitle" has a
        // getter only.
        t.Field("flying", &T::flying, kDebugField)
            .Field("big", &T::big)
            .Field("precise", &T::precise)
            .Field("title", &T::title)
            .Field("kind", &T::kind)
            .Field("channel", &T::channel)
            .Field("offset", &T::offset)
            .Field("count", &T::count)
            .Field("turn", &T::turn)
            .Field("tint", &T::tint)
            .Field("lanes", &T::lanes)
            .Field("flags", &T::flags)
            .Field("span", &T::span)
            .Field("spans", &T::spans)
            .Field("steps", &T::steps)
            .Field("target", &T::target)
            .Property("Speed", &T::Speed, &T::SetSpeed)
            .Property("Peek", &T::Peek, nullptr)
            .Method("Add", &T::Add, kConsoleFunction)
            .Method("AddTwice", &T::AddTwice)
            .Method("Scale", &T::Scale)
            .Method("Rename", &T::Rename)
            .Method("Choose", &T::Choose)
            .Method("Fly", &T::Fly)
            .Method("Aim", &T::Aim)
            .Method("Total", &T::Total)
            .Method("PeekTotal", &T::Peek)
            .StaticField("created", &created, kConsoleField)
            .StaticField("kLimit", &kLimit)
            .StaticGetter("lastTitle", [] { return last ? last->title : std::string(); })
            .StaticMethod("Reset", &Mover::Reset, kConsoleFunction)
            .StaticMethod("Bump", &Mover::Bump)
            .StaticMethod("Created", &Mover::Created);
    }
    static void Reset() { created = 0; }
    // Adds one more than the value, so that even Head, which is 0, leaves a trace. Legs adds 1 + 2
    // = 3.
    static void Bump(Kind k) { created += 1 + static_cast<int>(k); }
    static int Created() { return created; }
};

// Registered with "Mover" as its last name part, which makes that short name ambiguous. It has no
// Reflect, so a type without one must register too.
class OtherMover : public Behaviour {};

// Two classes that both want one name, and a static class given its members where it is
// registered.
class Taken : public Behaviour {};
// Offered to the registry only under names that Taken holds, so it must remain unregistered.
class Taker : public Behaviour {};
// Has no Reflect of its own; its members come from the function passed to Register.
struct Tally {
    static inline int count = 0;
    static void Add(int n) { count += n; }
};

// Converted straight by RecordFromJson, without registration, to try the limits of a one-byte
// field: 0 to 255.
struct Narrow {
    std::uint8_t b = 0;
    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("b", &T::b);
    }
};

// Resolves references by object name, as the content loader does by path.
class ByName : public ResolveContext {
  public:
    // Ignores the wanted type, which is enough here because the references in these records and
    // operations are all to GameObjects.
    Object* Resolve(const Json& ref, const std::type_info&) override {
        GameObject* go = GameObject::Find(ref.get<std::string>());
        // dump() keeps the quotes around the name, and the expected message, no object named
        // "Nobody", includes them.
        if (!go) throw FieldError("no object named " + ref.dump());
        return go;
    }
    // None of the types here has an event list among its fields, so there is nothing to bind.
    void Bind(const Json&, EventList&) override {}
};

class TypeRegistryTest : public ::testing::Test {
  protected:
    // Runs once before the first test of the suite. Enumerations go in ahead of the types whose
    // fields and operations use them.
    static void SetUpTestSuite() {
        // Closed: a number outside 0 to 2 is refused.
        EnumRegistry::Register<Kind>(kKindNames);
        // Open: numbers without a name are accepted as far as the underlying byte reaches, so 7
        // passes and 256 does not.
        EnumRegistry::RegisterOpen<Channel>(kChannelNames);
        TypeRegistry::Register<Span>("tests.reflect.Span");
        TypeRegistry::Register<BaseMover>("tests.reflect.BaseMover");
        TypeRegistry::Register<Mover>("tests.reflect.Mover");
        TypeRegistry::Register<OtherMover>("tests.reflect.other.Mover");
    }
    void SetUp() override {
        info = TypeRegistry::Of<Mover>();
        // A fatal failure in SetUp keeps the test body from running, so the tests may use `info`
        // without checking it.
        ASSERT_NE(info, nullptr);
        mover = tw.world().CreateGameObject("M")->AddComponent<Mover>();
    }
    // Reads a field as JSON. An unknown name is reported as a failure and gives a null value, so
    // the test goes on instead of following a null pointer.
    Json Get(const char* field) {
        const FieldInfo* f = info->Field(field);
        EXPECT_NE(f, nullptr) << field;
        return f ? f->get(mover) : Json();
    }
    // Expects a known, writable field: there is no check for a missing name, and `set` is null on
    // a read-only one such as "Peek". Passing `ctx` lets references be written as object names.
    void Set(const char* field, const Json& v) { info->Field(field)->set(mover, v, &ctx); }
    // Calls an operation on the fixture's mover and returns its result as JSON. The default null
    // argument stands for operations that take none.
    Json Call(const char* name, const Json& arg = nullptr) {
        const MethodInfo* m = info->Method(name);
        EXPECT_NE(m, nullptr) << name;
        return m ? m->invoke(mover, arg, &ctx) : Json();
    }

    testing::TestWorld tw;
    ByName ctx;
    const TypeInfo* info = nullptr;
    Mover* mover = nullptr;
};

TEST_F(TypeRegistryTest, FindsTypesByFullNameAndUniqueShortName) {
    // The short name is the part after the last dot of the full name.
    EXPECT_EQ(info->name, "Mover");
    EXPECT_EQ(info->fullName, "tests.reflect.Mover");
    EXPECT_EQ(info->kind, TypeKind::Component);
    EXPECT_EQ(TypeRegistry::Find("tests.reflect.Mover"), info);
    // Colons and dots are two spellings of one name.
    EXPECT_EQ(TypeRegistry::Find("tests::reflect::Mover"), info);
    EXPECT_EQ(TypeRegistry::Find("Mover"), nullptr);  // two types share the short name
    EXPECT_EQ(TypeRegistry::Find("BaseMover"), TypeRegistry::Of<BaseMover>());
    EXPECT_EQ(TypeRegistry::Find("Nope"), nullptr);
    EXPECT_EQ(TypeRegistry::Of(*mover), info);
    EXPECT_EQ(TypeRegistry::Of<Span>()->kind, TypeKind::Struct);
    // A module hook that runs twice registers nothing new.
    EXPECT_EQ(&TypeRegistry::Register<Mover>("tests.reflect.Mover"), info);
    // Registering the same class again gives back the existing entry, also when the name is spelt
    // with colons.
    EXPECT_EQ(&TypeRegistry::Register<Mover>("tests::reflect::Mover"), info);

    // The factory makes a component the engine can attach, with its hooks known.
    auto made = info->create();
    // The factory's result is held through a base class, so the cast shows that a Mover was really
    // made.
    ASSERT_NE(dynamic_cast<Mover*>(made.get()), nullptr);
    EXPECT_EQ(info->traits.isBehaviour, true);
    // fromObject gives the address of the registered class's own part, the pointer that field
    // access works on. An object of another class, such as the GameObject the mover sits on, gives
    // null.
    EXPECT_EQ(info->fromObject(mover), static_cast<void*>(mover));
    EXPECT_EQ(info->fromObject(&mover->gameObject()), nullptr);
}

TEST_F(TypeRegistryTest, ANameOrAClassTakenTwiceIsRefusedNamingBoth) {
    // This registration is meant to succeed and stays for the rest of the program. The count is
    // taken after it, so the comparison at the end covers the refused ones alone.
    const TypeInfo& taken = TypeRegistry::Register<Taken>("tests.reflect.Taken");
    const std::size_t count = TypeRegistry::All().size();
    struct Case {
        const char* name;
        std::function<void()> registration;
        std::vector<std::string> named;  // what the message must name
    };
    // A name with two classes, the same clash hidden by spelling, and a class with two names. In
    // the second case the message must still show the dotted name, although colons were passed in.
    const Case cases[] = {
        {"another class under a taken name",
         [] { TypeRegistry::Register<Taker>("tests.reflect.Taken"); },
         {"\"tests.reflect.Taken\"", "engine::reflecttest::Taken", "engine::reflecttest::Taker"}},
        {"the same name spelt with colons",
         [] { TypeRegistry::Register<Taker>("tests::reflect::Taken"); },
         {"\"tests.reflect.Taken\"", "engine::reflecttest::Taken", "engine::reflecttest::Taker"}},
        {"a registered class under a second name",
         [] { TypeRegistry::Register<Taken>("tests.reflect.Again"); },
         {"engine::reflecttest::Taken", "\"tests.reflect.Taken\"", "\"tests.reflect.Again\""}},
    };
    // Every case has to throw a RegistrationError; an exception of another type escapes the loop
    // and fails the test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.registration();
            // Reached only when the registration did not throw.
            ADD_FAILURE() << "registered";
        } catch (const RegistrationError& e) {
            for (const std::string& n : c.named)
                EXPECT_NE(std::string(e.what()).find(n), std::string::npos) << e.what();
        }
    }
    // Nothing of the refused registrations stays.
    EXPECT_EQ(TypeRegistry::All().size(), count);
    // A refused class must not be findable by type either, which a registration that failed
    // halfway could leave behind.
    EXPECT_EQ(TypeRegistry::Of<Taker>(), nullptr);
    EXPECT_EQ(TypeRegistry::Find("tests.reflect.Taken"), &taken);
    EXPECT_EQ(TypeRegistry::Find("tests.reflect.Again"), nullptr);
}

TEST_F(TypeRegistryTest, MembersGivenAtRegistrationAreAddedOnce) {
    // Counts how often the registry runs the function that adds the members.
    int builds = 0;
    auto more = [&builds](TypeBuilder<Tally>& t) {
        ++builds;
        t.StaticField("count", &Tally::count).StaticMethod("Add", &Tally::Add, kConsoleFunction);
    };
    const TypeInfo& tally = TypeRegistry::Register<Tally>("tests.reflect.Tally", more);
    // The second call gets the same function but must not run it, or "count" and "Add" would be
    // listed twice and the sizes below would be 2.
    EXPECT_EQ(&TypeRegistry::Register<Tally>("tests.reflect.Tally", more), &tally);
    EXPECT_LE(builds, 1);  // once per program, whichever test registered it first
    ASSERT_EQ(tally.staticMethods.size(), 1u);
    ASSERT_EQ(tally.statics.size(), 1u);
    // The static outlives the test, so it is cleared to make 4 the result of this one call.
    Tally::count = 0;
    tally.StaticMethod("Add")->invoke(4, nullptr);
    EXPECT_EQ(Tally::count, 4);
    // Reads the value through the registered pointer, so it shows what Add has just written.
    EXPECT_EQ(tally.Static("count")->get(), 4);
}

struct FieldCase {
    const char* field;
    Json value;  // written, then read back unchanged
};

TEST_F(TypeRegistryTest, FieldsRoundTripByName) {
    // Has to exist before the loop, because names are resolved at the moment a field is written.
    tw.world().CreateGameObject("Anchor");
    // Most numbers are binary fractions such as 4.5 or 0.25, which a float holds exactly, so plain
    // equality works after the trip. The 0.1 goes to a double field; squeezed through a float it
    // would come back changed. The cases run in order on one mover, so a later write to the same
    // member wins.
    const FieldCase cases[] = {
        {"speed", 4.5},
        {"flying", true},
        {"big", std::int64_t{1} << 40},
        {"precise", 0.1},
        {"title", "Zoë"},
        {"kind", "Legs"},
        {"channel", "Side"},
        {"channel", 7},  // open: a number without a name reads back as the number
        {"offset", Json::array({1.5, -2, 3})},
        {"count", Json::array({-2, 5})},
        {"turn", Json::array({0, 90, 0})},
        {"tint", Json::array({0.25, 0.5, 0.75, 1})},
        {"lanes", Json::array({3, 4})},
        {"flags", Json::array({true, false, true})},
        {"span", Json{{"min", -1.0}, {"max", 2.0}, {"anchor", "Anchor"}}},
        {"spans", Json::array({Json{{"min", 0.0}, {"max", 0.5}, {"anchor", nullptr}},
                               Json{{"min", 1.0}, {"max", 1.5}, {"anchor", "Anchor"}}})},
        {"steps", Json::array({Json{{"count", 2}, {"label", "two"}}})},
        {"target", "Anchor"},
        {"Speed", 7.0},
    };
    for (const FieldCase& c : cases) {
        Set(c.field, c.value);
        Json back = Get(c.field);
        // The value of "turn" is stored as a quaternion and turned back into three numbers, so it
        // may differ in the last digits. Arrays of three are therefore compared with a tolerance.
        // "flags" also has three elements, but they are booleans and must match exactly.
        if (c.value.is_array() && c.value.size() == 3 && std::string(c.field) != "lanes" &&
            std::string(c.field) != "flags") {
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(back[i].get<double>(), c.value[i].get<double>(), 1e-4) << c.field;
        } else {
            EXPECT_EQ(back, c.value) << c.field;
        }
    }
    EXPECT_EQ(mover->kind, Kind::Legs);
    // The later of the two "channel" cases is the one left in the member: 7, not Side.
    EXPECT_EQ(static_cast<int>(mover->channel), 7);
    EXPECT_EQ(mover->span.anchor.get(), GameObject::Find("Anchor"));
    EXPECT_EQ(mover->spans.size(), 2u);
    EXPECT_EQ(mover->steps.at(0).label, "two");
    // "speed" wrote 4.5 first; the property "Speed" came last and wrote 7 through SetSpeed to the
    // same member.
    EXPECT_FLOAT_EQ(mover->speed, 7.0f);
    EXPECT_EQ(info->Field("Peek")->set, nullptr);  // read-only property
    // Goes through the getter, so it must agree with `total` at this moment.
    EXPECT_EQ(Get("Peek"), mover->total);
    // Fields of the base class come first, then the class's own.
    EXPECT_EQ(info->fields.front().name, "speed");
    EXPECT_EQ(info->Field("span")->typeName, "Span");
    // The type name of a vector is built from that of its element.
    EXPECT_EQ(info->Field("lanes")->typeName, "list<int>");
}

// The message is compared in full, so a changed wording in the registry has to be changed here
// too.
struct BadValue {
    const char* field;
    Json value;
    const char* message;
};

TEST_F(TypeRegistryTest, ValuesThatDoNotFitAreRefusedWithAReason) {
    // Faults inside lists and records are prefixed with the way to them: "[0]: min: ..." is field
    // "min" of the first element. A closed enumeration takes a name or a whole number, so 1.0 is
    // refused although 1 would be Torso. 256 is one past the largest byte, which even an open
    // enumeration can't hold.
    const BadValue cases[] = {
        {"speed", "fast", "expected a number, found string \"fast\""},
        {"flying", 1, "expected a boolean, found number 1"},
        {"big", 1.5, "expected a whole number, found number 1.5"},
        {"kind", "Tail", "unknown value \"Tail\": one of \"Head\", \"Torso\", \"Legs\""},
        {"kind", 3, "3 is not one of the values 0 to 2 (\"Head\", \"Torso\", \"Legs\")"},
        {"kind", -1, "-1 is not one of the values 0 to 2 (\"Head\", \"Torso\", \"Legs\")"},
        {"kind", 1.0, "expected one of the enumeration's names, found number 1.0"},
        {"channel", "Back", "unknown value \"Back\": one of \"Main\", \"Side\""},
        {"channel", 256, "number out of range for byte"},  // open, but within its width
        {"offset", Json::array({1, 2}), "expected [x, y, z], found array"},
        {"count", Json::array({1, 2.5}), "expected a whole number, found number 2.5"},
        {"count", Json::array({1}), "expected [x, y] of whole numbers, found array"},
        {"tint", "#12345", "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"#12345\""},
        {"lanes", Json::array({1, "x"}), "[1]: expected a whole number, found string \"x\""},
        {"span", Json{{"mid", 1}}, "unknown field \"mid\" of Span"},
        {"spans", Json::array({Json{{"min", "a"}}}),
         "[0]: min: expected a number, found string \"a\""},
        {"target", "Nobody", "no object named \"Nobody\""},
    };
    for (const BadValue& c : cases) {
        try {
            Set(c.field, c.value);
            // Runs when Set let the value through; the failure names the field and the value.
            ADD_FAILURE() << c.field << " accepted " << c.value.dump();
        } catch (const FieldError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.field;
        }
    }
    // Out of range for the field's own width.
    Narrow n;
    // 256 and -1 lie just outside the two ends of the byte, while 255 further down is the largest
    // value that fits. Narrow holds no reference, so a null context will do.
    EXPECT_THROW(RecordFromJson(Json{{"b", 256}}, n, nullptr), FieldError);
    EXPECT_THROW(RecordFromJson(Json{{"b", -1}}, n, nullptr), FieldError);
    RecordFromJson(Json{{"b", 255}}, n, nullptr);
    EXPECT_EQ(n.b, 255);
}

TEST_F(TypeRegistryTest, MethodsWithAndWithoutArgument) {
    tw.world().CreateGameObject("Goal");
    Call("Jump");
    Call("Jump");
    EXPECT_EQ(mover->jumps, 2);  // declared by the base class
    Call("Add", 5);
    Call("AddTwice", 3);
    // 5 from Add and 2 * 3 from AddTwice make 11.
    EXPECT_EQ(Call("Total"), 11);
    EXPECT_EQ(Call("PeekTotal"), 11);
    Call("Scale", 2.0);
    // The initial speed of 2.5 times 2.
    EXPECT_FLOAT_EQ(mover->speed, 5.0f);
    Call("Rename", "sprinter");
    EXPECT_EQ(mover->title, "sprinter");
    // An enumeration argument is given by name, in the same form as a field of that type.
    Call("Choose", "Head");
    EXPECT_EQ(mover->kind, Kind::Head);
    Call("Fly", true);
    EXPECT_TRUE(mover->flying);
    // The name goes through `ctx`, so "Goal" must already exist when the call is made.
    Call("Aim", "Goal");
    EXPECT_EQ(mover->target.get(), GameObject::Find("Goal"));

    struct Expect {
        const char* name;
        ArgKind arg;
        const char* argType;
        const char* returns;
    };
    // An enumeration argument reports ArgKind::Int just as a plain int does; argTypeName, "enum"
    // against "int", tells the two apart. An operation without argument has an empty type name.
    for (const Expect& e :
         {Expect{"Jump", ArgKind::None, "", "void"}, Expect{"Add", ArgKind::Int, "int", "void"},
          Expect{"Scale", ArgKind::Float, "float", "void"},
          Expect{"Rename", ArgKind::String, "string", "void"},
          Expect{"Choose", ArgKind::Int, "enum", "void"},
          Expect{"Fly", ArgKind::Bool, "bool", "void"},
          Expect{"Aim", ArgKind::Object, "Object", "void"},
          Expect{"Total", ArgKind::None, "", "int"}}) {
        const MethodInfo* m = info->Method(e.name);
        ASSERT_NE(m, nullptr) << e.name;
        EXPECT_EQ(m->arg, e.arg) << e.name;
        EXPECT_EQ(m->argTypeName, e.argType) << e.name;
        EXPECT_EQ(m->returnTypeName, e.returns) << e.name;
    }
    // The second parameter asks for an operation with or without argument. "Add" takes one, so
    // asking for it without gives null, and asking with gives the same entry as the plain lookup.
    EXPECT_EQ(info->Method("Add", false), nullptr);
    EXPECT_EQ(info->Method("Add", true), info->Method("Add"));
    EXPECT_THROW(Call("Add", "five"), FieldError);
    // 5 is past Legs, which is 2, so the conversion fails before Choose can run.
    EXPECT_THROW(Call("Choose", 5), FieldError);
    EXPECT_EQ(mover->total, 11);  // a refused argument calls nothing
    EXPECT_EQ(mover->kind, Kind::Head);
    // The argument is checked without a call, so a binding can be refused when loaded.
    ASSERT_TRUE(info->Method("Choose")->check);
    EXPECT_THROW(info->Method("Choose")->check(5), FieldError);
    // Passing the check must not set anything: `kind` is still Head on the next line.
    EXPECT_NO_THROW(info->Method("Choose")->check("Legs"));
    EXPECT_EQ(mover->kind, Kind::Head);
    EXPECT_FALSE(info->Method("Aim")->check);  // objects are resolved by the loader
}

TEST_F(TypeRegistryTest, StaticMethodsCallWithoutAnObject) {
    // Any value but 0 would do; it lets the effect of Reset be seen.
    Mover::created = 5;
    const StaticMethodInfo* reset = info->StaticMethod("Reset");
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->arg, ArgKind::None);
    EXPECT_EQ(reset->returnTypeName, "void");
    EXPECT_EQ(reset->marks, static_cast<std::uint32_t>(kConsoleFunction));
    // Static operations take the argument and the context, with no object in front.
    reset->invoke(nullptr, nullptr);
    EXPECT_EQ(Mover::created, 0);

    const StaticMethodInfo* bump = info->StaticMethod("Bump");
    ASSERT_NE(bump, nullptr);
    EXPECT_EQ(bump->arg, ArgKind::Int);
    EXPECT_EQ(bump->argTypeName, "enum");
    // `created` was just reset to 0, and Legs adds 1 + 2, which gives 3.
    bump->invoke("Legs", nullptr);
    EXPECT_EQ(Mover::created, 3);
    // 9 names no Kind. Both the call and the separate check refuse it, and `created` stays at 3.
    EXPECT_THROW(bump->invoke(9, nullptr), FieldError);
    EXPECT_THROW(bump->check(9), FieldError);
    EXPECT_EQ(Mover::created, 3);
    EXPECT_EQ(info->StaticMethod("Created")->invoke(nullptr, nullptr), 3);
    EXPECT_EQ(info->StaticMethod("Created")->returnTypeName, "int");

    // Statics are apart from the operations on an object.
    EXPECT_EQ(info->Method("Reset"), nullptr);
    EXPECT_EQ(info->StaticMethod("Jump"), nullptr);
}

TEST_F(TypeRegistryTest, StaticFieldsReadAndWrite) {
    // Finds a static by name, or gives null. The loop must go by reference, because the address
    // returned has to be that of the entry in `info`, not of a local copy.
    auto find = [&](const char* n) -> const StaticFieldInfo* {
        for (auto& s : info->statics)
            if (s.name == n) return &s;
        return nullptr;
    };
    const StaticFieldInfo* created = find("created");
    ASSERT_NE(created, nullptr);
    // Compared with the live variable and not a fixed number, since the count depends on how many
    // Movers were made so far.
    EXPECT_EQ(created->get(), Mover::created);
    created->set(41);
    EXPECT_EQ(Mover::created, 41);
    ASSERT_NE(find("kLimit"), nullptr);
    EXPECT_EQ(find("kLimit")->get(), 9);
    EXPECT_EQ(find("kLimit")->set, nullptr);  // const: read-only
    // Set-up made this mover last, so `last` points to it and the getter must return the new
    // title.
    mover->title = "latest";
    ASSERT_NE(find("lastTitle"), nullptr);
    EXPECT_EQ(find("lastTitle")->get(), "latest");
    EXPECT_EQ(find("lastTitle")->typeName, "string");
    EXPECT_EQ(find("lastTitle")->set, nullptr);
}

TEST_F(TypeRegistryTest, MarksSelectWhatThePanelsShow) {
    std::vector<std::string> consoleFields, debugFields, consoleFunctions;
    for (auto& f : info->fields) {
        // Marks are bits, so they are tested with & and an entry may carry several.
        if (f.marks & kConsoleField) consoleFields.push_back(f.name);
        if (f.marks & kDebugField) debugFields.push_back(f.name);
    }
    for (auto& m : info->methods)
        if (m.marks & kConsoleFunction) consoleFunctions.push_back(m.name);
    // Runs after the loop over the object's operations, which is why "Reset" comes last in the
    // expected list.
    for (auto& m : info->staticMethods)
        if (m.marks & kConsoleFunction) consoleFunctions.push_back(m.name);
    EXPECT_EQ(consoleFields, (std::vector<std::string>{"speed"}));
    EXPECT_EQ(debugFields, (std::vector<std::string>{"flying"}));
    EXPECT_EQ(consoleFunctions, (std::vector<std::string>{"Jump", "Add", "Reset"}));
    // The front entry is "created", the first static that Mover registers.
    EXPECT_EQ(info->statics.front().marks, static_cast<std::uint32_t>(kConsoleField));
}

// Tools tell the value's C++ type exactly (an unnamed enumeration also reads as "int")
// and a property from a data member.
TEST_F(TypeRegistryTest, FieldsKnowTheirValueTypeAndWhetherTheyAreProperties) {
    // Reports a missing name but still returns the null pointer, so a wrong name here ends in a
    // crash after the message.
    auto field = [&](const char* n) {
        const FieldInfo* f = info->Field(n);
        EXPECT_NE(f, nullptr) << n;
        return f;
    };
    EXPECT_EQ(info->Field("jumps"), nullptr);  // not registered
    EXPECT_EQ(field("speed")->valueType, std::type_index(typeid(float)));
    EXPECT_EQ(field("kind")->valueType, std::type_index(typeid(Kind)));
    EXPECT_NE(field("kind")->valueType, std::type_index(typeid(int)));
    EXPECT_EQ(field("title")->valueType, std::type_index(typeid(std::string)));
    EXPECT_FALSE(field("speed")->property);
    EXPECT_TRUE(field("Speed")->property);
    EXPECT_TRUE(field("Peek")->property);
    // A property has no member to take the type from; Peek's getter returns int, so that is its
    // type.
    EXPECT_EQ(field("Peek")->valueType, std::type_index(typeid(int)));
    // typeid ignores a const at the top level, so the const kLimit counts as int just like
    // `created`. "lastTitle" takes its type from what the getter returns.
    for (auto& s : info->statics)
        EXPECT_EQ(s.valueType, s.name == "lastTitle" ? std::type_index(typeid(std::string))
                                                     : std::type_index(typeid(int)))
            << s.name;
}

TEST_F(TypeRegistryTest, TypedReadsGiveWhatTheJsonReadGivesForTheirTypeOnly) {
    mover->speed = 7.25f;
    mover->total = 12;
    mover->flying = true;
    mover->title = "a title long enough to live outside the small-text buffer";
    // Starts with other content, so a getText that left its target alone would be noticed.
    std::string text = "old";
    for (const FieldInfo& f : info->fields) {
        const Json v = f.get(mover);
        // The exact C++ type decides which typed reader a field has. At most one of the four flags
        // is true; "big", "precise", "kind" and the lists have none, and must go through JSON.
        const bool isInt = f.valueType == typeid(std::int32_t),
                   isFloat = f.valueType == typeid(float), isBool = f.valueType == typeid(bool),
                   isText = f.valueType == typeid(std::string);
        // An empty reader converts to false, so callers can test for it before use.
        EXPECT_EQ(static_cast<bool>(f.getInt), isInt) << f.name;
        EXPECT_EQ(static_cast<bool>(f.getFloat), isFloat) << f.name;
        EXPECT_EQ(static_cast<bool>(f.getBool), isBool) << f.name;
        EXPECT_EQ(static_cast<bool>(f.getText), isText) << f.name;
        if (isInt) {
            EXPECT_EQ(f.getInt(mover), v.get<int>()) << f.name;
        }
        if (isFloat) {
            EXPECT_EQ(f.getFloat(mover), v.get<float>()) << f.name;
        }
        if (isBool) {
            EXPECT_EQ(f.getBool(mover), v.get<bool>()) << f.name;
        }
        if (isText) {
            // Writes into the caller's string instead of returning a new one, so one buffer can
            // serve many reads.
            f.getText(mover, text);
            EXPECT_EQ(text, v.get<std::string>()) << f.name;
        }
    }
    // Properties read through their getters; an enumeration has no typed read.
    EXPECT_EQ(info->Field("Peek")->getInt(mover), 12);
    EXPECT_EQ(info->Field("Speed")->getFloat(mover), 7.25f);
    EXPECT_FALSE(info->Field("kind")->getInt);
}

TEST_F(TypeRegistryTest, UnregisteredRecordStillReadsAndWrites) {
    Step s;
    // Works from Step::Reflect alone. There is no reference in the record, so no context is
    // needed.
    RecordFromJson(Json{{"count", 3}, {"label", "x"}}, s, nullptr);
    EXPECT_EQ(s.count, 3);
    // Comparing the whole object also shows that nothing beyond the two listed fields is written.
    EXPECT_EQ(RecordToJson(s), (Json{{"count", 3}, {"label", "x"}}));
}

}  // namespace engine::reflecttest

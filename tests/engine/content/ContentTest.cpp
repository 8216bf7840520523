// Loading scenes, templates and assets from JSON, and the errors broken content gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/content/Content.h"
#include "engine/core/JsonText.h"
#include "engine/core/ScriptableObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

// Writes small JSON texts, loads them through ContentLoader and ContentStore, and checks the
// objects built or the ContentError thrown. Profile, an asset type, Step, a plain record, and
// Probe, a component, describe their fields in Reflect and are registered under names beginning
// with "tests." before a load asks for them. Templates and the asset library are files under a
// temporary root; scene text comes through Load or from a file. Failure cases sit in tables that
// run the load, catch the error and compare its file, its path inside the JSON and a piece of its
// message.
class Profile : public ScriptableObject {
  public:
    float speed = 1;
    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("speed", &T::speed);
    }
};

enum class Gait { Walk, Run };
// A name's place is its enum value, so content may say 1 or "Run" for the same gait, and error
// messages list the names in this order.
inline constexpr std::string_view kGaitNames[] = {"Walk", "Run"};
static_assert(NamesEveryValue(kGaitNames, Gait::Run), "one name per Gait");

// Not a component and not an asset: it lives by value inside Probe's steps list, so the loader has
// to build list elements from JSON objects.
struct Step {
    std::string label;
    int weight = 0;
    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("label", &T::label).Field("weight", &T::weight);
    }
};

// Has fields for the kinds of value the tests set from content: numbers, text, vectors, colours,
// references, lists, an enum and event bindings. The members after onPoke are not passed to
// Reflect as fields, so content cannot set them and they record what happened at run time.
class Probe : public Behaviour {
  public:
    int count = 0;
    float scale = 1;
    std::string text;
    Vector3 offset;
    Color tint;
    Ref<GameObject> target;
    Ref<Probe> peer;
    Ref<Profile> profile;
    Ref<GameObject> prefab;
    std::vector<Step> steps;
    std::vector<Ref<GameObject>> targets;
    Gait gait = Gait::Walk;
    EventList onPoke;
    bool awokeWithTarget = false;
    int awokeWithCount = -1;
    int hits = 0;
    float lastAmount = 0;

    // Copies the state as Awake sees it. Were fields set or references resolved after Awake,
    // awokeWithCount would keep the default 0 of count and awokeWithTarget would stay false.
    void Awake() override {
        awokeWithTarget = static_cast<bool>(target);
        awokeWithCount = count;
    }
    void Poke() { onPoke.Invoke(); }
    void Hit() { ++hits; }
    void Add(float a) { lastAmount += a; }
    // Takes an enum, so a binding's argument must go through the Gait names or their numbers, as
    // the cases with "Run" and -1 show.
    void SetGait(Gait g) { gait = g; }

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        // The order matters to one test: the message for an unknown field in an override lists the
        // fields as registered here, from count to onPoke.
        t.Field("count", &T::count)
            .Field("scale", &T::scale)
            .Field("text", &T::text)
            .Field("offset", &T::offset)
            .Field("tint", &T::tint)
            .Field("target", &T::target)
            .Field("peer", &T::peer)
            .Field("profile", &T::profile)
            .Field("prefab", &T::prefab)
            .Field("steps", &T::steps)
            .Field("targets", &T::targets)
            .Field("gait", &T::gait)
            .Field("onPoke", &T::onPoke)
            .Method("Hit", &T::Hit)
            .Method("Add", &T::Add)
            .Method("SetGait", &T::SetGait);
    }
};

class ContentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EnumRegistry::Register<Gait>(kGaitNames);
        TypeRegistry::Register<Profile>("tests.Profile");
        TypeRegistry::Register<Step>("tests.Step");
        TypeRegistry::Register<Probe>("tests.Probe");
        root = dir.path();
        std::filesystem::create_directories(root + "/templates");
        // The store gets its root here, before the test has written a file, so templates are found
        // by looking when they are asked for and not from a list made now.
        tw.world().GetSystem<ContentStore>().SetRoot(root);
    }
    void Write(const std::string& rel, const std::string& text) {
        std::ofstream(root + "/" + rel) << text;
    }
    // "scene.json" is just a label for error messages here; the text is loaded straight from
    // memory and no such file is needed.
    void Load(const std::string& text) {
        ContentLoader::LoadSceneText(tw.world(), text, "scene.json");
    }

    testing::TempDir dir;
    std::string root;
    testing::TestWorld tw;
};

TEST_F(ContentTest, BuildsObjectsFieldsReferencesAndBindings) {
    // The "." means the object the component sits on; in a copy it has to mean the copy, which the
    // last check of this test verifies.
    Write("templates/Coin.json", R"({"name": "Coin", "components": [
        {"type": "tests.Probe", "fields": {"target": ".", "count": 7}}]})");
    Load(R"({
      "assets": [{"name": "Fast", "type": "tests.Profile", "fields": {"speed": 9.5}}],
      "objects": [
        {"name": "A", "tag": "Player", "position": [1, 2, 3], "components": [
          {"type": "tests.Probe", "fields": {
            "count": 3, "scale": 0.5, "text": "hi", "offset": [1, 0, 0], "tint": "#FF000080",
            "target": "B/Child", "peer": "B", "profile": {"asset": "Fast"},
            "prefab": {"template": "Coin"},
            "steps": [{"label": "one", "weight": 1}, {"label": "two", "weight": 2}],
            "gait": 1,
            "onPoke": [{"target": "B", "method": "Hit"},
                       {"target": "B", "component": "tests.Probe", "method": "Add", "arg": 2.5},
                       {"target": "B/Child", "method": "SetActive", "arg": false},
                       {"target": "B", "method": "SetGait", "arg": "Run"}]}}]},
        {"name": "B", "components": [{"type": "tests.Probe"}],
         "children": [{"name": "Child"}]},
        {"template": "Coin", "name": "Coin 1", "position": [0, 0, 5]}
      ]})");
    auto* a = GameObject::Find("A");
    auto* b = GameObject::Find("B");
    ASSERT_TRUE(a && b);
    auto* p = a->GetComponent<Probe>();
    EXPECT_EQ(a->tag, "Player");
    EXPECT_EQ(a->transform().position(), Vector3(1, 2, 3));
    EXPECT_EQ(p->count, 3);
    EXPECT_EQ(p->text, "hi");
    // The colour's last two hex digits are alpha: 80 is 128, hence 128 / 255.
    EXPECT_FLOAT_EQ(p->tint.a, 128 / 255.0f);
    EXPECT_TRUE(p->awokeWithTarget) << "fields are set before Awake";
    // "B/Child" is a path from a scene root. A stands before B in the text, so references are
    // resolved once the objects of the scene exist, not as each is met.
    EXPECT_EQ(p->target.get(), &b->transform().GetChild(0)->gameObject());
    EXPECT_EQ(p->peer.get(), b->GetComponent<Probe>());
    EXPECT_FLOAT_EQ(p->profile->speed, 9.5f);
    ASSERT_TRUE(p->prefab);
    // A template reference yields the template object itself, not a copy placed in the scene.
    EXPECT_TRUE(p->prefab->isTemplate());
    ASSERT_EQ(p->steps.size(), 2u);
    EXPECT_EQ(p->steps[1].label, "two");
    EXPECT_EQ(p->gait, Gait::Run);

    // Runs four bindings: Hit found without naming a component, Add with its component named and
    // 2.5, SetActive on the game object itself, and SetGait with a name turned into a value.
    p->Poke();
    EXPECT_EQ(b->GetComponent<Probe>()->hits, 1);
    EXPECT_FLOAT_EQ(b->GetComponent<Probe>()->lastAmount, 2.5f);
    EXPECT_FALSE(b->transform().GetChild(0)->gameObject().activeSelf());
    EXPECT_EQ(b->GetComponent<Probe>()->gait, Gait::Run);

    auto* coin = GameObject::Find("Coin 1");
    ASSERT_TRUE(coin);
    auto* cp = coin->GetComponent<Probe>();
    EXPECT_EQ(cp->count, 7);
    EXPECT_EQ(cp->target.get(), coin) << "a template's self reference points at the copy";
}

TEST_F(ContentTest, BrokenInputsNameFileJsonPathAndProblem) {
    // Loading Loop needs a copy of Loop, which has no end. Its error path begins in the template
    // file, "$.children[0].template", while the other cases' paths begin in the scene.
    Write("templates/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})");
    // text is loaded, path must match in full, and problem need only occur in the message. Trouble
    // inside a binding keeps the path of the onPoke field and puts the binding's index, such as
    // [0], into the problem.
    struct Case {
        const char* text;
        const char* path;
        const char* problem;
    } cases[] = {
        {"{", "$", "not valid JSON"},
        {"[]", "$", "one JSON object"},
        {R"({"objets": []})", "$.objets", "unknown key"},
        {R"({"objects": [{"name": "A", "components": [{"type": "tests.Nope"}]}]})",
         "$.objects[0].components[0].type", "unknown type \"tests.Nope\""},
        {R"({"objects": [{"components": [{"type": "tests.Profile"}]}]})",
         "$.objects[0].components[0].type", "is not a component type"},
        {R"({"objects": [{"components": [{"type": "tests.Probe", "fields": {"nope": 1}}]}]})",
         "$.objects[0].components[0].fields.nope", "unknown field \"nope\""},
        {R"({"objects": [{"components": [{"type": "tests.Probe", "fields": {"count": "x"}}]}]})",
         "$.objects[0].components[0].fields.count", "expected a whole number"},
        {R"({"objects": [{"components": [{"type": "tests.Probe", "fields": {"target": "Nowhere"}}]}]})",
         "$.objects[0].components[0].fields.target", "no object at \"Nowhere\""},
        {R"({"objects": [{"name": "X", "components": [{"type": "tests.Probe", "fields": {"peer": "Y"}}]}, {"name": "Y"}]})",
         "$.objects[0].components[0].fields.peer", "\"Y\" has no Probe"},
        {R"({"objects": [{"components": [{"type": "tests.Probe", "fields": {"onPoke": [{"target": "A", "method": "Nope"}]}}]}, {"name": "A"}]})",
         "$.objects[0].components[0].fields.onPoke",
         "[0]: no component of \"A\" has an operation \"Nope\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "tests.Probe", "fields": {"onPoke": [{"target": "A", "method": "Add", "arg": "x"}]}}]}]})",
         "$.objects[0].components[0].fields.onPoke", "expected a number argument"},
        {R"({"objects": [{"components": [{"type": "tests.Probe", "fields": {"gait": 2}}]}]})",
         "$.objects[0].components[0].fields.gait",
         "2 is not one of the values 0 to 1 (\"Walk\", \"Run\")"},
        {R"({"objects": [{"components": [{"type": "tests.Probe", "fields": {"gait": "Fly"}}]}]})",
         "$.objects[0].components[0].fields.gait",
         "unknown value \"Fly\": one of \"Walk\", \"Run\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "tests.Probe", "fields": {"onPoke": [{"target": "A", "method": "SetGait", "arg": -1}]}}]}]})",
         "$.objects[0].components[0].fields.onPoke",
         "[0]: -1 is not one of the values 0 to 1 (\"Walk\", \"Run\")"},
        {R"({"objects": [{"components": [{"type": "tests.Probe", "fields": {"profile": {"asset": "Missing"}}}]}]})",
         "$.objects[0].components[0].fields.profile", "no asset named \"Missing\""},
        {R"({"objects": [{"name": "A"}, {"name": "B", "children": [{"name": "C"}, {"name": "D", "components": [{"type": "tests.Probe"}, {"type": "tests.Probe", "fields": {"nope": 1}}]}]}]})",
         "$.objects[1].children[1].components[1].fields.nope", "unknown field \"nope\""},
        {R"({"objects": [{"template": "Absent"}]})", "$.objects[0].template", "no template named"},
        {R"({"objects": [{"template": "Loop"}]})", "$.children[0].template", "contains itself"},
        {R"({"objects": [{"name": "A", "position": [1, 2]}]})", "$.objects[0].position",
         "expected [x, y, z]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Taken anew for each case: a load that fails half way, say at the second of two
        // components, must remove the objects it had already built.
        std::size_t before = tw.world().ObjectCount();
        try {
            Load(c.text);
            // ADD_FAILURE lets the remaining cases run, where FAIL would end the test.
            ADD_FAILURE() << "loaded without an error";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.jsonPath, c.path);
            EXPECT_NE(e.problem.find(c.problem), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(".json"), std::string::npos);
        }
        EXPECT_EQ(tw.world().ObjectCount(), before) << "a failed load leaves nothing behind";
    }
}

TEST_F(ContentTest, ATemplateBringsItsOwnAssetsAndSharesThemByName) {
    // Templates load before any scene, so their meshes and materials come with them.
    Write("templates/Gem.json", R"({"name": "Gem",
        "assets": [{"name": "Shine", "type": "tests.Profile", "fields": {"speed": 3}}],
        "components": [{"type": "tests.Probe", "fields": {"profile": {"asset": "Shine"}}}]})");
    Write("templates/Star.json", R"({"name": "Star",
        "assets": [{"name": "Shine", "type": "tests.Profile", "fields": {"speed": 3}}],
        "components": [{"type": "tests.Probe", "fields": {"profile": {"asset": "Shine"}}}]})");
    // Gem and Star define Shine with equal fields, so the second definition resolves to the asset
    // already built and both probes point at one object.
    Load(R"({"objects": [{"template": "Gem", "name": "G"}, {"template": "Star", "name": "S"}]})");
    auto* g = GameObject::Find("G")->GetComponent<Probe>();
    auto* s = GameObject::Find("S")->GetComponent<Probe>();
    ASSERT_TRUE(g->profile && s->profile);
    EXPECT_EQ(g->profile.get(), s->profile.get()) << "the same definition is one shared asset";
    EXPECT_FLOAT_EQ(g->profile->speed, 3);

    Write("templates/Bad.json",
          R"({"name": "Bad", "assets": [{"name": "Shine", "type": "tests.Probe"}]})");
    try {
        tw.world().GetSystem<ContentStore>().Template("Bad");
        ADD_FAILURE() << "loaded without an error";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.jsonPath, "$.assets[0].type");
    }
    Write("templates/Worse.json", R"({"name": "Worse", "assets": {}})");
    EXPECT_THROW(tw.world().GetSystem<ContentStore>().Template("Worse"), ContentError);
}

// Editing one of two copies of an asset would change nothing (the first loaded wins), so a
// second definition with other fields is refused, naming where the first one is.
TEST_F(ContentTest, AnAssetDefinedAgainWithOtherFieldsIsRefusedNamingBothFiles) {
    Write("assets.json", R"({"assets": [{"name": "Shine", "type": "tests.Profile",
                                          "fields": {"speed": 3}}]})");
    Write("templates/Gem.json", R"({"name": "Gem",
        "components": [{"type": "tests.Probe", "fields": {"profile": {"asset": "Shine"}}}]})");
    Write("templates/Star.json", R"({"name": "Star",
        "assets": [{"name": "Shine", "type": "tests.Profile", "fields": {"speed": 8}}]})");
    Write("templates/Same.json", R"({"name": "Same",
        "assets": [{"name": "Shine", "type": "tests.Profile", "fields": {"speed": 3}}]})");
    auto& store = tw.world().GetSystem<ContentStore>();
    // Loading Gem first builds Shine from the library, so assets.json is the first place and later
    // definitions are measured against it.
    GameObject* gem = store.Template("Gem");
    ASSERT_NE(gem, nullptr) << "a template uses the library's asset without defining it";
    EXPECT_FLOAT_EQ(gem->GetComponent<Probe>()->profile->speed, 3);
    EXPECT_NE(store.Template("Same"), nullptr) << "the same fields again are the same asset";

    const struct {
        std::string name, file, path;
        std::function<void()> load;
    } cases[] = {
        {"a template", root + "/templates/Star.json", "$.assets[0]",
         [&] { store.Template("Star"); }},
        {"a scene", "scene.json", "$.assets[0]",
         [&] {
             // The speed agrees here; the extra key alone makes the definition differ. The
             // conflict is reported before the unknown field "unused" is, as the expected path
             // ends at the asset.
             Load(R"({"assets": [{"name": "Shine", "type": "tests.Profile",
                                  "fields": {"speed": 3, "unused": 1}}]})");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.load();
            ADD_FAILURE() << "loaded without an error";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file, c.file);
            EXPECT_EQ(e.jsonPath, c.path);
            EXPECT_NE(e.problem.find("\"Shine\" is defined in " + root + "/assets.json"),
                      std::string::npos)
                << e.problem;
        }
    }
    EXPECT_FLOAT_EQ(gem->GetComponent<Probe>()->profile->speed, 3) << "the first one stays";
}

// Library assets are built when first used; the start's check of every template checks the
// whole library too, so an entry nothing uses cannot hide a mistake.
TEST_F(ContentTest, TheLibraryBuildsWhatIsUsedAndTheStartChecksItAll) {
    Write("assets.json", R"({"assets": [
        {"name": "Used", "type": "tests.Profile", "fields": {"speed": 4}},
        {"name": "Unused", "type": "tests.Profile", "fields": {"sped": 1}}]})");
    Write("templates/Gem.json", R"({"name": "Gem",
        "components": [{"type": "tests.Probe", "fields": {"profile": {"asset": "Used"}}}]})");
    auto& store = tw.world().GetSystem<ContentStore>();
    // Gem refers to Used, so this builds that one entry; the misspelt "sped" in Unused does not
    // trouble it yet.
    ASSERT_NE(store.Template("Gem"), nullptr);
    EXPECT_NE(store.BuiltAsset("Used"), nullptr);
    EXPECT_EQ(store.BuiltAsset("Unused"), nullptr) << "built only when asked for";
    try {
        // Goes through the library as well as the templates, so the bad entry surfaces although no
        // template refers to it.
        store.LoadAllTemplates();
        ADD_FAILURE() << "loaded without an error";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file, root + "/assets.json");
        EXPECT_EQ(e.jsonPath, "$.assets[1].fields.sped");
    }
}

// A template with a "base" is the base's description with its own laid over it:
// components by type (the n-th over the base's n-th), children by name, fields one by one,
// anything new after what the base has.
TEST_F(ContentTest, ATemplateDerivesFromABaseWithOverrides) {
    std::filesystem::create_directories(root + "/templates/bases");
    // Under bases, a description is there to be derived from; it is neither listed nor handed out
    // as a template, as the end of the test checks.
    Write("templates/bases/Item.json", R"({"name": "Item",
        "assets": [{"name": "Glow", "type": "tests.Profile", "fields": {"speed": 2}}],
        "components": [{"type": "tests.Probe",
                        "fields": {"count": 1, "text": "base", "profile": {"asset": "Glow"}}}],
        "children": [{"name": "Body", "components": [{"type": "tests.Probe", "fields": {"count": 5}}]},
                     {"name": "Pad", "position": [0, 1, 0]}]})");
    // Coin's first Probe is laid over Item's first, its second has no counterpart and is added.
    // Body matches by name and takes a scale, while Extra is new; Pad is not mentioned and stays.
    Write("templates/Coin.json", R"({"name": "Coin", "base": "Item",
        "components": [{"type": "tests.Probe", "fields": {"count": 2}},
                       {"type": "tests.Probe", "fields": {"text": "second"}}],
        "children": [{"name": "Body", "scale": [2, 2, 2]},
                     {"name": "Extra", "components": [{"type": "tests.Probe"}]}]})");
    // Derives from Coin, not from Item, so three descriptions are laid over each other: count 2
    // comes from Coin, scale 3 from here and the children from further down.
    Write("templates/BigCoin.json", R"({"name": "BigCoin", "base": "Coin",
        "components": [{"type": "tests.Probe", "fields": {"scale": 3}}]})");
    Load(
        R"({"objects": [{"template": "Coin", "name": "C"}, {"template": "BigCoin", "name": "B"}]})");

    GameObject* coin = GameObject::Find("C");
    ASSERT_NE(coin, nullptr);
    auto probes = coin->GetComponents<Probe>();
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_EQ(probes[0]->count, 2);
    EXPECT_EQ(probes[0]->text, "base") << "a field the template does not set keeps the base's";
    ASSERT_TRUE(probes[0]->profile);
    EXPECT_FLOAT_EQ(probes[0]->profile->speed, 2) << "the base brings its assets";
    EXPECT_EQ(probes[1]->text, "second");
    Transform& t = coin->transform();
    ASSERT_EQ(t.childCount(), 3);
    EXPECT_EQ(t.GetChild(0)->gameObject().name, "Body");
    EXPECT_EQ(t.GetChild(1)->gameObject().name, "Pad");
    EXPECT_EQ(t.GetChild(2)->gameObject().name, "Extra");
    EXPECT_EQ(t.GetChild(0)->localScale(), Vector3(2, 2, 2));
    EXPECT_EQ(t.GetChild(0)->gameObject().GetComponent<Probe>()->count, 5);
    EXPECT_EQ(t.GetChild(1)->localPosition(), Vector3(0, 1, 0));

    GameObject* big = GameObject::Find("B");
    ASSERT_NE(big, nullptr);
    // BigCoin lists one Probe, which goes over the first of Coin's two; an overlay changes or adds
    // components but takes none away.
    EXPECT_EQ(big->GetComponents<Probe>().size(), 2u);
    EXPECT_EQ(big->GetComponent<Probe>()->count, 2) << "a base may derive in turn";
    EXPECT_FLOAT_EQ(big->GetComponent<Probe>()->scale, 3);
    EXPECT_EQ(big->transform().childCount(), 3);

    auto& store = tw.world().GetSystem<ContentStore>();
    EXPECT_EQ(store.Template("Item"), nullptr) << "a base alone is not a template to copy";
    const std::vector<std::string> names = store.TemplateNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Item"), 0);
}

TEST_F(ContentTest, ABaseThatCannotBeFoundOrLoopsIsRefusedWithTheTemplatesFile) {
    // A needs B and B needs A. The circle is noticed while B.json asks for A again, so the error
    // names B.json though A was requested.
    Write("templates/A.json", R"({"name": "A", "base": "B"})");
    Write("templates/B.json", R"({"name": "B", "base": "A"})");
    Write("templates/Lost.json", R"({"name": "Lost", "base": "Nowhere"})");
    Write("templates/Odd.json", R"({"name": "Odd", "base": 3})");
    // A base is accepted at the top of a template; on a child object the same word is an unknown
    // key.
    Write("templates/Deep.json", R"({"name": "Deep", "children": [{"name": "C", "base": "A"}]})");
    Write("templates/Plain.json", R"({"name": "Plain", "components": [{"type": "tests.Probe"}]})");
    // components has to be a list even where it is laid over a base, so the object is refused in
    // Bent.json and not in Plain.json.
    Write("templates/Bent.json", R"({"name": "Bent", "base": "Plain", "components": {}})");
    const struct {
        const char* name;
        const char* file;
        const char* path;
        const char* problem;
    } cases[] = {
        {"A", "B.json", "$.base", "the template \"A\" derives from itself"},
        {"Lost", "Lost.json", "$.base", "no template named \"Nowhere\" to derive from"},
        {"Odd", "Odd.json", "$.base", "expected a template's name"},
        {"Deep", "Deep.json", "$.children[0].base", "unknown key"},
        {"Bent", "Bent.json", "$.components", "expected a list of components"},
    };
    auto& store = tw.world().GetSystem<ContentStore>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            store.Template(c.name);
            ADD_FAILURE() << "loaded without an error";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file, root + "/templates/" + c.file);
            EXPECT_EQ(e.jsonPath, c.path);
            EXPECT_NE(e.problem.find(c.problem), std::string::npos) << e.problem;
        }
    }
}

// A process that builds many worlds from the same files may keep their parsed form; only then
// does a file changed between two worlds go unread.
TEST_F(ContentTest, ParsedFilesAreKeptForLaterWorldsOnlyWhenAsked) {
    auto write = [&](int count, int speed) {
        Write("templates/Gem.json", R"({"name": "Gem", "assets": [{"name": "Shine",
            "type": "tests.Profile", "fields": {"speed": )" +
                                        std::to_string(speed) + R"(}}],
            "components": [{"type": "tests.Probe", "fields": {"count": )" +
                                        std::to_string(count) +
                                        R"(, "profile": {"asset": "Shine"}}}]})");
        Write("scene.json", R"({"objects": [{"template": "Gem", "name": "G"}]})");
    };
    // What a new world builds from the files: the probe's count and its profile's speed.
    auto build = [&] {
        // A second world beside the fixture's, gone again on return; the result is therefore
        // copied out as two plain values. GameObject::Find names no world and here answers for
        // this newest one.
        testing::TestWorld next;
        next.world().GetSystem<ContentStore>().SetRoot(root);
        ContentLoader::LoadScene(next.world(), root + "/scene.json");
        const Probe* probe = GameObject::Find("G")->GetComponent<Probe>();
        return std::pair{probe->count, probe->profile ? probe->profile->speed : -1.0f};
    };
    write(1, 3);
    // A process-wide setting, not one of a world: it reaches the worlds build makes later. The
    // test has to end with it off, or it would stay on for the tests that follow.
    KeepParsedContent(true);
    EXPECT_EQ(build(), std::pair(1, 3.0f));
    write(2, 5);
    EXPECT_EQ(build(), std::pair(1, 3.0f)) << "kept: the files were parsed once";
    KeepParsedContent(false);
    EXPECT_EQ(build(), std::pair(2, 5.0f)) << "not kept: every world reads the files";
    write(3, 7);
    EXPECT_EQ(build(), std::pair(3, 7.0f));
}

TEST_F(ContentTest, MissingSceneFileIsAnError) {
    // A missing scene throws, where a missing template asked for by name gives a null pointer.
    EXPECT_THROW(ContentLoader::LoadScene(tw.world(), root + "/scenes/none.json"), ContentError);
}

TEST_F(ContentTest, SceneReloadKeepsAssetsAndRebuildsObjects) {
    Write("scene.json", R"({"assets": [{"name": "P", "type": "tests.Profile"}],
                            "objects": [{"name": "A"}]})");
    std::string file = root + "/scene.json";
    tw.world().SetSceneBuilder(
        [file](World& w, int, Scene& s) { ContentLoader::LoadScene(w, file, &s); });
    tw.world().LoadSceneNow(0);
    auto* store = &tw.world().GetSystem<ContentStore>();
    auto* asset = store->FindAsset<Profile>("P");
    ASSERT_TRUE(asset);
    // A value the file does not hold, so finding it after the reload proves the asset was kept and
    // not built again from the text.
    asset->speed = 4;
    // This Ref does not keep the object alive; it turns false once the reload destroys the first
    // A.
    Ref<GameObject> first = GameObject::Find("A");
    tw.world().RequestSceneLoad(0);
    tw.Step();
    EXPECT_FALSE(first);
    EXPECT_TRUE(GameObject::Find("A"));
    EXPECT_EQ(store->FindAsset<Profile>("P"), asset);
    EXPECT_FLOAT_EQ(asset->speed, 4);
}

TEST_F(ContentTest, ASceneReloadBuildsFromTheFirstReadOfItsFile) {
    Write("scene.json", R"({"objects": [{"name": "A", "components": [
                            {"type": "tests.Probe", "fields": {"count": 3}}]}]})");
    std::string file = root + "/scene.json";
    tw.world().SetSceneBuilder(
        [file](World& w, int, Scene& s) { ContentLoader::LoadScene(w, file, &s); });
    tw.world().LoadSceneNow(0);
    GameObject::Find("A")->GetComponent<Probe>()->count = 9;  // game state, not content
    // Neither a changed file nor a missing one reaches a restart of this world.
    Write("scene.json", R"({"objects": [{"name": "B"}]})");
    // Loads from the description kept by this world, so count is 3 as authored, neither the 9 set
    // in play nor anything from the rewritten file.
    tw.world().LoadSceneNow(0);
    GameObject* a = GameObject::Find("A");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetComponent<Probe>()->count, 3);
    EXPECT_FALSE(GameObject::Find("B"));
    std::filesystem::remove(file);
    EXPECT_NO_THROW(tw.world().LoadSceneNow(0));
    EXPECT_TRUE(GameObject::Find("A"));
    // A new run reads the file as it stands.
    Write("scene.json", R"({"objects": [{"name": "B"}]})");
    // After the restart the file is loaded by a direct call, and B shows that the kept description
    // went with the old world.
    tw.Restart();
    ContentLoader::LoadScene(tw.world(), file);
    EXPECT_TRUE(GameObject::Find("B"));
}

// A restart builds from the scene's kept description, where a list decoded before may be
// copied; either way every list is as authored, and its references are this build's objects.
TEST_F(ContentTest, ARestartGivesEveryListAsAuthoredWithThisBuildsObjects) {
    Write("scene.json", R"({"objects": [{"name": "A", "components": [{"type": "tests.Probe",
        "fields": {"steps": [{"label": "one", "weight": 1}, {"label": "two", "weight": 2}],
                   "targets": ["B", "B/C"]}}]},
        {"name": "B", "children": [{"name": "C"}]}]})");
    const std::string file = root + "/scene.json";
    tw.world().SetSceneBuilder(
        [file](World& w, int, Scene& s) { ContentLoader::LoadScene(w, file, &s); });
    tw.world().LoadSceneNow(0);
    // The first pass checks the first build, the next two check restarts; the changes at the end
    // of a pass are what the following build must not show.
    for (int load = 0; load < 3; ++load) {
        SCOPED_TRACE(load);
        Probe* p = GameObject::Find("A")->GetComponent<Probe>();
        ASSERT_EQ(p->steps.size(), 2u);
        EXPECT_EQ(p->steps[0].label, "one");
        EXPECT_EQ(p->steps[1].weight, 2);
        // Looked up again in each pass, so a reference copied over from an earlier build would not
        // compare equal.
        GameObject* b = GameObject::Find("B");
        ASSERT_EQ(p->targets.size(), 2u);
        EXPECT_EQ(p->targets[0].get(), b);
        EXPECT_EQ(p->targets[1].get(), &b->transform().GetChild(0)->gameObject());
        // Game state, not content: the next build does not see it.
        p->steps[0].label = "changed";
        // If the kept list were shared with the component, the next pass would find three steps
        // instead of two.
        p->steps.push_back({"three", 3});
        tw.world().LoadSceneNow(0);
    }
}

// Handed to the process at its end, the parsed documents are gone from the store; a load
// after that reads the file again, and the world still goes down cleanly.
TEST_F(ContentTest, DocumentsLeftToTheExitAreReadAgainWhenAskedFor) {
    Write("scene.json", R"({"assets": [{"name": "P", "type": "tests.Profile",
                            "fields": {"speed": 2}}],
                            "objects": [{"name": "A", "components": [{"type": "tests.Probe",
                            "fields": {"count": 3, "profile": {"asset": "P"}}}]}]})");
    const std::string file = root + "/scene.json";
    tw.world().SetSceneBuilder(
        [file](World& w, int, Scene& s) { ContentLoader::LoadScene(w, file, &s); });
    tw.world().LoadSceneNow(0);
    auto& store = tw.world().GetSystem<ContentStore>();
    // From here the kept description is gone, which the rewritten file shows: without this call
    // the reload would build A again, as in the restart tests above.
    store.LeaveDocumentsToExit();
    Write("scene.json", R"({"assets": [{"name": "P", "type": "tests.Profile",
                            "fields": {"speed": 2}}],
                            "objects": [{"name": "B", "components": [{"type": "tests.Probe",
                            "fields": {"count": 4, "profile": {"asset": "P"}}}]}]})");
    tw.world().LoadSceneNow(0);
    EXPECT_FALSE(GameObject::Find("A"));
    GameObject* b = GameObject::Find("B");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetComponent<Probe>()->count, 4);
    EXPECT_EQ(b->GetComponent<Probe>()->profile.get(), store.FindAsset<Profile>("P"));
    // Takes the world down inside the test, so trouble in doing so with the documents handed over
    // shows up here.
    tw.Restart();
}

// Reports text that does not parse and returns an empty override, so the calling test goes on
// without reading an absent value.
FieldOverride Override(const std::string& text) {
    std::string error;
    auto o = FieldOverride::Parse(text, error);
    EXPECT_TRUE(o) << text << ": " << error;
    return o.value_or(FieldOverride{});
}

TEST_F(ContentTest, AnOverrideParsesObjectTypeFieldAndValue) {
    // The type has a dot of its own, so the last dot before the "=" separates field from type; the
    // colon ends the object's path.
    const FieldOverride o = Override("Rig/Player:game.PlayerEnergy.fullDepletionDuration=9");
    EXPECT_EQ(o.object, "Rig/Player");
    EXPECT_EQ(o.type, "game.PlayerEnergy");
    EXPECT_EQ(o.field, "fullDepletionDuration");
    EXPECT_EQ(o.Value(), Json(9));
    // JSON when it reads as JSON, else the text as it stands (an "=" in it included).
    EXPECT_EQ(Override("A:t.P.text=a=b").Value(), Json("a=b"));
    EXPECT_EQ(Override("A:t.P.text=\"9\"").Value(), Json("9"));
    EXPECT_EQ(Override("A:t.P.offset=[1, 2, 3]").Value(), Json::array({1, 2, 3}));
    EXPECT_EQ(Override("A:t.P.text=").Value(), Json(""));
    // In order: an object alone, no dot between type and field, an empty object, an empty field,
    // an empty type, no "=", and the separators in the wrong order.
    for (const char* bad : {"Rig/Player", "Rig:PlayerEnergy=9", ":t.P.f=1", "A:t.P.=1", "A:.f=1",
                            "A:t.P.f", "A=t.P.f:1"}) {
        std::string error;
        EXPECT_FALSE(FieldOverride::Parse(bad, error)) << bad;
        EXPECT_EQ(error, std::string("needs OBJECT:TYPE.FIELD=VALUE, not \"") + bad + "\"");
    }
}

TEST_F(ContentTest, OverridesAreSetBeforeAwakeOnEveryLoadAndRefusedWhenTheyDoNotFit) {
    Write("templates/Coin.json", R"({"name": "Coin", "components": [
        {"type": "tests.Probe", "fields": {"count": 7}}]})");
    Write("scene.json", R"({"objects": [
        {"name": "A", "children": [{"name": "B", "components": [
            {"type": "tests.Probe", "fields": {"count": 3, "text": "authored"}}]}]},
        {"template": "Coin", "name": "Coin 1"}]})");
    const std::string file = root + "/scene.json";
    tw.world().SetSceneBuilder(
        [file](World& w, int, Scene& s) { ContentLoader::LoadScene(w, file, &s); });
    ContentStore& store = tw.world().GetSystem<ContentStore>();
    // Set before the first load, since overrides are applied while a scene is built. Two go to one
    // component, the third into an object made from a template, by the name the scene gave it.
    store.SetOverrides({Override("A/B:tests.Probe.count=11"), Override("A/B:tests.Probe.text=set"),
                        Override("Coin 1:tests.Probe.scale=2.5")});
    tw.world().LoadSceneNow(0);
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load == 0 ? "first load" : "reload");
        Probe* b = GameObject::Find("B")->GetComponent<Probe>();
        EXPECT_EQ(b->count, 11);
        EXPECT_EQ(b->awokeWithCount, 11) << "set before Awake";
        EXPECT_EQ(b->text, "set");
        Probe* coin = GameObject::Find("Coin 1")->GetComponent<Probe>();
        EXPECT_FLOAT_EQ(coin->scale, 2.5f) << "inside a template's copy too";
        EXPECT_EQ(coin->count, 7);
        b->count = 0;  // game state: the reload sets the override again
        // Overrides stay with the store, so the reload applies them again; the second pass checks
        // that after a step has carried out the request.
        tw.world().RequestSceneLoad(0);
        tw.Step();
    }

    // problem must be the start of the message, not just part of it; what follows the ": " after
    // (int) is left open.
    const struct {
        const char* set;
        const char* problem;
    } refused[] = {
        {"A/C:tests.Probe.count=1", "no object at \"A/C\" in the scene"},
        {"A/B:tests.Nothing.count=1", "no component type named \"tests.Nothing\""},
        {"A/B:tests.Profile.speed=1", "no component type named \"tests.Profile\""},
        {"A/B:Probe.count=1", "\"Probe\" is not a full type name; use \"tests.Probe\""},
        {"A:tests.Probe.count=1", "\"A\" has no tests.Probe"},
        {"A/B:tests.Probe.cuont=1",
         "tests.Probe has no field \"cuont\" that content sets (its "
         "fields: count, scale, text, offset, tint, target, peer, "
         "profile, prefab, steps, targets, gait, onPoke)"},
        {"A/B:tests.Probe.count=many", "the value many does not fit tests.Probe.count (int): "},
        {"A/B:tests.Probe.count=2.5", "the value 2.5 does not fit tests.Probe.count (int): "},
        {"A/B:tests.Probe.gait=Fly", "the value Fly does not fit tests.Probe.gait"},
        {"A/B:tests.Probe.target=Nowhere", "the value Nowhere does not fit tests.Probe.target"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.set);
        // Replaces the whole list. Were it added to, the first refused override would fail again
        // in the later cases and overrideText would not match.
        store.SetOverrides({Override(c.set)});
        try {
            tw.world().LoadSceneNow(0);
            ADD_FAILURE() << "loaded";
        } catch (const FieldOverrideError& e) {
            EXPECT_EQ(e.overrideText, c.set);
            EXPECT_EQ(e.problem.rfind(c.problem, 0), 0u) << e.problem;
            EXPECT_EQ(e.file, file);
        }
    }
}

// "{"name": "L1", "children": [{"name": "L2", "children": [ ... ]}]}", `levels` deep.
std::string Nested(std::size_t levels) {
    std::string open, close;
    for (std::size_t i = 1; i <= levels; ++i) {
        // open grows at its end and close at its front, so they mirror each other: two levels give
        // {"name": "L1", "children": [{"name": "L2"}]}. The innermost object gets no children
        // list.
        open +=
            "{\"name\": \"L" + std::to_string(i) + "\"" + (i < levels ? ", \"children\": [" : "");
        close = (i < levels ? "]}" : "}") + close;
    }
    return open + close;
}

// Path of the object at depth levels, counting start as 1: three levels from "$.objects[0]" add
// ".children[0]" twice.
std::string ChildrenPath(const std::string& start, std::size_t levels) {
    std::string p = start;
    for (std::size_t i = 1; i < levels; ++i) p += ".children[0]";
    return p;
}

TEST_F(ContentTest, NestingIsLimitedAcrossTemplatesAndNamesThePlaceAndTheLimit) {
    // Exactly at the limit, which must still load; the first failing case has one level more.
    Load(R"({"objects": [)" + Nested(kMaxObjectDepth) + "]}");
    EXPECT_TRUE(GameObject::Find("L" + std::to_string(kMaxObjectDepth)));

    struct Case {
        std::string name, file, path, problem;
        std::function<void()> load;
    };
    // The innermost of `levels` nested objects holds a copy of `templ`.
    auto deepCopy = [](std::size_t levels, const std::string& templ) {
        std::string deep = Nested(levels);
        // The first closing brace belongs to the innermost object, as the outer ones close after
        // it. It gives way to a children list holding the copy, plus the brace itself.
        deep.replace(deep.find('}'), 1, R"(, "children": [{"template": ")" + templ + "\"}]}");
        return R"({"objects": [)" + deep + "]}";
    };
    Write("templates/Tall.json", Nested(60));
    // A child level costs two levels of JSON, its object and the list around it. With the root and
    // the objects list before them, object n stands at depth 2n + 1, so the 128th is the first
    // past 256: 2 × 128 + 1 = 257. That is the path expected for 1600 levels.
    const std::vector<Case> cases = {
        {"children one level too deep", "scene.json",
         ChildrenPath("$.objects[0]", kMaxObjectDepth + 1), "limit of 100 levels",
         [&] { Load(R"({"objects": [)" + Nested(kMaxObjectDepth + 1) + "]}"); }},
        {"children far too deep (once a stack overflow)", "scene.json",
         ChildrenPath("$.objects[0]", 128), "limit of 256 arrays and objects",
         [&] { Load(R"({"objects": [)" + Nested(1600) + "]}"); }},
        {"a copy of a tall template placed deep", "scene.json",
         ChildrenPath("$.objects[0]", 51) + ".template", "a copy of \"Tall\" (60 levels)",
         [&] {
             // Loaded ahead, so Tall is known to be 60 levels high. 50 levels plus 60 exceed 100,
             // and the copy is refused as a whole at its "template" key.
             ASSERT_TRUE(tw.world().GetSystem<ContentStore>().Template("Tall"));
             Load(deepCopy(50, "Tall"));
         }},
        {"templates that are each a copy of the next, past the limit", root + "/templates/C99.json",
         "$.template", "templates load templates nested deeper than the limit of 100 levels",
         [&] {
             for (int i = 0; i < 100; ++i)
                 Write("templates/C" + std::to_string(i) + ".json",
                       R"({"template": "C)" + std::to_string(i + 1) + "\"}");
             // The chain has an end, so it is no cycle. C0 to C99 are a hundred templates loaded
             // inside one another, and C100 would be the one too many, hence the error at C99's
             // "template".
             Write("templates/C100.json", R"({"name": "End"})");
             Load(R"({"objects": [{"template": "C0"}]})");
         }},
        // A template first loaded for a deep copy is told so.
        {"a template loaded for a deep copy", root + "/templates/Tall2.json", ChildrenPath("$", 51),
         "loaded for a copy placed under 50 levels of objects",
         [&] {
             Write("templates/Tall2.json", Nested(60));
             // Not loaded before, so its own objects are counted on top of the 50 above them: the
             // 51st is level 101, and the path points there inside Tall2.json.
             Load(deepCopy(50, "Tall2"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = tw.world().ObjectCount();
        try {
            c.load();
            ADD_FAILURE() << "loaded without an error";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file, c.file);
            EXPECT_EQ(e.jsonPath, c.path);
            EXPECT_NE(e.problem.find(c.problem), std::string::npos) << e.problem;
        }
        EXPECT_EQ(tw.world().ObjectCount(), before);
    }
}

TEST_F(ContentTest, TemplatesThatMultiplyAreStoppedAtTheObjectLimit) {
    // Each holds two copies of the next: 2^24 objects, once more than 4 GB.
    for (int i = 0; i < 24; ++i)
        Write("templates/T" + std::to_string(i) + ".json",
              "{\"name\": \"T" + std::to_string(i) + "\", \"children\": [" +
                  (i == 23 ? ""
                           : "{\"template\": \"T" + std::to_string(i + 1) +
                                 "\"}, {\"template\": \"T" + std::to_string(i + 1) + "\"}") +
                  "]}");
    // T23 is one object, T22 three and T21 seven, doubling plus one each time. Going by the path,
    // the limit is passed while the second copy in some template is placed; the test leaves open
    // which template that is.
    try {
        Load(R"({"objects": [{"template": "T0"}]})");
        ADD_FAILURE() << "loaded without an error";
    } catch (const ContentError& e) {
        EXPECT_NE(e.file.find("/templates/T"), std::string::npos) << e.what();
        EXPECT_EQ(e.jsonPath, "$.children[1]");
        EXPECT_NE(e.problem.find("more than the limit of 100000 objects"), std::string::npos)
            << e.problem;
    }
}

TEST_F(ContentTest, JsonErrorsNameTheFileAndThePath) {
    Write("templates/Huge.json", R"({"name": "Huge", "position": [0, 1e400, 0]})");
    // A directory with a .json name: it exists and cannot be read as a file, which must not be
    // taken for a missing scene.
    std::filesystem::create_directories(root + "/scenes/level.json");
    struct Case {
        std::string name, file, path, problem;
        std::function<void()> load;
    } cases[] = {
        {"a number too large in a scene", "scene.json", "$.objects[0].components[0].fields.scale",
         "number overflow parsing '1e400' (a number too large for a double) at line 1",
         [&] {
             Load(
                 R"({"objects": [{"components": [{"type": "tests.Probe", "fields": {"scale": 1e400}}]}]})");
         }},
        {"a number too large in a template", root + "/templates/Huge.json", "$.position[1]",
         "number overflow", [&] { Load(R"({"objects": [{"template": "Huge"}]})"); }},
        {"JSON nested past every reader's depth", "scene.json",
         "$.objects[0].components[0].fields.steps" +
             [] {
                 std::string p;
                 // Six containers lie around the steps value: root, objects, object, components,
                 // component and fields. The steps list is the seventh, so 256 - 6 = 250 steps of
                 // "[0]" lead to depth 257, the first past the limit.
                 for (std::size_t i = 0; i + 6 < kJsonMaxDepth; ++i) p += "[0]";
                 return p;
             }(),
         "nested deeper than the limit of 256",
         [&] {
             // Valid JSON, but a reader that calls itself for each bracket would go 100000 calls
             // deep, so the depth has to be checked while reading.
             Load(R"({"objects": [{"components": [{"type": "tests.Probe", "fields": {"steps": )" +
                  std::string(100000, '[') + std::string(100000, ']') + "}}]}]}");
         }},
        {"a directory given as a scene", root + "/scenes/level.json", "$",
         "is a directory, not a JSON file",
         [&] { ContentLoader::LoadScene(tw.world(), root + "/scenes/level.json"); }},
        // The parser would keep the second list of two: what the first said is lost.
        {"a key twice in a template", root + "/templates/Twice.json", "$",
         "the key \"assets\" appears twice in one object",
         [&] {
             Write("templates/Twice.json",
                   R"({"name": "Twice", "assets": [], "components": [], "assets": []})");
             tw.world().GetSystem<ContentStore>().Template("Twice");
         }},
        {"a key twice deeper in a scene", "scene.json", "$.objects[1].components[0].fields",
         "the key \"count\" appears twice in one object",
         [&] {
             // The path stops at the object that holds both keys; the key's name is in the
             // message.
             Load(R"({"objects": [{"name": "A"}, {"components": [{"type": "tests.Probe",
                     "fields": {"count": 1, "scale": 2, "count": 3}}]}]})");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.load();
            ADD_FAILURE() << "loaded without an error";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file, c.file);
            EXPECT_EQ(e.jsonPath, c.path);
            EXPECT_NE(e.problem.find(c.problem), std::string::npos) << e.problem;
        }
    }
}

TEST_F(ContentTest, TemplatesReferringToEachOtherAreACycleNotASelfContainment) {
    // Door and Key name each other in fields and neither contains the other, so no endless copy
    // arises; still, each must be loaded for the other's reference.
    Write("templates/Door.json", R"({"name": "Door", "components": [
        {"type": "tests.Probe", "fields": {"prefab": {"template": "Key"}}}]})");
    Write("templates/Key.json", R"({"name": "Key", "components": [
        {"type": "tests.Probe", "fields": {"prefab": {"template": "Door"}}}]})");
    // A mixed cycle: Box holds a copy of Crate, and Crate points back to Box through a field.
    Write("templates/Box.json", R"({"name": "Box", "children": [{"template": "Crate"}]})");
    Write("templates/Crate.json", R"({"name": "Crate", "components": [
        {"type": "tests.Probe", "fields": {"prefab": {"template": "Box"}}}]})");
    struct Case {
        const char* scene;
        // file is the template whose reference closes the circle: starting from Door that is
        // Key.json, starting from Box it is Crate.json.
        std::string file, path, problem;
    } cases[] = {
        {R"({"objects": [{"template": "Door"}]})", root + "/templates/Key.json",
         "$.components[0].fields.prefab",
         "the templates \"Door\" and \"Key\" need each other in a cycle (\"Door\" refers to "
         "\"Key\" in a field; \"Key\" refers to \"Door\" in a field)"},
        {R"({"objects": [{"template": "Box"}]})", root + "/templates/Crate.json",
         "$.components[0].fields.prefab",
         "(\"Box\" contains a copy of \"Crate\"; \"Crate\" refers to \"Box\" in a field)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        try {
            Load(c.scene);
            ADD_FAILURE() << "loaded without an error";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file, c.file);
            EXPECT_EQ(e.jsonPath, c.path);
            EXPECT_NE(e.problem.find(c.problem), std::string::npos) << e.problem;
            // "contains itself" is the wording for a template with a copy of itself inside, like
            // Loop in the table of broken inputs, and would mislead here.
            EXPECT_EQ(e.problem.find("contains itself"), std::string::npos) << e.problem;
        }
    }
}

}  // namespace
}  // namespace engine

// Object lifetime seen through Ref: destruction, scene reloads, survivors of scene loads,
// and copies of templates whose references point back into the copy.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/EventList.h"
#include "engine/core/SceneManager.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

// The tests follow objects through Ref handles, which read as empty once their target is gone, and
// use raw pointers only while the target lives. Marker counts its hooks, so a test can tell a
// survivor from a rebuilt or copied object. Destroy and LoadScene take effect at the end of a
// frame, so a test steps the world before it expects a change. The later tests build a template
// with references to itself, its children and an outside object, and check where these point in a
// copy.
class Marker : public Behaviour {
  public:
    int starts = 0, updates = 0, destroys = 0;
    void Start() override { ++starts; }
    void Update() override { ++updates; }
    void OnDestroy() override { ++destroys; }
};

struct Refs {
    Ref<GameObject> object;
    Ref<Transform> transform;
    Ref<Marker> component;
    // Needs a non-null object that carries a Marker; without one, `component` starts empty and
    // AllAlive() can never be true.
    explicit Refs(GameObject* go)
        : object(go), transform(&go->transform()), component(go->GetComponent<Marker>()) {}
    // Not the opposite of AllAlive(): with only the component destroyed, this is true and
    // AllAlive() is false. Tests use a false AnyAlive() for wholly gone and AllAlive() for wholly
    // intact.
    bool AnyAlive() const { return object || transform || component; }
    bool AllAlive() const { return object && transform && component; }
};

GameObject* MakeMarked(World& w, const std::string& name, Transform* parent = nullptr) {
    auto* go = w.CreateGameObject(name, parent);
    go->AddComponent<Marker>();
    return go;
}

TEST(ObjectRefs, EmptyOnceDestroyedAtFrameEnd) {
    testing::TestWorld tw;
    auto* parent = MakeMarked(tw.world(), "Parent");
    auto* child = MakeMarked(tw.world(), "Child", &parent->transform());
    auto* keeper = MakeMarked(tw.world(), "Keeper");
    Refs p(parent), c(child), k(keeper);
    Ref<GameObject> nothing;
    EXPECT_FALSE(nothing);

    Object::Destroy(parent);
    EXPECT_TRUE(p.AllAlive());  // deferred to the end of the frame
    // After this step `parent` and `child` dangle, so the checks go through the references.
    tw.Step();
    EXPECT_FALSE(p.AnyAlive());
    EXPECT_FALSE(c.AnyAlive());  // children go with their parent
    EXPECT_TRUE(k.AllAlive());
    EXPECT_EQ(p.object.get(), nullptr);
    EXPECT_TRUE(p.object == nullptr);

    // Freed slots are reused by new objects; the old references must stay empty.
    for (int i = 0; i < 50; ++i) MakeMarked(tw.world(), "New" + std::to_string(i));
    // Fifty new objects outnumber the two that were freed, so a reference that looked only at the
    // slot could now find a stranger.
    EXPECT_FALSE(p.AnyAlive());
    EXPECT_FALSE(c.AnyAlive());
}

TEST(ObjectRefs, DestroyingAComponentKeepsItsObject) {
    testing::TestWorld tw;
    auto* go = MakeMarked(tw.world(), "A");
    Refs r(go);
    // Both requests are made before one Step: the Marker goes, while the transform request only
    // leaves an error in the log.
    Object::Destroy(go->GetComponent<Marker>());
    Object::Destroy(&go->transform());  // refused: an object always has its transform
    tw.Step();
    EXPECT_TRUE(r.object);
    EXPECT_TRUE(r.transform);
    EXPECT_FALSE(r.component);
    EXPECT_EQ(go->GetComponent<Marker>(), nullptr);
    EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Error, "Transform cannot be destroyed"));
}

TEST(CachedComponents, FollowTheObjectsComponentList) {
    testing::TestWorld tw;
    GameObject* a = tw.world().CreateGameObject("A");
    GameObject* b = tw.world().CreateGameObject("B");
    CachedComponent<Marker> cache;
    // Reads a miss first, so the next check shows that a remembered nullptr does not outlive
    // AddComponent.
    EXPECT_EQ(cache.Get(*a), nullptr);
    Marker* first = a->AddComponent<Marker>();
    EXPECT_EQ(cache.Get(*a), first) << "added after the first read";
    EXPECT_EQ(cache.Get(*b), nullptr) << "asked about another object";
    Marker* onB = b->AddComponent<Marker>();
    EXPECT_EQ(cache.Get(*b), onB);
    EXPECT_EQ(cache.Get(*a), first);
    Object::Destroy(first);
    tw.Step();
    EXPECT_EQ(cache.Get(*a), nullptr) << "destroyed";
    Marker* second = a->AddComponent<Marker>();
    // Copied after the new Marker was added but before `cache` was read again, so both must notice
    // the change by themselves.
    CachedComponent<Marker> copy = cache;
    EXPECT_EQ(copy.Get(*a), second);
    EXPECT_EQ(cache.Get(*a), second);
}

TEST(ObjectRefs, DestroyTwiceAndDestroyFromOnDestroyAreSafe) {
    class Chain : public Behaviour {
      public:
        Ref<GameObject> next;
        void OnDestroy() override {
            // Runs during the end-of-frame teardown and adds to the work in progress: A marks B, B
            // marks C, and C is gone after a single Step.
            if (next) Object::Destroy(next.get());
        }
    };
    testing::TestWorld tw;
    auto* a = tw.world().CreateGameObject("A");
    auto* b = tw.world().CreateGameObject("B");
    auto* c = tw.world().CreateGameObject("C");
    a->AddComponent<Chain>()->next = b;
    b->AddComponent<Chain>()->next = c;
    Ref<GameObject> rc(c);
    Object::Destroy(a);
    Object::Destroy(a);
    tw.Step();
    EXPECT_FALSE(rc);  // the chain ran to its end within the same frame
    EXPECT_EQ(tw.world().ObjectCount(), 0u);
}

// ---------------------------------------------------------------- scenes

class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Builds three objects per load, and only the root's name carries the index: Root0 and
        // Root2 tell scenes apart, while Child and Other repeat.
        tw.world().SetSceneBuilder([this](World& w, int index, Scene&) {
            ++builds;
            auto* root = MakeMarked(w, "Root" + std::to_string(index));
            MakeMarked(w, "Child", &root->transform());
            MakeMarked(w, "Other");
        });
        tw.world().sceneUnloaded().Subscribe(
            [this](Scene s) { events.push_back("unloaded " + std::to_string(s.buildIndex)); });
        tw.world().sceneLoaded().Subscribe([this](Scene s, LoadSceneMode) {
            events.push_back("loaded " + std::to_string(s.buildIndex));
        });
        // Loads at once, without a Step, and comes after the subscriptions, so `events` begins
        // with "loaded 0" and `builds` is 1.
        tw.world().LoadSceneNow(0);
    }
    testing::TestWorld tw;
    int builds = 0;
    std::vector<std::string> events;
};

TEST_F(SceneTest, ReloadEmptiesReferencesAndRebuilds) {
    Refs root(GameObject::Find("Root0")), child(GameObject::Find("Child"));
    auto* firstMarker = root.component.get();
    tw.Step();
    EXPECT_EQ(firstMarker->starts, 1);
    SceneManager::LoadScene(0);
    EXPECT_TRUE(root.AllAlive());  // the load waits for the end of the frame
    tw.Step();
    EXPECT_FALSE(root.AnyAlive());
    EXPECT_FALSE(child.AnyAlive());
    EXPECT_EQ(builds, 2);
    // The first entry comes from SetUp; in the reload the old scene is reported unloaded before
    // the new one is reported loaded.
    EXPECT_EQ(events, (std::vector<std::string>{"loaded 0", "unloaded 0", "loaded 0"}));
    ASSERT_NE(GameObject::Find("Root0"), nullptr);
    EXPECT_EQ(tw.world().ObjectCount(), 3u);
    auto* fresh = GameObject::Find("Root0")->GetComponent<Marker>();
    // The scene was rebuilt at the end of the last frame, so its markers start only in this one.
    tw.Step();
    EXPECT_EQ(fresh->starts, 1);  // the rebuilt scene starts afresh
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 0);
}

TEST_F(SceneTest, SurvivorKeepsItsHierarchyAndItsState) {
    auto* keep = MakeMarked(tw.world(), "Keep");
    auto* kid = MakeMarked(tw.world(), "KeepKid", &keep->transform());
    Object::DontDestroyOnLoad(kid->GetComponent<Marker>());  // marks the whole hierarchy
    Refs k(keep), kk(kid), gone(GameObject::Find("Other"));
    tw.Step(2);
    for (int load = 1; load <= 2; ++load) {
        SceneManager::LoadScene(load);
        tw.Step();
    }
    EXPECT_TRUE(k.AllAlive());
    EXPECT_TRUE(kk.AllAlive());
    EXPECT_FALSE(gone.AnyAlive());
    EXPECT_EQ(k.component->starts, 1);
    // Two frames from Step(2) and one from each of the two loads; Keep also updates in the frame
    // that loads a scene.
    EXPECT_EQ(k.component->updates, 4);
    EXPECT_EQ(k.component->destroys, 0);
    EXPECT_EQ(&kid->transform().parent()->gameObject(), keep);
    EXPECT_EQ(tw.world().ObjectCount(), 5u);  // the survivor pair and the third scene
    EXPECT_NE(GameObject::Find("Root2"), nullptr);
    EXPECT_EQ(GameObject::Find("Root1"), nullptr);
}

TEST_F(SceneTest, UnloadedObjectsGetTheirOnDestroy) {
    int destroyed = 0;
    class Counting : public Behaviour {
      public:
        // A local class cannot use the test's local variables, so it gets the counter's address,
        // which must be set before OnDestroy dereferences it.
        int* n = nullptr;
        void OnDestroy() override { ++*n; }
    };
    tw.world().ForEachObject([&](GameObject& go) { go.AddComponent<Counting>()->n = &destroyed; });
    SceneManager::LoadScene(0);
    tw.Step();
    // Root0, Child and Other. The rebuilt objects have no Counting, so they add nothing.
    EXPECT_EQ(destroyed, 3);
}

// ---------------------------------------------------------------- copies of templates

class Linker : public Behaviour {
  public:
    Ref<GameObject> inside;  // another object of the template
    Ref<Transform> insideTransform;
    Ref<Marker> insideMarker;  // a component on another object of the template
    Ref<GameObject> self;      // the template root itself
    Ref<GameObject> outside;   // an object outside the template
    std::vector<Ref<GameObject>> list;
    EventList onFire;
    // What Awake saw: references are re-pointed before the copy wakes.
    GameObject* insideAtAwake = nullptr;
    // In a copy this runs inside Instantiate, before any Step; on the template it does not run,
    // and insideAtAwake stays null.
    void Awake() override { insideAtAwake = inside.get(); }
};

class InstantiateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        World& w = tw.world();
        outside = MakeMarked(w, "Outside");
        // Coin is the root, with Body active and Hidden inactive below it. `outside` is an
        // ordinary object and must stay the target in copies.
        tpl = w.CreateTemplate("Coin");
        tpl->transform().SetLocalPosition({1, 2, 3});
        body = w.CreateTemplate("Body", &tpl->transform());
        body->AddComponent<Marker>();
        auto* hidden = w.CreateTemplate("Hidden", &tpl->transform());
        hidden->SetActive(false);
        hidden->AddComponent<Marker>();
        link = tpl->AddComponent<Linker>();
        link->inside = body;
        link->insideTransform = &body->transform();
        link->insideMarker = body->GetComponent<Marker>();
        link->self = tpl;
        link->outside = outside;
        link->list = {body, outside, tpl};
        auto bind = [this](const Object* target) {
            // The callback uses the target it is handed and does not capture one, so a copy's
            // event can report the copy's Body. The cast holds because only GameObjects are bound
            // here.
            link->onFire.AddBound(
                target, [this](Object* o) { fired.push_back(static_cast<GameObject*>(o)); },
                "fire");
        };
        bind(body);
        bind(outside);
    }
    testing::TestWorld tw;
    GameObject *outside, *tpl, *body;
    Linker* link;
    std::vector<GameObject*> fired;
};

TEST_F(InstantiateTest, TemplateIsInert) {
    tw.Step(2);
    EXPECT_EQ(body->GetComponent<Marker>()->starts, 0);
    EXPECT_EQ(link->insideAtAwake, nullptr);
    EXPECT_EQ(GameObject::Find("Coin"), nullptr);
    EXPECT_EQ(tw.world().FindObjectOfType<Linker>(true), nullptr);
    // Only Outside counts; the three template objects are left out.
    EXPECT_EQ(tw.world().ObjectCount(), 1u);
}

TEST_F(InstantiateTest, ReferencesIntoTheCopyArePointedAtTheCopy) {
    auto* holder = MakeMarked(tw.world(), "Holder");
    GameObject* copy = tw.world().Instantiate(*tpl, &holder->transform());
    auto* cl = copy->GetComponent<Linker>();
    // Find may return null, and this check turns that into a failed ASSERT below instead of a
    // crash.
    GameObject* copyBody =
        copy->transform().Find("Body") ? &copy->transform().Find("Body")->gameObject() : nullptr;
    ASSERT_NE(copyBody, nullptr);
    ASSERT_NE(cl, link);
    EXPECT_EQ(cl->inside.get(), copyBody);
    EXPECT_EQ(cl->insideTransform.get(), &copyBody->transform());
    EXPECT_EQ(cl->insideMarker.get(), copyBody->GetComponent<Marker>());
    EXPECT_EQ(cl->self.get(), copy);
    EXPECT_EQ(cl->outside.get(), outside);
    // Elements are re-pointed one by one: {body, outside, tpl} becomes {copyBody, outside, copy}.
    EXPECT_EQ(cl->list, (std::vector<Ref<GameObject>>{copyBody, outside, copy}));
    EXPECT_EQ(cl->insideAtAwake, copyBody);
    // The template keeps its own references.
    EXPECT_EQ(link->inside.get(), body);
    EXPECT_EQ(link->self.get(), tpl);

    cl->onFire.Invoke();
    EXPECT_EQ(fired, (std::vector<GameObject*>{copyBody, outside}));
    // The copied callback still writes to the fixture's `fired`, so it is emptied before the
    // template's event is tried.
    fired.clear();
    link->onFire.Invoke();
    EXPECT_EQ(fired, (std::vector<GameObject*>{body, outside}));

    // The copy's pose and active flags follow the template under its new parent.
    EXPECT_EQ(copy->transform().parent(), &holder->transform());
    EXPECT_EQ(copy->transform().localPosition(), Vector3(1, 2, 3));
    EXPECT_TRUE(copyBody->activeInHierarchy());
    EXPECT_FALSE(copy->transform().Find("Hidden")->gameObject().activeInHierarchy());
    EXPECT_FALSE(copy->isTemplate());
}

TEST_F(InstantiateTest, CopiesLiveAndStartIndependently) {
    // The position given here replaces the template's (1, 2, 3).
    GameObject* a = tw.world().Instantiate(*tpl, Vector3{5, 0, 0}, Quaternion::identity());
    GameObject* b = tw.world().Instantiate(*tpl);
    tw.Step();
    auto* ma = a->transform().Find("Body")->gameObject().GetComponent<Marker>();
    auto* mb = b->transform().Find("Body")->gameObject().GetComponent<Marker>();
    EXPECT_EQ(ma->starts, 1);
    EXPECT_EQ(mb->starts, 1);
    EXPECT_EQ(a->transform().position(), Vector3(5, 0, 0));
    // The inactive child woke nothing until it is switched on.
    auto* hidden = &a->transform().Find("Hidden")->gameObject();
    EXPECT_EQ(hidden->GetComponent<Marker>()->starts, 0);
    hidden->SetActive(true);
    tw.Step();
    EXPECT_EQ(hidden->GetComponent<Marker>()->starts, 1);

    Object::Destroy(a);
    tw.Step();
    EXPECT_EQ(b->GetComponent<Linker>()->inside->name, "Body");
    EXPECT_EQ(tw.world().ObjectCount(), 4u);  // Outside and b's three objects
}

TEST_F(InstantiateTest, CopyOfALiveObjectUnderItself) {
    GameObject* first = tw.world().Instantiate(*tpl);
    // The copy is attached to its own source. It must take only the two children that existed
    // before: first ends with 3, second with 2, and second does not contain itself.
    GameObject* second = tw.world().Instantiate(*first, &first->transform());
    EXPECT_EQ(second->transform().parent(), &first->transform());
    EXPECT_EQ(first->transform().childCount(), 3);  // Body, Hidden and the copy
    EXPECT_EQ(second->transform().childCount(), 2);
    EXPECT_EQ(second->GetComponent<Linker>()->self.get(), second);
}

}  // namespace
}  // namespace engine

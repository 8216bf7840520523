// Finding components by type: a query for a class finds that class and every class derived
// from it (an interface too), in object and component order, exactly as dynamic_cast would
// pick them, whatever order the classes are first asked about in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

class Base : public Behaviour {
  public:
    int value = 0;
};
class DerivedA : public Base {};
class DerivedB : public Base {};
class DeeperA final : public DerivedA {};
class Unrelated : public Behaviour {};

class IThing {
  public:
    virtual ~IThing() = default;
    int thing = 7;
};
// The interface after the component: reaching it moves the pointer forwards.
class ThingAfter : public Behaviour, public IThing {};
// The interface before the component: the component is not at the object's start.
class ThingBefore : public IThing, public Behaviour {};

// What a query must answer: the components that dynamic_cast takes for a T, in order.
template <class T>
std::vector<T*> ByDynamicCast(const GameObject& go) {
    std::vector<T*> out;
    for (auto& c : go.components())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
void ExpectSameAsDynamicCast(const GameObject& go, const char* what) {
    SCOPED_TRACE(what);
    const std::vector<T*> want = ByDynamicCast<T>(go);
    EXPECT_EQ(go.GetComponents<T>(), want);
    EXPECT_EQ(go.GetComponent<T>(), want.empty() ? nullptr : want.front());
    for (auto& c : go.components()) EXPECT_EQ(ComponentAs<T>(c.get()), dynamic_cast<T*>(c.get()));
}

// Every query type against one object holding a component of every class; run twice, so
// the second pass reads what the first learnt.
TEST(ComponentLookup, EveryQueryAnswersAsDynamicCast) {
    testing::TestWorld tw;
    GameObject* go = tw.world().CreateGameObject("Mixed");
    go->AddComponent<Unrelated>();
    go->AddComponent<DerivedB>();
    go->AddComponent<ThingBefore>();
    go->AddComponent<DeeperA>();
    go->AddComponent<Base>();
    go->AddComponent<ThingAfter>();
    go->AddComponent<DerivedA>();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "first asking" : "asked again");
        ExpectSameAsDynamicCast<Component>(*go, "Component");
        ExpectSameAsDynamicCast<Behaviour>(*go, "Behaviour");
        ExpectSameAsDynamicCast<Transform>(*go, "Transform");
        ExpectSameAsDynamicCast<Base>(*go, "Base");
        ExpectSameAsDynamicCast<DerivedA>(*go, "DerivedA");
        ExpectSameAsDynamicCast<DerivedB>(*go, "DerivedB");
        ExpectSameAsDynamicCast<DeeperA>(*go, "DeeperA");
        ExpectSameAsDynamicCast<Unrelated>(*go, "Unrelated");
        ExpectSameAsDynamicCast<IThing>(*go, "IThing");
        ExpectSameAsDynamicCast<ThingAfter>(*go, "ThingAfter");
        ExpectSameAsDynamicCast<ThingBefore>(*go, "ThingBefore");
        ExpectSameAsDynamicCast<const Base>(*go, "const Base");
    }
    // The pointers reached are usable as what they were asked for.
    go->GetComponent<IThing>()->thing = 11;
    EXPECT_EQ(dynamic_cast<IThing*>(go->GetComponent<ThingBefore>())->thing, 11);
    EXPECT_EQ(go->GetComponents<IThing>().size(), 2u);
    EXPECT_EQ(go->GetComponents<Base>().size(), 4u);
}

// A class first asked about on an object that has none of it, then found where it is.
TEST(ComponentLookup, ANoOnOneClassIsNotANoOnAnother) {
    testing::TestWorld tw;
    GameObject* a = tw.world().CreateGameObject("A");
    a->AddComponent<Unrelated>();
    EXPECT_EQ(a->GetComponent<Base>(), nullptr);
    EXPECT_EQ(a->GetComponent<IThing>(), nullptr);
    GameObject* b = tw.world().CreateGameObject("B");
    auto* deeper = b->AddComponent<DeeperA>();
    auto* thing = b->AddComponent<ThingAfter>();
    EXPECT_EQ(b->GetComponent<Base>(), deeper);
    EXPECT_EQ(b->GetComponent<IThing>(), static_cast<IThing*>(thing));
    EXPECT_EQ(a->GetComponent<Base>(), nullptr);
}

// Given the traits of another class, a component is still found as what it is.
TEST(ComponentLookup, TraitsOfAnotherClassDoNotMisleadQueries) {
    testing::TestWorld tw;
    GameObject* go = tw.world().CreateGameObject("A");
    go->AddComponent<Unrelated>();  // the table learns Unrelated's answers first
    EXPECT_EQ(go->GetComponent<Base>(), nullptr);
    Component* c = go->AddComponent(std::make_unique<DerivedA>(), TraitsOf<Unrelated>());
    EXPECT_EQ(go->GetComponent<Base>(), c);
    EXPECT_EQ(go->GetComponent<DerivedA>(), c);
    EXPECT_EQ(go->GetComponents<Unrelated>().size(), 1u);
}

// The scene queries: creation order of objects, then component order; inactive objects
// only when asked; templates never; destroyed components gone after the frame.
TEST(ComponentLookup, SceneQueriesKeepOrderAndSkipWhatTheyShould) {
    testing::TestWorld tw;
    World& w = tw.world();
    GameObject* first = w.CreateGameObject("First");
    auto* firstB = first->AddComponent<DerivedB>();
    GameObject* hidden = w.CreateGameObject("Hidden");
    auto* hiddenA = hidden->AddComponent<DerivedA>();
    hidden->SetActive(false);
    GameObject* parent = w.CreateGameObject("Parent");
    parent->SetActive(false);
    GameObject* child = w.CreateGameObject("Child", &parent->transform());
    auto* childBase = child->AddComponent<Base>();
    GameObject* proto = w.CreateTemplate("Proto");
    proto->AddComponent<DeeperA>();
    GameObject* last = w.CreateGameObject("Last");
    auto* lastDeeper = last->AddComponent<DeeperA>();
    auto* lastBase = last->AddComponent<Base>();
    // Added later to an older object: found in that object's place, after its own.
    auto* firstDeeper = first->AddComponent<DeeperA>();

    EXPECT_EQ(w.FindObjectsOfType<Base>(),
              (std::vector<Base*>{firstB, firstDeeper, lastDeeper, lastBase}));
    EXPECT_EQ(w.FindObjectsOfType<Base>(true),
              (std::vector<Base*>{firstB, firstDeeper, hiddenA, childBase, lastDeeper, lastBase}));
    EXPECT_EQ(w.FindObjectOfType<DerivedA>(), firstDeeper);
    EXPECT_EQ(w.FindObjectOfType<DerivedA>(true), firstDeeper);
    EXPECT_EQ(w.FindObjectsOfType<DeeperA>(true), (std::vector<DeeperA*>{firstDeeper, lastDeeper}));
    EXPECT_EQ(w.FindObjectOfType<Unrelated>(true), nullptr);

    Object::Destroy(firstB);
    Object::Destroy(firstDeeper);
    EXPECT_EQ(w.FindObjectOfType<Base>(), firstB) << "destruction waits for the frame's end";
    tw.Step();
    EXPECT_EQ(w.FindObjectOfType<Base>(), lastDeeper);
    EXPECT_EQ(w.FindObjectOfType<Base>(true), hiddenA);
    Object::Destroy(hidden);
    tw.Step();
    EXPECT_EQ(w.FindObjectsOfType<Base>(true),
              (std::vector<Base*>{childBase, lastDeeper, lastBase}));

    // A copy of the template is a scene object like any other, found after the older ones.
    GameObject* copy = w.Instantiate(*proto);
    EXPECT_EQ(w.FindObjectsOfType<DeeperA>(),
              (std::vector<DeeperA*>{lastDeeper, copy->GetComponent<DeeperA>()}));
}

TEST(ComponentLookup, ChildrenAndParentQueriesFindDerivedClasses) {
    testing::TestWorld tw;
    World& w = tw.world();
    GameObject* root = w.CreateGameObject("Root");
    GameObject* mid = w.CreateGameObject("Mid", &root->transform());
    GameObject* leaf = w.CreateGameObject("Leaf", &mid->transform());
    auto* thing = mid->AddComponent<ThingBefore>();
    auto* deeper = leaf->AddComponent<DeeperA>();
    auto* rootB = root->AddComponent<DerivedB>();
    EXPECT_EQ(leaf->GetComponentInParent<Base>(), deeper);
    EXPECT_EQ(mid->GetComponentInParent<Base>(), rootB);
    EXPECT_EQ(leaf->GetComponentInParent<IThing>(), static_cast<IThing*>(thing));
    EXPECT_EQ(root->GetComponentsInChildren<Base>(), (std::vector<Base*>{rootB, deeper}));
    EXPECT_EQ(root->GetComponentInChildren<IThing>(), static_cast<IThing*>(thing));
    mid->SetActive(false);
    EXPECT_EQ(root->GetComponentsInChildren<Base>(), (std::vector<Base*>{rootB}));
    EXPECT_EQ(root->GetComponentsInChildren<Base>(true), (std::vector<Base*>{rootB, deeper}));
}

// The registry finds a component's entry by its class's number; a subclass nobody
// registered has none, as its own type would have none.
TEST(ComponentLookup, RegistryEntryOfAComponentIsItsOwnClass) {
    class Listed : public Behaviour {};
    class Unlisted final : public Listed {};
    const TypeInfo& listed = TypeRegistry::Register<Listed>("tests.lookup.Listed");
    testing::TestWorld tw;
    GameObject* go = tw.world().CreateGameObject("A");
    Component* a = go->AddComponent<Listed>();
    Component* b = go->AddComponent<Unlisted>();
    EXPECT_EQ(TypeRegistry::Of(*a), &listed);
    EXPECT_EQ(TypeRegistry::Of(*b), nullptr);
    EXPECT_EQ(TypeRegistry::Of<Listed>(), &listed);
    EXPECT_EQ(TypeRegistry::Find("Listed"), &listed);
    EXPECT_EQ(TypeRegistry::Find("tests::lookup::Listed"), &listed);
}

}  // namespace
}  // namespace engine

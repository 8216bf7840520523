// The object pools: growth by index, rotation, searches with and without predicates, toggles,
// adding existing objects, exports, and the tagged queues of ObjectPooler.
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/support/EngineTest.h"
#include "tolvi/tools/GameObjectPool.h"
#include "tolvi/tools/ObjectPool.h"
#include "tolvi/tools/ObjectPooler.h"
#include "tolvi/tools/ToolsTypes.h"

namespace {

using com::Tolvi::Tools::GameObjectPool;
using com::Tolvi::Tools::ObjectPool;
using engine::GameObject;
using engine::LogType;
using engine::Vector3;
using engine::testing::TestWorld;

// Exercises the two index-based pools, ObjectPool of Coin and GameObjectPool, and the tag-based
// ObjectPooler. The typed tests run the same bodies against both index-based pools, with the
// ObjectOf and Entry overloads hiding that one hands out components and the other objects.
// Separate tests cover where the two differ: a failed search in ObjectPool gives null, while in
// GameObjectPool it appends a copy. The ObjectPooler tests fill its list of pools, step the world
// once so that the queues exist, and then spawn by tag. Coin counts its spawn calls, which shows
// which object was told and how often.
struct Coin : engine::Behaviour, IPoolableObject {
    int spawns = 0;
    void OnObjectSpawn() override { ++spawns; }
};

using CoinPool = ObjectPool<Coin>;

// Overloaded with the GameObject version below, so one typed test can compare the results of
// either pool. A null coin gives null instead of being dereferenced, which lets a test expect
// "nothing found" from both pools in the same way.
GameObject* ObjectOf(Coin* c) {
    return c ? &c->gameObject() : nullptr;
}
GameObject* ObjectOf(GameObject* go) {
    return go;
}
// Reads the pool's storage directly, past the look-ups under test. ObjectPool keeps an object and
// a script for each entry, GameObjectPool the object alone. The index must lie inside the pool, as
// nothing is checked here.
GameObject* Entry(CoinPool& p, int i) {
    return p.pool[i].poolGameObject.get();
}
GameObject* Entry(GameObjectPool& p, int i) {
    return p.pool[i].get();
}

// A template of one Coin, inactive unless asked otherwise.
GameObject* MakeTemplate(TestWorld& tw, bool active = false) {
    GameObject* t = tw.world().CreateTemplate("Coin");
    t->AddComponent<Coin>();
    t->SetActive(active);
    return t;
}

// The tests below reach tw and prefab through `this->`, because in a typed test the fixture is a
// dependent base class and its members are not found by plain name.
template <class P>
class PoolTest : public ::testing::Test {
  protected:
    TestWorld tw;
    // Must stay declared after tw: members are initialized in declaration order, and building the
    // template needs the world.
    GameObject* prefab = MakeTemplate(tw);
};
using PoolTypes = ::testing::Types<CoinPool, GameObjectPool>;
TYPED_TEST_SUITE(PoolTest, PoolTypes);

TYPED_TEST(PoolTest, IndexLookupSwitchesOnOrGrowsByOne) {
    TypeParam p(this->prefab, Vector3{1, 2, 3}, 3);
    EXPECT_EQ(p.Count(), 3);
    EXPECT_EQ(p.ActiveCount(), 0);

    EXPECT_EQ(ObjectOf(p.GetByIndex(1)), Entry(p, 1));
    EXPECT_TRUE(Entry(p, 1)->activeSelf());
    EXPECT_EQ(p.ActiveCount(), 1);
    // Read after ActiveCount has been called, so this pins only that the field agrees with the
    // method at this point.
    EXPECT_EQ(p._Actives, 1);

    // Index 3 equals the count of 3, one past the last entry, and this is the out-of-range index
    // that makes the pool grow, from 3 entries to 4.
    GameObject* grown = ObjectOf(p.GetByIndex(3));
    EXPECT_EQ(p.Count(), 4);
    EXPECT_EQ(grown, Entry(p, 3));
    EXPECT_FALSE(grown->activeSelf()) << "a new entry keeps the template's state";
    EXPECT_EQ(p.ActiveCount(), 1);

    // With 4 entries the growing index is now 4, so 5 is too far and -1 too low. Both give null
    // and leave the count alone.
    for (int outOfRange : {5, -1}) {
        EXPECT_EQ(ObjectOf(p.GetByIndex(outOfRange)), nullptr) << outOfRange;
        EXPECT_EQ(p.Count(), 4);
    }
}

TYPED_TEST(PoolTest, CopiesArePlacedAtTheStartPositionWithNoRotation) {
    // Gives the template a position and rotation of its own, so that a copy which merely inherited
    // them would fail the checks below.
    this->prefab->transform().SetLocalPosition({7, 7, 7});
    this->prefab->transform().SetLocalEulerAngles({0, 90, 0});
    GameObject* parent = this->tw.world().CreateGameObject("Parent");
    // The parent stands away from the origin to tell world from local placement: a child at local
    // zero would have world position (5, 0, 0), while the test expects world zero.
    parent->transform().SetPosition({5, 0, 0});

    TypeParam underParent(this->prefab, &parent->transform(), 1);
    GameObject* child = Entry(underParent, 0);
    EXPECT_EQ(child->transform().parent(), &parent->transform());
    EXPECT_EQ(child->transform().position(), Vector3::zero());
    EXPECT_EQ(underParent.startPos, Vector3::zero());

    TypeParam atPoint(this->prefab, Vector3{1, 2, 3}, 1);
    GameObject* root = Entry(atPoint, 0);
    EXPECT_EQ(root->transform().parent(), nullptr);
    EXPECT_EQ(root->transform().position(), (Vector3{1, 2, 3}));
    // Compares by the angle between the rotations, within a small tolerance, because quaternion
    // components need not match exactly after rounding.
    EXPECT_LT(
        engine::Quaternion::Angle(root->transform().rotation(), engine::Quaternion::identity()),
        1e-3f);
    EXPECT_NE(root->GetComponent<Coin>(), nullptr);
}

TYPED_TEST(PoolTest, RotationCyclesWithoutChangingStates) {
    TypeParam p(this->prefab, Vector3::zero(), 3);
    // Entry 2 is on and the other two are off, so the cycle below shows that rotation takes
    // entries whatever their state. The active count of 1 afterwards shows that it does not switch
    // them either.
    p.ToggleByIndex(2, true);
    for (int expected : {0, 1, 2, 0, 1, 2, 0}) EXPECT_EQ(ObjectOf(p.GetNext()), Entry(p, expected));
    EXPECT_EQ(p.ActiveCount(), 1);

    // A pool of no entries has nothing to rotate through, so the cursor must not be wrapped or
    // used as an index here.
    TypeParam empty(this->prefab, Vector3::zero(), 0);
    EXPECT_EQ(ObjectOf(empty.GetNext()), nullptr);
}

TYPED_TEST(PoolTest, TogglesIgnoreIndicesOutsideThePool) {
    TypeParam p(this->prefab, Vector3::zero(), 3);
    p.ToggleByIndex(1, true);
    // Index 3 would make GetByIndex grow the pool, but a toggle must not. ToggleAll later yields 3
    // active entries, which shows that no fourth one was added.
    p.ToggleByIndex(3, true);
    p.ToggleByIndex(-1, true);
    EXPECT_EQ(p.ActiveCount(), 1);
    EXPECT_TRUE(Entry(p, 1)->activeSelf());
    p.ToggleAll(true);
    EXPECT_EQ(p.ActiveCount(), 3);
    p.ToggleAll(false);
    EXPECT_EQ(p.ActiveCount(), 0);
}

TYPED_TEST(PoolTest, ExistingObjectsJoinInOrderAndExportsFollowPoolOrder) {
    TypeParam p(this->prefab, Vector3::zero(), 1);
    GameObject* a = this->tw.world().CreateGameObject("A");
    GameObject* b = this->tw.world().CreateGameObject("B");
    GameObject* c = this->tw.world().CreateGameObject("C");
    b->SetActive(false);
    // The null is skipped rather than stored, so the pool ends with its own copy, two objects from
    // this call and one from the span: 1 + 2 + 1 = 4.
    p.AddToPool(std::vector<GameObject*>{a, nullptr, b});
    GameObject* arr[] = {c};
    p.AddToPool(std::span<GameObject* const>(arr));

    ASSERT_EQ(p.Count(), 4);
    const std::vector<GameObject*> all = {Entry(p, 0), a, b, c};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Entry(p, i), all[i]);

    auto objects = p.GetGameObjectArray();
    ASSERT_EQ(objects.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(objects[i].get(), all[i]);
    // The pool's own copy is off like its template and b was switched off above, so of the four
    // entries a and c remain, still in pool order.
    for (const auto& active : {p.GetActiveGameObjectArray(), p.GetActiveGameObjectList()}) {
        ASSERT_EQ(active.size(), 2u);
        EXPECT_EQ(active[0].get(), a);
        EXPECT_EQ(active[1].get(), c);
    }
}

TYPED_TEST(PoolTest, DestroyedEntriesAreNeitherActiveNorInactive) {
    TypeParam p(this->prefab, Vector3::zero(), 2);
    p.ToggleAll(true);
    engine::Object::Destroy(Entry(p, 0));
    this->tw.Step();
    // A destroyed entry keeps its slot: the count stays 2 and entry 1 is not shifted down to index
    // 0. Code that walks the pool must therefore expect dead references in it.
    EXPECT_EQ(p.Count(), 2);
    EXPECT_EQ(p.ActiveCount(), 1);
    EXPECT_EQ(ObjectOf(p.GetByIndex(0)), nullptr);
    EXPECT_EQ(ObjectOf(p.GetNextActive()), Entry(p, 1));
    p.ToggleAll(false);  // must not touch the destroyed entry
    EXPECT_EQ(p.ActiveCount(), 0);
}

TYPED_TEST(PoolTest, MissingTemplateMakesNoCopies) {
    // Two copies are asked for but none can be made, so the pool is empty. Index 0 then equals the
    // count and would normally grow the pool, yet without a template it also gives null.
    TypeParam p(nullptr, Vector3::zero(), 2);
    EXPECT_EQ(p.Count(), 0);
    EXPECT_EQ(ObjectOf(p.GetByIndex(0)), nullptr);
    EXPECT_TRUE(this->tw.log().ContainsSubstring(LogType::Error, "template is missing"));
}

// Entries off, on, on: every search variant of ObjectPool<T> against the one it should find.
TEST(ObjectPoolSearch, EveryVariantFindsTheFirstQualifyingEntryOrNone) {
    TestWorld tw;
    CoinPool p(MakeTemplate(tw), Vector3::zero(), 3);
    p.ToggleByIndex(1, true);
    p.ToggleByIndex(2, true);
    GameObject* last = Entry(p, 2);
    using GP = CoinPool::GameObjectPredicate;
    using CP = CoinPool::ComponentPredicate;
    const GP isLast = [last](GameObject* go) { return go == last; };
    // The coin is tested for null before its object is read, so the predicate can also be run on
    // an entry that has no Coin.
    const CP isLastCoin = [last](Coin* c) { return c && &c->gameObject() == last; };
    const GP never = [](GameObject*) { return false; };

    struct Case {
        const char* name;
        std::function<GameObject*()> run;
        int expected;  // entry index, -1 for none
    };
    // Each row is read against the states off, on, on. "Object inactive, object predicate" asks
    // for an entry that is off and is also entry 2; entry 2 is on, so nothing qualifies and the
    // row expects -1. The rows with GP{} or CP{} pass an empty predicate, which must count as no
    // match rather than as "accept anything" or be called.
    const Case cases[] = {
        {"object active", [&] { return p.GetNextGameObjectActive(); }, 1},
        {"object active, object predicate", [&] { return p.GetNextGameObjectActive(isLast); }, 2},
        {"object active, component predicate",
         [&] { return p.GetNextGameObjectActive(isLastCoin); }, 2},
        {"component active", [&] { return ObjectOf(p.GetNextActive()); }, 1},
        {"component active, object predicate", [&] { return ObjectOf(p.GetNextActive(isLast)); },
         2},
        {"component active, component predicate",
         [&] { return ObjectOf(p.GetNextActive(isLastCoin)); }, 2},
        {"object inactive", [&] { return p.GetNextGameObjectNotActive(); }, 0},
        {"object inactive, object predicate", [&] { return p.GetNextGameObjectNotActive(isLast); },
         -1},
        {"object inactive, component predicate",
         [&] { return p.GetNextGameObjectNotActive(CP([](Coin*) { return true; })); }, 0},
        {"component inactive", [&] { return ObjectOf(p.GetNextNotActive()); }, 0},
        {"component inactive, object predicate",
         [&] { return ObjectOf(p.GetNextNotActive(GP([](GameObject*) { return true; }))); }, 0},
        {"component inactive, component predicate",
         [&] { return ObjectOf(p.GetNextNotActive(isLastCoin)); }, -1},
        {"no match", [&] { return p.GetNextGameObjectActive(never); }, -1},
        {"missing object predicate", [&] { return p.GetNextGameObjectActive(GP{}); }, -1},
        {"missing component predicate", [&] { return ObjectOf(p.GetNextActive(CP{})); }, -1},
        {"missing predicate, inactive", [&] { return ObjectOf(p.GetNextNotActive(GP{})); }, -1},
    };
    for (const Case& c : cases) {
        GameObject* want = c.expected < 0 ? nullptr : Entry(p, c.expected);
        EXPECT_EQ(c.run(), want) << c.name;
        EXPECT_EQ(p.Count(), 3) << c.name << ": a search never grows ObjectPool";
        EXPECT_EQ(p.ActiveCount(), 2) << c.name << ": a search never switches entries";
    }
}

TEST(GameObjectPoolSearch, FindsTheFirstQualifyingEntryOrGrowsByOne) {
    TestWorld tw;
    GameObjectPool p(MakeTemplate(tw), Vector3::zero(), 2);
    p.ToggleByIndex(1, true);
    GameObject* second = Entry(p, 1);

    EXPECT_EQ(p.GetNextActive(), second);
    EXPECT_EQ(p.GetNextNotActive(), Entry(p, 0));
    EXPECT_EQ(p.GetNextActive([second](GameObject* go) { return go == second; }), second);
    EXPECT_EQ(p.Count(), 2);

    struct Case {
        const char* name;
        std::function<GameObject*()> run;
    };
    // A failed search appends one copy and returns it even though it does not meet the request:
    // GetNextActive hands back an inactive object here, because the template is inactive. Callers
    // cannot take the result's state for granted.
    const Case growing[] = {
        {"no match", [&] { return p.GetNextActive([](GameObject*) { return false; }); }},
        {"missing predicate",
         [&] { return p.GetNextActive(GameObjectPool::GameObjectPredicate{}); }},
    };
    int count = 2;
    for (const Case& c : growing) {
        GameObject* got = c.run();
        // The increment inside the check moves the expected size along, to 3 in the first round
        // and 4 in the second, so the new copy is at count - 1 in the line below.
        EXPECT_EQ(p.Count(), ++count) << c.name;
        EXPECT_EQ(got, Entry(p, count - 1)) << c.name;
        EXPECT_FALSE(got->activeSelf()) << c.name << ": the new copy keeps the template's state";
    }
    // With all four entries on, the search for an inactive one finds no match and appends a fifth,
    // which is off like its template and so does qualify.
    p.ToggleAll(true);
    GameObject* grown = p.GetNextNotActive();
    EXPECT_EQ(p.Count(), count + 1);
    EXPECT_EQ(grown, Entry(p, count));
}

// The object-returning twins of the index and rotation look-ups, which share one cursor.
TEST(ObjectPoolObjects, IndexAndRotationAlsoHandOutObjects) {
    TestWorld tw;
    CoinPool p(MakeTemplate(tw), Vector3::zero(), 3);
    EXPECT_EQ(p.GetGameObjectByIndex(2), Entry(p, 2));
    EXPECT_TRUE(Entry(p, 2)->activeSelf());
    // The object-returning look-up grows the pool under the same rule as GetByIndex: index 3 with
    // 3 entries adds one, and index 5 with 4 entries adds nothing.
    GameObject* grown = p.GetGameObjectByIndex(3);
    ASSERT_EQ(p.Count(), 4);
    EXPECT_EQ(grown, Entry(p, 3));
    EXPECT_FALSE(grown->activeSelf());
    EXPECT_EQ(p.GetGameObjectByIndex(5), nullptr);
    EXPECT_EQ(p.Count(), 4);

    const int expected[] = {0, 1, 2, 3, 0, 1};
    // Even steps call GetNext and odd steps GetNextGameObject. With one cursor the entries run 0,
    // 1, 2, 3, 0, 1; with a cursor for each method they would run 0, 0, 1, 1, 2, 2.
    for (int i = 0; i < 6; ++i) {
        GameObject* got = i % 2 ? p.GetNextGameObject() : ObjectOf(p.GetNext());
        EXPECT_EQ(got, Entry(p, expected[i])) << i;
    }
    // Entry 2, switched on by the first look-up, is still the only active one: growing and
    // rotating have left the other states alone.
    EXPECT_EQ(p.ActiveCount(), 1);

    const auto objects = p.GetGameObjectList();
    ASSERT_EQ(objects.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(objects[i].get(), Entry(p, i)) << i;
}

TEST(ObjectPoolExports, ComponentsOfActiveEntriesInPoolOrder) {
    TestWorld tw;
    CoinPool p(MakeTemplate(tw), Vector3::zero(), 3);
    p.ToggleByIndex(1, true);
    p.ToggleByIndex(2, true);
    // The braced list compiles only because both exports return the same type, so a change to the
    // return type of one of them has to be made to the other as well.
    for (const auto& active : {p.GetActiveArray(), p.GetActiveList()}) {
        ASSERT_EQ(active.size(), 2u);
        EXPECT_EQ(active[0].get(), p.pool[1].poolScript.get());
        EXPECT_EQ(active[1].get(), p.pool[2].poolScript.get());
    }
    for (const auto& all : {p.GetArray(), p.GetList()}) {
        ASSERT_EQ(all.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(all[i].get(), p.pool[i].poolScript.get());
    }
    EXPECT_EQ(p.GetGameObjectList().size(), 3u);
}

TEST(ObjectPoolAdd, ComponentsBringTheirObjectsAndObjectsTheirComponents) {
    TestWorld tw;
    CoinPool p(MakeTemplate(tw), Vector3::zero(), 0);
    GameObject* withCoin = tw.world().CreateGameObject("WithCoin");
    Coin* coin = withCoin->AddComponent<Coin>();
    GameObject* plain = tw.world().CreateGameObject("Plain");
    Coin* other = tw.world().CreateGameObject("Other")->AddComponent<Coin>();

    // Each object is searched for its Coin. The plain one has none and still joins, with a null
    // script, so an entry's script may be missing even while its object is alive.
    p.AddToPool(std::vector<GameObject*>{withCoin, plain});
    p.AddToPool(std::vector<Coin*>{other});
    Coin* arr[] = {coin};
    // This coin's object is already in the pool. Duplicates are not filtered out, so withCoin
    // fills both entry 0 and entry 3.
    p.AddToPool(std::span<Coin* const>(arr));

    ASSERT_EQ(p.Count(), 4);
    const GameObject* objects[] = {withCoin, plain, &other->gameObject(), withCoin};
    const Coin* scripts[] = {coin, nullptr, other, coin};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.pool[i].poolGameObject.get(), objects[i]) << i;
        EXPECT_EQ(p.pool[i].poolScript.get(), scripts[i]) << i;
    }
}

TEST(GameObjectPoolExports, ListIsThePoolsOwn) {
    TestWorld tw;
    GameObjectPool p(MakeTemplate(tw), Vector3::zero(), 2);
    // Comparing addresses shows that the list is the pool's own storage, so a change made through
    // it would change the pool. The array below is a separate copy, and clearing it leaves the two
    // entries in place.
    EXPECT_EQ(&p.GetGameObjectList(), &p.pool);
    auto copy = p.GetGameObjectArray();
    copy.clear();
    EXPECT_EQ(p.Count(), 2);
}

// Uses an active template, unlike the pool tests above, so copies that turn out to be off must
// have been switched off by the pooler and not by the template.
class ObjectPoolerTest : public ::testing::Test {
  protected:
    TestWorld tw;
    GameObject* prefab = MakeTemplate(tw, true);

    ObjectPooler* MakePooler(std::vector<ObjectPooler::Pool> pools) {
        auto* pooler = tw.world().CreateGameObject("Pooler")->AddComponent<ObjectPooler>();
        // Must happen before the step below, since the queues are built from this list during that
        // frame.
        pooler->pools = std::move(pools);
        tw.Step();  // the queues are built on the first frame
        return pooler;
    }
};

TEST_F(ObjectPoolerTest, QueuesAreBuiltSwitchedOffUnderThePooler) {
    ObjectPooler* pooler = MakePooler({{"Coin", prefab, 2}, {"Gem", prefab, 1}});
    EXPECT_EQ(ObjectPooler::Instance.get(), pooler);
    ASSERT_EQ(pooler->poolDictionary.size(), 2u);
    ASSERT_EQ(pooler->poolDictionary["Coin"].size(), 2u);
    ASSERT_EQ(pooler->poolDictionary["Gem"].size(), 1u);
    // Two Coin copies and one Gem copy make three children.
    EXPECT_EQ(pooler->transform().childCount(), 3);
    for (auto& [tag, queue] : pooler->poolDictionary)
        for (auto& go : queue) {
            EXPECT_FALSE(go->activeSelf()) << tag;
            EXPECT_EQ(go->transform().parent(), &pooler->transform()) << tag;
        }
}

TEST_F(ObjectPoolerTest, SpawnHandsOutInStrictRotationAndTellsTheObject) {
    ObjectPooler* pooler = MakePooler({{"Coin", prefab, 2}});
    // Both objects are fetched before the first spawn, because handing objects out may change
    // their order in the queue.
    GameObject* a = pooler->poolDictionary["Coin"][0].get();
    GameObject* b = pooler->poolDictionary["Coin"][1].get();
    // Five spawns from a queue of two reach a three times and b twice. Nothing switches the
    // objects off in between, so an object is handed out again, and told again, even while it is
    // still active.
    const GameObject* expected[] = {a, b, a, b, a};
    for (const GameObject* want : expected) {
        GameObject* got = pooler->SpawnFromPool("Coin");
        EXPECT_EQ(got, want);
        EXPECT_TRUE(got->activeSelf());
    }
    EXPECT_EQ(a->GetComponent<Coin>()->spawns, 3);
    EXPECT_EQ(b->GetComponent<Coin>()->spawns, 2);
    EXPECT_EQ(pooler->poolDictionary["Coin"].size(), 2u);
}

struct Gem : engine::Behaviour, IPoolableObject {
    int spawns = 0;
    void OnObjectSpawn() override { ++spawns; }
};

TEST_F(ObjectPoolerTest, OnlyTheFirstPoolableComponentIsTold) {
    // MakeTemplate has already added a Coin, so Gem is the second poolable component. It has to be
    // added before MakePooler, where the copies are made.
    prefab->AddComponent<Gem>();
    ObjectPooler* pooler = MakePooler({{"Coin", prefab, 1}});
    GameObject* got = pooler->SpawnFromPool("Coin");
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->GetComponent<Coin>()->spawns, 1);
    EXPECT_EQ(got->GetComponent<Gem>()->spawns, 0);
}

TEST_F(ObjectPoolerTest, UnknownTagWarnsAndGivesNone) {
    auto* early = tw.world().CreateGameObject("Early")->AddComponent<ObjectPooler>();
    EXPECT_EQ(early->SpawnFromPool("Coin"), nullptr) << "no queues before the first frame";
    EXPECT_TRUE(tw.log().Contains(LogType::Warning, "Coin not found!"));

    // Both poolers are alive during the step inside MakePooler, and Instance must end up as the
    // second one.
    ObjectPooler* pooler = MakePooler({{"Coin", prefab, 1}});
    EXPECT_EQ(ObjectPooler::Instance.get(), pooler) << "the pooler created last";
    EXPECT_EQ(pooler->SpawnFromPool("Ghost"), nullptr);
    EXPECT_TRUE(tw.log().Contains(LogType::Warning, "Ghost not found!"));
}

TEST_F(ObjectPoolerTest, BrokenPoolsAreReportedAndSkipped) {
    // One of the three pools survives. The second "Coin" pool is dropped rather than merged, so
    // the queue holds 1 object and not 1 + 3 = 4, and the pool without a template gets no queue at
    // all.
    ObjectPooler* pooler =
        MakePooler({{"Coin", prefab, 1}, {"Coin", prefab, 3}, {"Empty", nullptr, 2}});
    EXPECT_EQ(pooler->poolDictionary.size(), 1u);
    EXPECT_EQ(pooler->poolDictionary["Coin"].size(), 1u);
    EXPECT_EQ(pooler->transform().childCount(), 1);
    EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Error, "Coin is used by more than one pool"));
    EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Error, "Empty has no template"));
}

TEST_F(ObjectPoolerTest, DestroyedObjectsLeaveTheRotation) {
    ObjectPooler* pooler = MakePooler({{"Coin", prefab, 2}, {"One", prefab, 1}});
    // Fetched before its neighbour is destroyed, since its index in the queue may change once the
    // dead object is dropped.
    GameObject* b = pooler->poolDictionary["Coin"][1].get();
    // Takes one of two objects from "Coin" and the sole object from "One". The first queue must go
    // on with its survivor, and the second must give null with a warning.
    engine::Object::Destroy(pooler->poolDictionary["Coin"][0].get());
    engine::Object::Destroy(pooler->poolDictionary["One"][0].get());
    tw.Step();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pooler->SpawnFromPool("Coin"), b);
    EXPECT_EQ(pooler->SpawnFromPool("One"), nullptr);
    EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Warning, "One has no objects left"));
}

TEST(ObjectPoolerTypes, RegisteredWithItsAuthoredQueues) {
    com::Tolvi::Tools::RegisterToolsTypes();
    const auto* pooler = engine::TypeRegistry::Find("ObjectPooler");
    ASSERT_NE(pooler, nullptr);
    EXPECT_NE(pooler->Field("pools"), nullptr);
    // The Pool record is looked up by its C++ type, while the pooler above is looked up by its
    // registered name.
    const auto* record = engine::TypeRegistry::Of<ObjectPooler::Pool>();
    ASSERT_NE(record, nullptr);
    for (const char* field : {"tag", "prefab", "size"}) EXPECT_NE(record->Field(field), nullptr);
}

}  // namespace

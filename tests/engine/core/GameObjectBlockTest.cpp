// Copies of a template made in one block: what goes into it, that its pieces are still
// destroyed one by one in the order they always were, and that a freed piece stays caught.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObjectBlock.h"
#include "tests/support/EngineTest.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang announces AddressSanitizer through __has_feature, which is asked in a nested #if because a
// preprocessor that lacks it could not parse the call.
#define BLOCK_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC defines its own macro instead. Where both conditions hold, repeating an identical #define is
// allowed.
#define BLOCK_TEST_ASAN 1
#endif
#ifdef BLOCK_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace engine {
namespace {

// Instantiates one small template again and again and compares where the pieces of each copy lie
// and in which order they go. The first copy is built from separate heap pieces, and later ones
// take their pieces from a block sized by the copy before. Witness components write their teardown
// to the single list kept here, which all tests of the process share, so a test clears it just
// before the part it measures. Pieces() flattens a copy into addresses that detail::PieceInBlock
// can be asked about.
std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

// Says when its object's parts go: OnDestroy, then its destructor.
class Witness : public Behaviour {
  public:
    std::string label;
    // If a block were released without running this destructor, the vector's memory would leak.
    std::vector<int> payload = std::vector<int>(8, 7);  // owns heap memory of its own
    // Set on the template to an object inside the template, so each copy must have it redirected
    // to its own counterpart.
    Ref<GameObject> sibling;
    void OnDestroy() override { Events().push_back("destroy " + Label()); }
    ~Witness() override { Events().push_back("free " + Label()); }

  private:
    // Called from the destructor too, so the object's name must still be readable while its
    // components are being freed.
    std::string Label() const { return label + "@" + std::string(Name()); }
};

class GameObjectBlockTest : public ::testing::Test {
  protected:
    // Builds Item (a, b) > Body (c) > Leg (d): three objects and four witnesses. The list is
    // cleared last, so entries from an earlier test do not count.
    void SetUp() override {
        World& w = tw.world();
        tpl = w.CreateTemplate("Item");
        auto* a = tpl->AddComponent<Witness>();
        a->label = "a";
        auto* b = tpl->AddComponent<Witness>();
        b->label = "b";
        GameObject* body = w.CreateTemplate("Body", &tpl->transform());
        body->AddComponent<Witness>()->label = "c";
        GameObject* leg = w.CreateTemplate("Leg", &body->transform());
        leg->AddComponent<Witness>()->label = "d";
        a->sibling = body;
        Events().clear();
    }

    // Every object of a copy and every component on it, in hierarchy order.
    static std::vector<const void*> Pieces(GameObject& root) {
        std::vector<const void*> out{&root};
        for (const auto& c : root.components()) out.push_back(c.get());
        for (Transform* child : root.transform().children()) {
            auto more = Pieces(child->gameObject());
            out.insert(out.end(), more.begin(), more.end());
        }
        return out;
    }

    testing::TestWorld tw;
    GameObject* tpl = nullptr;
};

TEST_F(GameObjectBlockTest, LaterCopiesShareABlockAndGoPieceByPieceInTheOrderTheFirstDid) {
    World& w = tw.world();
    GameObject* first = w.Instantiate(*tpl);
    for (const void* p : Pieces(*first)) EXPECT_FALSE(detail::PieceInBlock(p));
    GameObject* second = w.Instantiate(*tpl);
    for (const void* p : Pieces(*second)) EXPECT_TRUE(detail::PieceInBlock(p));

    // The copy works as any other: references point into it, its parts wake.
    auto* witness = second->GetComponent<Witness>();
    EXPECT_EQ(witness->sibling.get(), &second->transform().GetChild(0)->gameObject());
    EXPECT_EQ(witness->payload, std::vector<int>(8, 7));
    tw.Step();

    Events().clear();
    w.DestroyImmediate(first);
    // A copy of the list, not a reference, because the list is cleared and filled again for the
    // second teardown.
    const std::vector<std::string> heapOrder = Events();
    Events().clear();
    w.DestroyImmediate(second);
    EXPECT_EQ(Events(), heapOrder);
    // Four witnesses with two entries each make 8. Without this check two empty lists would also
    // compare equal.
    EXPECT_EQ(heapOrder.size(), 8u);
}

TEST_F(GameObjectBlockTest, PartsOfABlockCopyGoAtDifferentTimesAndWhatIsAddedLaterIsItsOwn) {
    World& w = tw.world();
    w.DestroyImmediate(w.Instantiate(*tpl));  // the block's size is known from now on
    GameObject* copy = w.Instantiate(*tpl);
    GameObject* body = &copy->transform().GetChild(0)->gameObject();
    auto* late = copy->AddComponent<Witness>();
    late->label = "late";
    EXPECT_FALSE(detail::PieceInBlock(late));

    Events().clear();
    Object::Destroy(body);  // the middle of the block first
    // Components are listed in the order they were added (a, b, late), so index 1 is b.
    Object::Destroy(copy->GetComponents<Witness>()[1]);
    tw.Step();
    // OnDestroy runs from parent to child (c, d) and the destructors from child to parent (d, c).
    // The Body subtree is finished before b starts.
    EXPECT_EQ(Events(), (std::vector<std::string>{"destroy c@Body", "destroy d@Leg", "free d@Leg",
                                                  "free c@Body", "destroy b@Item", "free b@Item"}));
    EXPECT_EQ(copy->transform().childCount(), 0);
    Events().clear();
    w.DestroyImmediate(copy);
    // Within one object the same mirror order holds: OnDestroy in the order of adding, destructors
    // in reverse.
    EXPECT_EQ(Events(), (std::vector<std::string>{"destroy a@Item", "destroy late@Item",
                                                  "free late@Item", "free a@Item"}));
}

TEST_F(GameObjectBlockTest, ATemplateThatGrewSpillsIntoTheHeapOnceThenFitsAgain) {
    World& w = tw.world();
    w.Instantiate(*tpl);
    // The size recorded by the copy above covers no Extra objects, so the next copy outgrows its
    // block.
    for (int i = 0; i < 3; ++i) w.CreateTemplate("Extra", &tpl->transform());
    GameObject* spilled = w.Instantiate(*tpl);
    int inBlock = 0, onHeap = 0;
    // The conditional yields one of the two variables itself, so the increment lands on the
    // counter chosen.
    for (const void* p : Pieces(*spilled)) ++(detail::PieceInBlock(p) ? inBlock : onHeap);
    EXPECT_GT(inBlock, 0);
    EXPECT_GT(onHeap, 0);
    // Body and the three Extra objects.
    EXPECT_EQ(spilled->transform().childCount(), 4);

    GameObject* fits = w.Instantiate(*tpl);
    // The spilled copy recorded the larger size, so this one has room for everything.
    for (const void* p : Pieces(*fits)) EXPECT_TRUE(detail::PieceInBlock(p));
    tw.Step();
    w.DestroyImmediate(spilled);
    w.DestroyImmediate(fits);
    // Item, Body and Leg. The template's own six objects are not in this count.
    EXPECT_EQ(w.ObjectCount(), 3u);  // the first copy
}

TEST_F(GameObjectBlockTest, AFreedPieceOfABlockStaysPoisonedWhileTheRestLives) {
#ifndef BLOCK_TEST_ASAN
    GTEST_SKIP() << "needs AddressSanitizer";
#else
    World& w = tw.world();
    w.Instantiate(*tpl);
    GameObject* copy = w.Instantiate(*tpl);
    GameObject* body = &copy->transform().GetChild(0)->gameObject();
    // Both addresses are taken while the pieces live. Afterwards they are only looked up in the
    // sanitizer's shadow memory, never dereferenced.
    const void* freed = body;
    const void* freedComponent = body->GetComponent<Witness>();
    EXPECT_FALSE(__asan_address_is_poisoned(freed));
    w.DestroyImmediate(body);
    EXPECT_TRUE(__asan_address_is_poisoned(freed));
    EXPECT_TRUE(__asan_address_is_poisoned(freedComponent));
    // These pieces share the block with the freed ones, so poisoning or releasing the whole block
    // at once would fail here.
    EXPECT_FALSE(__asan_address_is_poisoned(copy));
    EXPECT_FALSE(__asan_address_is_poisoned(copy->GetComponent<Witness>()));
#endif
}

}  // namespace
}  // namespace engine

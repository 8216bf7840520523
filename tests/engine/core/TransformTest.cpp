// Transforms: world pose through a hierarchy, re-parenting with and without keeping the
// world pose, child order and paths, and active state following the new parent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/math/Mathf.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

// Checks each axis on its own with an absolute tolerance of 1e-4, so a wrong vector reports every
// bad component. The tolerance hides rounding and the sign of a zero, which is why the bit-exact
// test further down uses SameBits instead.
void ExpectNear(Vector3 a, Vector3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

class TransformTest : public ::testing::Test {
  protected:
    // A null parent makes a root object. Names need not be unique: some tests call this repeatedly
    // with the same name and tell the objects apart by the returned reference.
    Transform& Make(const std::string& name, Transform* parent = nullptr) {
        return tw.world().CreateGameObject(name, parent)->transform();
    }
    testing::TestWorld tw;
};

TEST_F(TransformTest, WorldPoseComposesThroughTheHierarchy) {
    Transform& root = Make("Root");
    Transform& child = Make("Child", &root);
    Transform& leaf = Make("Leaf", &child);
    root.SetLocalPosition({10, 0, 0});
    root.SetLocalRotation(Quaternion::Euler(0, 90, 0));  // +Z turns into +X
    root.SetLocalScale({2, 2, 2});
    child.SetLocalPosition({0, 0, 1});
    leaf.SetLocalPosition({0, 1, 0});

    // Scale applies first, then rotation, then translation: the child's (0,0,1) doubles to
    // (0,0,2), turns to (2,0,0) and lands at (12,0,0). The leaf adds (0,1,0) below the child,
    // which the root doubles as well, giving (12,2,0).
    ExpectNear(child.position(), {12, 0, 0}, "child");
    ExpectNear(leaf.position(), {12, 2, 0}, "leaf");
    ExpectNear(leaf.forward(), {1, 0, 0}, "leaf forward");
    ExpectNear(leaf.up(), {0, 1, 0}, "leaf up");
    ExpectNear(leaf.lossyScale(), {2, 2, 2}, "leaf scale");
    ExpectNear(root.TransformPoint({0, 0, 1}), {12, 0, 0}, "TransformPoint");
    // The inverse undoes those steps in reverse: subtract 10 to get (2,0,0), turn back to (0,0,2),
    // halve to (0,0,1).
    ExpectNear(root.InverseTransformPoint({12, 0, 0}), {0, 0, 1}, "InverseTransformPoint");

    // Moving the root moves what hangs below it, and tells caches so.
    const auto before = leaf.version();
    root.SetPosition({0, 0, 0});
    EXPECT_GT(leaf.version(), before);
    ExpectNear(leaf.position(), {2, 2, 0}, "leaf after move");
    // Setting a world position under a parent writes the matching local one.
    leaf.SetPosition({0, 0, 0});
    ExpectNear(leaf.position(), {0, 0, 0}, "leaf world set");
    // The root now sits at the origin, so world zero is also zero in root space. The child is at
    // (0,0,1) there, which leaves (0,0,-1) for the leaf.
    ExpectNear(leaf.localPosition(), {0, 0, -1}, "leaf local after world set");
}

TEST_F(TransformTest, ReparentingKeepsOrDropsTheWorldPose) {
    Transform& a = Make("A");
    a.SetPositionAndRotation({5, 0, 0}, Quaternion::Euler(0, 90, 0));
    for (bool stays : {true, false}) {
        Transform& t = Make("T");
        t.SetLocalPosition({1, 2, 3});
        // With stays true the local pose is rewritten so the world pose holds. With false the
        // local (1,2,3) is kept and reinterpreted under A: the 90 degree turn makes it (3,2,-1),
        // and A's offset of 5 gives (8,2,-1).
        t.SetParent(&a, stays);
        if (stays) {
            ExpectNear(t.position(), {1, 2, 3}, "kept world");
        } else {
            ExpectNear(t.localPosition(), {1, 2, 3}, "kept local");
            ExpectNear(t.position(), a.TransformPoint({1, 2, 3}), "new world");
        }
        // Detaching with true keeps whichever world position the first re-parenting produced, so
        // the expected value differs between the two passes.
        t.SetParent(nullptr, true);
        EXPECT_EQ(t.parent(), nullptr);
        ExpectNear(t.position(), stays ? Vector3{1, 2, 3} : a.TransformPoint({1, 2, 3}), "root");
    }
    // A cycle is refused.
    Transform& b = Make("B", &a);
    // B already hangs below A, so accepting this would make A its own ancestor. The refused call
    // leaves both parent links as they were.
    a.SetParent(&b);
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(b.parent(), &a);
}

TEST_F(TransformTest, ChildOrderAndPaths) {
    Transform& root = Make("Root");
    Transform& a = Make("A", &root);
    Transform& b = Make("B", &root);
    Transform& c = Make("C", &root);
    Transform& deep = Make("Deep", &b);
    EXPECT_EQ(root.childCount(), 3);
    EXPECT_EQ(root.GetChild(1), &b);
    // An index outside 0 to childCount() - 1 yields null, at either end.
    EXPECT_EQ(root.GetChild(3), nullptr);
    EXPECT_EQ(root.GetChild(-1), nullptr);
    c.SetAsFirstSibling();
    EXPECT_EQ(root.children(), (std::vector<Transform*>{&c, &a, &b}));
    EXPECT_EQ(a.GetSiblingIndex(), 1);
    a.SetAsLastSibling();
    EXPECT_EQ(root.children(), (std::vector<Transform*>{&c, &b, &a}));
    // Moving one child shifts the others without reordering them: B goes from index 1 to 0, and C
    // and A keep their relative order.
    b.SetSiblingIndex(0);
    EXPECT_EQ(root.children(), (std::vector<Transform*>{&b, &c, &a}));
    EXPECT_EQ(root.Find("B/Deep"), &deep);
    EXPECT_EQ(root.Find("B"), &b);
    EXPECT_EQ(root.Find("Deep"), nullptr);  // direct children only, or a path
    EXPECT_EQ(root.Find("B/Nope"), nullptr);
    EXPECT_TRUE(deep.IsChildOf(&root));
    EXPECT_FALSE(root.IsChildOf(&deep));
    EXPECT_EQ(deep.root(), &root);
    // Root objects count among the scene's roots.
    Make("Second");
    EXPECT_EQ(root.GetSiblingIndex(), 0);
    // Only parentless objects are counted here, in creation order: Root is 0 and Second is 1,
    // although A, B, C and Deep were made in between.
    EXPECT_EQ(GameObject::Find("Second")->transform().GetSiblingIndex(), 1);
}

// Records enable and disable hooks in order, so a test can see both a missing call and a repeated
// one.
class Switch : public Behaviour {
  public:
    std::vector<std::string> log;
    void OnEnable() override { log.push_back("on"); }
    void OnDisable() override { log.push_back("off"); }
};

TEST_F(TransformTest, ActiveStateFollowsTheNewParent) {
    Transform& off = Make("Off");
    off.gameObject().SetActive(false);
    Transform& on = Make("On");
    Transform& t = Make("T");
    Make("Kid", &t);
    // The object is active when the component is added, so the log already starts with "on" before
    // any re-parenting.
    auto* s = t.gameObject().AddComponent<Switch>();
    auto* kid = t.Find("Kid")->gameObject().AddComponent<Switch>();
    t.SetParent(&off);
    EXPECT_FALSE(t.gameObject().activeInHierarchy());
    // Re-parenting changes only the state derived from the ancestors. The object's own flag stays
    // true, which is what lets it come back under an active parent.
    EXPECT_TRUE(t.gameObject().activeSelf());
    EXPECT_FALSE(t.Find("Kid")->gameObject().activeInHierarchy());
    t.SetParent(&on);
    EXPECT_TRUE(t.Find("Kid")->gameObject().activeInHierarchy());
    // One entry per change of the derived state: "on" when added, "off" under Off, "on" again
    // under On. The kid gets the same sequence though only its parent was moved.
    EXPECT_EQ(s->log, (std::vector<std::string>{"on", "off", "on"}));
    EXPECT_EQ(kid->log, (std::vector<std::string>{"on", "off", "on"}));
    // Found by tag or name only while active in the hierarchy.
    t.gameObject().tag = "Player";
    EXPECT_EQ(GameObject::FindWithTag("Player"), &t.gameObject());
    on.gameObject().SetActive(false);
    EXPECT_EQ(GameObject::FindWithTag("Player"), nullptr);
    EXPECT_EQ(GameObject::Find("Kid"), nullptr);
    EXPECT_EQ(kid->log.back(), "off");
    // By default the search skips inactive objects, and On's deactivation has reached both.
    // Passing true includes them, and the starting object's own component is found first.
    EXPECT_EQ(t.gameObject().GetComponentInChildren<Switch>(), nullptr);
    EXPECT_EQ(t.gameObject().GetComponentInChildren<Switch>(true), s);
    EXPECT_EQ(t.gameObject().GetComponentsInChildren<Switch>(true).size(), 2u);
    // The search upward begins at the component's own object, so the kid finds itself before its
    // parent's Switch.
    EXPECT_EQ(kid->GetComponentInParent<Switch>(), kid);
}

TEST_F(TransformTest, VersionChangesWithAnyMoveAboveAndOnlyThen) {
    Transform& root = Make("Root");
    Transform& child = Make("Child", &root);
    Transform& leaf = Make("Leaf", &child);
    Transform& other = Make("Other");
    std::uint64_t seen = leaf.version();
    // Each call compares with the version seen by the previous call and then makes the current one
    // the new baseline, so a result covers only what happened since the last check.
    auto changed = [&] {
        const bool c = leaf.version() != seen;
        seen = leaf.version();
        return c;
    };
    EXPECT_FALSE(changed());
    (void)leaf.position();  // reading moves nothing
    EXPECT_FALSE(changed());
    other.SetLocalPosition({1, 0, 0});
    EXPECT_FALSE(changed());
    // Two moves of a parent in a row, the second while the leaf's pose is still stale.
    root.SetLocalPosition({1, 0, 0});
    EXPECT_TRUE(changed());
    root.SetLocalRotation(Quaternion::Euler(0, 90, 0));
    // Nothing has read the leaf's pose since the first move, so it was already stale when this one
    // came. The version must still advance, or a cache that synced between the two moves would
    // miss the second.
    EXPECT_TRUE(changed());
    ExpectNear(leaf.position(), {1, 0, 0}, "leaf after the parent's moves");
    child.SetLocalScale({2, 2, 2});
    EXPECT_TRUE(changed());
    root.SetLocalPosition({0, 0, 0});
    ExpectNear(leaf.position(), {0, 0, 0}, "leaf after a move while stale below");
    // The position was read before this check: bringing the pose up to date must not hide the move
    // from version holders.
    EXPECT_TRUE(changed());
    child.SetParent(&other, false);
    EXPECT_TRUE(changed());
    ExpectNear(leaf.position(), {1, 0, 0}, "leaf under its new parent");
    root.SetLocalPosition({5, 5, 5});
    EXPECT_FALSE(changed()) << "the old parent no longer moves it";
    // A write of the value held, bit for bit, is no move; a zero of the other sign is.
    other.SetPositionAndRotation(other.position(), other.rotation());
    other.SetLocalScale(other.localScale());
    child.SetLocalPosition(child.localPosition());
    EXPECT_FALSE(changed());
    // The held y is +0, and 0.0f == -0.0f is true, so comparing by value would wrongly drop this
    // write. The signbit check confirms that the new sign was stored.
    other.SetLocalPosition({1, -0.0f, 0});
    EXPECT_TRUE(changed());
    EXPECT_TRUE(std::signbit(other.localPosition().y));
}

// The world rotation is composed when it is read, from the poses of that moment, however
// the matrix was read in between.
TEST_F(TransformTest, WorldRotationFollowsEveryTurnAboveWhetherReadOrNot) {
    Transform& root = Make("Root");
    Transform& child = Make("Child", &root);
    Transform& leaf = Make("Leaf", &child);
    leaf.SetLocalRotation(Quaternion::Euler(0, 0, 30));
    const Quaternion turns[] = {Quaternion::Euler(0, 90, 0), Quaternion::Euler(20, 0, 0),
                                Quaternion::Euler(0, -45, 10)};
    for (int read = 0; read < 2; ++read) {
        for (const Quaternion& t : turns) {
            root.SetLocalRotation(t);
            // In the second pass the rotation is read between the root's turn and the child's, so
            // a value kept from this read would be out of date by the final one.
            if (read) (void)leaf.rotation();
            (void)leaf.position();  // the matrix alone
            child.SetLocalRotation(t);
            // The components are compared exactly, so this must use the same grouping and
            // normalize at each level. Float products are not associative, and another grouping
            // could differ in the last bits.
            const Quaternion expected =
                ((root.localRotation() * child.localRotation()).normalized() * leaf.localRotation())
                    .normalized();
            const Quaternion got = leaf.rotation();
            EXPECT_EQ(got.x, expected.x);
            EXPECT_EQ(got.y, expected.y);
            EXPECT_EQ(got.z, expected.z);
            EXPECT_EQ(got.w, expected.w);
            ExpectNear(leaf.forward(), expected * Vector3::forward(), "leaf forward");
        }
    }
}

// Compares raw bytes, unlike ==: +0 and -0 differ, while two NaNs with the same bits match.
bool SameBits(Vector3 a, Vector3 b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The world position is read without the matrix where it can be; it must be the matrix's
// own column bit for bit, signed zeros and values that are not finite included.
TEST_F(TransformTest, WorldPositionIsTheMatrixColumnBitForBit) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vector3 parentPosition;
        Quaternion parentRotation;
        Vector3 parentScale;
        Vector3 position;
        Quaternion rotation;
    };
    const Quaternion turn = Quaternion::Euler(31, -117, 7);
    // The entries cover negative zeros, magnitudes far enough apart to force rounding, infinities
    // and a NaN in position, parent position, parent scale or the transform's own rotation. Each
    // runs with and without the parent.
    const Case cases[] = {
        {{0, 0, 0}, Quaternion::identity(), {1, 1, 1}, {-0.0f, -0.0f, -0.0f}, turn},
        {{1.5f, -2.25f, 1e7f}, turn, {0.3f, -2, 7}, {0.1f, -0.0f, 3e-7f}, turn},
        {{-0.0f, 4, -0.0f}, Quaternion::Euler(0, 90, 0), {1, 1, 1}, {-0.0f, 1, 0}, turn},
        {{3, 4, 5}, turn, {2, 2, 2}, {inf, 1, 2}, turn},
        {{3, 4, 5}, turn, {1, nan, 1}, {1, 2, 3}, turn},
        {{inf, 0, 0}, turn, {1, 1, 1}, {1, 0, -0.0f}, Quaternion::identity()},
        {{1, 2, 3}, turn, {1, 1, 1}, {1, 2, 3}, {inf, 0, 0, 1}},
    };
    // Counts runs, not entries: each entry takes two, so "case 5" in a failure message is cases[2]
    // with a parent.
    int i = 0;
    for (const Case& c : cases) {
        for (bool parented : {false, true}) {
            Transform& parent = Make("Parent");
            parent.SetLocalPosition(c.parentPosition);
            parent.SetLocalRotation(c.parentRotation);
            parent.SetLocalScale(c.parentScale);
            Transform* p = parented ? &parent : nullptr;
            Transform& a = Make("A", p);
            Transform& b = Make("B", p);
            // A and B are twins with identical poses. A is read through position(), B through its
            // matrix, so A's answer cannot borrow from a matrix that the test itself asked for.
            for (Transform* t : {&a, &b}) {
                t->SetLocalPosition(c.position);
                t->SetLocalRotation(Quaternion::identity());
                t->SetLocalScale({2, -3, 0.5f});
            }
            (void)a.position();
            // Turns away and back again, with A read after each turn, so a position kept across a
            // rotation write is checked every time.
            for (const Quaternion& r : {c.rotation, Quaternion::Euler(-3, 50, 8), c.rotation}) {
                // A turn on the spot after the read: the position is kept or read again.
                a.SetLocalRotation(r);
                b.SetLocalRotation(r);
                const Matrix4x4& m = b.localToWorldMatrix();
                // The first index of m is the column, so m[3] holds the translation.
                const Vector3 column{m.m[3][0], m.m[3][1], m.m[3][2]};
                EXPECT_TRUE(SameBits(a.position(), column))
                    << "case " << i << (parented ? " parented: " : ": ") << a.position()
                    << " against " << column;
            }
            ++i;
        }
    }
}

// Reading only the rotation or only the position leaves the other values stale; a move
// above must still reach every value below.
TEST_F(TransformTest, AMoveAboveReachesWhatWasReadOnlyInPart) {
    Transform& root = Make("Root");
    Transform& child = Make("Child", &root);
    Transform& leaf = Make("Leaf", &child);
    leaf.SetLocalPosition({0, 0, 1});
    for (int step = 1; step <= 4; ++step) {
        // Odd steps read only the rotation before the root moves, even steps only the position.
        if (step % 2) {
            (void)leaf.rotation();
        } else {
            (void)leaf.position();
        }
        root.SetLocalRotation(Quaternion::Euler(0, 90.0f * float(step), 0));
        root.SetLocalPosition({float(step), 0, 0});
        const float yaw = 90.0f * float(step) * Mathf::Deg2Rad;
        // The leaf sits one unit along the root's forward axis, so it is the root's position plus
        // (sin, 0, cos). Step 1 gives (2,0,0), step 2 gives (2,0,-1).
        ExpectNear(leaf.position(), {float(step) + std::sin(yaw), 0, std::cos(yaw)}, "leaf");
        ExpectNear(leaf.forward(), {std::sin(yaw), 0, std::cos(yaw)}, "leaf forward");
        // Mapping the local origin yields the matrix's translation, so matrix and position must
        // agree after the same move.
        ExpectNear(leaf.localToWorldMatrix().MultiplyPoint3x4({0, 0, 0}), leaf.position(),
                   "leaf matrix");
    }
}

}  // namespace
}  // namespace engine

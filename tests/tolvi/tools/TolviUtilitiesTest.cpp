// TolviUtilities: the linear map and clamps, 2D helpers, distinct random numbers, the name
// table and the names resource, colour averaging, the shared property block, the curve, the
// ragdoll hand-over and the pointer-over-UI test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/EngineTest.h"
#include "tolvi/tools/SimpleColorChanger.h"
#include "tolvi/tools/TolviUtilities.h"

namespace {

using com::Tolvi::Tools::SimpleColorChanger;
using com::Tolvi::Tools::TolviUtilities;
using engine::Color;
using engine::LogType;
using engine::Random;
using engine::Vector2;
using engine::Vector3;
using engine::testing::TestWorld;

void ExpectColor(Color got, Color want, const std::string& what = "") {
    EXPECT_NEAR(got.r, want.r, 1e-5f) << what;
    EXPECT_NEAR(got.g, want.g, 1e-5f) << what;
    EXPECT_NEAR(got.b, want.b, 1e-5f) << what;
    EXPECT_NEAR(got.a, want.a, 1e-5f) << what;
}

TEST(Map, LinearWithoutClamping) {
    struct Case {
        float x, inMin, inMax, outMin, outMax, expected;
    };
    // An input outside the range is extended, not cut: 15 in 0..10 gives 150. The output range may
    // run backwards, so 2, halfway in 1..3, gives 5 in 10..0. An empty input range gives outMin, 4
    // in the last row, where the plain formula would divide by zero.
    const Case cases[] = {
        {5, 0, 10, 0, 100, 50},       {15, 0, 10, 0, 100, 150}, {-5, 0, 10, 0, 100, -50},
        {0.5f, 0, 1, 0, 0.7f, 0.35f}, {2, 1, 3, 10, 0, 5},      {7, 3, 3, 4, 9, 4},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(TolviUtilities::Map(c.x, c.inMin, c.inMax, c.outMin, c.outMax), c.expected)
            << c.x << " in " << c.inMin << ".." << c.inMax;
}

TEST(EqualClamp, BoundsWinTiesAndMinWinsFirst) {
    struct Case {
        float value, min, max, expected;
    };
    // In the last row min 5 lies above max 1. The value equals min and exceeds max, and the result
    // 5 shows that min is tested first.
    const Case cases[] = {{-1, 0, 1, 0}, {0, 0, 1, 0}, {0.5f, 0, 1, 0.5f},
                          {1, 0, 1, 1},  {2, 0, 1, 1}, {5, 5, 1, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(TolviUtilities::EqualClamp(c.value, c.min, c.max), c.expected) << c.value;
}

TEST(Geometry2D, DistanceToLineAndRotation) {
    EXPECT_FLOAT_EQ(TolviUtilities::DistanceFromPointToPlane({0, 1}, {-1, 0}, {1, 0}), 1);
    // The point lies beyond the end (1, 1) of the pair, yet the distance is 0: the two points
    // define an endless line, not a segment.
    EXPECT_FLOAT_EQ(TolviUtilities::DistanceFromPointToPlane({3, 3}, {0, 0}, {1, 1}), 0);
    EXPECT_FLOAT_EQ(TolviUtilities::DistanceFromPointToPlane({4, 0}, {0, 0}, {0, 5}), 4);
    EXPECT_FLOAT_EQ(TolviUtilities::DistanceFromPointToPlane({3, 4}, {0, 0}, {0, 0}), 5)
        << "a line of one point: the distance to that point";

    struct Case {
        Vector2 v;
        float angle;
        Vector2 expected;
    };
    // Angles are in degrees and turn counter-clockwise: {1, 0} by 90 gives {0, 1}.
    const Case cases[] = {{{1, 0}, 90, {0, 1}},   {{0, 1}, 90, {-1, 0}}, {{1, 0}, -90, {0, -1}},
                          {{2, 0}, 180, {-2, 0}}, {{1, 0}, 360, {1, 0}}, {{1, 1}, 0, {1, 1}}};
    for (const Case& c : cases) {
        const Vector2 r = TolviUtilities::RotateVector(c.v, c.angle);
        EXPECT_NEAR(r.x, c.expected.x, 1e-5f) << c.angle;
        EXPECT_NEAR(r.y, c.expected.y, 1e-5f) << c.angle;
    }
}

TEST(CollisionAngle, CentreDifferenceOfTheBounds) {
    TestWorld tw;
    auto* a = tw.world().CreateGameObject("A")->AddComponent<engine::BoxCollider>();
    auto* b = tw.world().CreateGameObject("B")->AddComponent<engine::BoxCollider>();
    a->transform().SetPosition({3, 4, 5});
    b->transform().SetPosition({1, 1, 1});
    // The collider's own centre offset counts: b is centred at (1, 2), so the result is (3 - 1, 4
    // - 2) = (2, 2). From the object positions alone it would be (2, 3). z is dropped.
    b->center = {0, 1, 0};
    EXPECT_EQ(TolviUtilities::GetCollisionAngle(a, b), (Vector2{2, 2}));
    EXPECT_EQ(TolviUtilities::GetCollisionAngle(nullptr, b), Vector2::zero());
    EXPECT_EQ(TolviUtilities::GetCollisionAngle(a, nullptr), Vector2::zero());
}

TEST(RandomNumberArray, DistinctNumbersInDrawingOrder) {
    Random::InitState(11);
    EXPECT_TRUE(TolviUtilities::GenerateRandomNumberArray(0, 5).empty());
    EXPECT_TRUE(TolviUtilities::GenerateRandomNumberArray(-2, 5).empty());

    for (std::uint64_t seed = 1; seed <= 50; ++seed) {
        Random::InitState(seed);
        // Three out of three leaves no choice but the order, so the sorted result must be 0, 1, 2
        // whatever the seed.
        auto all = TolviUtilities::GenerateRandomNumberArray(3, 3);
        std::sort(all.begin(), all.end());
        EXPECT_EQ(all, (std::vector<int>{0, 1, 2})) << seed;

        Random::InitState(seed);
        const auto some = TolviUtilities::GenerateRandomNumberArray(4, 10, {2, 5, 7});
        ASSERT_EQ(some.size(), 4u);
        EXPECT_EQ(std::set<int>(some.begin(), some.end()).size(), 4u) << seed;
        for (int n : some) {
            EXPECT_TRUE(n >= 0 && n < 10) << n;
            EXPECT_TRUE(n != 2 && n != 5 && n != 7) << n;
        }
    }

    // The order is the order of the draws, repeats and ignored numbers thrown away.
    Random::InitState(77);
    std::vector<int> expected;
    // The same draws are repeated here by hand. The loop ends because seven of the eight numbers
    // are allowed and five are needed.
    while (expected.size() < 5) {
        const int n = Random::Range(0, 8);
        if (n != 3 && std::find(expected.begin(), expected.end(), n) == expected.end())
            expected.push_back(n);
    }
    Random::InitState(77);
    EXPECT_EQ(TolviUtilities::GenerateRandomNumberArray(5, 8, {3}), expected);
}

TEST(RandomNumberArray, AskingForMoreThanTheRangeHoldsEnds) {
    TestWorld tw;
    struct Case {
        int quantity, maxRange;
        std::vector<int> ignore;
        std::size_t expectedSize;
    };
    // A repeated ignored number counts once and one outside the range not at all: in the second
    // row 0 goes, 9 has no effect, and 1 and 2 remain. A range of zero or less gives nothing.
    // Drawing until the quantity was reached would never finish in these rows.
    const Case cases[] = {{4, 3, {}, 3}, {3, 3, {0, 0, 9}, 2}, {2, 0, {}, 0}, {1, -4, {}, 0}};
    for (const Case& c : cases) {
        tw.log().Clear();
        const auto got =
            TolviUtilities::GenerateRandomNumberArray(c.quantity, c.maxRange, c.ignore);
        EXPECT_EQ(got.size(), c.expectedSize) << c.quantity << " of " << c.maxRange;
        EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Warning, "distinct numbers asked for"));
    }
}

TEST(RandomNames, TableOfEightyFourWithTwoRepeats) {
    const auto& names = TolviUtilities::randomNames;
    ASSERT_EQ(names.size(), 84u);
    for (auto n : names) EXPECT_FALSE(n.empty());
    EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), 82u);
    EXPECT_EQ(names[75], "Micanvil");
    EXPECT_EQ(names[76], "Shgiters");
    EXPECT_EQ(names[82], names[75]);
    EXPECT_EQ(names[83], names[76]);
    for (const char* quoted : {"Aurance", "ConfidentFox", "Drummiq", "WaryDragon", "MoonlitSteam"})
        EXPECT_NE(std::find(names.begin(), names.end(), quoted), names.end()) << quoted;

    Random::InitState(8);
    std::map<std::string, int> counts;
    // This makes 400 draws per table position, so a name held at two positions is expected 800
    // times. The bands of 90 and 120 are a little over four standard deviations, which are about
    // 20 and 28.
    const int draws = 84 * 400;
    for (int i = 0; i < draws; ++i) ++counts[TolviUtilities::GenerateRandomName()];
    EXPECT_EQ(counts.size(), 82u);
    for (auto& [name, count] : counts) {
        const bool doubled = name == "Micanvil" || name == "Shgiters";
        EXPECT_NEAR(count, doubled ? 800 : 400, doubled ? 120 : 90) << name;
    }
}

// The content root is a process-wide setting, so each test saves it and puts it back; otherwise
// later tests would look for their resources in this fixture's temporary directory. A test that
// doesn't call UseResource works with the root that was set before.
class NamesResource : public ::testing::Test {
  protected:
    void SetUp() override { saved_ = engine::Settings::ContentRoot(); }
    void TearDown() override { engine::Settings::SetContentRoot(saved_); }
    // A content root whose names resource holds `text` (none at all when null).
    void UseResource(const char* text) {
        engine::Settings::SetContentRoot(dir_.path());
        std::filesystem::create_directories(dir_.path() + "/resources");
        const std::string file = dir_.path() + "/resources/RandomNames.json";
        // A file from an earlier call in the same test must go, or the null case would still find
        // it. Removing a missing file is no error.
        std::filesystem::remove(file);
        // The stream is a temporary that closes at the end of the statement, so the text is
        // written out before a name is asked for.
        if (text) std::ofstream(file) << text;
    }

    TestWorld tw;
    engine::testing::TempDir dir_;
    std::string saved_;
};

TEST_F(NamesResource, ShippedResourceGivesOneOfItsNames) {
    std::ifstream in(engine::Settings::ContentRoot() + "/resources/RandomNames.json");
    ASSERT_TRUE(in);
    const auto names = nlohmann::json::parse(in).at("Names").get<std::vector<std::string>>();
    ASSERT_FALSE(names.empty());
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string n = TolviUtilities::GenerateRandomNameJson();
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
        seen.insert(n);
    }
    EXPECT_GT(seen.size(), 1u);
}

TEST_F(NamesResource, EachNameEquallyLikely) {
    UseResource(R"({"Names": ["One", "Two", "Three"], "Other": 1})");
    Random::InitState(4);
    std::map<std::string, int> counts;
    for (int i = 0; i < 3000; ++i) ++counts[TolviUtilities::GenerateRandomNameJson()];
    ASSERT_EQ(counts.size(), 3u);
    // 3000 / 3 = 1000 are expected; a band of 120 is between four and five standard deviations of
    // about 26.
    for (auto& [name, count] : counts) EXPECT_NEAR(count, 1000, 120) << name;
}

TEST_F(NamesResource, UnreadableResourceGivesAnEmptyNameAndAnError) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Broken JSON, a top-level array and names that aren't strings share one message. An empty
    // list and a missing key share another, and an absent file has its own.
    const Case cases[] = {
        {nullptr, "cannot read"},
        {"{\"Names\": [", "is not an object"},
        {"[\"One\"]", "is not an object"},
        {R"({"Names": [1, 2]})", "is not an object"},
        {R"({"Names": []})", "holds no names"},
        {R"({"Other": ["One"]})", "holds no names"},
    };
    for (const Case& c : cases) {
        UseResource(c.text);
        tw.log().Clear();
        EXPECT_EQ(TolviUtilities::GenerateRandomNameJson(), "") << (c.text ? c.text : "no file");
        EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Error, c.error))
            << (c.text ? c.text : "no file");
    }
}

// A 4 × 2 texture: columns 0-1 red, 2-3 blue in the bottom row; the top row green.
engine::Texture2D MakeTexture() {
    engine::Texture2D t(4, 2, Color(0, 1, 0, 1));
    // Alpha differs between the pixels, 0.5 for red, 0 for blue and 1 for green, so that the tests
    // below can tell a plain average from one weighted by alpha.
    for (int x = 0; x < 4; ++x) t.SetPixel(x, 0, x < 2 ? Color(1, 0, 0, 0.5f) : Color(0, 0, 1, 0));
    return t;
}

TEST(PredominantColor, AverageOfTheWholeTextureWithOpaqueAlpha) {
    TestWorld tw;
    engine::Texture2D t = MakeTexture();
    // Of eight pixels two are red, four green and two blue: 0.25, 0.5, 0.25. The blue ones count
    // in full despite alpha 0, and the result's alpha is 1, not the mean 0.625.
    ExpectColor(TolviUtilities::GetPredominantColor(&t), Color(0.25f, 0.5f, 0.25f, 1));
    ExpectColor(TolviUtilities::GetPredominantColor(nullptr), Color(0, 0, 0, 1));
}

TEST(PredominantColor, SpriteRectangleIsRoundedToWholePixels) {
    TestWorld tw;
    engine::Texture2D t = MakeTexture();
    struct Case {
        engine::Rect rect;
        Color expected;
    };
    const Case cases[] = {
        {{0, 0, 2, 1}, Color(1, 0, 0, 1)},
        {{2, 0, 2, 1}, Color(0, 0, 1, 1)},
        {{1, 0, 2, 1}, Color(0.5f, 0, 0.5f, 1)},
        // Width 2.5 rounds to the even 2; the centre 1.75 less 1 rounds to column 1.
        {{0.5f, 0, 2.5f, 1}, Color(0.5f, 0, 0.5f, 1)},
        // Width 1.5 rounds to 2; the centre 0.75 less 1 rounds to column 0 (-0.25 → 0).
        {{0, 0, 1.5f, 1}, Color(1, 0, 0, 1)},
        {{0, 0, 4, 2}, Color(0.25f, 0.5f, 0.25f, 1)},
        // The centre's y 1.1 rounds to row 1 (the top row).
        {{0, 0.6f, 1, 1}, Color(0, 1, 0, 1)},
    };
    for (const Case& c : cases) {
        auto sprite = engine::Sprite::Create(&t, c.rect);
        std::ostringstream what;
        what << c.rect;
        ExpectColor(TolviUtilities::GetPredominantColorFormSprite(sprite.get()), c.expected,
                    what.str());
    }
    ExpectColor(TolviUtilities::GetPredominantColorFormSprite(nullptr), Color(0, 0, 0, 1));
    t.isReadable = false;
    // The same rectangle gave red above, so black here shows that the pixels weren't used.
    auto sprite = engine::Sprite::Create(&t, {0, 0, 2, 1});
    ExpectColor(TolviUtilities::GetPredominantColorFormSprite(sprite.get()), Color(0, 0, 0, 1));
    EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Error, "not readable"));
}

TEST(MaterialBlock, OneSharedBlockKeepsEarlierValuesUntilCleared) {
    TestWorld tw;
    // The block is shared beyond a single test, so values left by earlier code must go first.
    TolviUtilities::ClearMaterialPropertyBlock();
    auto* first = tw.world().CreateGameObject("First")->AddComponent<engine::MeshRenderer>();
    auto* second = tw.world().CreateGameObject("Second")->AddComponent<engine::MeshRenderer>();
    engine::Texture2D tex(1, 1);

    TolviUtilities::ChangeMaterialColor(first, Color(1, 0, 0, 1), "_Color");
    ExpectColor(first->propertyBlock().GetColor("_Color"), Color(1, 0, 0, 1));
    TolviUtilities::ChangeMaterialTexture(second, &tex, "_MainTex");
    EXPECT_EQ(second->propertyBlock().GetTexture("_MainTex"), &tex);
    // The second renderer was given just a texture, but the shared block still held red from the
    // call before, and the whole block is applied.
    ExpectColor(second->propertyBlock().GetColor("_Color"), Color(1, 0, 0, 1));
    EXPECT_FALSE(first->propertyBlock().HasProperty("_MainTex")) << "applied blocks are copies";

    TolviUtilities::ClearMaterialPropertyBlock();
    TolviUtilities::ChangeMaterialColorAndTexture(first, Color(0, 1, 0, 1), &tex, "_Tint",
                                                  "_Detail");
    // Applying a block replaces the renderer's former one: _Color, set on it earlier, is gone
    // because the cleared block no longer had it.
    EXPECT_FALSE(first->propertyBlock().HasProperty("_Color"));
    ExpectColor(first->propertyBlock().GetColor("_Tint"), Color(0, 1, 0, 1));
    EXPECT_EQ(first->propertyBlock().GetTexture("_Detail"), &tex);
    // The block still points at `tex`, a local of this test, so it has to be emptied before that
    // goes out of scope.
    TolviUtilities::ClearMaterialPropertyBlock();
    EXPECT_TRUE(TolviUtilities::PropertyBlock().isEmpty());
}

class CurveTest : public ::testing::Test {
  protected:
    TestWorld tw;
    engine::LineRenderer* line =
        tw.world().CreateGameObject("Line")->AddComponent<engine::LineRenderer>();
    engine::GameObject* points = tw.world().CreateGameObject("Points");

    void AddPoint(Vector3 p) {
        tw.world().CreateGameObject("P", &points->transform())->transform().SetPosition(p);
    }
};

TEST_F(CurveTest, QuadraticBezierSampledFromZeroToOne) {
    // The parent stands at z = 10 while the curve is expected at z = 0, so the parent's own
    // position must not enter the result.
    points->transform().SetPosition({0, 0, 10});
    AddPoint({0, 0, 0});
    AddPoint({2, 4, 0});
    AddPoint({4, 0, 0});
    AddPoint({100, 100, 100});  // only the first three count

    // Two steps give t = 0, 0.5 and 1, hence three points. At 0.5 the weights are 0.25, 0.5 and
    // 0.25: x = 0.5 * 2 + 0.25 * 4 = 2 and y = 0.5 * 4 = 2.
    TolviUtilities::Curve(line, 2, &points->transform());
    ASSERT_EQ(line->positionCount(), 3);
    EXPECT_EQ(line->GetPosition(0), (Vector3{0, 0, 0}));
    EXPECT_EQ(line->GetPosition(1), (Vector3{2, 2, 0}));
    EXPECT_EQ(line->GetPosition(2), (Vector3{4, 0, 0}));

    TolviUtilities::Curve(line, 4, &points->transform());
    ASSERT_EQ(line->positionCount(), 5);
    const Vector3 quarter = line->GetPosition(1);
    EXPECT_FLOAT_EQ(quarter.x, 1);
    EXPECT_FLOAT_EQ(quarter.y, 1.5f);

    TolviUtilities::Curve(line, std::numeric_limits<float>::infinity(), &points->transform());
    EXPECT_EQ(line->positionCount(), 1) << "a step that cannot move t ends after one point";
}

TEST_F(CurveTest, MissingInputsLeaveTheLineAlone) {
    AddPoint({0, 0, 0});
    AddPoint({1, 0, 0});
    line->SetPositions({{9, 9, 9}});
    TolviUtilities::Curve(line, 2, &points->transform());  // two children only
    AddPoint({2, 0, 0});
    // NaN needs its own row because a test such as `<= 0` is false for it.
    for (float bad : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()})
        TolviUtilities::Curve(line, bad, &points->transform());
    TolviUtilities::Curve(line, 2, nullptr);
    TolviUtilities::Curve(nullptr, 2, &points->transform());
    ASSERT_EQ(line->positionCount(), 1);
    EXPECT_EQ(line->GetPosition(0), (Vector3{9, 9, 9}));
    // One error for the two children, three for the bad step counts and one for each null
    // argument: 1 + 3 + 2 = 6.
    EXPECT_EQ(tw.log().Count(LogType::Error), 6u);
}

TEST(SimpleColorChanger, ListsAppliedByIndexWithLastValuesCarriedOver) {
    TestWorld tw;
    engine::Texture2D tex(1, 1);
    auto* go = tw.world().CreateGameObject("Car");
    engine::MeshRenderer* r0;
    engine::MeshRenderer* r2;
    SimpleColorChanger* changer;
    {
        engine::WorldBatch batch(tw.world());  // fields are set before Awake runs
        r0 = tw.world()
                 .CreateGameObject("Body", &go->transform())
                 ->AddComponent<engine::MeshRenderer>();
        r2 = tw.world()
                 .CreateGameObject("Door", &go->transform())
                 ->AddComponent<engine::MeshRenderer>();
        changer = go->AddComponent<SimpleColorChanger>();
        // The null renderer at index 1 is skipped, yet the values listed at index 1 still go into
        // the changer's block; that is how `tex` reaches r2, for which the texture list has no
        // entry.
        changer->rend = {r0, nullptr, r2};
        changer->color = {Color(1, 0, 0, 1)};
        changer->metallic = {0.1f, 0.2f, 0.3f};
        changer->texture = {nullptr, &tex};
    }
    ASSERT_NE(changer->propertyBlock, nullptr);
    ExpectColor(r0->propertyBlock().GetColor("_Color"), Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(r0->propertyBlock().GetFloat("_Metallic"), 0.1f);
    // An empty list sets nothing, so the property is absent rather than zero.
    EXPECT_FALSE(r0->propertyBlock().HasProperty("_Emission"));
    ExpectColor(r2->propertyBlock().GetColor("_Color"), Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(r2->propertyBlock().GetFloat("_Metallic"), 0.3f);
    EXPECT_EQ(r2->propertyBlock().GetTexture("_MainTex"), &tex) << "set at index 1, carried over";

    changer->emission = {Color(0, 0, 1, 1)};
    changer->smoothness = {0.9f};
    // Validation applies the lists again. Both new lists have one entry, at index 0, and it
    // carries over to r2 at index 2.
    tw.world().SendValidate(*changer);
    ExpectColor(r2->propertyBlock().GetColor("_Emission"), Color(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(r2->propertyBlock().GetFloat("_Smoothness"), 0.9f);
}

TEST(SimpleColorChanger, NoRenderersStillMakesTheBlock) {
    TestWorld tw;
    auto* changer = tw.world().CreateGameObject("Empty")->AddComponent<SimpleColorChanger>();
    EXPECT_NE(changer->propertyBlock, nullptr);
    // The copy must own a separate block, or changing one object's values would alter the other's.
    auto* copy = tw.world().Instantiate(changer->gameObject());
    EXPECT_NE(copy->GetComponent<SimpleColorChanger>()->propertyBlock.get(),
              changer->propertyBlock.get());
}

// Coroutines need a behaviour to run on; this one has nothing else to do.
struct Host : engine::Behaviour {};

class RagdollTest : public ::testing::Test {
  protected:
    TestWorld tw;
    Host* host = tw.world().CreateGameObject("Host")->AddComponent<Host>();
    engine::GameObject* body = tw.world().CreateGameObject("Body");
    engine::GameObject* mesh = tw.world().CreateGameObject("Mesh", &body->transform());
    engine::GameObject* ragdoll = tw.world().CreateGameObject("Ragdoll");
    engine::Animator* animator = body->AddComponent<engine::Animator>();
    engine::Animator* ragdollAnimator = nullptr;

    void SetUp() override {
        animator->states = {State("Run", 2, 30)};
        ragdoll->SetActive(false);
        ragdollAnimator = ragdoll->AddComponent<engine::Animator>();
        // "Idle" stands first so that an animator left in its first state could not pass for one
        // that took over "Run".
        ragdollAnimator->states = {State("Idle", 1, 30), State("Run", 2, 30)};
        ragdollAnimator->SetEnabled(false);
    }
    static engine::AnimatorState State(const char* name, float duration, float frameRate) {
        engine::AnimatorState s;
        s.name = name;
        s.duration = duration;
        s.frameRate = frameRate;
        return s;
    }
};

TEST_F(RagdollTest, HandsThePlayingStateOverAndLetsGoAFrameLater) {
    // The coroutine runs up to its first wait inside StartCoroutine, so the checks that follow
    // hold before any frame has passed.
    host->StartCoroutine(TolviUtilities::Ragdoll(ragdoll, ragdollAnimator, animator, mesh));
    EXPECT_TRUE(ragdoll->activeSelf());
    EXPECT_TRUE(ragdollAnimator->enabled());
    EXPECT_FALSE(mesh->activeSelf());
    EXPECT_EQ(ragdollAnimator->currentStateName(), "Run");
    // Weight 1 x (2 s x 30 frames/s) = 60 frames, played at 60 / 2.
    EXPECT_FLOAT_EQ(ragdollAnimator->normalizedTime(), 30);

    tw.Step();
    EXPECT_FALSE(ragdollAnimator->enabled());
    EXPECT_TRUE(ragdoll->activeSelf());
}

TEST_F(RagdollTest, ClipOfNoLengthStartsFromTheBeginning) {
    animator->states = {State("Run", 0, 30)};
    animator->Rebuild();
    host->StartCoroutine(TolviUtilities::Ragdoll(ragdoll, ragdollAnimator, animator, mesh));
    EXPECT_EQ(ragdollAnimator->currentStateName(), "Run");
    // With a length of 0 the calculation would be 0 frames / 0 s, which is NaN; the start time has
    // to be 0 instead.
    EXPECT_EQ(ragdollAnimator->normalizedTime(), 0);
}

TEST_F(RagdollTest, MissingPartsChangeNothing) {
    host->StartCoroutine(TolviUtilities::Ragdoll(ragdoll, nullptr, animator, mesh));
    // Here the mesh alone is missing, and the ragdoll must still be inactive afterwards, so the
    // arguments have to be checked before the first change is made.
    host->StartCoroutine(TolviUtilities::Ragdoll(ragdoll, ragdollAnimator, animator, nullptr));
    EXPECT_FALSE(ragdoll->activeSelf());
    EXPECT_TRUE(mesh->activeSelf());
    EXPECT_EQ(tw.log().Count(LogType::Error), 2u);
}

using MouseOverUI = engine::testing::UiTest;

TEST_F(MouseOverUI, TrueOnlyOverAGraphicThatTakesTaps) {
    MakeImage("Bar", root(), {0, -800}, {1080, 200});
    struct Case {
        Vector2 pointer;
        bool expected;
    };
    for (const Case& c : {Case{{540, 100}, true}, Case{{540, 1500}, false}}) {
        // Input set on next() takes effect with the following Step, so the question has to wait
        // until after it. y = 100 falls on the bar and y = 1500 on empty space.
        tw.next().pointer = c.pointer;
        tw.Step();
        EXPECT_EQ(TolviUtilities::MouseOverUI(), c.expected) << c.pointer.y;
    }
}

TEST(MouseOverUINoEvents, FalseWithoutAnEventSystem) {
    TestWorld tw;
    // A bare TestWorld has no event system to ask, and the answer must still be false, not a
    // failure.
    EXPECT_FALSE(TolviUtilities::MouseOverUI());
}

}  // namespace

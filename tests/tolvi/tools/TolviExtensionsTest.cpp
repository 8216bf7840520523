// TolviExtensions: the seeded shuffle on every kind of container, name checks, character
// removal, clamps, random vectors, directions and tolerant comparisons.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "tolvi/tools/TolviExtensions.h"
#include "tolvi/tools/TolviUtilities.h"

namespace {

using com::Tolvi::Tools::TolviExtensions;
using com::Tolvi::Tools::TolviUtilities;
using engine::Quaternion;
using engine::Random;
using engine::Vector2;
using engine::Vector3;

// The permutation the shuffle must give after InitState(seed): draws k for n = size .. 2, each
// followed by a swap of elements n-1 and k.
template <class T>
std::vector<T> ExpectedShuffle(std::vector<T> v, std::uint64_t seed) {
    // The seed restarts the shared source, so a caller must seed it again with the same value
    // before running the real shuffle on its own copy.
    Random::InitState(seed);
    for (int n = static_cast<int>(v.size()); n > 1;) {
        // k is drawn before n drops, so it may equal the last index and leave that element in
        // place. For seven elements the ranges are 0..6, 0..5, down to 0..1: six draws.
        const int k = Random::Range(0, n);
        --n;
        std::swap(v[n], v[k]);
    }
    return v;
}

TEST(Shuffle, DrawsFromTheLastElementDownOnEveryContainer) {
    const std::vector<int> values = {10, 11, 12, 13, 14, 15, 16};
    for (std::uint64_t seed : {1u, 7u, 12345u}) {
        const auto want = ExpectedShuffle(values, seed);

        auto list = values;
        Random::InitState(seed);
        TolviExtensions::Shuffle(list);
        EXPECT_EQ(list, want) << "list, seed " << seed;

        std::array<int, 7> array{};
        std::copy(values.begin(), values.end(), array.begin());
        Random::InitState(seed);
        TolviUtilities::Shuffle(array);
        EXPECT_TRUE(std::equal(array.begin(), array.end(), want.begin())) << "array, " << seed;

        int raw[7];
        std::copy(values.begin(), values.end(), raw);
        Random::InitState(seed);
        TolviExtensions::Shuffle(std::span<int>(raw));
        EXPECT_TRUE(std::equal(std::begin(raw), std::end(raw), want.begin())) << "span, " << seed;
    }

    std::vector<std::string> names = {"a", "b", "c", "d"};
    const auto wantNames = ExpectedShuffle(names, 99);
    Random::InitState(99);
    TolviUtilities::Shuffle(names);
    EXPECT_EQ(names, wantNames);
}

// GCC 12 at -O3 peels the shuffle loop for this one-element vector and warns about swaps on
// a path that never runs (its loop needs two elements); the code is sound.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif
TEST(Shuffle, OneOrNoElementsAreLeftAloneWithoutADraw) {
    Random::InitState(5);
    const std::uint32_t next = Random::NextUInt();
    std::vector<int> empty;
    std::vector<std::string> one = {"only"};
    Random::InitState(5);
    TolviExtensions::Shuffle(empty);
    TolviUtilities::Shuffle(one);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(one, std::vector<std::string>{"only"});
    EXPECT_EQ(Random::NextUInt(), next) << "the shared source must not have moved";
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

TEST(Shuffle, ReachesEveryPermutationOfThreeAboutEquallyOften) {
    // Seeded once, outside the loop: seeding on each run would repeat a single permutation 6000
    // times.
    Random::InitState(2024);
    std::map<std::vector<int>, int> seen;
    const int runs = 6000;
    for (int i = 0; i < runs; ++i) {
        std::vector<int> v = {0, 1, 2};
        TolviExtensions::Shuffle(v);
        ++seen[v];
    }
    // The loop below visits just the permutations that occurred, so this check of 3! = 6 is what
    // catches one that never came up.
    ASSERT_EQ(seen.size(), 6u);
    // Each permutation is expected 6000 / 6 = 1000 times. The standard deviation is about 29, so a
    // band of 150 leaves roughly five of them either way.
    for (auto& [perm, count] : seen)
        EXPECT_NEAR(count, runs / 6, 150) << perm[0] << perm[1] << perm[2];
}

TEST(VerifyName, LengthSpacesAndInvalidCharacters) {
    struct Case {
        const char* name;
        short min, max;
        std::vector<char> invalid;
        bool expected;
    };
    // The minimum is inclusive and the maximum exclusive: "abc" passes with min 3, "abcd" passes
    // with max 5 and "abcde" does not. An empty name fails even with min 0, and a space is refused
    // at either end but accepted inside.
    const Case cases[] = {
        {"Bob", 1, 10, {}, true},
        {"", 0, 10, {}, false},
        {" Bob", 1, 10, {}, false},
        {"Bob ", 1, 10, {}, false},
        {"Bo b", 1, 10, {}, true},
        {"abcde", 1, 5, {}, false},  // exactly maxLength
        {"abcd", 1, 5, {}, true},
        {"ab", 3, 10, {}, false},
        {"abc", 3, 10, {}, true},
        {"Zo\xC3\xAB", 1, 4, {}, true},  // three characters in four bytes
        {"Bo$b", 1, 10, {'$', '#'}, false},
        {"Bob#", 1, 10, {'$', '#'}, false},
        {"Bob", 1, 10, {'$', '#'}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TolviExtensions::VerifyName(c.name, c.min, c.max, c.invalid), c.expected)
            << '"' << c.name << "\" " << c.min << ".." << c.max;
}

TEST(ReplaceChars, RemovesEveryListedCharacter) {
    struct Case {
        const char* text;
        const char* removed;
        const char* expected;
    };
    // The second column is a set of characters, not a substring: cutting "an" out of "banana" as a
    // substring would leave "ba". Literals are split before a final "e" because a hex escape would
    // otherwise take that letter in as a digit.
    const Case cases[] = {
        {"banana", "an", "b"},
        {"", "abc", ""},
        {"hello", "", "hello"},
        {"a-b_c", "-_", "abc"},
        {"cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
         "e",
         "\xC3\xA8 ",
         "crmebr\xC3\xBBl\xC3\xA9"
         "e"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TolviExtensions::ReplaceChars(c.text, c.removed), c.expected) << c.text;
        const std::string removed = c.removed;
        const std::vector<char> bytes(removed.begin(), removed.end());
        // Plain char may be signed, in which case bytes from 0x80 up are negative and a direct
        // comparison would miss them.
        const bool multiByte = std::any_of(bytes.begin(), bytes.end(), [](char ch) {
            return static_cast<unsigned char>(ch) >= 0x80;
        });
        // The byte overload can't be given a two-byte character as one entry, so rows that remove
        // one go through the string overload alone.
        if (!multiByte) {
            EXPECT_EQ(TolviExtensions::ReplaceChars(c.text, bytes), c.expected) << c.text;
        }
    }
    // A byte list never splits a multi-byte character.
    EXPECT_EQ(TolviExtensions::ReplaceChars("na\xC3\xAFve", std::vector<char>{'\xC3', 'v'}),
              "na\xC3\xAF"
              "e");
}

TEST(Clamps, OnlySelectedComponentsAreClamped) {
    // The second argument is a mask in which a non-zero component selects: x goes from -5 to 0,
    // while y is left at 5 although it is above the maximum.
    EXPECT_EQ(TolviExtensions::VectorClamp(Vector3{-5, 5, 0.5f}, Vector3{1, 0, 1}, 0, 1),
              (Vector3{0, 5, 0.5f}));
    EXPECT_EQ(TolviExtensions::VectorClamp(Vector2{-5, 5}, Vector2{0, 2}, 0, 1), (Vector2{-5, 1}));
    Vector3 v3{3, -3, 3};
    TolviExtensions::ClampVector(v3, Vector3{1, 1, 0}, -1, 1);
    EXPECT_EQ(v3, (Vector3{1, -1, 3}));
    Vector2 v2{3, -3};
    TolviExtensions::ClampVector(v2, Vector2{0, 1}, -1, 1);
    EXPECT_EQ(v2, (Vector2{3, -1}));

    // The four components are clamped separately and the result isn't normalised again: x 2
    // becomes 1, y -2 becomes 0, w 3 becomes 1.
    const Quaternion q =
        TolviExtensions::QuaterinonClamp(Quaternion{2, -2, 0.5f, 3}, Quaternion{1, 1, 0, 1}, 0, 1);
    EXPECT_EQ(q.x, 1);
    EXPECT_EQ(q.y, 0);
    EXPECT_EQ(q.z, 0.5f);
    EXPECT_EQ(q.w, 1);
}

TEST(Clamps, EqualClampTakesABoundWhenTheValueEqualsIt) {
    // The two differ only when min > max: a value equal to min stays at min.
    EXPECT_EQ(TolviExtensions::VectorEqualClamp(Vector2{5, 0}, Vector2{1, 1}, 5, 1),
              (Vector2{5, 5}));
    // With min 5 and max 1, the plain clamp finds 5 not below min but above max and returns 1; 0
    // is below min and becomes 5.
    EXPECT_EQ(TolviExtensions::VectorClamp(Vector2{5, 0}, Vector2{1, 1}, 5, 1), (Vector2{1, 5}));
    EXPECT_EQ(TolviExtensions::VectorEqualClamp(Vector2{-2, 0.25f}, Vector2{1, 1}, 0, 1),
              (Vector2{0, 0.25f}));
}

TEST(RandomVectors, SelectedComponentsAreDrawnXThenYThenZ) {
    Random::InitState(3);
    // z takes the second draw because the unselected y draws nothing. Separate statements fix the
    // order, which function arguments would not.
    const float x = Random::Range(-2.0f, 2.0f);
    const float z = Random::Range(-2.0f, 2.0f);

    Random::InitState(3);
    // A negative mask component selects too. The unselected y keeps its 9 here, while
    // GenerateRandomVector below puts 0 there.
    EXPECT_EQ(TolviExtensions::RandomizeVector(Vector3{9, 9, 9}, Vector3{1, 0, -1}, -2, 2),
              (Vector3{x, 9, z}));
    Random::InitState(3);
    EXPECT_EQ(TolviUtilities::GenerateRandomVector(Vector3{1, 0, -1}, -2, 2), (Vector3{x, 0, z}));
}

TEST(Directions, DifferenceNormalisedUnlessTooShort) {
    EXPECT_EQ(TolviExtensions::Direction(Vector3{3, 4, 5}, Vector3{1, 1, 1}), (Vector3{2, 3, 4}));
    EXPECT_EQ(TolviExtensions::Direction(Vector2{3, 4}, Vector2{1, 1}), (Vector2{2, 3}));
    const Vector3 n = TolviExtensions::NormalizedDirection(Vector3{3, 4, 0}, Vector3::zero());
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.y, 0.8f);
    const Vector2 n2 = TolviExtensions::NormalizedDirection(Vector2{0, -2}, Vector2::zero());
    EXPECT_EQ(n2, (Vector2{0, -1}));

    // Near 1 floats are about 1.2e-7 apart, so the two vectors do differ, and the zero result
    // comes from the length of 5e-6 being too short to normalise.
    const Vector3 close =
        TolviExtensions::NormalizedDirection(Vector3{1, 1, 1}, Vector3{1 + 5e-6f, 1, 1});
    EXPECT_EQ(close, Vector3::zero());
    EXPECT_EQ(TolviExtensions::NormalizedDirection(Vector2{1, 1}, Vector2{1, 1 + 5e-6f}),
              Vector2::zero());

    Vector3 a{5, 5, 5};
    TolviExtensions::GetDirection(a, Vector3{1, 2, 3});
    EXPECT_EQ(a, (Vector3{4, 3, 2}));
    Vector2 b{0, 5};
    TolviExtensions::GetNormalizedDirection(b, Vector2{0, 1});
    EXPECT_EQ(b, (Vector2{0, 1}));
}

TEST(Comparisons, ToleranceAndIgnoredHeight) {
    struct Case {
        Vector3 a, b;
        float tolerance;
        bool expected3d, expected2d;  // the 2D form compares x and y only
    };
    // The tolerance is inclusive, as a difference of 0.5 passes with 0.5. In the third row y is
    // off by 0.6, so both forms fail; in the last row it is z, which the 2D form doesn't see.
    const Case cases[] = {
        {{1, 2, 3}, {1, 2, 3}, 0, true, true},
        {{1, 2, 3}, {1.5f, 2, 3}, 0.5f, true, true},
        {{1, 2, 3}, {1, 2.6f, 3}, 0.5f, false, false},
        {{1, 2, 3}, {1, 2, 2.4f}, 0.5f, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TolviExtensions::VectorsEqual(c.a, c.b, c.tolerance), c.expected3d);
        EXPECT_EQ(TolviExtensions::VectorsEqual(static_cast<Vector2>(c.a),
                                                static_cast<Vector2>(c.b), c.tolerance),
                  c.expected2d);
    }
    EXPECT_TRUE(TolviExtensions::VectorsEqualIgnoreY(Vector3{1, 2, 3}, Vector3{1, 50, 3}));
    EXPECT_FALSE(TolviExtensions::VectorsEqualIgnoreY(Vector3{1, 2, 3}, Vector3{1, 2, 3.0001f}));
}

}  // namespace

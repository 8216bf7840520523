// The quick sorts of every element type and container against std::sort: fixed edge cases,
// many seeded random inputs full of duplicates, sub-ranges, tolerances and NaNs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "tolvi/tools/SortMethods.h"

namespace {

using com::Tolvi::Tools::IQuickSortCompatible;
using com::Tolvi::Tools::SortMethods;

// Runs the sorts of SortMethods over ints, floats, doubles and objects, and compares the outcome
// with std::sort or with the order that a tolerance allows. SortWith puts one int input through
// any of eight variants and turns the result back into ints, so a single expected vector from
// Expected serves them all. The partition step is tested separately, since the sorts rest on the
// pivot reaching its final place. Further tests cover tolerances, NaNs and infinities, and long
// inputs that are slow for a first-element pivot. Keyed is the smallest sortable object: it is
// ordered by its key.
struct Keyed : IQuickSortCompatible {
    int key = 0;
    explicit Keyed(int k) : key(k) {}
    int GetValue() const override { return key; }
};

enum class Variant {
    IntList,
    IntArray,
    FloatList,
    FloatArray,
    DoubleList,
    DoubleArray,
    ObjectList,
    ObjectArray
};
// Kept by hand next to the enum: a new enumerator that is missing here would be left out of the
// tests that loop over the variants.
const Variant kVariants[] = {Variant::IntList,    Variant::IntArray,   Variant::FloatList,
                             Variant::FloatArray, Variant::DoubleList, Variant::DoubleArray,
                             Variant::ObjectList, Variant::ObjectArray};

const char* Name(Variant v) {
    switch (v) {
        case Variant::IntList:
            return "int list";
        case Variant::IntArray:
            return "int array";
        case Variant::FloatList:
            return "float list";
        case Variant::FloatArray:
            return "float array";
        case Variant::DoubleList:
            return "double list";
        case Variant::DoubleArray:
            return "double array";
        case Variant::ObjectList:
            return "object list";
        case Variant::ObjectArray:
            return "object array";
    }
    return "?";
}

template <class T>
std::vector<int> Keys(const std::vector<T>& v) {
    // Converts each value back to int. This loses nothing as long as the element type holds the
    // integer inputs exactly; the largest int, for example, becomes 2147483648 as a float and no
    // longer fits an int.
    return std::vector<int>(v.begin(), v.end());
}

// Sorts `input[left..right]` with one variant (exact comparison: tolerance 0) and returns the
// resulting values. The object variants also check that the same objects come back.
std::vector<int> SortWith(Variant variant, const std::vector<int>& input, int left, int right) {
    const int n = static_cast<int>(input.size());
    switch (variant) {
        case Variant::IntList: {
            auto v = input;
            SortMethods::Quick_Sort(v, left, right);
            return v;
        }
        case Variant::IntArray: {
            // Holds exactly n elements, so the array overload has no spare room behind the end.
            // For an empty input n is 0, which is still a valid allocation, and the copy does
            // nothing.
            auto a = std::make_unique<int[]>(n);
            std::copy(input.begin(), input.end(), a.get());
            SortMethods::Quick_Sort(std::span<int>(a.get(), n), left, right);
            return std::vector<int>(a.get(), a.get() + n);
        }
        case Variant::FloatList: {
            std::vector<float> v(input.begin(), input.end());
            SortMethods::Quick_Sort32(v, left, right, 0.0f);
            return Keys(v);
        }
        case Variant::FloatArray: {
            auto a = std::make_unique<float[]>(n);
            std::copy(input.begin(), input.end(), a.get());
            SortMethods::Quick_Sort32(std::span<float>(a.get(), n), left, right, 0.0f);
            return std::vector<int>(a.get(), a.get() + n);
        }
        case Variant::DoubleList: {
            std::vector<double> v(input.begin(), input.end());
            SortMethods::Quick_Sort64(v, left, right, 0.0);
            return Keys(v);
        }
        case Variant::DoubleArray: {
            auto a = std::make_unique<double[]>(n);
            std::copy(input.begin(), input.end(), a.get());
            SortMethods::Quick_Sort64(std::span<double>(a.get(), n), left, right, 0.0);
            return std::vector<int>(a.get(), a.get() + n);
        }
        case Variant::ObjectList:
        case Variant::ObjectArray: {
            // Keeps the objects alive while the sort rearranges the raw pointers in ptrs, which
            // own nothing.
            std::vector<std::unique_ptr<Keyed>> owned;
            std::vector<IQuickSortCompatible*> ptrs;
            for (int k : input) {
                owned.push_back(std::make_unique<Keyed>(k));
                ptrs.push_back(owned.back().get());
            }
            // Saved before the sort. Both pointer lists are later ordered by address and compared,
            // which reveals an object that was lost or stored twice; the values alone would hide
            // this when keys are equal.
            auto before = ptrs;
            if (variant == Variant::ObjectList) {
                SortMethods::Quick_Sort(ptrs, left, right);
            } else {
                auto a = std::make_unique<IQuickSortCompatible*[]>(n);
                std::copy(ptrs.begin(), ptrs.end(), a.get());
                SortMethods::Quick_Sort(std::span<IQuickSortCompatible*>(a.get(), n), left, right);
                ptrs.assign(a.get(), a.get() + n);
            }
            auto after = ptrs;
            std::sort(before.begin(), before.end());
            std::sort(after.begin(), after.end());
            EXPECT_EQ(before, after) << "the same objects, each once";
            std::vector<int> out;
            for (auto* p : ptrs) out.push_back(p->GetValue());
            return out;
        }
    }
    return {};
}

// What a correct sort of the inclusive range leaves: the range ascending, the rest untouched.
std::vector<int> Expected(std::vector<int> v, int left, int right) {
    // Cuts the range to the container first, so -4..50 on three elements becomes 0..2. For an
    // empty vector right becomes -1, and nothing is sorted.
    left = std::max(left, 0);
    right = std::min(right, static_cast<int>(v.size()) - 1);
    // The range includes right while std::sort excludes its end, hence the + 1. A range of one
    // element, or one with left past right, leaves the values as they were.
    if (left < right) std::sort(v.begin() + left, v.begin() + right + 1);
    return v;
}

TEST(SortMethods, FixedCasesComeOutAscendingInEveryVariant) {
    struct Case {
        std::vector<int> values;
        int left, right;
    };
    // Both bounds are inclusive. Sorting 2..4 of {9, 8, 7, 6, 5, 4, 3} touches 7, 6, 5 alone and
    // gives {9, 8, 5, 6, 7, 4, 3}.
    const std::vector<Case> cases = {
        {{5, 9, 1, 5}, 0, 3},
        {{1, 2, 3, 4, 5, 6}, 0, 5},
        {{6, 5, 4, 3, 2, 1}, 0, 5},
        {{7, 7, 7, 7, 7, 7, 7}, 0, 6},
        {{2, 1}, 0, 1},
        {{1, 2}, 0, 1},
        {{-3, 8, -3, 8, 0, -3}, 0, 5},
        {{9, 8, 7, 6, 5, 4, 3}, 2, 4},  // a sub-range of a longer container
        {{4, 3, 2, 1}, 2, 2},           // one element
        {{4, 3, 2, 1}, 3, 1},           // left past right
        {{}, 0, -1},                    // empty
        {{3, 1, 2}, -4, 50},            // reaching past both ends: cut to the container
        {{std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0}, 0, 2},
    };
    for (const auto& c : cases) {
        for (Variant v : kVariants) {
            // Recognises the case with the extreme integers by its size and first value. The int
            // and object variants still run it, and there it also shows that values are compared
            // and not subtracted, since max - min overflows an int.
            if (c.values.size() == 3 && c.values[0] == std::numeric_limits<int>::max() &&
                v != Variant::IntList && v != Variant::IntArray && v != Variant::ObjectList &&
                v != Variant::ObjectArray)
                continue;  // the extreme integers are not exact in single precision
            EXPECT_EQ(SortWith(v, c.values, c.left, c.right), Expected(c.values, c.left, c.right))
                << Name(v) << " range " << c.left << ".." << c.right;
        }
    }
}

TEST(SortMethods, RandomInputsFullOfDuplicatesMatchStdSort) {
    // The fixed seed makes every run draw the same inputs from the engine, and the round number in
    // the failure message leads back to the one that failed.
    std::mt19937 rng(20240611);
    for (int round = 0; round < 400; ++round) {
        const int n = std::uniform_int_distribution<int>(0, 150)(rng);
        // Few distinct values, so most elements have equals.
        const int distinct = std::uniform_int_distribution<int>(1, std::max(1, n / 4))(rng);
        // For n = 40, distinct is at most 10, so the values lie within -10..10 and 40 elements
        // share no more than 21 different values.
        std::uniform_int_distribution<int> value(-distinct, distinct);
        std::vector<int> input(n);
        for (int& x : input) x = value(rng);

        int left = 0, right = n - 1;
        if (n > 0 && round % 3 != 0) {  // two thirds of the rounds sort a sub-range
            // The two bounds are drawn independently, so left may be past right; Expected then
            // leaves the input unchanged, and so must the sort.
            left = std::uniform_int_distribution<int>(0, n - 1)(rng);
            right = std::uniform_int_distribution<int>(0, n - 1)(rng);
        }
        const auto expected = Expected(input, left, right);
        for (Variant v : kVariants)
            ASSERT_EQ(SortWith(v, input, left, right), expected)
                << Name(v) << " round " << round << " n " << n << " range " << left << ".."
                << right;
    }
}

TEST(SortMethods, PartitionPutsThePivotInItsFinalPlace) {
    std::mt19937 rng(77);
    for (int round = 0; round < 300; ++round) {
        const int n = std::uniform_int_distribution<int>(1, 60)(rng);
        // Odd rounds draw from 0..3, so up to 60 elements share four values and many equal the
        // pivot. Even rounds spread over 0..50.
        std::uniform_int_distribution<int> value(0, round % 2 ? 3 : 50);
        std::vector<int> input(n);
        for (int& x : input) x = value(rng);
        const int left = std::uniform_int_distribution<int>(0, n - 1)(rng);
        // Drawn from left upwards, so the range holds at least one element: Partition takes its
        // pivot from the first one.
        const int right = std::uniform_int_distribution<int>(left, n - 1)(rng);

        auto v = input;
        const int p = SortMethods::Partition(v, left, right);
        ASSERT_GE(p, left);
        ASSERT_LE(p, right);
        EXPECT_EQ(v[p], input[left]) << "the first element is the pivot";
        // Elements equal to the pivot may end on either side, which is why both loops accept
        // equality.
        for (int i = left; i < p; ++i) EXPECT_LE(v[i], v[p]) << round << "@" << i;
        for (int i = p + 1; i <= right; ++i) EXPECT_GE(v[i], v[p]) << round << "@" << i;
        for (int i = 0; i < n; ++i)
            if (i < left || i > right) {
                EXPECT_EQ(v[i], input[i]) << "outside the range";
            }
        // The checks above would also hold if values had been overwritten with copies of the
        // pivot. Comparing sorted copies proves that every element is still there as often as
        // before.
        auto a = input, b = v;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b) << "a permutation";
    }
}

// True when no two values that differ by more than `tolerance` are out of ascending order.
template <class Real>
::testing::AssertionResult AscendingWithin(const std::vector<Real>& v, Real tolerance) {
    // Compares every pair, not just neighbours. With tolerance 1, the values 3, 2, 1 differ by no
    // more than 1 from one to the next, yet 3 stands before 1 with a difference of 2 and has to
    // fail.
    for (std::size_t i = 0; i < v.size(); ++i)
        for (std::size_t j = i + 1; j < v.size(); ++j)
            if (v[i] - v[j] > tolerance)
                return ::testing::AssertionFailure()
                       << v[i] << " at " << i << " before " << v[j] << " at " << j;
    return ::testing::AssertionSuccess();
}

template <class Real>
void CheckToleranceSorts(void (*sort)(std::vector<Real>&, int, int, Real),
                         int (*partition)(std::vector<Real>&, int, int, Real)) {
    std::mt19937 rng(4242);
    const Real tolerances[] = {Real(0.01), Real(0.1), Real(0.25), Real(1), Real(100)};
    for (int round = 0; round < 300; ++round) {
        // Cycles through the five tolerances, which gives each of them 60 of the 300 rounds.
        const Real tol = tolerances[round % 5];
        const int n = std::uniform_int_distribution<int>(0, 90)(rng);
        // Clusters of near-equal values, some exact repeats, and a few far-off values.
        std::uniform_int_distribution<int> cluster(0, 6);
        // Two values of one cluster thus differ by about the tolerance at most and count as near.
        // With 0.1, cluster 3 ends near 3.1 and stays clear of cluster 4; with 1 it reaches up to
        // 4 and the clusters run together.
        std::uniform_real_distribution<Real> jitter(0, tol);
        std::vector<Real> input(n);
        for (Real& x : input) {
            x = Real(cluster(rng));
            if (rng() % 2) x += jitter(rng);
        }
        auto v = input;
        sort(v, 0, n - 1, tol);
        EXPECT_TRUE(AscendingWithin(v, tol)) << "round " << round << " tolerance " << tol;
        auto a = input, b = v;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b) << "a permutation, round " << round;

        // An empty input has no first element to act as pivot, so the partition check is skipped.
        if (n == 0) continue;
        auto w = input;
        const int p = partition(w, 0, n - 1, tol);
        ASSERT_GE(p, 0);
        ASSERT_LT(p, n);
        EXPECT_EQ(w[p], input[0]);
        // The two sides are not treated alike: a value up to tol above the pivot may stay on the
        // left, but none below it may be on the right. With pivot 3 and tolerance 0.25, 3.2 may
        // stand before it, while 2.9 must not stand after it.
        for (int i = 0; i < p; ++i) EXPECT_LE(w[i], w[p] + tol) << round << "@" << i;
        for (int i = p + 1; i < n; ++i) EXPECT_GE(w[i], w[p]) << round << "@" << i;
    }

    // Everything within tolerance of everything else: any order, but the sort ends.
    std::vector<Real> close = {Real(1.02), Real(1.0), Real(1.04), Real(1.0), Real(1.01),
                               Real(1.03), Real(1.0), Real(1.04), Real(1.02)};
    // The widest gap is 1.04 - 1.0 = 0.04, below the tolerance of 0.05, so the order check accepts
    // any arrangement and what matters is that the call returns.
    sort(close, 0, static_cast<int>(close.size()) - 1, Real(0.05));
    EXPECT_TRUE(AscendingWithin(close, Real(0.05)));
    EXPECT_EQ(close.size(), 9u);
}

TEST(SortMethods, SinglePrecisionWithToleranceKeepsFarApartValuesInOrder) {
    // Quick_Sort32 is overloaded for vectors and spans; the function-pointer parameter type
    // selects the vector version.
    CheckToleranceSorts<float>(&SortMethods::Quick_Sort32, &SortMethods::Partition32);
}

TEST(SortMethods, DoublePrecisionWithToleranceKeepsFarApartValuesInOrder) {
    CheckToleranceSorts<double>(&SortMethods::Quick_Sort64, &SortMethods::Partition64);
}

TEST(SortMethods, ToleranceVariantsEndOnOddInput) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN pivots, infinities, signed zeros, and tolerances that are negative, NaN or infinite.
    const std::vector<float> input = {nan, 3, -0.0f, inf, 0.0f, nan, -inf, 3, 1, nan, 1};
    const float tolerances[] = {0.0f, -1.0f, nan, inf, 2.0f};
    for (float tol : tolerances) {
        auto v = input;
        SortMethods::Quick_Sort32(v, 0, static_cast<int>(v.size()) - 1, tol);
        const auto firstNan =
            std::find_if(v.begin(), v.end(), [](float x) { return std::isnan(x); });
        EXPECT_EQ(std::count_if(firstNan, v.end(), [](float x) { return std::isnan(x); }), 3)
            << "NaNs gather at the end, tolerance " << tol;
        std::vector<float> numbers(v.begin(), firstNan);
        // This is what proves that the NaNs are last: 11 inputs less 3 NaNs leave 8 numbers, and a
        // number behind the first NaN would make this prefix shorter.
        ASSERT_EQ(numbers.size(), 8u);
        // A negative or NaN tolerance lets nothing count as near: plain ascending order.
        const float spread = tol >= 0.0f ? tol : 0.0f;
        // With an infinite tolerance this cannot fail, as no difference exceeds infinity. The
        // counts and the place of the NaNs are then the real checks.
        EXPECT_TRUE(AscendingWithin(numbers, spread)) << "tolerance " << tol;
        EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 3.0f), 2);
    }

    std::vector<double> d = {2, std::nan(""), 2, 1, std::nan(""), 0};
    SortMethods::Quick_Sort64(d, 0, 5, 0.0);
    // Only the first four values are compared as a vector. NaN is unequal even to itself, so the
    // last two need isnan.
    EXPECT_EQ(std::vector<double>(d.begin(), d.begin() + 4), (std::vector<double>{0, 1, 2, 2}));
    EXPECT_TRUE(std::isnan(d[4]) && std::isnan(d[5]));
}

TEST(SortMethods, LargeAdverseInputsEnd) {
    // Long runs of one value and long descending runs are the slow cases of a first-element
    // pivot; they must still end with the right order.
    std::vector<int> same(20000, 4);
    // If equal elements all went to one side, each partition would settle a single element: about
    // 200 million comparisons for 20000 elements, and recursion just as deep as the input if the
    // long side were recursed into.
    SortMethods::Quick_Sort(same, 0, static_cast<int>(same.size()) - 1);
    EXPECT_TRUE(std::all_of(same.begin(), same.end(), [](int x) { return x == 4; }));

    std::vector<int> descending(4000);
    // Integer division makes short runs of equal values within the descent: 1333, 1333, 1332,
    // 1332, 1332 and so on down to 0.
    for (int i = 0; i < 4000; ++i) descending[i] = (4000 - i) / 3;
    auto expected = descending;
    std::sort(expected.begin(), expected.end());
    SortMethods::Quick_Sort(descending, 0, 3999);
    EXPECT_EQ(descending, expected);
}

}  // namespace

// The flag sets at every width: building from bool arrays, single-flag edits, clamping,
// the one-flag operators, bit arrays and the printed forms.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/EngineTest.h"
#include "tolvi/tools/BitFlag16.h"
#include "tolvi/tools/BitFlag32.h"
#include "tolvi/tools/BitFlag64.h"
#include "tolvi/tools/BitFlag8.h"

namespace {

using com::Tolvi::Tools::BitFlag16;
using com::Tolvi::Tools::BitFlag32;
using com::Tolvi::Tools::BitFlag64;
using com::Tolvi::Tools::BitFlag8;
using engine::LogType;
using engine::testing::LogCapture;

// Each width reads its word through its own getter.
std::uint64_t RawOf(const BitFlag8& f) {
    // The overloads widen each word to 64 bits, so one templated test can compare every width
    // against the same type.
    return f.GetByte();
}
std::uint64_t RawOf(const BitFlag16& f) {
    return f.GetShort();
}
std::uint64_t RawOf(const BitFlag32& f) {
    return f.GetInt();
}
std::uint64_t RawOf(const BitFlag64& f) {
    return f.GetLong();
}

template <class F>
std::uint64_t AllOnes() {
    // Width 64 is handled apart because shifting a 64-bit value by 64 is undefined. For width 8
    // the other branch gives 256 - 1 = 255.
    return F::Width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << F::Width) - 1;
}

template <class F>
class BitFlagTest : public ::testing::Test {
  protected:
    LogCapture log;
};

using Widths = ::testing::Types<BitFlag8, BitFlag16, BitFlag32, BitFlag64>;
TYPED_TEST_SUITE(BitFlagTest, Widths);

TYPED_TEST(BitFlagTest, BuildsFromBoolArraysUpToItsWidth) {
    using F = TypeParam;
    struct Case {
        std::vector<bool> bits;
        std::uint64_t raw;
    };
    // Entry 0 is the lowest bit: {true, false, true} is 1 + 4 = 5, and a single true in the eighth
    // place is 0x80. The last row fills the width exactly, the longest array that is accepted.
    const std::vector<Case> cases = {
        {{}, 0},
        {{true, false, true}, 5},
        {{false, false, false, false, false, false, false, true}, 0x80},
        {std::vector<bool>(F::Width, true), AllOnes<F>()},
    };
    for (const auto& c : cases) {
        F flag(c.bits);
        EXPECT_EQ(RawOf(flag), c.raw) << c.bits.size() << " entries";
    }
    // The this-> is required: the fixture is a template base, whose members are not found by plain
    // name.
    EXPECT_EQ(this->log.Count(LogType::Error), 0u);
    EXPECT_EQ(RawOf(F()), 0u);
}

TYPED_TEST(BitFlagTest, RefusesAWiderArrayWithAnErrorAndStaysClear) {
    using F = TypeParam;
    // One entry too many refuses the whole array. Every entry is true, so cutting it to the width
    // would leave all bits set instead of none.
    F flag(std::vector<bool>(F::Width + 1, true));
    EXPECT_EQ(RawOf(flag), 0u);
    const std::string text = "Tried to initialize an " + std::to_string(F::Width) +
                             " bit BitFlag with a wider bool array";
    // Comparing the complete list also shows that the error is logged exactly once.
    EXPECT_EQ(this->log.Texts(LogType::Error), std::vector<std::string>{text});
}

TYPED_TEST(BitFlagTest, SetResetAndCheckTouchOnlyTheirOwnFlag) {
    using F = TypeParam;
    const std::uint64_t all = AllOnes<F>();
    for (int bit = 0; bit < F::Width; ++bit) {
        const std::uint64_t mask = std::uint64_t{1} << bit;
        F flag;
        // SetBit returns the whole word after the change, and the next line checks that the same
        // word was stored.
        EXPECT_EQ(flag.SetBit(bit), mask) << bit;
        EXPECT_EQ(RawOf(flag), mask) << bit;
        for (int other = 0; other < F::Width; ++other)
            EXPECT_EQ(flag.CheckBit(other), other == bit) << bit << " vs " << other;

        // Clearing starts from a full word, so a ResetBit that touched a neighbouring flag would
        // show up as a second missing bit.
        F full(static_cast<decltype(flag.flagsBytes)>(all));
        EXPECT_EQ(full.ResetBit(bit), all & ~mask) << bit;
        EXPECT_EQ(RawOf(full), all & ~mask) << bit;
        EXPECT_FALSE(full.CheckBit(bit)) << bit;
    }
}

TYPED_TEST(BitFlagTest, ClampsPositionsIntoTheWord) {
    using F = TypeParam;
    const int top = F::Width - 1;
    struct Case {
        int position, bit;
    };
    // Negative positions mean flag 0 and those past the end mean the top flag, so 100 is flag 7 in
    // the 8-bit set and flag 63 in the 64-bit one. INT_MIN and INT_MAX cover the ends of the
    // range.
    const std::vector<Case> cases = {{-1, 0},    {INT_MIN, 0},   {F::Width, top},
                                     {100, top}, {INT_MAX, top}, {top, top}};
    for (const auto& c : cases) {
        F flag;
        flag.SetBit(c.position);
        EXPECT_EQ(RawOf(flag), std::uint64_t{1} << c.bit) << c.position;
        // Reading and clearing clamp just as setting does, so the position used to set a flag also
        // finds it again.
        EXPECT_TRUE(flag.CheckBit(c.position)) << c.position;
        EXPECT_TRUE(flag == c.position) << c.position;
        flag.ResetBit(c.position);
        EXPECT_EQ(RawOf(flag), 0u) << c.position;
    }
}

TYPED_TEST(BitFlagTest, OperatorsWorkOnCopiesAndTestOneFlag) {
    using F = TypeParam;
    const int high = F::Width - 1;
    // Flags 0 and 3 are set, which gives the comparisons below two set flags and a clear one
    // between them.
    const F base(static_cast<decltype(F().flagsBytes)>(0b1001));

    const F plus = base + high;
    EXPECT_EQ(RawOf(plus), 0b1001 | (std::uint64_t{1} << high));
    // For the 8-bit set, adding flag 7 to 0b1001 gives 0x89, and removing flag 0 leaves 0x88. The
    // operand is a flag position, so "- 0" does change the word.
    const F minus = plus - 0;
    EXPECT_EQ(RawOf(minus), 0b1000 | (std::uint64_t{1} << high));
    EXPECT_EQ(RawOf(base), 0b1001u) << "operand unchanged";

    // Comparing with an int asks about one flag and not the whole word, which is why the same set
    // equals both 0 and 3.
    EXPECT_TRUE(base == 0);
    EXPECT_TRUE(base == 3);
    EXPECT_FALSE(base == 1);
    EXPECT_TRUE(base != 1);
    EXPECT_FALSE(base != 3);
}

TYPED_TEST(BitFlagTest, BitArrayListsEveryFlagAndRebuildsTheSameWord) {
    using F = TypeParam;
    const std::uint64_t patterns[] = {0, 1, 0xA5A5A5A5A5A5A5A5ull, ~std::uint64_t{0},
                                      std::uint64_t{1} << (F::Width - 1)};
    for (std::uint64_t p : patterns) {
        // The cast cuts the pattern to the width, so 0xA5A5A5A5A5A5A5A5 becomes 0xA5 in the 8-bit
        // set. The loop below can still compare with the full pattern, as it looks at no bit past
        // the width.
        const F flag(static_cast<decltype(F().flagsBytes)>(p));
        const std::vector<bool> bits = flag.GetBitArray();
        ASSERT_EQ(bits.size(), static_cast<std::size_t>(F::Width));
        for (int i = 0; i < F::Width; ++i)
            EXPECT_EQ(bits[i], ((p >> i) & 1u) != 0) << p << "@" << i;
        EXPECT_EQ(RawOf(F(bits)), RawOf(flag)) << p;
    }
}

TEST(BitFlag8, SetsAndClearsAllBits) {
    BitFlag8 flag;
    flag.SetAllBits();
    EXPECT_EQ(flag.GetByte(), 255);
    // Removes flag 0 from 255, which gives 254; the stored set is left as it was.
    EXPECT_EQ((flag - 0).GetByte(), 254);
    flag.ResetAllBits();
    EXPECT_EQ(flag.GetByte(), 0);
}

TEST(BitFlag64, PositionsPast31AreThemselves) {
    BitFlag64 flag;
    // Position 40 is chosen because 40 modulo 32 is 8: a shift done in 32 bits could land on flag
    // 8, which is checked to be clear below.
    flag.SetBit(40);
    EXPECT_EQ(flag.GetLong(), std::uint64_t{1} << 40);
    EXPECT_TRUE(flag.CheckBit(40));
    EXPECT_FALSE(flag.CheckBit(8));

    BitFlag64 top(std::uint64_t{1} << 63);
    // The same check for the top flag: 63 modulo 32 is 31.
    EXPECT_FALSE(top.CheckBit(31));
    EXPECT_TRUE(top.CheckBit(63));
    // Evaluated from left to right: flag 32 is added, then flag 63 removed, which leaves flag 32
    // alone.
    EXPECT_EQ((top + 32 - 63).GetLong(), std::uint64_t{1} << 32);
}

TEST(BitFlagPrinting, PrintsGroupsOfEightFlags) {
    // Ends in a space, which separates the groups and also stands before a closing brace.
    const std::string zeros = "(0, 0, 0, 0, 0, 0, 0, 0) ";
    struct Case {
        std::string printed, expected;
    };
    // Flags are printed lowest first, the reverse of binary notation: 5 starts with 1, 0, 1. In
    // 0x80000100, flag 8 opens the second group and flag 31 closes the fourth. The 8-bit set is a
    // single group and has no braces.
    const std::vector<Case> cases = {
        {BitFlag8(5).ToString(), "(1, 0, 1, 0, 0, 0, 0, 0)"},
        {BitFlag8(0x81).ToString(), "(1, 0, 0, 0, 0, 0, 0, 1)"},
        {BitFlag16(1).ToString(), "{ (1, 0, 0, 0, 0, 0, 0, 0) (0, 0, 0, 0, 0, 0, 0, 0) }"},
        {BitFlag16(0x8000).ToString(), "{ " + zeros + "(0, 0, 0, 0, 0, 0, 0, 1) }"},
        {BitFlag32(0x80000100u).ToString(),
         "{ " + zeros + "(1, 0, 0, 0, 0, 0, 0, 0) " + zeros + "(0, 0, 0, 0, 0, 0, 0, 1) }"},
        {BitFlag64(std::uint64_t{1} << 40).ToString(), "{ " + zeros + zeros + zeros + zeros +
                                                           zeros + "(1, 0, 0, 0, 0, 0, 0, 0) " +
                                                           zeros + zeros + "}"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.printed, c.expected);

    std::ostringstream os;
    // Streaming has to give the same form as ToString.
    os << BitFlag8(2);
    EXPECT_EQ(os.str(), "(0, 1, 0, 0, 0, 0, 0, 0)");
}

}  // namespace

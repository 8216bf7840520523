// CurrencyManager: the stored amount on a fresh install, the one-sided clamps of Add and
// Substract, writes on every change, and a memory-only set until Save.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/core/PlayerPrefs.h"
#include "tests/support/EngineTest.h"
#include "tolvi/currency/CurrencyManager.h"

namespace {

using com::Tolvi::CurrencyManager;
using engine::PlayerPrefs;
using engine::testing::TestWorld;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(CurrencyManager, FreshInstallReadsZeroAndStoresItAtOnce) {
    TestWorld tw;
    ASSERT_FALSE(PlayerPrefs::HasKey("Money"));
    CurrencyManager money;
    EXPECT_EQ(money.keyName, "Money");
    EXPECT_EQ(money.CurrentCurrency(), 0);
    EXPECT_TRUE(PlayerPrefs::HasKey("Money"));
    // The default of -1 would show through if the key were absent, so this 0 was really stored.
    EXPECT_EQ(PlayerPrefs::GetInt("Money", -1), 0);

    CurrencyManager gems("Gems");
    EXPECT_TRUE(PlayerPrefs::HasKey("Gems"));
}

TEST(CurrencyManager, ChangesClampOnOneSideAndAreStored) {
    enum class Op { Add, Substract };
    struct Case {
        int start;
        Op op;
        std::int32_t quantity;
        int expected;
    };
    // Add caps at 9999 but has no floor: 3 + -10 gives -7. Substract stops at 0 but has no cap:
    // 9999 - -5 gives 10004. Results past 32 bits must not wrap: 3 + kMax still caps at 9999, -5 +
    // kMin stays at kMin, and 0 - kMin, which is 2147483648, ends at kMax.
    const Case cases[] = {
        {9998, Op::Add, 5, 9999},    {3, Op::Add, 4, 7},        {3, Op::Add, -10, -7},
        {3, Op::Substract, 5, 0},    {10, Op::Substract, 4, 6}, {9999, Op::Substract, -5, 10004},
        {3, Op::Add, kMax, 9999},    {-5, Op::Add, kMin, kMin}, {0, Op::Substract, kMin, kMax},
        {5, Op::Substract, kMax, 0},
    };
    TestWorld tw;
    for (const Case& c : cases) {
        // A manager reads its amount from the settings when constructed, so the start value has to
        // be stored first.
        PlayerPrefs::SetInt("Money", c.start);
        CurrencyManager money;
        ASSERT_EQ(money.CurrentCurrency(), c.start);
        if (c.op == Op::Add)
            money.Add(c.quantity);
        else
            money.Substract(c.quantity);
        const char* name = c.op == Op::Add ? "Add" : "Substract";
        EXPECT_EQ(money.CurrentCurrency(), c.expected)
            << c.start << " " << name << " " << c.quantity;
        EXPECT_EQ(PlayerPrefs::GetInt("Money"), c.expected)
            << c.start << " " << name << " " << c.quantity;
    }
}

TEST(CurrencyManager, DirectSetStaysInMemoryUntilSave) {
    TestWorld tw;
    CurrencyManager first;
    first.Add(40);
    first.SetCurrentCurrency(500);
    // A second manager reads the stored amount: Add has written 40, while the 500 is known to
    // first alone.
    EXPECT_EQ(CurrencyManager().CurrentCurrency(), 40);
    first.Save();
    EXPECT_EQ(CurrencyManager().CurrentCurrency(), 500);
}

TEST(CurrencyManager, AmountSurvivesARestart) {
    TestWorld tw;
    CurrencyManager("Coins").Add(123);
    tw.Step();  // the stored settings reach the file at the end of the frame that changed them
    tw.Restart();
    EXPECT_EQ(CurrencyManager("Coins").CurrentCurrency(), 123);
    // The 123 under Coins leaves the amount under the default key at 0.
    EXPECT_EQ(CurrencyManager().CurrentCurrency(), 0);
}

}  // namespace

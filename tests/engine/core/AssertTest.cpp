// The engine's checks of its own bookkeeping: a failed check prints its message, its
// condition and its place and stops the process, and a broken slot table is caught where
// it breaks. Release builds compile the checks out.
#include <gtest/gtest.h>

#include "engine/core/Assert.h"
#include "engine/core/Object.h"

namespace engine {
namespace {

class Plain : public Object {};

#if defined(ENGINE_ASSERTS) && ENGINE_ASSERTS

TEST(EngineAssertDeathTest, FailedCheckPrintsMessageConditionAndPlaceThenAborts) {
    const int slots = 2;
    EXPECT_DEATH(ENGINE_ASSERT(slots == 3, "the slot count is off"),
                 "Engine assertion failed: the slot count is off\n"
                 "  condition: slots == 3\n"
                 "  at [^\n]*AssertTest\\.cpp:[0-9]+");
}

TEST(EngineAssertDeathTest, AnObjectTakenOutOfTheSlotTableTwiceIsCaught) {
    // The table drops the object by hand; its destructor then leaves a slot it no longer holds.
    EXPECT_DEATH(
        {
            Plain p;
            ObjectTable::Remove(p.GetInstanceID());
        },
        "no longer its own.*Object\\.cpp:[0-9]+");
}

TEST(EngineAssert, PassingCheckEvaluatesItsConditionOnce) {
    int evaluated = 0;
    ENGINE_ASSERT(++evaluated == 1, "evaluated once");
    EXPECT_EQ(evaluated, 1);
}

#else

TEST(EngineAssert, ReleaseBuildsDoNotEvaluateTheCondition) {
    int evaluated = 0;
    ENGINE_ASSERT(++evaluated == 0, "never evaluated");
    EXPECT_EQ(evaluated, 0);
}

#endif

}  // namespace
}  // namespace engine

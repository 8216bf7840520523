// Application facts (the persistent data directory, the quitting event, pause and focus)
// and the shared random source.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "engine/core/Application.h"
#include "engine/core/Random.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

// Sets (or, for null, removes) an environment variable for one scope.
class EnvVar {
  public:
    // Keeps the bare name pointer for the destructor, so the name must outlive the object; the
    // callers here pass string literals.
    EnvVar(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string before the variable changes, because setenv or
        // unsetenv may invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvVar() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    // Empty means the variable was not set before, which differs from set to "": the destructor
    // unsets it in the first case and writes "" back in the second.
    std::optional<std::string> old_;
};

TEST(Application, DataDirectoryFollowsXdgThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    Application::SetProductName("tolvi", "runner");
    // An empty XDG_DATA_HOME counts as unset: the second case falls back to .local/share under
    // HOME, just as the null one does.
    for (const Case& c : {Case{"/x/data", "/home/u", "/x/data/tolvi/runner"},
                          Case{"", "/home/u", "/home/u/.local/share/tolvi/runner"},
                          Case{nullptr, "/home/v", "/home/v/.local/share/tolvi/runner"}}) {
        // Declared inside the loop body, so each case puts the environment back before the next
        // one starts.
        EnvVar xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
        EXPECT_EQ(Application::DefaultPersistentDataPath(), c.expected);
    }
    {
        // Without a company the product folder sits directly under the data home.
        Application::SetProductName("", "demo");
        EnvVar xdg("XDG_DATA_HOME", "/x/data");
        EXPECT_EQ(Application::DefaultPersistentDataPath(), "/x/data/demo");
    }
    testing::TempDir dir;
    const std::string nested = dir.path() + "/a/b";
    // Neither a nor b exists yet, so the directory check below shows that setting the path creates
    // the whole chain.
    Application::SetPersistentDataPath(nested);
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_EQ(Application::persistentDataPath(), nested);
    EXPECT_FALSE(Application::version().empty());
}

TEST(Application, QuitPauseAndFocusReachBehaviours) {
    class Listener : public Behaviour {
      public:
        std::vector<std::string> log;
        void OnApplicationPause(bool p) override { log.push_back(p ? "pause" : "resume"); }
        void OnApplicationFocus(bool f) override { log.push_back(f ? "focus" : "blur"); }
        void OnApplicationQuit() override { log.push_back("quit"); }
    };
    testing::TestWorld tw;
    auto* l = tw.world().CreateGameObject("L")->AddComponent<Listener>();
    int quitting = 0;
    auto token = Application::quitting().Subscribe([&] {
        ++quitting;
        // back() needs a non-empty log; the focus and pause calls made before the quit have
        // already filled it.
        EXPECT_TRUE(l->log.back() != "quit");  // the event comes first
    });
    tw.world().SendApplicationFocus(false);
    EXPECT_FALSE(Application::isFocused());
    tw.world().SendApplicationPause(true);
    EXPECT_TRUE(Application::isPaused());
    tw.world().SendApplicationPause(false);
    tw.world().SendApplicationFocus(true);
    tw.world().SendApplicationQuit();
    // The handler captures locals by reference, so it has to leave the shared event before this
    // test returns.
    Application::quitting().Unsubscribe(token);
    EXPECT_EQ(l->log, (std::vector<std::string>{"blur", "pause", "resume", "focus", "quit"}));
    EXPECT_EQ(quitting, 1);
}

TEST(Random, SeededRunsRepeatAndRangesHoldTheirBounds) {
    auto draw = [](std::uint64_t seed) {
        Random::InitState(seed);
        std::vector<float> v;
        for (int i = 0; i < 20; ++i) v.push_back(Random::value());
        return v;
    };
    // Each draw reseeds first, so the order in which the two arguments are evaluated does not
    // matter.
    EXPECT_EQ(draw(7), draw(7));
    EXPECT_NE(draw(7), draw(8));

    Random::InitState(3);
    struct IntCase {
        int min, max;
    };
    // The upper bound is exclusive, so {10, 11} can only give 10. INT_MIN to INT_MAX spans more
    // than an int holds, which would catch a width computed as a plain int max - min.
    for (IntCase c : {IntCase{0, 3}, IntCase{-5, 5}, IntCase{10, 11}, IntCase{INT_MIN, INT_MAX},
                      IntCase{INT_MIN, INT_MIN + 2}}) {
        for (int i = 0; i < 2000; ++i) {
            int x = Random::Range(c.min, c.max);
            ASSERT_GE(x, c.min);
            ASSERT_LT(x, c.max);
        }
    }
    EXPECT_EQ(Random::Range(4, 4), 4);  // empty range: the lower bound
    EXPECT_EQ(Random::Range(4, 2), 4);

    // Every value of a small range comes up about equally often.
    std::map<int, int> counts;
    // 30000 draws over three values give about 10000 each with a standard deviation near 82, so
    // 400 is almost five deviations.
    for (int i = 0; i < 30000; ++i) ++counts[Random::Range(0, 3)];
    for (auto& [k, n] : counts) EXPECT_NEAR(n, 10000, 400) << k;

    // Each starts at the opposite end of the range, so the first draws replace them.
    float lo = 1, hi = 0;
    for (int i = 0; i < 100000; ++i) {
        float f = Random::Range(-2.0f, 2.0f);
        ASSERT_GE(f, -2.0f);
        // The float range admits its upper bound, unlike the int one.
        ASSERT_LE(f, 2.0f);
        lo = std::min(lo, Random::value());
        hi = std::max(hi, Random::value());
    }
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
}

TEST(Random, WorldSeedsTheSharedSource) {
    auto first = [](std::uint64_t seed) {
        // Building the world reseeds the static source, so the draw after it depends on the seed
        // alone.
        testing::TestWorld tw(seed);
        return Random::Range(0, 1000000);
    };
    EXPECT_EQ(first(42), first(42));
    EXPECT_NE(first(42), first(43));
}

}  // namespace
}  // namespace engine

// The runner's frame loop with the levels watched: each level that starts gets a record
// (seed, outcome, time, parts, energy, score, multiplier), with --levels every scene load
// reseeds the shared random source with S + i, and the run stops at a frame limit or once
// the N-th level's end screen shows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/runner/Bots.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"

namespace game {
class LevelHistory;
}

namespace app {

enum class LevelOutcome { Won, Grabbed, Lost, Unfinished };
const char* LevelOutcomeName(LevelOutcome outcome);  // "won", "grabbed", "lost", "unfinished"

struct LevelRecord {
    int index = 0;
    std::optional<std::uint64_t> seed;  // none: a later level of a run without --levels
    LevelOutcome outcome = LevelOutcome::Unfinished;
    double time = 0;                 // game seconds from LevelStarted to the outcome
    std::vector<std::string> parts;  // worn: head, torso, then legs in slot order
    float energy = 0;
    int score = 0;
    int multiplier = 0;
    // Set when the level ran past the game-time limit of a --levels run: the game manager's
    // state it was stuck in.
    std::string stuckIn;

    bool operator==(const LevelRecord&) const = default;
};

// Game seconds a level of a --levels run may last from its start before it is cut off as
// unfinished and the run goes on with the next level; a shipped level lasts under a minute.
inline constexpr double kLevelTimeLimit = 600;

struct LevelRunSetup {
    std::uint64_t seed = 1;
    std::uint64_t frames = 0;             // 0: no frame limit
    std::optional<std::uint64_t> levels;  // stop after this many outcomes; reseed each load
    Bot* bot = nullptr;                   // or
    engine::InputScript script;           // or neither: no input
    std::function<void(std::size_t outcomes)> onOutcome;  // after each level's outcome
    double levelTimeLimit = kLevelTimeLimit;              // with --levels only
};

struct LevelRunResult {
    std::uint64_t frames = 0;
    std::vector<LevelRecord> levels;
    // Non-empty when the content's level could not be built (its shape was refused): the
    // refusal. The run stops there, since every level of it would be refused the same.
    std::string refused;
};

class LevelWatcher;

// The same run a frame at a time, for a loop that is not ours (a browser calls back once per
// display refresh): Step runs one frame, Done tells when the run is over, Finish closes it.
class LevelRun {
  public:
    LevelRun(engine::World& world, engine::Platform& platform, LevelRunSetup setup);
    ~LevelRun();
    LevelRun(const LevelRun&) = delete;
    LevelRun& operator=(const LevelRun&) = delete;

    // The frame limit, a quit, the N-th level's end screen, or the platform stopping.
    bool Done() const;
    // Runs one frame. Throws what a scene reload throws.
    void Step();
    // Cuts off the level under way and hands over the records.
    LevelRunResult Finish();

  private:
    engine::World& world_;
    engine::Platform& platform_;
    LevelRunSetup setup_;
    std::unique_ptr<LevelWatcher> watcher_;
    const game::LevelHistory* history_ = nullptr;
    LevelRunResult result_;
    bool stopped_ = false;
};

// Runs the frames of `world` (its scene loaded already, seeded with setup.seed). Throws
// what a scene reload throws.
LevelRunResult RunLevels(engine::World& world, engine::Platform& platform,
                         const LevelRunSetup& setup);

}  // namespace app

// Score and multiplier.
#include "game/world/ScoreManager.h"

#include <cstdint>
#include <limits>

namespace game {

// Points and multiplier grow separately and meet in GetScore, so a later rise also multiplies
// points already collected.
void ScoreManager::AddPoints() {
    score += pointsPerPart;
    onPointsAdded.Invoke();
}

void ScoreManager::AddMultiplier() {
    multiplier += 1;
}

int ScoreManager::GetScore() const {
    // 100000 points times 30000 make 3000000000 here, returned as 2147483647.
    const std::int64_t product = std::int64_t{score} * std::int64_t{multiplier};
    constexpr std::int64_t lo = std::numeric_limits<int>::min();
    constexpr std::int64_t hi = std::numeric_limits<int>::max();
    return static_cast<int>(product < lo ? lo : (product > hi ? hi : product));
}

}  // namespace game

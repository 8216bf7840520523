// Level shapes beyond what a level may have, each one authored value of the shipped main
// scene changed and the refusal that names it: the level build's tests and the runner's
// play the same cases.
#pragma once

namespace game::testing {

struct LevelShapeCase {
    const char* object;
    const char* type;
    const char* field;
    long long value;
    const char* refusal;  // after "<scene file>: Level: game.LevelManager: "
};

inline constexpr LevelShapeCase kLevelShapesBeyondTheLimits[] = {
    {"Level", "game.LevelManager", "platformLenght", 1000000000,
     "platformLenght 1000000000 and pointsPerStraightSection 4 make a path of 6000000005 "
     "control points, more than the 10000 a level may have"},
    {"Path", "game.PlatformCreator", "pointsPerStraightSection", 10000000,
     "platformLenght 4 and pointsPerStraightSection 10000000 make a path of 50000009 control "
     "points, more than the 10000 a level may have"},
    {"Level", "game.LevelManager", "platformStraight", 1000000,
     "platformLenght 4 and platformStraight 1000000 make a road of 7500024 mesh repetitions, "
     "more than the 10000 a level may have"},
    {"Level", "game.LevelManager", "platformStraight", 2147483647,
     "platformLenght 4 and platformStraight 2147483647 make a road of 16106127374 mesh "
     "repetitions, more than the 10000 a level may have"},
};

}  // namespace game::testing

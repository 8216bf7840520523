// Game and real time as the current frame sees it. The world writes these at frame
// start (and during physics steps, where time and deltaTime are the step's own).
#pragma once

#include <cstdint>

namespace engine {

struct Time {
    static inline float time = 0;                // game time at the start of this frame
    static inline float deltaTime = 0;           // clamped frame time, times timeScale
    static inline float fixedDeltaTime = 0.02f;  // one physics step of game time
    static inline float fixedTime = 0;
    static inline float unscaledTime = 0;
    static inline float unscaledDeltaTime = 0;
    static inline float timeScale = 1;
    static inline float maximumDeltaTime = 1.0f / 3.0f;
    static inline float realtimeSinceStartup = 0;
    static inline std::int64_t frameCount = 0;
    static inline double timeAsDouble = 0;
    static inline bool inFixedTimeStep = false;

    static void Reset() {
        time = deltaTime = fixedTime = unscaledTime = unscaledDeltaTime = 0;
        realtimeSinceStartup = 0;
        fixedDeltaTime = 0.02f;
        timeScale = 1;
        maximumDeltaTime = 1.0f / 3.0f;
        frameCount = 0;
        timeAsDouble = 0;
        inFixedTimeStep = false;
    }
};

}  // namespace engine

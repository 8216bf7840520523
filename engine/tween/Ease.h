// The easing curves a tween can follow, by the names content uses ("easeOutBack"...).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/reflect/Reflect.h"

namespace engine {

enum class Ease : std::uint8_t {
    linear,
    easeInQuad,
    easeOutQuad,
    easeInOutQuad,
    easeInCubic,
    easeOutCubic,
    easeInOutCubic,
    easeInQuart,
    easeOutQuart,
    easeInOutQuart,
    easeInQuint,
    easeOutQuint,
    easeInOutQuint,
    easeInSine,
    easeOutSine,
    easeInOutSine,
    easeInExpo,
    easeOutExpo,
    easeInOutExpo,
    easeInCirc,
    easeOutCirc,
    easeInOutCirc,
    easeInBack,
    easeOutBack,
    easeInOutBack,
    easeInElastic,
    easeOutElastic,
    easeInOutElastic,
    easeInBounce,
    easeOutBounce,
    easeInOutBounce,
};
inline constexpr std::string_view kEaseNames[] = {
    "linear",          "easeInQuad",     "easeOutQuad",      "easeInOutQuad", "easeInCubic",
    "easeOutCubic",    "easeInOutCubic", "easeInQuart",      "easeOutQuart",  "easeInOutQuart",
    "easeInQuint",     "easeOutQuint",   "easeInOutQuint",   "easeInSine",    "easeOutSine",
    "easeInOutSine",   "easeInExpo",     "easeOutExpo",      "easeInOutExpo", "easeInCirc",
    "easeOutCirc",     "easeInOutCirc",  "easeInBack",       "easeOutBack",   "easeInOutBack",
    "easeInElastic",   "easeOutElastic", "easeInOutElastic", "easeInBounce",  "easeOutBounce",
    "easeInOutBounce",
};
static_assert(NamesEveryValue(kEaseNames, Ease::easeInOutBounce), "one name per Ease");

// Back easings overshoot by this much (about 10 % past the end).
inline constexpr float kBackOvershoot = 1.70158f;

// The eased fraction for progress t in [0, 1] (clamped); exactly 0 at 0 and 1 at 1.
float EaseValue(Ease ease, float t);

}  // namespace engine

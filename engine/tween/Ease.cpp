// The standard easing curves.
#include "engine/tween/Ease.h"

#include <cmath>

namespace engine {
namespace {

// Turns a tween's progress into an eased fraction. EaseValue settles both ends itself and passes
// only progress strictly between 0 and 1 to Curve, which evaluates one formula per easing and
// leaves the bounces to BounceOut. The formulas rely on that open range. Back and elastic curves
// leave 0 to 1 on the way, so callers must accept fractions outside it.
constexpr float kPi = 3.14159265358979323846f;

float BounceOut(float x) {
    constexpr float n1 = 7.5625f;
    constexpr float d1 = 2.75f;
    if (x < 1.0f / d1) return n1 * x * x;
    if (x < 2.0f / d1) {
        x -= 1.5f / d1;
        return n1 * x * x + 0.75f;
    }
    if (x < 2.5f / d1) {
        x -= 2.25f / d1;
        return n1 * x * x + 0.9375f;
    }
    x -= 2.625f / d1;
    return n1 * x * x + 0.984375f;
}

float Curve(Ease e, float x) {
    constexpr float c1 = kBackOvershoot;
    // Each half of easeInOutBack is scaled by 1/2, so the larger factor makes a swing of about 20
    // % that halves back to about 10 %.
    constexpr float c2 = c1 * 1.525f;
    // One more than c1, so that c3 - c1 = 1 and the cubic ends at 1.
    constexpr float c3 = c1 + 1.0f;
    // With x scaled by 10 this gives one full sine swing per 0.3 of progress.
    constexpr float c4 = 2.0f * kPi / 3.0f;
    constexpr float c5 = 2.0f * kPi / 4.5f;
    switch (e) {
        case Ease::linear:
            return x;
        case Ease::easeInQuad:
            return x * x;
        case Ease::easeOutQuad:
            return 1.0f - (1.0f - x) * (1.0f - x);
        case Ease::easeInOutQuad:
            // The in-out forms join two halves at 0.5. Here x = 0.25 gives 0.125 and x = 0.75
            // gives 1 - 0.25 / 2 = 0.875.
            return x < 0.5f ? 2.0f * x * x : 1.0f - std::pow(-2.0f * x + 2.0f, 2.0f) / 2.0f;
        case Ease::easeInCubic:
            return x * x * x;
        case Ease::easeOutCubic:
            return 1.0f - std::pow(1.0f - x, 3.0f);
        case Ease::easeInOutCubic:
            return x < 0.5f ? 4.0f * x * x * x : 1.0f - std::pow(-2.0f * x + 2.0f, 3.0f) / 2.0f;
        case Ease::easeInQuart:
            return x * x * x * x;
        case Ease::easeOutQuart:
            return 1.0f - std::pow(1.0f - x, 4.0f);
        case Ease::easeInOutQuart:
            return x < 0.5f ? 8.0f * x * x * x * x : 1.0f - std::pow(-2.0f * x + 2.0f, 4.0f) / 2.0f;
        case Ease::easeInQuint:
            return x * x * x * x * x;
        case Ease::easeOutQuint:
            return 1.0f - std::pow(1.0f - x, 5.0f);
        case Ease::easeInOutQuint:
            return x < 0.5f ? 16.0f * x * x * x * x * x
                            : 1.0f - std::pow(-2.0f * x + 2.0f, 5.0f) / 2.0f;
        case Ease::easeInSine:
            return 1.0f - std::cos(x * kPi / 2.0f);
        case Ease::easeOutSine:
            return std::sin(x * kPi / 2.0f);
        case Ease::easeInOutSine:
            return -(std::cos(kPi * x) - 1.0f) / 2.0f;
        case Ease::easeInExpo:
            // Near x = 0 this is still about 0.001, so the exact 0 comes from EaseValue.
            return std::pow(2.0f, 10.0f * x - 10.0f);
        case Ease::easeOutExpo:
            return 1.0f - std::pow(2.0f, -10.0f * x);
        case Ease::easeInOutExpo:
            return x < 0.5f ? std::pow(2.0f, 20.0f * x - 10.0f) / 2.0f
                            : (2.0f - std::pow(2.0f, -20.0f * x + 10.0f)) / 2.0f;
        case Ease::easeInCirc:
            // An x above 1 would make the root's argument negative and the result NaN.
            return 1.0f - std::sqrt(1.0f - x * x);
        case Ease::easeOutCirc:
            return std::sqrt(1.0f - (x - 1.0f) * (x - 1.0f));
        case Ease::easeInOutCirc:
            return x < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * x * x)) / 2.0f
                            : (std::sqrt(1.0f - std::pow(-2.0f * x + 2.0f, 2.0f)) + 1.0f) / 2.0f;
        case Ease::easeInBack:
            return c3 * x * x * x - c1 * x * x;
        case Ease::easeOutBack:
            return 1.0f + c3 * std::pow(x - 1.0f, 3.0f) + c1 * std::pow(x - 1.0f, 2.0f);
        case Ease::easeInOutBack:
            return x < 0.5f
                       ? (std::pow(2.0f * x, 2.0f) * ((c2 + 1.0f) * 2.0f * x - c2)) / 2.0f
                       : (std::pow(2.0f * x - 2.0f, 2.0f) * ((c2 + 1.0f) * (x * 2.0f - 2.0f) + c2) +
                          2.0f) /
                             2.0f;
        case Ease::easeInElastic:
            // The offset 10.75 makes the sine's argument -pi/2 at x = 1, so the curve arrives at
            // 1.
            return -std::pow(2.0f, 10.0f * x - 10.0f) * std::sin((x * 10.0f - 10.75f) * c4);
        case Ease::easeOutElastic:
            return std::pow(2.0f, -10.0f * x) * std::sin((x * 10.0f - 0.75f) * c4) + 1.0f;
        case Ease::easeInOutElastic:
            return x < 0.5f ? -(std::pow(2.0f, 20.0f * x - 10.0f) *
                                std::sin((20.0f * x - 11.125f) * c5)) /
                                  2.0f
                            : (std::pow(2.0f, -20.0f * x + 10.0f) *
                               std::sin((20.0f * x - 11.125f) * c5)) /
                                      2.0f +
                                  1.0f;
        case Ease::easeInBounce:
            return 1.0f - BounceOut(1.0f - x);
        case Ease::easeOutBounce:
            return BounceOut(x);
        case Ease::easeInOutBounce:
            // Each half runs the whole bounce at double speed; x = 0.25 gives (1 - 0.765625) / 2,
            // about 0.117.
            return x < 0.5f ? (1.0f - BounceOut(1.0f - 2.0f * x)) / 2.0f
                            : (1.0f + BounceOut(2.0f * x - 1.0f)) / 2.0f;
    }
    // Reached only by a value that is no enumerator, which then eases linearly.
    return x;
}

}  // namespace

// The negated comparison below also catches NaN, which yields 0 instead of reaching the formulas.
float EaseValue(Ease ease, float t) {
    // The end points are pinned so that a finished tween lands exactly on its values.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    return Curve(ease, t);
}

}  // namespace engine

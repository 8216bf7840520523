// Easing curves: pinned end points, known values, the Back overshoot, and content names.
#include <gtest/gtest.h>

#include "engine/reflect/Codec.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenTypes.h"

namespace engine {
namespace {

// Checks the number EaseValue gives for a curve and a progress, and the conversion of curves to
// and from their names. One test walks the enum by index, so it relies on values that run from 0
// without gaps and on easeInOutBounce being the last; a curve added after it needs this count
// changed. The other tests sample chosen curves.
constexpr int kEaseCount = static_cast<int>(Ease::easeInOutBounce) + 1;

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (int i = 0; i < kEaseCount; ++i) {
        auto e = static_cast<Ease>(i);
        // kEaseNames is indexed by the enum's value, so its order has to match the enum's.
        SCOPED_TRACE(kEaseNames[i]);
        EXPECT_EQ(EaseValue(e, 0.0f), 0.0f);
        EXPECT_EQ(EaseValue(e, 1.0f), 1.0f);
        EXPECT_EQ(EaseValue(e, -0.5f), 0.0f);  // progress outside [0, 1] is clamped
        EXPECT_EQ(EaseValue(e, 1.5f), 1.0f);
        // Near the ends every curve is continuous with its pinned end points.
        EXPECT_NEAR(EaseValue(e, 1e-6f), 0.0f, 0.01f);
        // In float this is still below 1, so the curve itself is evaluated and not the clamped
        // end.
        EXPECT_NEAR(EaseValue(e, 1.0f - 1e-6f), 1.0f, 0.01f);
    }
}

TEST(EaseTest, KnownValues) {
    // Expected values come from the closed formulas: easeInOutQuad at 0.25 is 2 * 0.25 * 0.25 =
    // 0.125, and easeOutQuint at 0.5 is 1 - 0.5^5 = 0.96875.
    struct Case {
        Ease ease;
        float t, expected;
    } cases[] = {
        {Ease::linear, 0.3f, 0.3f},
        {Ease::easeInQuad, 0.5f, 0.25f},
        {Ease::easeOutQuad, 0.5f, 0.75f},
        {Ease::easeInOutQuad, 0.25f, 0.125f},
        {Ease::easeInOutQuad, 0.75f, 0.875f},
        {Ease::easeInCubic, 0.5f, 0.125f},
        {Ease::easeOutCubic, 0.5f, 0.875f},
        {Ease::easeInQuart, 0.5f, 0.0625f},
        {Ease::easeOutQuint, 0.5f, 0.96875f},
        {Ease::easeInOutSine, 0.5f, 0.5f},
        {Ease::easeOutSine, 1.0f / 3.0f, 0.5f},
        {Ease::easeInExpo, 0.5f, 0.03125f},
        {Ease::easeInOutCirc, 0.5f, 0.5f},
        {Ease::easeOutBounce, 1.0f / 2.75f, 1.0f},
        {Ease::easeInOutBounce, 0.5f, 0.5f},
        {Ease::easeInOutElastic, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kEaseNames[static_cast<int>(c.ease)]) + " at " +
                     std::to_string(c.t));
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f);
    }
}

TEST(EaseTest, BackCurvesOvershootByAboutTenPercent) {
    float outMax = 0, inMin = 0, inOutMin = 0, inOutMax = 0;
    for (int i = 0; i <= 1000; ++i) {
        float t = i / 1000.0f;
        outMax = std::max(outMax, EaseValue(Ease::easeOutBack, t));
        inMin = std::min(inMin, EaseValue(Ease::easeInBack, t));
        inOutMin = std::min(inOutMin, EaseValue(Ease::easeInOutBack, t));
        inOutMax = std::max(inOutMax, EaseValue(Ease::easeInOutBack, t));
    }
    // The classic overshoot constant 1.70158 gives a 10 % excursion.
    EXPECT_NEAR(outMax, 1.0998f, 5e-4f);
    // easeInBack mirrors easeOutBack, so it dips below 0 by as much as the other rises above 1.
    EXPECT_NEAR(inMin, -0.0998f, 5e-4f);
    EXPECT_LT(inOutMin, -0.05f);
    EXPECT_GT(inOutMax, 1.05f);
}

TEST(EaseTest, ContentNamesTheCurves) {
    RegisterTweenTypes();
    // Starts on a curve that neither name below stands for, so each conversion has to overwrite
    // it.
    Ease e = Ease::linear;
    Codec<Ease>::From(Json("easeOutBack"), e, nullptr);
    EXPECT_EQ(e, Ease::easeOutBack);
    Codec<Ease>::From(Json("easeInOutBounce"), e, nullptr);
    EXPECT_EQ(e, Ease::easeInOutBounce);
    EXPECT_EQ(Codec<Ease>::To(Ease::easeInOutQuad), Json("easeInOutQuad"));
    // An unknown name throws and does not fall back to a default curve.
    EXPECT_THROW(Codec<Ease>::From(Json("easeSideways"), e, nullptr), FieldError);
}

}  // namespace
}  // namespace engine

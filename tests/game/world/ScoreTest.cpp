// Score and multiplier zones: the score's product and its clamp, a zone's colours, glow,
// fonts and announcements, zones sharing one material, and missing pieces in the log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextLabel.h"
#include "game/GameTypes.h"
#include "game/world/Multiplier.h"
#include "services/ServicesTypes.h"
#include "tests/game/world/WorldFixture.h"

namespace {

using engine::LogType;

// Checks the score arithmetic on a bare ScoreManager, then the multiplier zones that feed it in a
// loaded scene. Points and multiplier grow separately, one per part and one per zone, and are
// multiplied only when the final score is asked for. For the zones, the fixture owns one material
// and two fonts that all zones share; a zone takes its look when the scene loads, and
// ActivateMultiplier then changes that look, raises the multiplier, shows the announcement and
// vibrates.
struct ScoreCase {
    const char* name;
    int pointsPerPart, parts, zones;
    int expected;
};

class ScoreProductTest : public ::testing::TestWithParam<ScoreCase> {};

// The multiplier starts at 1, so parts without zones still count: 5 parts of 10 give 50, two zones
// make the multiplier 3, and the result is 150. Score() is checked too, because it must stay the
// plain sum, untouched by the multiplier.
TEST_P(ScoreProductTest, PointsTimesMultiplier) {
    const ScoreCase& c = GetParam();
    game::ScoreManager s;
    s.pointsPerPart = c.pointsPerPart;
    for (int i = 0; i < c.parts; ++i) s.AddPoints();
    for (int i = 0; i < c.zones; ++i) s.AddMultiplier();
    EXPECT_EQ(s.GetScore(), c.expected);
    EXPECT_EQ(s.Score(), c.pointsPerPart * c.parts);
    EXPECT_EQ(s.Multipler(), 1 + c.zones);
}

// In the huge cases the points alone, 2,000,000,000 either way, still fit an int; only the product
// of 6,000,000,000 leaves the range, so it is GetScore that has to clamp.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreProductTest,
    ::testing::Values(ScoreCase{"NoPartsWhateverTheMultiplier", 10, 0, 7, 0},
                      ScoreCase{"FivePartsTwoZones", 10, 5, 2, 150},
                      ScoreCase{"SamePartTwiceScoresTwice", 10, 2, 0, 20},
                      // 2,000,000,000 x 3 would wrap to a negative int.
                      ScoreCase{"HugeProductClampsHigh", 1000000000, 2, 2, INT_MAX},
                      ScoreCase{"HugeNegativeClampsLow", -1000000000, 2, 2, INT_MIN}),
    [](const auto& info) { return std::string(info.param.name); });

class MultiplierTest : public ::testing::Test {
  protected:
    void SetUp() override {
        services::RegisterServicesTypes();
        game::RegisterGameTypes();
        shared = std::make_unique<engine::Material>("Standard");
        inactive = std::make_unique<engine::FontAsset>();
        active = std::make_unique<engine::FontAsset>();
    }
    // Call it inside the scene builder. Each zone gets its own floor and label, but the floors
    // start from the same material, so a zone that coloured the shared one would recolour its
    // neighbour.
    game::Multiplier* Zone(engine::World& w, const std::string& name, engine::Color c) {
        auto* go = w.CreateGameObject(name);
        auto* floor = go->AddComponent<engine::MeshRenderer>();
        floor->sharedMaterial = shared.get();
        auto* label = go->AddComponent<engine::TextLabel>();
        label->text = "x2";
        auto* zone = go->AddComponent<game::Multiplier>();
        zone->multiplierColor = c;
        zone->floor = floor;
        zone->text = label;
        // The order matters: index 0 is the font before activation, index 1 the one after.
        zone->fontAsset = {inactive.get(), active.get()};
        return zone;
    }

    engine::testing::TestWorld tw;
    game::testing::WorldScene scene{tw};
    std::unique_ptr<engine::Material> shared;
    std::unique_ptr<engine::FontAsset> inactive, active;
    game::Multiplier* red = nullptr;
    game::Multiplier* blue = nullptr;
};

TEST_F(MultiplierTest, ZonesTakeTheirOwnColoursWithoutGlowAndTheInactiveFont) {
    const engine::Color r(1, 0, 0, 1), b(0, 0, 1, 1);
    scene.Load([&](engine::World& w) {
        red = Zone(w, "Red", r);
        blue = Zone(w, "Blue", b);
    });
    for (auto [zone, colour] : {std::pair{red, r}, std::pair{blue, b}}) {
        engine::Material& m = zone->floor->material();
        EXPECT_EQ(m.color(), colour) << zone->gameObject().name;
        // The glow colour is set from the start while the keyword stays off, so the zone does not
        // glow until activation enables the keyword.
        EXPECT_EQ(m.GetColor("_EmissionColor"), colour);
        EXPECT_FALSE(m.IsKeywordEnabled("_EMISSION"));
        EXPECT_EQ(zone->text->font.get(), inactive.get());
    }
    EXPECT_EQ(shared->color(), engine::Color::white()) << "the shared material is untouched";
}

// Multiplier and announcement must move together: 1 to 2 shows "x2", 2 to 3 shows "x3". The empty
// error log at the end shows that a fully equipped zone finds all its pieces.
TEST_F(MultiplierTest, EachActivationGlowsRaisesAnnouncesAndVibrates) {
    scene.Load([&](engine::World& w) { red = Zone(w, "Red", {1, 0, 0, 1}); });
    red->ActivateMultiplier();
    EXPECT_TRUE(red->floor->material().IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(red->text->font.get(), active.get());
    EXPECT_EQ(scene.score->Multipler(), 2);
    EXPECT_EQ(scene.text->text(), "x2");
    EXPECT_EQ(scene.text->color, engine::Color(1, 1, 1, 1));
    EXPECT_EQ(scene.Vibrations(), 1u);
    // No once-only guard: the same zone counts again.
    tw.Step(3);
    red->ActivateMultiplier();
    EXPECT_EQ(scene.score->Multipler(), 3);
    EXPECT_EQ(scene.text->text(), "x3");
    EXPECT_EQ(scene.Vibrations(), 2u);
    EXPECT_THAT(tw.log().Texts(LogType::Error), ::testing::IsEmpty());
}

TEST_F(MultiplierTest, MissingFloorLabelAndFontsAreLoggedAndTheRestStillRuns) {
    scene.Load([&](engine::World& w) {
        red = Zone(w, "Red", {1, 0, 0, 1});
        red->floor = nullptr;
        // Only index 0 is left, so activation has no second font to switch to.
        red->fontAsset.resize(1);
    });
    // Already logged by loading, before any activation; the missing font is reported only when
    // activation wants it.
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "floor of Red was not found!"));
    red->ActivateMultiplier();
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "fontAsset 1 of Red was not found!"));
    // The label keeps the font it had instead of losing it, and the multiplier and announcement
    // still go ahead.
    EXPECT_EQ(red->text->font.get(), inactive.get());
    EXPECT_EQ(scene.score->Multipler(), 2);
    EXPECT_EQ(scene.text->text(), "x2");
}

TEST_F(MultiplierTest, WithoutAScoreManagerTheZoneOnlyLogs) {
    // Has to come before Load, since the builder reads the flag while it creates the game
    // manager's components.
    scene.withScore = false;
    scene.Load([&](engine::World& w) { red = Zone(w, "Red", {1, 0, 0, 1}); });
    EXPECT_EQ(scene.manager->ScoreManager(), nullptr);
    red->ActivateMultiplier();
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "ScoreManager was not found!"));
    // The missing manager does not end the activation early: the vibration still comes.
    EXPECT_EQ(scene.Vibrations(), 1u);
}

}  // namespace

// The final darkening at its ends and midway, and missing pieces said once each.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/world/FinalEnvironment.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::Color;

// Calls the darkening step directly with chosen values and checks the lights, the fog material,
// the camera background and the global fog colour after it. SetUp gathers the scene pieces and the
// authored colours into env, from which a test may then take pieces away. The same reported value
// goes into each step of a test, since it carries what has already been said from one step to the
// next.
class EnvironmentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::World& w = tw.world();
        engine::WorldBatch batch(w);
        cam = w.CreateGameObject("Camera")->AddComponent<engine::Camera>();
        for (int i = 0; i < 3; ++i)
            lights.push_back(
                w.CreateGameObject("Light" + std::to_string(i))->AddComponent<engine::Light>());
        fog = w.CreateGameObject("Fog")->AddComponent<engine::MeshRenderer>();
        // env holds the address of the lights vector, so a later resize of it is seen by the step
        // too.
        env = {cam, &lights, fog, vFog, dFog, back};
    }

    engine::testing::TestWorld tw;
    engine::Camera* cam = nullptr;
    std::vector<engine::Ref<engine::Light>> lights;
    engine::MeshRenderer* fog = nullptr;
    // Authored alphas of 0.5 and 0 differ from the opaque black at the dark end, so the blend of
    // alpha shows as well.
    const Color vFog{0.2f, 0.4f, 0.6f, 0.5f}, dFog{0.8f, 0.6f, 0.4f, 1}, back{0.1f, 0.9f, 0.5f, 0};
    game::FinalEnvironment env;
    std::uint32_t reported = 0;
};

TEST_F(EnvironmentTest, AuthoredAtOneBlackAtZeroLinearBetween) {
    game::EnvironmentStep(env, 1, reported);
    EXPECT_FLOAT_EQ(lights[0]->intensity, 0.7f);
    EXPECT_FLOAT_EQ(lights[1]->intensity, 0.3f);
    EXPECT_FLOAT_EQ(lights[2]->intensity, 1.0f) << "only the first two are dimmed";
    EXPECT_EQ(fog->material().color(), vFog);
    EXPECT_EQ(cam->backgroundColor, back);
    EXPECT_EQ(engine::RenderSettings::fogColor, dFog);

    game::EnvironmentStep(env, 0.5f, reported);
    EXPECT_FLOAT_EQ(lights[0]->intensity, 0.35f);
    // Half of each authored colour channel, 0.9 giving 0.45, while alpha runs the other way, from
    // the authored 0 up to the 1 of opaque black.
    EXPECT_EQ(cam->backgroundColor, Color(0.05f, 0.45f, 0.25f, 0.5f)) << "alpha blends from 1";

    game::EnvironmentStep(env, 0, reported);
    const Color black(0, 0, 0, 1);
    EXPECT_FLOAT_EQ(lights[0]->intensity, 0.0f);
    EXPECT_FLOAT_EQ(lights[1]->intensity, 0.0f);
    EXPECT_EQ(fog->material().color(), black);
    EXPECT_EQ(cam->backgroundColor, black);
    EXPECT_EQ(engine::RenderSettings::fogColor, black);
    EXPECT_EQ(tw.log().Count(engine::LogType::Error), 0u);
}

TEST_F(EnvironmentTest, MissingPiecesAreSaidOnceAndTheRestStillDarkens) {
    lights.resize(1);
    env.cam = nullptr;
    env.verticalFog = nullptr;
    // Three steps with three pieces missing would give nine errors if reported did not persist;
    // three are expected.
    for (float v : {1.0f, 0.5f, 0.0f}) game::EnvironmentStep(env, v, reported);
    EXPECT_EQ(tw.log().Count(engine::LogType::Error), 3u);
    EXPECT_TRUE(tw.log().Contains(engine::LogType::Error, "lights[1] was not found!"));
    EXPECT_TRUE(tw.log().Contains(engine::LogType::Error, "cam was not found!"));
    EXPECT_TRUE(tw.log().Contains(engine::LogType::Error, "verticalFog was not found!"));
    EXPECT_FLOAT_EQ(lights[0]->intensity, 0.0f);
    EXPECT_EQ(engine::RenderSettings::fogColor, Color(0, 0, 0, 1));
}

}  // namespace

// The camera depth fix: the depth flag joins whatever flags the camera already has.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "game/flow/FixMobileDepth.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::DepthTextureMode;

TEST(FixMobileDepthTest, AddsTheDepthFlagKeepingTheOthers) {
    struct Case {
        DepthTextureMode before, after;
    };
    // The flag is joined bitwise: None becomes Depth, Depth stays as it is, and DepthNormals is
    // kept beside the new flag.
    const Case cases[] = {
        {DepthTextureMode::None, DepthTextureMode::Depth},
        {DepthTextureMode::Depth, DepthTextureMode::Depth},
        {DepthTextureMode::DepthNormals, DepthTextureMode::Depth | DepthTextureMode::DepthNormals},
    };
    engine::testing::TestWorld tw;
    for (const auto& c : cases) {
        auto* go = tw.world().CreateGameObject("Main Camera");
        // While the object is inactive, adding the component does not run its Awake, so the
        // camera's flags can be set first.
        go->SetActive(false);
        auto* camera = go->AddComponent<engine::Camera>();
        camera->depthTextureMode = c.before;
        go->AddComponent<game::FixMobileDepth>();
        go->SetActive(true);  // created with the scene: Awake after the authored values
        EXPECT_EQ(camera->depthTextureMode, c.after);
    }
}

TEST(FixMobileDepthTest, WithoutACameraItSaysSo) {
    engine::testing::TestWorld tw;
    // This object is active, so Awake runs as the component is added and the message is there
    // without a frame.
    tw.world().CreateGameObject("Lonely")->AddComponent<game::FixMobileDepth>();
    EXPECT_TRUE(tw.log().Contains(engine::LogType::Error, "FixMobileDepth: no Camera on Lonely"));
}

}  // namespace

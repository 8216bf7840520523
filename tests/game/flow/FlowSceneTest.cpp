// The flow test scene loaded from content and played headless with scripted taps: start,
// play, win, end screen and a restart that keeps the stored progress.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/runner/RegisterTypes.h"
#include "engine/content/Content.h"
#include "engine/core/Settings.h"
#include "game/GameTypes.h"
#include "game/flow/GameManager.h"
#include "game/flow/HUDManager.h"
#include "services/SDKManager.h"
#include "services/ServicesTypes.h"
#include "services/desktop/ServiceRecorder.h"
#include "tests/support/EngineTest.h"

namespace {

using game::GameManager;
using Json = nlohmann::json;

// "operation level attempt" of each publisher kit record.
std::vector<std::string> KitReports() {
    std::vector<std::string> out;
    std::ifstream in(services::sdk::ServiceRecorder::FilePath());
    for (std::string line; std::getline(in, line);) {
        Json r = Json::parse(line);
        if (r["service"] != "publisherAnalytics" || r["operation"] == "GameStart") continue;
        out.push_back(r["operation"].get<std::string>() + " " +
                      std::to_string(r["arguments"]["level"].get<int>()) + " " +
                      std::to_string(r["arguments"]["attempt"].get<int>()));
    }
    return out;
}

std::string CurrentState() {
    return GameManager::Instance ? GameManager::Instance->CurrentStateName() : "<no manager>";
}

TEST(FlowSceneTest, TapsPlayTheLevelToTheEndScreenAndRestart) {
    engine::testing::TestWorld tw;
    app::RegisterAllTypes();  // every type, as the runner registers them
    const std::string root = engine::Settings::ContentRoot();
    engine::InstallContent(tw.world(), root, root + "/scenes/flow_test.json");
    tw.world().LoadSceneNow(0);

    GameManager* first = GameManager::Instance.get();
    ASSERT_NE(first, nullptr);
    auto* hud = tw.world().FindObjectOfType<game::HUDManager>();
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(hud->energyBar);
    EXPECT_EQ(hud->energyBar->name, "EnergyBar");
    services::SDKManager* sdk = services::SDKManager::instance.get();
    ASSERT_NE(sdk, nullptr);

    tw.Step();
    EXPECT_EQ(CurrentState(), "Start");
    tw.Step(10);
    EXPECT_EQ(CurrentState(), "Start");  // waits for a tap

    tw.Tap();
    EXPECT_EQ(CurrentState(), "Gameplay");
    tw.Tap();
    EXPECT_EQ(CurrentState(), "EndScreen");
    EXPECT_EQ(first->LastState()->Name(), "EndAnimation");
    EXPECT_EQ(first->Level(), 1);
    tw.Step(10);
    EXPECT_EQ(CurrentState(), "EndScreen");

    engine::Ref<GameManager> old(first);
    tw.Tap();  // Restart: the scene reloads at the end of the tap's frame
    EXPECT_FALSE(old);
    EXPECT_EQ(CurrentState(), "Start");
    EXPECT_EQ(services::SDKManager::instance.get(), sdk);
    EXPECT_EQ(GameManager::Instance->Level(), 1);

    tw.Tap();
    EXPECT_EQ(CurrentState(), "Gameplay");
    EXPECT_EQ(KitReports(),
              (std::vector<std::string>{"LevelStart 0 0", "LevelComplete 0 0", "LevelStart 1 0"}));
    EXPECT_EQ(tw.log().Count(engine::LogType::Error), 0u);
}

}  // namespace

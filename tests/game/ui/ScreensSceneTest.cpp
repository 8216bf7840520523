// The game's screens from the shipped GameUI template, in a small scene whose states drive
// them as the main scene's do: the fade that holds the first tap, the start, play and end
// screens with their texts, and the restart button that fades to black and reloads.
#include <gtest/gtest.h>

#include <string>

#include "app/runner/RegisterTypes.h"
#include "engine/content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Settings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/flow/GameManager.h"
#include "tests/support/EngineTest.h"
#include "tolvi/uimanager/uiManager.h"

namespace {

using com::Tolvi::uiManager::uiManager;
using com::Tolvi::uiManager::uiState;
using engine::LogType;
using game::GameManager;

class ScreensSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        app::RegisterAllTypes();  // every type, as the runner registers them
        const std::string root = engine::Settings::ContentRoot();
        engine::InstallContent(tw.world(), root, root + "/scenes/screens_test.json");
        tw.world().LoadSceneNow(0);
    }

    std::string State() {
        return GameManager::Instance ? GameManager::Instance->CurrentStateName() : "<none>";
    }
    // The id of the one screen that shows, or "" while none does.
    std::string ShownScreen() {
        std::string shown;
        for (auto& [id, s] : uiManager::Instance->states)
            if (s && s->canvasGroup && s->canvasGroup->alpha > 0) shown += id;
        return shown;
    }
    // An object of a screen, by its path under the screen (whose own name changes).
    engine::GameObject* On(const char* screen, const char* path) {
        uiState* s = uiManager::Instance->GetState(screen);
        engine::Transform* t = s ? s->transform().Find(path) : nullptr;
        return t ? &t->gameObject() : nullptr;
    }
    std::string TextOf(const char* screen, const char* path) {
        engine::GameObject* go = On(screen, path);
        return go ? go->GetComponent<engine::Text>()->text() : "<none>";
    }

    engine::testing::TestWorld tw;
};

TEST_F(ScreensSceneTest, StartPlayEndAndRestart) {
    tw.Step(6);  // 0.2 s: still fading in
    EXPECT_EQ(State(), "Start");
    tw.Tap();
    EXPECT_EQ(State(), "Start");  // a tap before the fade has ended does nothing
    tw.RunFor(0.6);
    EXPECT_EQ(ShownScreen(), "StartScreen");

    tw.Tap();
    EXPECT_EQ(State(), "Gameplay");
    tw.RunFor(0.6);
    EXPECT_EQ(ShownScreen(), "GameplayScreen");
    EXPECT_EQ(TextOf("GameplayScreen", "Level/LevelNumber"), "LEVEL 1");

    engine::GameObject* restart = On("EndScreen", "RestartPop/Restart");
    ASSERT_NE(restart, nullptr);
    const engine::Vector2 c = restart->GetComponent<engine::RectTransform>()->screenRect().center();
    tw.Tap();
    EXPECT_EQ(State(), "EndScreen");
    tw.Tap(c);  // the end screen and its button are not there yet
    EXPECT_EQ(ShownScreen(), "GameplayScreen");
    tw.RunFor(1.0);
    EXPECT_EQ(ShownScreen(), "EndScreen");
    EXPECT_EQ(TextOf("EndScreen", "Result/ResultText"), "LEVEL 1\nCOMPLETE!");

    engine::Ref<GameManager> old(GameManager::Instance.get());
    tw.Tap(c);
    auto* fade = uiManager::Instance->transform()
                     .Find("BlackFade")
                     ->gameObject()
                     .GetComponent<engine::CanvasGroup>();
    tw.Step();
    EXPECT_GT(fade->alpha, 0.0f);  // fading to black
    EXPECT_TRUE(old);
    tw.RunFor(0.2);
    EXPECT_FALSE(old);
    EXPECT_EQ(State(), "Start");
    EXPECT_EQ(GameManager::Instance->Level(), 1);
    tw.RunFor(1.0);
    tw.Tap();
    tw.RunFor(0.6);
    EXPECT_EQ(TextOf("GameplayScreen", "Level/LevelNumber"), "LEVEL 2");

    // A loss shows the level that was played, failed.
    GameManager::Instance->Lose();
    tw.RunFor(1.0);
    EXPECT_EQ(ShownScreen(), "EndScreen");
    EXPECT_EQ(TextOf("EndScreen", "Result/ResultText"), "LEVEL 2\nFAILED");
    EXPECT_EQ(tw.log().Count(LogType::Error), 0u);
}

}  // namespace

// A small scene built in code for the world objects: services, a game manager with its
// score and vibration components, the gameplay camera's noise stage and the centred
// announcement. Tests add the objects they need inside Build.
#pragma once

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/haptics/Haptics.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/Graphic.h"
#include "game/flow/GameManager.h"
#include "game/player/VibrationManager.h"
#include "game/ui/CenteredAnnouncement.h"
#include "game/world/ScoreManager.h"
#include "services/SDKManager.h"
#include "services/desktop/ServiceRecorder.h"
#include "tests/support/EngineTest.h"

namespace game::testing {

// The publisher kit's level operations in analytics.jsonl, in order.
inline std::vector<std::string> Outcomes() {
    std::vector<std::string> out;
    std::ifstream in(services::sdk::ServiceRecorder::FilePath());
    for (std::string line; std::getline(in, line);) {
        auto r = nlohmann::json::parse(line);
        // Level reports only: the start-up's own report of the game start is not an outcome.
        const std::string op = r["operation"];
        if (r["service"] == "publisherAnalytics" && op.rfind("Level", 0) == 0) out.push_back(op);
    }
    return out;
}

class WorldScene {
  public:
    explicit WorldScene(engine::testing::TestWorld& tw) : tw_(tw) {}

    // Builds the scene, then `more` inside the same batch, and loads it.
    void Load(std::function<void(engine::World&)> more = {}) {
        engine::Haptics::recorder().Clear();
        tw_.world().SetSceneBuilder([this, more](engine::World& w, int, engine::Scene&) {
            engine::WorldBatch batch(w);
            w.CreateGameObject("SDK")->AddComponent<services::SDKManager>();
            auto* cam = w.CreateGameObject("Gameplay Camera");
            noise = cam->AddComponent<engine::CameraNoise>();
            auto* vcam = cam->AddComponent<engine::VirtualCamera>();
            auto* ui = w.CreateGameObject("Announcement");
            text = ui->AddComponent<engine::Text>();
            announcement = ui->AddComponent<CenteredAnnouncement>();
            auto* go = w.CreateGameObject("GameManager");
            manager = go->AddComponent<GameManager>();
            com::Tolvi::StateMachine::StateRecords records;
            for (const char* n : {"Boot", "Start", "Gameplay", "EndAnimation", "EndScreen"}) {
                records.push_back({});
                records[records.size() - 1].name = n;
            }
            manager->statesData = std::move(records);
            if (withScore) {
                score = go->AddComponent<ScoreManager>();
                score->pointsPerPart = 10;
            }
            vibration = go->AddComponent<VibrationManager>();
            vibration->virtualCamera = vcam;
            vibration->smallAmp = 1;
            vibration->smallDuration = 0.1f;
            vibration->medAmp = 2;
            vibration->medDuration = 0.1f;
            if (more) more(w);
        });
        tw_.world().LoadSceneNow(0);
    }

    std::size_t Vibrations() const { return engine::Haptics::recorder().count(); }

    bool withScore = true;
    GameManager* manager = nullptr;
    ScoreManager* score = nullptr;
    VibrationManager* vibration = nullptr;
    engine::CameraNoise* noise = nullptr;
    engine::Text* text = nullptr;
    CenteredAnnouncement* announcement = nullptr;

  private:
    engine::testing::TestWorld& tw_;
};

}  // namespace game::testing

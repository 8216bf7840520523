// The end screen's score.
#include "game/world/ScoreText.h"

#include "engine/core/Debug.h"
#include "engine/ui/Graphic.h"
#include "game/flow/GameManager.h"
#include "game/world/ScoreManager.h"

namespace game {

void ScoreText::OnEnable() {
    // The first showing can come before the game manager exists; then it stays as it is
    // until the next one.
    if (GameManager::Instance) Refresh();
}

void ScoreText::Refresh() {
    auto* label = GetComponent<engine::Text>();
    if (!label) {
        engine::Debug::LogError("Text of " + gameObject().name + " was not found!");
        return;
    }
    GameManager* gm = GameManager::Instance.get();
    ScoreManager* score = gm ? gm->ScoreManager() : nullptr;
    if (!score) {
        engine::Debug::LogError("ScoreManager was not found!");
        return;
    }
    label->SetText(prefix + std::to_string(pointsOnly ? score->Score() : score->GetScore()));
}

}  // namespace game

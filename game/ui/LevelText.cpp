// The progress texts.
#include "game/ui/LevelText.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "game/flow/GameManager.h"

namespace game {

namespace {

// Wide enough for the level after the largest stored one.
std::string WithLevel(std::string format, long long level) {
    static const std::string kKey = "{level}";
    const std::string value = std::to_string(level);
    for (auto at = format.find(kKey); at != std::string::npos;
         at = format.find(kKey, at + value.size()))
        format.replace(at, kKey.size(), value);
    return format;
}

// The Text of `owner` and the game manager, or null with the missing one in the log.
engine::Text* Target(com::Tolvi::Tools::CachedReferences& owner, GameManager*& gm) {
    gm = GameManager::Instance.get();
    if (!gm) {
        engine::Debug::LogError("GameManager was not found!");
        return nullptr;
    }
    auto* text = owner.GetComponent<engine::Text>();
    if (!text) engine::Debug::LogError("Text of " + owner.MyGameObject()->name + " was not found!");
    return text;
}

}  // namespace

void LevelText::Refresh() {
    GameManager* gm = nullptr;
    if (engine::Text* text = Target(*this, gm)) text->SetText(WithLevel(format, gm->Level() + 1LL));
}

void ResultText::Refresh() {
    GameManager* gm = nullptr;
    engine::Text* text = Target(*this, gm);
    if (!text) return;
    const bool won = gm->Tries() == 0;
    // A win has already counted the level as completed.
    const long long played = won ? gm->Level() : gm->Level() + 1LL;
    text->SetText(WithLevel(won ? winFormat : loseFormat, played));
}

}  // namespace game

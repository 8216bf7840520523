// The game manager's level life cycle.
#include "game/flow/GameManager.h"

#include <limits>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Singleton.h"
#include "game/player/PlayerAnimations.h"
#include "game/player/PlayerEnergy.h"
#include "game/player/VibrationManager.h"
#include "game/world/ScoreManager.h"
#include "services/SDKManager.h"

namespace game {

namespace {

// Reports need the services component; without it the report is skipped, said in the
// log, and the level's stored progress still moves on.
services::SDKManager* Services() {
    // Looked up again for each report, so no pointer to the component is kept between calls.
    services::SDKManager* sdk = services::SDKManager::instance.get();
    if (!sdk) engine::Debug::LogError("SDKManager was not found!");
    return sdk;
}

// One more, stopping at the largest int: a counter at the top stays there rather than wrap.
int OneMore(int n) {
    return n < std::numeric_limits<int>::max() ? n + 1 : n;
}

}  // namespace

void GameManager::Awake() {
    engine::Application::targetFrameRate = 30;
    // The instance is claimed before the lookups below; those run for a duplicate too.
    SetInstance();
    scoreManager_ = GetComponent<game::ScoreManager>();
    vibrationManager_ = GetComponent<game::VibrationManager>();
    // The reference can stay empty when no object has the tag; PathCompleted checks for that
    // before it uses it.
    player = engine::GameObject::FindWithTag("Player");
}

game::ScoreManager* GameManager::ScoreManager() const {
    return scoreManager_.get();
}

game::VibrationManager* GameManager::VibrationManager() const {
    return vibrationManager_.get();
}

void GameManager::SetInstance() {
    // A duplicate never builds or runs its states before its deferred destruction.
    engine::ClaimSingleton(Instance, *this);
}

int GameManager::Level() const {
    // With nothing stored yet this gives 0, so a first run starts at level 0.
    return engine::PlayerPrefs::GetInt(kLevelKey, 0);
}
void GameManager::SetLevel(int level) {
    engine::PlayerPrefs::SetInt(kLevelKey, level);
}
int GameManager::Tries() const {
    return engine::PlayerPrefs::GetInt(kTriesKey, 0);
}
void GameManager::SetTries(int tries) {
    engine::PlayerPrefs::SetInt(kTriesKey, tries);
}

void GameManager::ActivateInteractions() {
    SetCanInteract(true);
}

void GameManager::Win() {
    LevelComplete();
    SetState("EndScreen");
    onLevelWon.Invoke();
}

void GameManager::Lose() {
    LevelFailed();
    SetState("EndScreen");
    onLevelLost.Invoke();
}

void GameManager::LevelStarted() {
    if (auto* sdk = Services()) sdk->LevelStarted(Level(), Tries());
}

void GameManager::LevelComplete() {
    const int level = Level();
    const int tries = Tries();
    if (auto* sdk = Services()) sdk->LevelComplete(level, tries);
    SetTries(0);
    SetLevel(OneMore(Level()));
}

void GameManager::LevelFailed() {
    const int level = Level();
    const int tries = Tries();
    if (auto* sdk = Services()) sdk->LevelFailed(level, tries);
    SetTries(OneMore(Tries()));
}

void GameManager::PathCompleted() {
    // The name is taken once, so one call acts on one state only. The call that enters
    // EndAnimation returns at once, and hiding the player takes a further call.
    const std::string state = CurrentStateName();
    if (state == "Gameplay") {
        SetState("EndAnimation");
        return;
    }
    if (state != "EndAnimation") return;
    // Each missing piece is said once and skips only its own step.
    auto missing = [this](unsigned bit, const char* name) {
        // Each missing piece owns one bit, so reported_ holds 6 once both 2 and 4 are logged. It
        // is not reset here, which keeps repeated calls from filling the log.
        if (reported_ & bit) return;
        reported_ |= bit;
        engine::Debug::LogError(std::string(name) + " was not found!");
    };
    engine::GameObject* p = player.get();
    if (!p) return missing(1, "player");
    if (auto* animations = p->GetComponent<PlayerAnimations>())
        animations->Hide();
    else
        missing(2, "PlayerAnimations");
    if (auto* energy = p->GetComponent<PlayerEnergy>())
        energy->StopFinalDepletion();
    else
        missing(4, "PlayerEnergy");
}

void GameManager::RestartGame() {
    _RestartGame("");
}

void GameManager::_RestartGame(const std::string& /*ad*/) {
    // The argument has no effect. Level and tries live in stored settings, so loading the scene
    // again does not lose them.
    engine::SceneManager::LoadScene(0);
}

}  // namespace game

// The game's top-level state machine and its one global instance: frame rate, the player,
// the level number and failed tries in stored settings, level reports and the restart.
#pragma once

#include <string>

#include "engine/core/EventList.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "tolvi/statemachine/StateManager.h"

namespace game {

class ScoreManager;
class VibrationManager;

class GameManager : public com::Tolvi::StateMachine::StateManager {
  public:
    static constexpr const char* kLevelKey = "Level";
    static constexpr const char* kTriesKey = "Tries";

    // The one live game manager; the first one created wins.
    static inline engine::Ref<GameManager> Instance;

    // The scene object tagged "Player", found when the manager is created.
    engine::Ref<engine::GameObject> player;
    // Observe-only, for presentation (the win jingle, the loss sting): raised at the end
    // of Win() and Lose(), after the report and the change to "EndScreen".
    engine::EventList onLevelWon;
    engine::EventList onLevelLost;

    void Awake() override;

    bool CanInteract() const { return canInteract_; }
    void SetCanInteract(bool v) { canInteract_ = v; }

    // The score component of this scene object, only held here.
    game::ScoreManager* ScoreManager() const;
    // The feedback component of this scene object, only held here.
    game::VibrationManager* VibrationManager() const;

    // Stored settings, read and written on every access.
    int Level() const;
    void SetLevel(int level);
    int Tries() const;
    void SetTries(int tries);

    void ActivateInteractions();
    void Win();
    void Lose();
    void LevelStarted();
    void LevelComplete();
    void LevelFailed();
    void RestartGame();
    void _RestartGame(const std::string& ad);
    void SetInstance();
    // The player has reached the end of the path it follows: in "Gameplay" play turns into
    // "EndAnimation"; in "EndAnimation" the player hides and its final depletion stops (the
    // end of the hide animation then wins); in any other state nothing happens.
    void PathCompleted();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        StateManager::Reflect(t);
        t.Field("player", &T::player)
            .Field("onLevelWon", &T::onLevelWon)
            .Field("onLevelLost", &T::onLevelLost)
            .Property("CanInteract", &T::CanInteract, &T::SetCanInteract)
            .Property("Level", &T::Level, &T::SetLevel)
            .Property("Tries", &T::Tries, &T::SetTries)
            .Method("ActivateInteractions", &T::ActivateInteractions)
            .Method("Win", &T::Win)
            .Method("Lose", &T::Lose)
            .Method("LevelStarted", &T::LevelStarted)
            .Method("LevelComplete", &T::LevelComplete)
            .Method("LevelFailed", &T::LevelFailed)
            .Method("RestartGame", &T::RestartGame)
            .Method("_RestartGame", &T::_RestartGame)
            .Method("PathCompleted", &T::PathCompleted)
            .StaticGetter("Instance", [] { return Instance; });
    }

  private:
    bool canInteract_ = false;
    unsigned reported_ = 0;
    engine::Ref<game::ScoreManager> scoreManager_;
    engine::Ref<game::VibrationManager> vibrationManager_;
};

}  // namespace game

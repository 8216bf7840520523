// Registering the screens and changing between them.
#include "tolvi/uimanager/uiManager.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Singleton.h"

namespace com::Tolvi::uiManager {

void uiManager::Awake() {
    // A duplicate never enters a screen before its deferred destruction.
    if (!engine::ClaimSingleton(Instance, *this)) return;
    LoadUiStates();
}

void uiManager::Start() {
    ChangeState(startingState, true, true);
}

void uiManager::LoadUiStates() {
    for (engine::Transform* child : MyTransform()->children()) {
        auto* screen = child->gameObject().GetComponent<uiState>();
        if (!screen) continue;
        if (startingState == "None") startingState = screen->StateId();
        auto [it, added] = states.try_emplace(screen->StateId(), screen);
        if (!added && it->second.get() != screen) {
            // The first keeps the id; the duplicate is still hidden below, or it would stay
            // visible and touchable over the game.
            engine::Debug::LogError("There is already a state with the id " + screen->StateId() +
                                    "! The duplicate is hidden and never shown.");
        }
        screen->SetState(false);
    }
}

uiState* uiManager::GetState(const std::string& stateId) const {
    auto it = states.find(stateId);
    return it == states.end() ? nullptr : it->second.get();
}

void uiManager::ChangeState(const std::string& _stateId) {
    ChangeState(_stateId, true, true);
}

void uiManager::ChangeState(const std::string& _stateId, bool _triggerEnterEvents,
                            bool _triggerExitEvents) {
    if (states.empty()) {
        engine::Debug::LogError("There aren't any states loaded!");
        return;
    }
    uiState* next = GetState(_stateId);
    if (!next) {
        engine::Debug::LogError(_stateId + " was not found!");
        return;
    }
    float delay = 0;
    if (uiState* current = currentState.get()) delay = current->ExitState(_triggerExitEvents);
    currentState = next;
    StopAllCoroutines();
    StartCoroutine(_ChangeState(delay, _triggerEnterEvents));
}

engine::Routine uiManager::_ChangeState(float delay, bool _triggerEnterEvents) {
    co_await engine::WaitForSecondsRealtime(delay);
    // A screen destroyed during the wait is skipped.
    if (uiState* current = currentState.get()) current->EnterState(_triggerEnterEvents);
}

}  // namespace com::Tolvi::uiManager

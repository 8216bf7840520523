// The auto-save component's triggers.
#include "tolvi/saver/ShowDataSaved.h"

#include <functional>

#include "engine/core/Application.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "tolvi/saver/SaveManager.h"

namespace com::Tolvi::Saver {

namespace {

// Notification handlers run outside any component hook, so nothing catches for them: a
// save that throws is logged here instead of ending the notification (or the app).
void GuardedSaveAll() {
    engine::World::Guard([] { SaveManager::SaveAll(); });
}

// One shared handler per notification, made on first use.
const std::function<void(engine::Scene, engine::LoadSceneMode)>& SceneLoadedHandler() {
    static const std::function<void(engine::Scene, engine::LoadSceneMode)> h =
        [](engine::Scene, engine::LoadSceneMode) { GuardedSaveAll(); };
    return h;
}
const std::function<void(engine::Scene)>& SceneUnloadedHandler() {
    static const std::function<void(engine::Scene)> h = [](engine::Scene) { GuardedSaveAll(); };
    return h;
}

}  // namespace

void ShowDataSaved::Awake() {
    // A load that fails propagates and the rest of the set-up does not happen.
    SaveManager::Init();
    // Never unsubscribed: each creation adds one more write on quit, as designed.
    engine::Application::quitting().Subscribe(&GuardedSaveAll);
    if (saveOnSceneChange) {
        engine::SceneManager::sceneLoaded().Subscribe(SceneLoadedHandler());
        engine::SceneManager::sceneUnloaded().Subscribe(SceneUnloadedHandler());
    }
    SaveManager::instantSave = enableInsantSave;
    saveTime = engine::Time::time + timeToSave;
}

void ShowDataSaved::Update() {
    if (!timeSaving || engine::Time::time < saveTime) return;
    // Scheduled first, so that a failing save is retried a period later, not every frame.
    saveTime = engine::Time::time + timeToSave;
    SaveManager::SaveAll();
}

void ShowDataSaved::OnValidate() {
    SaveManager::instantSave = enableInsantSave;
}

void ShowDataSaved::OnApplicationQuit() {
    SaveManager::SaveAll();
}

void ShowDataSaved::OnApplicationPause(bool) {
    SaveManager::SaveAll();
}

void ShowDataSaved::OnApplicationFocus(bool) {
    SaveManager::SaveAll();
}

}  // namespace com::Tolvi::Saver

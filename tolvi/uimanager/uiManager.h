// The UI state manager: the screens are its direct children, addressed by their ids; exactly
// one is current, and changing screens hides the old one, waits in real time and shows the
// new one.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/reflect/Reflect.h"
#include "engine/routine/Routine.h"
#include "tolvi/tools/CachedReferences.h"
#include "tolvi/uimanager/uiState.h"

namespace com::Tolvi::uiManager {

class uiManager : public com::Tolvi::Tools::CachedReferences {
  public:
    // The screen shown first; "None" takes the first child screen.
    std::string startingState = "None";
    // The one live manager; the first one created wins.
    static inline engine::Ref<uiManager> Instance;
    // The current screen; it changes the moment a change succeeds, before any animation.
    engine::Ref<uiState> currentState;
    // Every screen by id. Held weakly: a screen destroyed meanwhile reads as none.
    std::unordered_map<std::string, engine::Ref<uiState>> states;

    uiManager() = default;
    // A copy (of a template) takes the authored starting screen only and registers its own
    // screens when it is created.
    uiManager(const uiManager& o) : CachedReferences(o), startingState(o.startingState) {}

    // Becomes Instance (a duplicate destroys its own object) and registers the screens.
    void Awake() override;
    // Enters the starting screen.
    void Start() override;

    void ChangeState(const std::string& _stateId);
    void ChangeState(const std::string& _stateId, bool _triggerEnterEvents,
                     bool _triggerExitEvents);
    // The live screen with that id, or none (no message).
    uiState* GetState(const std::string& stateId) const;
    // Registers the child screens, in child order, and hides each at once.
    void LoadUiStates();

    engine::Routine _ChangeState(float delay, bool _triggerEnterEvents);

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("startingState", &T::startingState)
            .Field("currentState", &T::currentState)
            .Method("ChangeState", static_cast<void (T::*)(const std::string&)>(&T::ChangeState))
            .Method("LoadUiStates", &T::LoadUiStates)
            .StaticGetter("Instance", [] { return Instance; });
    }
};

}  // namespace com::Tolvi::uiManager

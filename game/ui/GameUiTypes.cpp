// Type registration for the game's UI: the screen elements, overlays and progress texts,
// and the screen manager they live under.
#include "game/ui/GameUiTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "game/ui/BlackFade.h"
#include "game/ui/CenteredAnnouncement.h"
#include "game/ui/Feedback.h"
#include "game/ui/LevelText.h"
#include "game/ui/MoveElementPingPong.h"
#include "game/ui/Onboarding.h"
#include "game/ui/ScaleElement.h"
#include "tolvi/uimanager/UiManagerTypes.h"

namespace game {

// Registers the screen manager's types through their own function, then the game's UI components
// under "game." names, so one call covers both sets.
void RegisterUiTypes() {
    com::Tolvi::uiManager::RegisterUiManagerTypes();
    engine::TypeRegistry::Register<MoveElementPingPong>("game.MoveElementPingPong");
    engine::TypeRegistry::Register<ScaleElement>("game.ScaleElement");
    engine::TypeRegistry::Register<BlackFade>("game.BlackFade");
    // The reflected Instance getter returns the stored reference as it is; it does not go through
    // the C++ Instance().
    engine::TypeRegistry::Register<CenteredAnnouncement>("game.CenteredAnnouncement");
    engine::TypeRegistry::Register<Onboarding>("game.Onboarding");
    engine::TypeRegistry::Register<LevelText>("game.LevelText");
    engine::TypeRegistry::Register<ResultText>("game.ResultText");
    // Pop, Flash and FloatingText each reflect a Play method that can be called by name; BarTrail
    // reflects only fields, as it works from Start and Update.
    engine::TypeRegistry::Register<Pop>("game.Pop");
    engine::TypeRegistry::Register<Flash>("game.Flash");
    engine::TypeRegistry::Register<FloatingText>("game.FloatingText");
    engine::TypeRegistry::Register<BarTrail>("game.BarTrail");
}

}  // namespace game

// Every module's type registration and start-up settings check, called once before content
// loads. A module that registers types or reads settings is added here by hand.
#include "app/runner/RegisterTypes.h"

#include "devtools/DevtoolsTypes.h"
#include "engine/animation/AnimationTypes.h"
#include "engine/audio/AudioTypes.h"
#include "engine/content/Content.h"
#include "engine/core/Settings.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/spline/SplineTypes.h"
#include "engine/tween/TweenTypes.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "services/ServicesTypes.h"
#include "services/desktop/DesktopAds.h"
#include "services/desktop/DesktopReviewService.h"
#include "services/desktop/DesktopStartupServices.h"
#include "tolvi/saver/Saver.h"
#include "tolvi/saver/SaverTypes.h"
#include "tolvi/statemachine/StateMachineTypes.h"
#include "tolvi/tools/ToolsTypes.h"
#include "tolvi/uimanager/UiManagerTypes.h"

namespace app {

void RegisterAllTypes() {
    engine::RegisterContentTypes();
    engine::RegisterTweenTypes();
    engine::RegisterSplineTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterAnimationTypes();
    engine::RegisterRenderTypes();
    engine::RegisterUiTypes();
    engine::RegisterAudioTypes();
    com::Tolvi::Tools::RegisterToolsTypes();
    com::Tolvi::StateMachine::RegisterStateMachineTypes();
    com::Tolvi::uiManager::RegisterUiManagerTypes();
    com::Tolvi::Saver::RegisterSaverTypes();
    services::RegisterServicesTypes();
    game::RegisterGameTypes();
    Tolvi::RegisterDevtoolsTypes();
}

// Each check throws when its module's settings cannot work, so the game does not start on a
// bad configuration; each declares the keys it reads, so a key no module declared stops the
// start too.
void CheckSettings() {
    engine::CheckContentSettings();
    com::Tolvi::Saver::Saver::CheckSettings();
    services::sdk::CheckReviewServiceSettings();
    services::sdk::CheckAdServiceSettings();
    services::sdk::CheckSocialServiceSettings();
    engine::Settings::RefuseUnknownKeys();
}

}  // namespace app

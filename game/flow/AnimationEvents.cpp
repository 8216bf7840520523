// The hide animation's end.
#include "game/flow/AnimationEvents.h"

#include "engine/core/Debug.h"
#include "game/flow/GameManager.h"

namespace game {

void AnimationEvents::OnHideComplete() {
    // One read of the instance serves both the check and the call, so a scene without a manager
    // only logs.
    if (GameManager* manager = GameManager::Instance.get())
        manager->Win();
    else
        engine::Debug::LogError("GameManager was not found!");
}

}  // namespace game

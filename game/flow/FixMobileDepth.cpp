// Adds the depth flag to the camera's depth-texture mode, keeping the flags already set.
#include "game/flow/FixMobileDepth.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

namespace game {

void FixMobileDepth::Awake() {
    auto* camera = GetComponent<engine::Camera>();
    if (!camera) {
        engine::Debug::LogError("FixMobileDepth: no Camera on " + gameObject().name);
        return;
    }
    camera->depthTextureMode |= engine::DepthTextureMode::Depth;
}

}  // namespace game

// The darkening that both final sequences share: two lights, a fog plane, the camera's
// background and the scene's fog blend from their authored values (v = 1) to black (v = 0).
#pragma once

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace game {

struct FinalEnvironment {
    engine::Camera* cam = nullptr;
    const std::vector<engine::Ref<engine::Light>>* lights = nullptr;
    engine::MeshRenderer* verticalFog = nullptr;
    engine::Color vFogColor, dFogColor, backColor;
};

// One step of the darkening for `v`. A missing piece is said once per `reported` flag set
// (the step runs every frame of a tween) and only its own step is skipped.
void EnvironmentStep(const FinalEnvironment& env, float v, std::uint32_t& reported);

}  // namespace game

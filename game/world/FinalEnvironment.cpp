// The final sequences' darkening.
#include "game/world/FinalEnvironment.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "tolvi/tools/TolviUtilities.h"

namespace game {

namespace {

// Linear blend from opaque black. At e = 0.5 a red of 0.8 gives 0.4, while an alpha of 0.5 gives
// 0.75, since alpha starts from 1 and not 0.
engine::Color FromBlack(engine::Color c, float e) {
    const engine::Color black(0, 0, 0, 1);
    return engine::Color(black.r + (c.r - black.r) * e, black.g + (c.g - black.g) * e,
                         black.b + (c.b - black.b) * e, black.a + (c.a - black.a) * e);
}

// Each piece has its own bit in the caller's flags, so every piece is logged once for as long as
// the caller keeps them.
void Missing(std::uint32_t& reported, std::uint32_t bit, const char* what) {
    if (reported & bit) return;
    reported |= bit;
    engine::Debug::LogError(std::string(what) + " was not found!");
}

// Null stands for no list, a list too short and an empty entry alike.
engine::Light* LightAt(const FinalEnvironment& env, std::size_t i) {
    if (!env.lights || env.lights->size() <= i) return nullptr;
    return (*env.lights)[i].get();
}

}  // namespace

void EnvironmentStep(const FinalEnvironment& env, float v, std::uint32_t& reported) {
    using com::Tolvi::Tools::TolviUtilities;
    // Only the colours use the clamped value; the lights map `v` itself. Their bright ends are the
    // fixed 0.7 and 0.3, not the intensities the lights had before.
    const float e = std::clamp(v, 0.0f, 1.0f);
    if (engine::Light* l = LightAt(env, 0))
        l->intensity = TolviUtilities::Map(v, 0, 1, 0, 0.7f);
    else
        Missing(reported, 1u << 0, "lights[0]");
    if (engine::Light* l = LightAt(env, 1))
        l->intensity = TolviUtilities::Map(v, 0, 1, 0, 0.3f);
    else
        Missing(reported, 1u << 1, "lights[1]");
    if (env.verticalFog)
        env.verticalFog->material().SetColor(FromBlack(env.vFogColor, e));
    else
        Missing(reported, 1u << 2, "verticalFog");
    if (env.cam)
        env.cam->backgroundColor = FromBlack(env.backColor, e);
    else
        Missing(reported, 1u << 3, "cam");
    // Scene-wide setting, so there is no reference to check, and it stays at the last step's
    // colour afterwards.
    engine::RenderSettings::fogColor = FromBlack(env.dFogColor, e);
}

}  // namespace game

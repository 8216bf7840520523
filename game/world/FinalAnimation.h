// The two end sequences played in "EndAnimation". Both darken the scene, start the final
// energy depletion and send the creature along a final path: the plain walk
// (FinalAnimation) under its own camera, or the bystander chase (FinalModuleAnimation).
#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/VirtualCamera.h"
#include "engine/routine/Routine.h"
#include "engine/spline/SplineComputer.h"
#include "engine/spline/SplineFollower.h"
#include "game/player/PlayerSplineMovement.h"
#include "game/world/FinalEnvironment.h"
#include "game/world/RandomNPC.h"
#include "tolvi/tools/CachedReferences.h"

namespace game {

// What both sequences author for the darkening.
class FinalSequenceBase : public com::Tolvi::Tools::CachedReferences {
  public:
    // The scene object tagged "Player", found at creation.
    engine::Ref<engine::GameObject> player;
    engine::Ref<engine::Camera> cam;
    // At least two; entries 0 and 1 are dimmed.
    std::vector<engine::Ref<engine::Light>> lights;
    engine::Ref<engine::MeshRenderer> verticalFog;
    engine::Color vFogColor = engine::Color::white();
    engine::Color dFogColor = engine::Color::white();
    engine::Color backColor = engine::Color::white();

    void Awake() override;
    // The darkening at `v` (1: authored colours, 0: black).
    void EnvironmentStep(float v);

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("player", &T::player)
            .Field("cam", &T::cam)
            .Field("lights", &T::lights)
            .Field("verticalFog", &T::verticalFog)
            .Field("vFogColor", &T::vFogColor)
            .Field("dFogColor", &T::dFogColor)
            .Field("backColor", &T::backColor);
    }

  protected:
    FinalSequenceBase() = default;
    FinalSequenceBase(const FinalSequenceBase&) = default;
    // The spline follower that carries the creature (on the parent of `player`), or null
    // after saying so.
    engine::SplineFollower* CreatureFollower() const;
    // Starts the final depletion on the creature's energy; false when it has none.
    bool StartFinalDepletion() const;
    // The creature has run dry and lost (its forward motion is disabled).
    bool CreatureDisabled() const;
    // A value tween from 1 to 0 over `time` on this object, darkening on every update.
    void Darken(float time);

  private:
    std::uint32_t reported_ = 0;
};

class FinalAnimation : public FinalSequenceBase {
  public:
    engine::Ref<engine::SplineComputer> finalSpline;
    engine::Ref<engine::VirtualCamera> finalCam;
    // On the parent of `player`, found at creation.
    engine::Ref<PlayerSplineMovement> playerSplineMovement;

    void Awake() override;
    // Raises the final camera and darkens the scene over 0.5 s.
    void SetEnviromentForFinalAnimation();
    // Starts the depletion and, unless that already lost the level, the final walk.
    void StartFinalAnimation();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        FinalSequenceBase::Reflect(t);
        t.Field("finalSpline", &T::finalSpline)
            .Field("finalCam", &T::finalCam)
            .Field("playerSplineMovement", &T::playerSplineMovement)
            .Method("SetEnviromentForFinalAnimation", &T::SetEnviromentForFinalAnimation)
            .Method("StartFinalAnimation", &T::StartFinalAnimation);
    }
};

class FinalModuleAnimation : public FinalSequenceBase {
  public:
    std::vector<engine::Ref<RandomNPC>> npcs;
    // Carries the bystanders along their path; the creature chases along the same path.
    engine::Ref<engine::SplineFollower> npcFollower;

    void StartFinalAnimation();
    // Centre and grow the creature, darken, the bystanders hop and turn away, then the
    // chase: 2.05 s after the start.
    engine::Routine _FinalAnimation();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        FinalSequenceBase::Reflect(t);
        t.Field("npcs", &T::npcs)
            .Field("npcFollower", &T::npcFollower)
            .Method("StartFinalAnimation", &T::StartFinalAnimation);
    }
};

}  // namespace game

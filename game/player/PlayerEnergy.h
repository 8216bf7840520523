// The creature's energy, between 0 and 1, shown on a vertical bar with an icon riding at the
// top of its fill. Energy pick-ups add to it and spikes drain it while the creature stands
// in them; at the end of the path the final depletion spends it while the creature walks
// the last stretch, and running out first stops the creature, breaks it and loses the level.
#pragma once

#include <vector>

#include "engine/reflect/Reflect.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/player/PlayerLateralMovement.h"
#include "game/player/PlayerParts.h"
#include "game/player/PlayerSplineMovement.h"
#include "tolvi/tools/CachedReferences.h"

namespace game {

class PlayerEnergy : public com::Tolvi::Tools::CachedReferences {
  public:
    // The icon stands at (0, v × kIconTravel + kIconBase) for an energy v.
    static constexpr float kIconTravel = 562.0f;
    static constexpr float kIconBase = 50.0f;
    static constexpr float kDrainStep = 0.25f;  // seconds between two bites of a drain

    // The bar (its fill amount shows the energy) and a bar animation's time and easing.
    engine::Ref<engine::Image> energyBarFill;
    float fillTime = 0;
    engine::Ease fillEasing = engine::Ease::linear;
    // The icon on the bar, and its pulse at full energy: scale factor, half-period, easing.
    engine::Ref<engine::RectTransform> energyIcon;
    float scale = 1;
    float time = 0;
    engine::Ease easing = engine::Ease::linear;
    // Seconds that the final depletion takes from energy 1.
    float fullDepletionDuration = 0;
    // Signed energy change per second in spikes (so a drain is negative), added every
    // quarter second.
    float energyLostPerSecond = 0;
    // The parent's forward motion and this object's sideways motion and body, found when
    // this component is created.
    engine::Ref<PlayerSplineMovement> playerSpline;
    engine::Ref<PlayerLateralMovement> playerLateralMovement;
    engine::Ref<PlayerParts> playerParts;

    float energy = 0;                    // always within [0, 1]
    float currentlyDisplayedEnergy = 0;  // what the bar animation last showed
    // Every drain running, one per spike entered with control and not yet left.
    std::vector<engine::RoutineHandle> loseEnergy;
    bool isTweening = false;  // the icon pulse was started and not yet stopped

    void Awake() override;

    void AddOrRemoveEnergy(float _energy);
    // Animates the bar from where it stands to `_targetValue`; at the end the icon's pulse
    // is started or stopped.
    void AnimateBar(float _targetValue);
    void AnimateEnergyIcon();
    // Spikes: a drain starts on entering (only while the player steers) and one stops on
    // leaving.
    void StartLosingEnergy();
    void StopLosingEnergy();
    engine::Routine LoseEnergy();
    // The end sequence spends the energy over energy × fullDepletionDuration seconds; with
    // none left the level is lost at once.
    void StartFinalDepletion();
    // The end of the final path stops the depletion where it stands.
    void StopFinalDepletion();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("energyBarFill", &T::energyBarFill)
            .Field("fillTime", &T::fillTime)
            .Field("fillEasing", &T::fillEasing)
            .Field("energyIcon", &T::energyIcon)
            .Field("scale", &T::scale)
            .Field("time", &T::time)
            .Field("easing", &T::easing)
            .Field("fullDepletionDuration", &T::fullDepletionDuration)
            .Field("energyLostPerSecond", &T::energyLostPerSecond)
            .Field("playerSpline", &T::playerSpline)
            .Field("playerLateralMovement", &T::playerLateralMovement)
            .Field("playerParts", &T::playerParts)
            .Field("energy", &T::energy)
            .Field("currentlyDisplayedEnergy", &T::currentlyDisplayedEnergy)
            .Field("isTweening", &T::isTweening)
            .Method("AddOrRemoveEnergy", &T::AddOrRemoveEnergy)
            .Method("AnimateBar", &T::AnimateBar)
            .Method("AnimateEnergyIcon", &T::AnimateEnergyIcon)
            .Method("StartLosingEnergy", &T::StartLosingEnergy)
            .Method("StopLosingEnergy", &T::StopLosingEnergy)
            .Method("StartFinalDepletion", &T::StartFinalDepletion)
            .Method("StopFinalDepletion", &T::StopFinalDepletion);
    }

  private:
    // Cancels every tween of the creature's object (its other components' too).
    void Cancel();
    // The bar's fill and the icon's place for an energy value.
    void ShowBar(float v);
    void OutOfEnergy();
    // Says once that a reference is missing.
    void Missing(unsigned bit, const char* name);
    static PlayerEnergy* Alive(engine::ObjectId id);  // null once destroyed

    unsigned reported_ = 0;
};

}  // namespace game

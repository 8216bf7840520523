// A small scene built in code for the end of a level: the services, the game manager with
// its feedback and the states "Boot", "Gameplay" (the starting one), "EndAnimation" and
// "EndScreen"; a rig riding a straight path with the creature of CreatureFixture under it,
// steering, energy (bar and icon) and both rigs' animators, whose "Hide" state ends in the
// hide event that wins.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/haptics/Haptics.h"
#include "engine/render/VirtualCamera.h"
#include "engine/spline/SplineComputer.h"
#include "engine/spline/SplineFollower.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/AnimationEvents.h"
#include "game/flow/FlowTypes.h"
#include "game/flow/GameManager.h"
#include "game/player/PlayerAnimations.h"
#include "game/player/PlayerEnergy.h"
#include "game/player/PlayerLateralMovement.h"
#include "game/player/PlayerSplineMovement.h"
#include "game/player/VibrationManager.h"
#include "services/SDKManager.h"
#include "services/ServicesTypes.h"
#include "tests/game/player/CreatureFixture.h"
#include "tests/support/EngineTest.h"

namespace game::testing {

// Everything is wired in one constructor: it reads the options once, creates the objects in the
// caller's world, and leaves pointers to the components that matter in public fields. After that
// the world does the work as it is stepped, and the scene is only a window on it. State entries
// flow back through listeners into a list, and haptics through a shared recorder. Changing an
// option later has no effect; set the component's field instead.
struct EndOfLevelOptions {
    // When false, neither rig gets an Animator or AnimationEvents from this scene, so no hide
    // event is wired up.
    bool animators = true;
    float fillTime = 0.5f;
    // Seconds in which a full bar runs out on the final stretch: at 10, a bar at 0.25 lasts 2.5
    // seconds.
    float fullDepletionDuration = 10;
    float energyLostPerSecond = -0.4f;
};

class EndOfLevelScene {
  public:
    explicit EndOfLevelScene(engine::World& w, const EndOfLevelOptions& o = {}) {
        RegisterFlowTypes();
        services::RegisterServicesTypes();
        // The recorder is reached through a static call and outlives a scene, so pulses left by an
        // earlier one would otherwise be counted in Vibrations().
        engine::Haptics::recorder().Clear();
        creature = std::make_unique<Creature>(w);
        // The batch stays open until the constructor returns, so the fields assigned after each
        // AddComponent are all set before it closes. The creature is built ahead of it, outside
        // the batch.
        engine::WorldBatch batch(w);
        auto* sdk = w.CreateGameObject("SDK")->AddComponent<services::SDKManager>();
        sdk->AdjustTokenAndroid = sdk->AdjustPurchaseTokenAndroid = "test-token";

        auto* camera = w.CreateGameObject("Gameplay Camera");
        camera->AddComponent<engine::CameraNoise>();
        auto* gmObject = w.CreateGameObject("GameManager");
        vibration = gmObject->AddComponent<VibrationManager>();
        vibration->virtualCamera = camera->AddComponent<engine::VirtualCamera>();
        vibration->medAmp = 2;
        vibration->medDuration = 0.1f;
        manager = gmObject->AddComponent<GameManager>();
        com::Tolvi::StateMachine::StateRecords records;
        for (const char* name : {"Boot", "Gameplay", "EndAnimation", "EndScreen"}) {
            records.push_back({});
            records[records.size() - 1].name = name;
            const std::string n = name;
            // The listener holds this scene's address, so the scene must stay in place while the
            // manager can still change state. The name is captured by value, since n ends with
            // each pass of the loop.
            records[records.size() - 1].onEnterEvents.AddListener(
                [this, n] { entered.push_back(n); });
        }
        manager->statesData = std::move(records);

        auto* path = w.CreateGameObject("Path")->AddComponent<engine::SplineComputer>();
        path->type = engine::SplineType::Linear;
        // Two points on a linear spline give a straight 100 units along z, which the speed of 10
        // set below covers in 10 seconds.
        path->SetPoints({engine::SplinePoint({0, 0, 0}), engine::SplinePoint({0, 0, 100})});
        auto* rig = w.CreateGameObject("Rig");
        follower = rig->AddComponent<engine::SplineFollower>();
        follower->spline = path;
        walk = rig->AddComponent<PlayerSplineMovement>();
        walk->speed = 10;

        player = creature->root;
        // Under the rig, the creature is carried along the path by its parent, while steering
        // shifts only its local x, here within 3 units either way.
        player->transform().SetParent(&rig->transform(), false);
        lateral = player->AddComponent<PlayerLateralMovement>();
        lateral->maxRange = 3;
        energy = player->AddComponent<PlayerEnergy>();
        auto* fillObject = w.CreateGameObject("Fill");
        // Called for its effect on the object, as the result is dropped; for the icon below, the
        // returned reference is kept.
        engine::RectTransform::Of(*fillObject);
        fill = fillObject->AddComponent<engine::Image>();
        fill->type = engine::ImageType::Filled;
        auto* iconObject = w.CreateGameObject("Icon");
        icon = &engine::RectTransform::Of(*iconObject);
        energy->energyBarFill = fill;
        energy->energyIcon = icon;
        energy->fillTime = o.fillTime;
        energy->scale = 1.5f;
        energy->time = 0.5f;
        energy->fullDepletionDuration = o.fullDepletionDuration;
        energy->energyLostPerSecond = o.energyLostPerSecond;

        animations = player->AddComponent<PlayerAnimations>();
        if (o.animators) {
            for (Body* body : {Rig("Quadruped"), Rig("Biped")}) {
                auto* a = body->gameObject().AddComponent<engine::Animator>();
                // Only "Hide" is read by a transition below; "isWalking" and "Legs" are declared
                // but lead to no change of state here.
                a->parameters = {{"isWalking", engine::AnimatorParameterType::Bool, false, 0},
                                 {"Legs", engine::AnimatorParameterType::Int, false, 0},
                                 {"Hide", engine::AnimatorParameterType::Trigger, false, 0}};
                engine::AnimatorState idle;
                idle.name = "Idle";
                idle.loop = true;
                idle.transitions = {
                    {"Hide", false, 1, {{"Hide", engine::AnimatorConditionMode::If, 0}}}};
                engine::AnimatorState hide;
                hide.name = "Hide";
                hide.duration = 1;
                auto* events = body->gameObject().AddComponent<AnimationEvents>();
                engine::AnimatorStateEvent end;
                // Each rig's event calls the AnimationEvents on its own object, so whichever rig
                // plays "Hide" reports its end.
                end.onEvent.AddListener([events] { events->OnHideComplete(); });
                hide.events = {end};
                // Both rigs get the same two states. The field that receives the animator is then
                // chosen by the body's own type, not by the name it was looked up with.
                a->states = {idle, hide};
                (body->bodyType == BodyType::biped ? animations->bipedAnimator
                                                   : animations->quadrupedAnimator) = a;
            }
        }
    }

    // The name must belong to an object under the player, because the result is used at once.
    Body* Rig(const std::string& name) const {
        return player->transform().Find(name)->gameObject().GetComponent<Body>();
    }
    std::string State() const { return manager->CurrentStateName(); }
    std::size_t Vibrations() const { return engine::Haptics::recorder().count(); }
    // How often each state was entered, in order.
    std::vector<std::string> entered;

    // The scene owns this fixture; the raw pointers below refer to objects living in the world and
    // are valid only as long as those are.
    std::unique_ptr<Creature> creature;
    engine::GameObject* player = nullptr;
    GameManager* manager = nullptr;
    VibrationManager* vibration = nullptr;
    engine::SplineFollower* follower = nullptr;
    PlayerSplineMovement* walk = nullptr;
    PlayerLateralMovement* lateral = nullptr;
    PlayerEnergy* energy = nullptr;
    PlayerAnimations* animations = nullptr;
    engine::Image* fill = nullptr;
    engine::RectTransform* icon = nullptr;
};

}  // namespace game::testing

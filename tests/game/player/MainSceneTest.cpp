// The shipped main scene, loaded from content: what the creature, the road and the items
// are made of; a seeded level walked from the tap to the end of its path while the player
// steers, entering "EndAnimation" on the frame of arrival; the final walk won, lost on the
// way or lost at once by the energy brought to it; and the rigs animating their gaits.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "app/runner/RegisterTypes.h"
#include "engine/content/Content.h"
#include "engine/core/Settings.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/render/VirtualCamera.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplineMesh.h"
#include "game/flow/GameManager.h"
#include "game/level/LevelManager.h"
#include "game/level/PlaceableItem.h"
#include "game/level/PlaceableItemManager.h"
#include "game/level/PlatformCreator.h"
#include "game/player/PlayerAnimations.h"
#include "game/player/PlayerEnergy.h"
#include "game/player/PlayerLateralMovement.h"
#include "game/player/PlayerParts.h"
#include "game/player/PlayerSplineMovement.h"
#include "game/player/VibrationManager.h"
#include "tests/support/EngineTest.h"
#include "tolvi/uimanager/uiManager.h"
#include "tolvi/uimanager/uiState.h"

namespace {

using engine::LogType;
using game::BodyType;
using game::PartId;

class MainSceneTest : public ::testing::Test {
  protected:
    explicit MainSceneTest(std::uint64_t seed = 11, const char* scene = "main.json")
        : scene_(scene), tw(seed) {}

    void SetUp() override {
        app::RegisterAllTypes();  // every type, as the runner registers them
        const std::string root = engine::Settings::ContentRoot();
        engine::InstallContent(tw.world(), root, root + "/scenes/" + scene_);
        tw.world().LoadSceneNow(0);
        parts = tw.world().FindObjectOfType<game::PlayerParts>();
        lateral = tw.world().FindObjectOfType<game::PlayerLateralMovement>();
        walk = tw.world().FindObjectOfType<game::PlayerSplineMovement>();
        creator = tw.world().FindObjectOfType<game::PlatformCreator>();
        level = tw.world().FindObjectOfType<game::LevelManager>();
        ASSERT_TRUE(parts && lateral && walk && creator && level);
    }

    std::string State() const { return game::GameManager::Instance->CurrentStateName(); }

    // From the tap to the end of the generated path, steering from side to side; counts
    // the frames of arrival at the path's end and of entering "EndAnimation".
    void WalkToTheEnd(bool steer = true) {
        tw.Step();
        tw.RunFor(0.5);
        ClearItems();
        tw.Tap();
        ASSERT_EQ(State(), "Gameplay");
        walk->follower->onEndReached.AddListener(
            [this] { arrivals.push_back(tw.world().frameCount()); });
        game::GameManager::Instance->GetState("EndAnimation")->onEnterEvents.AddListener([this] {
            endings.push_back(tw.world().frameCount());
        });
        int frame = 0;
        while (State() == "Gameplay" && frame < 70 * 30) {
            ++frame;
            const int k = frame % 90;
            if (steer && k >= 10 && k < 80) {
                const float phase = static_cast<float>(k - 10) / 70.0f;
                tw.next().pointer = {540 + 500 * std::sin(phase * 6.2831853f), 900};
                tw.next().primaryHeld = true;
            }
            tw.Step();
        }
    }
    std::vector<std::uint64_t> arrivals, endings;

    // Switches every placed pick-up and spike off, so what the creature brings to the end
    // is what the test gives it.
    void ClearItems() {
        for (auto* item : tw.world().FindObjectsOfType<game::PlaceableItem>())
            item->gameObject().SetActive(false);
    }

    std::string scene_;

    engine::testing::TestWorld tw;
    game::PlayerParts* parts = nullptr;
    game::PlayerLateralMovement* lateral = nullptr;
    game::PlayerSplineMovement* walk = nullptr;
    game::PlatformCreator* creator = nullptr;
    game::LevelManager* level = nullptr;
};

TEST_F(MainSceneTest, TheCreatureAndTheRoadAreAllThere) {
    // The creature: a rig on the path's follower, and the player object under it.
    engine::GameObject& player = parts->gameObject();
    EXPECT_EQ(player.tag, "Player");
    auto* trigger = player.GetComponent<engine::Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger);
    EXPECT_EQ(player.GetComponent<game::PlayerLateralMovement>(), lateral);
    engine::GameObject& rig = walk->gameObject();
    EXPECT_EQ(player.transform().parent(), &rig.transform());
    EXPECT_EQ(walk->speed, 10.0f);
    ASSERT_TRUE(walk->follower);
    EXPECT_EQ(walk->follower->spline.get(), creator->splineComputer.get());
    EXPECT_GT(lateral->maxRange, 0.0f);
    EXPECT_GT(lateral->inputSensitivity, 0.0f);

    // The road: a smooth spline, a road mesh with a material, and the guide.
    engine::SplineComputer* spline = creator->splineComputer.get();
    ASSERT_NE(spline, nullptr);
    EXPECT_NE(spline->type, engine::SplineType::Linear);
    ASSERT_TRUE(creator->splineMesh);
    EXPECT_TRUE(creator->splineMesh->GetChannel(0).mesh);
    auto* road = creator->gameObject().GetComponent<engine::MeshRenderer>();
    ASSERT_NE(road, nullptr);
    EXPECT_TRUE(road->sharedMaterial);
    EXPECT_TRUE(creator->guide);

    // Starting settings: never a build of none, both builds among them, each torso modelled.
    std::set<BodyType> builds;
    ASSERT_FALSE(parts->startingSettings.empty());
    for (const game::StartingSetting& s : parts->startingSettings) {
        SCOPED_TRACE(game::PartIdName(s.partId));
        EXPECT_NE(s.bodyType, BodyType::none);
        builds.insert(s.bodyType);
        engine::Transform* torso = s.bodyType == BodyType::biped
                                       ? parts->torsoBipedParent.get()
                                       : parts->torsoQuadrupedParent.get();
        ASSERT_NE(torso, nullptr);
        bool modelled = false;
        for (engine::Transform* m : torso->children())
            if (auto* part = m->gameObject().GetComponent<game::Part>())
                modelled = modelled || part->partId == s.partId;
        EXPECT_TRUE(modelled);
    }
    EXPECT_EQ(builds, (std::set<BodyType>{BodyType::quadruped, BodyType::biped}));

    // Both rigs: attachment points inside their rig with a skinned model of every head and
    // leg, each part in a mesh of its own that carries its colours (the thrown-off copy
    // takes the mesh only, so the look must travel in it).
    ASSERT_EQ(parts->bodies.size(), 2u);
    ASSERT_GE(parts->legQuadrupedParents.size(), 2u);
    ASSERT_GE(parts->legBipedParents.size(), parts->legQuadrupedParents.size());
    std::map<PartId, const engine::Mesh*> meshes;
    for (const auto& body : parts->bodies) {
        const bool biped = body->bodyType == BodyType::biped;
        SCOPED_TRACE(biped ? "biped" : "quadruped");
        std::vector<engine::Transform*> points = {
            biped ? parts->headBipedParent.get() : parts->headQuadrupedParent.get(),
            biped ? parts->torsoBipedParent.get() : parts->torsoQuadrupedParent.get()};
        for (const auto& leg : biped ? parts->legBipedParents : parts->legQuadrupedParents)
            points.push_back(leg.get());
        for (std::size_t i = 0; i < points.size(); ++i) {
            ASSERT_NE(points[i], nullptr);
            EXPECT_TRUE(points[i]->IsChildOf(&body->transform()));
            std::set<PartId> ids;
            for (engine::Transform* m : points[i]->children()) {
                auto* part = m->gameObject().GetComponent<game::Part>();
                ASSERT_NE(part, nullptr);
                EXPECT_EQ(part->bodyType, body->bodyType);
                EXPECT_TRUE(ids.insert(part->partId).second) << "one model per part id";
                auto* skin = m->gameObject().GetComponent<engine::SkinnedMeshRenderer>();
                ASSERT_NE(skin, nullptr);
                ASSERT_TRUE(skin->sharedMesh);
                EXPECT_TRUE(skin->sharedMaterial);
                const engine::Mesh* mesh = skin->sharedMesh.get();
                EXPECT_EQ(mesh->colors().size(), mesh->vertices().size())
                    << game::PartIdName(part->partId) << ": a colour per vertex";
                EXPECT_TRUE(m->children().empty()) << "details are merged into the mesh";
                auto [it, fresh] = meshes.emplace(part->partId, mesh);
                EXPECT_EQ(it->second, mesh) << game::PartIdName(part->partId);
            }
            const std::set<PartId> heads{PartId::volloHead, PartId::babyHead, PartId::dragonHead,
                                         PartId::oniHead};
            const std::set<PartId> legs{PartId::humanLeg, PartId::crabLeg, PartId::robotLeg};
            if (i == 0) {
                EXPECT_EQ(ids, heads);
            } else if (i >= 2) {
                EXPECT_EQ(ids, legs);
            }
        }
    }
    std::set<const engine::Mesh*> distinct;
    for (auto& [id, m] : meshes) distinct.insert(m);
    EXPECT_EQ(distinct.size(), meshes.size()) << "every part has its own mesh";
    EXPECT_EQ(meshes.size(), 12u);

    // The thrown-part template.
    engine::GameObject* prefab = parts->partPrefab.get();
    ASSERT_NE(prefab, nullptr);
    EXPECT_TRUE(prefab->GetComponent<engine::MeshFilter>());
    auto* look = prefab->GetComponent<engine::MeshRenderer>();
    ASSERT_NE(look, nullptr);
    EXPECT_TRUE(look->sharedMaterial) << "a thrown part is drawn in its mesh's colours";
    EXPECT_TRUE(prefab->GetComponent<engine::MeshCollider>());
    EXPECT_TRUE(prefab->GetComponent<engine::Rigidbody>());

    // Feedback on the game manager's object, with a still camera noise stage.
    game::VibrationManager* vibration = game::GameManager::Instance->VibrationManager();
    ASSERT_NE(vibration, nullptr);
    ASSERT_TRUE(vibration->virtualCamera);
    ASSERT_TRUE(vibration->noise);
    EXPECT_EQ(vibration->noise->amplitudeGain, 0.0f);
    EXPECT_TRUE(vibration->noise->profile);
    EXPECT_GT(vibration->medAmp, vibration->smallAmp);

    EXPECT_EQ(tw.log().Count(LogType::Error), 0u);
    EXPECT_EQ(tw.log().Count(LogType::Warning), 0u);
}

TEST_F(MainSceneTest, ASeededLevelIsWalkedToItsEndWhileThePlayerSteers) {
    tw.Step();
    ASSERT_EQ(State(), "Start");
    engine::SplineComputer* spline = creator->splineComputer.get();
    EXPECT_EQ(level->levelIndex(), 0);
    EXPECT_EQ(spline->pointCount(), game::PlatformCreator::PointsFor(
                                        level->platformLenght, creator->pointsPerStraightSection));
    const double length = spline->CalculateLength();
    EXPECT_GE(length / walk->speed, 30.0) << "a level lasts 30 to 60 seconds";
    EXPECT_LE(length / walk->speed, 60.0);
    tw.RunFor(0.5);  // the screen's fade from black ends before a tap counts
    EXPECT_FALSE(walk->IsWalking()) << "nothing walks before the tap";
    ClearItems();

    tw.Tap();
    ASSERT_EQ(State(), "Gameplay");
    EXPECT_TRUE(walk->IsWalking());
    EXPECT_TRUE(lateral->PlayerControl());
    const double start = tw.world().gameTime();

    // Steer right, then left past the range, while riding along.
    engine::Transform& player = parts->transform();
    engine::SplineFollower* follower = walk->follower.get();
    float rightmost = 0, leftmost = 0;
    double travelled = 0, last = 0;
    int frame = 0;
    while (State() == "Gameplay" && tw.world().gameTime() - start < 70) {
        ++frame;
        const int k = frame % 90;
        if (k >= 10 && k < 80) {
            const float phase = static_cast<float>(k - 10) / 70.0f;
            tw.next().pointer = {540 + 500 * std::sin(phase * 6.2831853f), 900};
            tw.next().primaryHeld = true;
        }
        tw.Step();
        // The frame of arrival sends the follower on to the final stretch.
        if (State() != "Gameplay") break;
        const engine::Vector3 local = player.localPosition();
        ASSERT_TRUE(std::isfinite(local.x));
        ASSERT_LE(std::fabs(local.x), lateral->maxRange);
        rightmost = std::max(rightmost, local.x);
        leftmost = std::min(leftmost, local.x);
        // The rig rides the spline where its follower says, and never goes backwards.
        const engine::Vector3 on = spline->EvaluatePosition(follower->GetPercent());
        ASSERT_LT((walk->transform().position() - on).magnitude(), 1e-3f) << frame;
        travelled = spline->DistanceAt(follower->GetPercent());
        ASSERT_GE(travelled + 1e-6, last) << frame;
        last = travelled;
        // Sideways is across the path, in the rig's frame.
        const engine::Vector3 side = player.position() - walk->transform().position();
        ASSERT_NEAR(engine::Vector3::Dot(side, walk->transform().forward()), 0.0f, 1e-3f);
    }
    EXPECT_NE(State(), "Gameplay") << "the follower's end turned play into the end";
    EXPECT_NEAR(tw.world().gameTime() - start, length / walk->speed, 0.2);
    EXPECT_NEAR(travelled, length, 0.5);
    EXPECT_GT(rightmost, 1.0f);
    EXPECT_LT(leftmost, -1.0f);

    // No energy was gathered (the items were cleared): the chase is lost as it starts, 2.05 s
    // after the arrival.
    EXPECT_EQ(State(), "EndAnimation");
    tw.RunFor(2.1);
    EXPECT_EQ(State(), "EndScreen");
    EXPECT_EQ(game::GameManager::Instance->LastState()->Name(), "EndAnimation");
    EXPECT_EQ(game::GameManager::Instance->Level(), 0);
    EXPECT_EQ(game::GameManager::Instance->Tries(), 1);
    EXPECT_TRUE(walk->DisabledMovement);
    EXPECT_FALSE(walk->IsWalking());
    EXPECT_EQ(parts->torsoSlot.currentPart, PartId::none) << "the creature fell apart";

    // The chase keeps the steering; the sequence centred and enlarged the creature.
    EXPECT_TRUE(lateral->PlayerControl());
    EXPECT_EQ(player.localPosition().x, 0.0f);
    EXPECT_EQ(player.localScale(), engine::Vector3(1.6f, 1.6f, 1.6f));
    EXPECT_EQ(tw.log().Count(LogType::Error), 0u);
}

// The plain final walk of the second scene, with the energy that the pick-ups would have
// gathered given at the start (the items are cleared): 60 units at 18 per second, against
// 12 seconds of depletion from a full bar.
struct FinalWalk {
    float energy;
    const char* outcome;
};

class MainSceneFinalWalkTest : public MainSceneTest,
                               public ::testing::WithParamInterface<FinalWalk> {
  protected:
    MainSceneFinalWalkTest() : MainSceneTest(11, "final_walk.json") {}
};

TEST_P(MainSceneFinalWalkTest, TheEnergyBroughtToTheEndDecidesIt) {
    const FinalWalk& c = GetParam();
    auto* energy = parts->gameObject().GetComponent<game::PlayerEnergy>();
    ASSERT_NE(energy, nullptr);
    auto* manager = game::GameManager::Instance.get();
    tw.Step();
    energy->AddOrRemoveEnergy(c.energy);
    WalkToTheEnd(false);
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_EQ(endings, arrivals) << "\"EndAnimation\" entered on the frame of arrival";
    const double arrived = tw.world().gameTime();

    if (c.energy == 0) {
        EXPECT_EQ(State(), "EndScreen") << "no energy: lost at once";
        EXPECT_EQ(manager->Tries(), 1);
        return;
    }
    // On the final stretch, without control, the depletion running.
    EXPECT_EQ(State(), "EndAnimation");
    EXPECT_EQ(walk->follower->spline->gameObject().name, "FinalPath");
    EXPECT_TRUE(walk->IsWalking());
    EXPECT_FALSE(lateral->PlayerControl());
    while (State() == "EndAnimation" && tw.world().gameTime() - arrived < 15) tw.Step();
    const double took = tw.world().gameTime() - arrived;
    EXPECT_EQ(State(), "EndScreen");
    if (c.energy < 0.5f) {
        EXPECT_NEAR(took, c.energy * energy->fullDepletionDuration, 0.1) << "ran out on the way";
        EXPECT_EQ(manager->Tries(), 1);
        EXPECT_EQ(manager->Level(), 0);
        EXPECT_LT(walk->follower->GetPercent(), 1.0) << "stopped before the end";
        EXPECT_EQ(arrivals.size(), 1u);
    } else {
        // The end of the final stretch hides the creature; the hide's end wins.
        EXPECT_EQ(arrivals.size(), 2u);
        EXPECT_NEAR(took, 60.0 / 18.0 + 1.0, 0.15) << "the walk at 18 a second, a second of hiding";
        EXPECT_EQ(manager->Level(), 1);
        EXPECT_EQ(manager->Tries(), 0);
        auto* animations = parts->gameObject().GetComponent<game::PlayerAnimations>();
        engine::Animator* shown = parts->CurrentBodyType() == BodyType::biped
                                      ? animations->bipedAnimator.get()
                                      : animations->quadrupedAnimator.get();
        EXPECT_EQ(shown->currentStateName(), "Hide");
        EXPECT_EQ(shown->transform().localScale(), engine::Vector3(0, 0, 0)) << "hidden";
        const float left = energy->energyBarFill->fillAmount();
        EXPECT_NEAR(left, 1.0f - (60.0f / 18.0f) / energy->fullDepletionDuration, 0.03f)
            << "the depletion stopped where it stood";
        tw.RunFor(3);
        EXPECT_EQ(energy->energyBarFill->fillAmount(), left);
        EXPECT_EQ(manager->Level(), 1);
    }
    EXPECT_EQ(tw.log().Count(LogType::Error), 0u);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, MainSceneFinalWalkTest,
                         ::testing::Values(FinalWalk{0.0f, "LostAtOnce"},
                                           FinalWalk{0.25f, "LostOnTheWay"},
                                           FinalWalk{1.0f, "Won"}),
                         [](const auto& info) { return std::string(info.param.outcome); });

// Both game scenes: the start screen is up by the time a tap can start the level, and it
// stays up (it is not hidden and shown again).
class MainSceneStartTest : public MainSceneTest, public ::testing::WithParamInterface<const char*> {
  protected:
    MainSceneStartTest() : MainSceneTest(11, GetParam()) {}
};

TEST_P(MainSceneStartTest, TheStartScreenShowsBeforeATapCountsAndStays) {
    com::Tolvi::uiManager::uiManager* ui = com::Tolvi::uiManager::uiManager::Instance.get();
    ASSERT_NE(ui, nullptr);
    int frame = 0;
    while (!game::GameManager::Instance->CanInteract() && frame < 60) {
        tw.Step();
        ++frame;
    }
    ASSERT_TRUE(game::GameManager::Instance->CanInteract());
    ASSERT_TRUE(ui->currentState);
    EXPECT_EQ(ui->currentState->StateId(), "StartScreen");
    EXPECT_EQ(ui->currentState->CanvasGroup()->alpha, 1.0f)
        << "taps count from frame " << frame << " on";
    for (int i = 0; i < 30; ++i) {
        tw.Step();
        ASSERT_EQ(ui->currentState->CanvasGroup()->alpha, 1.0f) << "frame " << frame + i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, MainSceneStartTest,
                         ::testing::Values("main.json", "final_walk.json"), [](const auto& info) {
                             return std::string(info.param) == "main.json" ? "Main" : "FinalWalk";
                         });

TEST_F(MainSceneTest, TheShownRigWalksInTheGaitOfItsLegCount) {
    auto* animations = parts->gameObject().GetComponent<game::PlayerAnimations>();
    ASSERT_NE(animations, nullptr);
    tw.Step();
    tw.RunFor(0.5);
    // A four-legged build, so that every count has its gait.
    parts->ChangePart(game::PartType::torso, PartId::carTorso, BodyType::quadruped);
    engine::Animator* rig = animations->quadrupedAnimator.get();
    ASSERT_TRUE(rig && animations->bipedAnimator);
    tw.Step();
    EXPECT_EQ(rig->currentStateName(), "Idle") << "before the tap";
    tw.Tap();
    engine::Transform* leg0 = parts->legQuadrupedParents[0].get();
    engine::Transform* leg1 = parts->legQuadrupedParents[1].get();
    struct Gait {
        int legs;
        const char* state;
        bool swings;  // the front legs swing back and forth
    } gaits[] = {{0, "Slither", false},
                 {1, "Hop", true},
                 {2, "Walk", true},
                 {3, "Run", true},
                 {4, "Run", true}};
    for (const Gait& g : gaits) {
        SCOPED_TRACE(g.state);
        while (parts->Legs() < g.legs)
            parts->ChangePart(game::PartType::legs, PartId::humanLeg, BodyType::none);
        tw.RunFor(0.5);
        EXPECT_EQ(rig->currentStateName(), g.state);
        float lowest = 360, highest = -360, apart = 0;
        for (int i = 0; i < 30; ++i) {
            tw.Step();
            float x = leg0->localEulerAngles().x;
            x = x > 180 ? x - 360 : x;
            lowest = std::min(lowest, x);
            highest = std::max(highest, x);
            apart = std::max(
                apart, engine::Quaternion::Angle(leg0->localRotation(), leg1->localRotation()));
        }
        EXPECT_EQ(highest - lowest > 20, g.swings) << lowest << " .. " << highest;
        if (g.legs >= 2) {
            EXPECT_GT(apart, 30) << "the front legs move against each other";
        }
    }
    walk->StopMoving();
    tw.RunFor(0.5);
    EXPECT_EQ(rig->currentStateName(), "Idle");
    EXPECT_EQ(tw.log().Count(LogType::Error) + tw.log().Count(LogType::Warning), 0u);
}

TEST_F(MainSceneTest, TheLevelIsFilledWithItemsThatAvoidTheStartingPart) {
    tw.Step();
    tw.RunFor(0.2);
    auto* items = tw.world().FindObjectOfType<game::PlaceableItemManager>();
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(level->itemManager.get(), items);
    engine::GameObject* root = items->pickUps();
    ASSERT_NE(root, nullptr);
    EXPECT_GE(root->transform().childCount(), 30);
    const double length = creator->splineComputer->CalculateLength();
    std::set<std::string> kinds;
    for (engine::Transform* t : root->transform().children()) {
        auto* item = t->gameObject().GetComponent<game::PlaceableItem>();
        ASSERT_NE(item, nullptr);
        EXPECT_NE(item->partId, parts->StartingPart());
        ASSERT_TRUE(item->positioner);
        EXPECT_EQ(item->positioner->spline.get(), creator->splineComputer.get());
        EXPECT_GE(item->positioner->distance, items->startingPad);
        EXPECT_LE(item->positioner->distance, length - items->endingPad);
        kinds.insert(t->gameObject().name);
        // Each stands on the road, its first child carrying the trigger.
        auto* trigger = t->GetChild(0)->gameObject().GetComponent<engine::Collider>();
        ASSERT_NE(trigger, nullptr);
        EXPECT_TRUE(trigger->isTrigger);
        const engine::Vector3 on =
            creator->splineComputer->EvaluateAtDistance(item->positioner->distance).position;
        EXPECT_LT((t->position() - on).magnitude(), 1e-3f);
    }
    EXPECT_GE(kinds.size(), 8u) << "a varied level";
    EXPECT_EQ(tw.log().Count(LogType::Error) + tw.log().Count(LogType::Warning), 0u);
}

}  // namespace

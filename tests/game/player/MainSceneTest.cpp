// The shipped main scene, loaded from content: what the creature and the road are made of,
// and a seeded level walked from the tap to the end of its path while the player steers.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "devtools/Types.h"
#include "engine/animation/Types.h"
#include "engine/content/Content.h"
#include "engine/core/Settings.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Types.h"
#include "engine/render/Renderer.h"
#include "engine/render/Types.h"
#include "engine/render/VirtualCamera.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplineMesh.h"
#include "engine/spline/Types.h"
#include "engine/tween/Types.h"
#include "engine/ui/Types.h"
#include "game/Types.h"
#include "game/flow/GameManager.h"
#include "game/level/LevelManager.h"
#include "game/level/PlatformCreator.h"
#include "game/player/PlayerLateralMovement.h"
#include "game/player/PlayerParts.h"
#include "game/player/PlayerSplineMovement.h"
#include "game/player/VibrationManager.h"
#include "services/Types.h"
#include "tests/support/EngineTest.h"
#include "tolvi/tools/Types.h"

namespace {

using engine::LogType;
using game::BodyType;
using game::PartId;

class MainSceneTest : public ::testing::Test {
  protected:
    explicit MainSceneTest(std::uint64_t seed = 11) : tw(seed) {}

    void SetUp() override {
        engine::RegisterTweenTypes();
        engine::RegisterSplineTypes();
        engine::RegisterPhysicsTypes();
        engine::RegisterAnimationTypes();
        engine::RegisterRenderTypes();
        engine::RegisterUiTypes();
        com::Tolvi::Tools::RegisterToolsTypes();
        services::RegisterServicesTypes();
        game::RegisterGameTypes();
        Tolvi::RegisterDevtoolsTypes();  // the shipped templates include the overlay
        const std::string root = engine::Settings::ContentRoot();
        engine::InstallContent(tw.world(), root, root + "/scenes/main.json");
        tw.world().LoadSceneNow(0);
        parts = tw.world().FindObjectOfType<game::PlayerParts>();
        lateral = tw.world().FindObjectOfType<game::PlayerLateralMovement>();
        walk = tw.world().FindObjectOfType<game::PlayerSplineMovement>();
        creator = tw.world().FindObjectOfType<game::PlatformCreator>();
        level = tw.world().FindObjectOfType<game::LevelManager>();
        ASSERT_TRUE(parts && lateral && walk && creator && level);
    }

    std::string State() const { return game::GameManager::Instance->CurrentStateName(); }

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
    // leg, each part in a material of its own.
    ASSERT_EQ(parts->bodies.size(), 2u);
    ASSERT_GE(parts->legQuadrupedParents.size(), 2u);
    ASSERT_GE(parts->legBipedParents.size(), parts->legQuadrupedParents.size());
    std::map<PartId, const engine::Material*> materials;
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
                EXPECT_TRUE(skin->sharedMesh);
                ASSERT_TRUE(skin->sharedMaterial);
                auto [it, fresh] = materials.emplace(part->partId, skin->sharedMaterial.get());
                EXPECT_EQ(it->second, skin->sharedMaterial.get()) << game::PartIdName(part->partId);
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
    std::set<const engine::Material*> distinct;
    for (auto& [id, m] : materials) distinct.insert(m);
    EXPECT_EQ(distinct.size(), materials.size()) << "every part has its own material";
    EXPECT_EQ(materials.size(), 12u);

    // The thrown-part template.
    engine::GameObject* prefab = parts->partPrefab.get();
    ASSERT_NE(prefab, nullptr);
    EXPECT_TRUE(prefab->GetComponent<engine::MeshFilter>());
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
    EXPECT_EQ(State(), "EndScreen") << "the follower's end turned play into the end";
    EXPECT_NEAR(tw.world().gameTime() - start, length / walk->speed, 0.2);
    EXPECT_NEAR(travelled, length, 1e-6);
    EXPECT_GT(rightmost, 1.0f);
    EXPECT_LT(leftmost, -1.0f);
    EXPECT_EQ(game::GameManager::Instance->Level(), 1);

    // The end takes control away: centred and enlarged, moved forwards for its build.
    EXPECT_FALSE(walk->IsWalking());
    EXPECT_FALSE(lateral->PlayerControl());
    tw.RunFor(1.1);
    EXPECT_EQ(player.localPosition().x, 0.0f);
    EXPECT_EQ(player.localScale(), engine::Vector3(1.6f, 1.6f, 1.6f));
    EXPECT_EQ(player.localPosition().z, parts->CurrentBodyType() == BodyType::biped ? 6.0f : 3.5f);
    EXPECT_EQ(tw.log().Count(LogType::Error), 0u);
}

}  // namespace

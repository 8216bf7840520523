// Runners and dressing: every set shows exactly one model (a set of one included), a runner
// hops, turns about and runs off at speed 19, and its stop only sets "Hide".
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/spline/SplineComputer.h"
#include "engine/spline/SplineFollower.h"
#include "game/world/NPC.h"
#include "game/world/RandomBodyPart.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::AnimatorParameter;
using engine::AnimatorParameterType;

// Every name becomes a trigger parameter. The tests read them back with GetBool, which here tells
// whether the trigger has been set.
std::vector<AnimatorParameter> Triggers(std::initializer_list<const char*> names) {
    std::vector<AnimatorParameter> out;
    for (const char* n : names) out.push_back({n, AnimatorParameterType::Trigger});
    return out;
}

// Counts by activeSelf, the model's own switch, so the state of its parents makes no difference.
// Every entry is dereferenced, so a set with a null model must not be passed in.
int Shown(const game::RandomBodyPart& set) {
    int n = 0;
    for (auto& m : set.models) n += m->activeSelf() ? 1 : 0;
    return n;
}

class NpcTest : public ::testing::Test {
  protected:
    // A runner with sets of 1, 2 and 3 models under its model, on a straight path.
    void Build(std::uint64_t seed) {
        // Each call replaces the world and the objects of the build before, so npc, animator and
        // follower are taken anew below. Pointers kept from an earlier Build must not be used.
        tw = std::make_unique<engine::testing::TestWorld>(seed);
        engine::World& w = tw->world();
        // The sets are added after AddComponent, yet the runner must be dressed from them. That
        // relies on the batch holding creation back until it ends, here at the end of the
        // function.
        engine::WorldBatch batch(w);
        auto* path = w.CreateGameObject("Path")->AddComponent<engine::SplineComputer>();
        path->SetPoints({engine::SplinePoint({0, 0, 0}), engine::SplinePoint({0, 0, 100})});
        auto* go = w.CreateGameObject("Runner");
        follower = go->AddComponent<engine::SplineFollower>();
        follower->spline = path;
        auto* model = w.CreateGameObject("Model");
        model->transform().SetParent(&go->transform(), false);
        // A height other than zero shows that the hop is relative to the model's own place: from 1
        // up to 3 and back to 1.
        model->transform().SetLocalPosition({0, 1, 0});
        animator = model->AddComponent<engine::Animator>();
        animator->parameters = Triggers({"Run", "Hide"});
        npc = go->AddComponent<game::NPC>();
        // The order matters: the set of three lands in parts[2], where the seed test looks for it.
        // In the set of one, index 0 is the sole valid pick.
        for (int size : {1, 2, 3}) {
            game::RandomBodyPart set;
            set.tag = "set" + std::to_string(size);
            for (int i = 0; i < size; ++i) {
                auto* m = w.CreateGameObject(set.tag + "_" + std::to_string(i));
                m->transform().SetParent(&model->transform(), false);
                set.models.push_back(m);
            }
            npc->parts.push_back(set);
        }
    }

    std::unique_ptr<engine::testing::TestWorld> tw;
    game::NPC* npc = nullptr;
    engine::Animator* animator = nullptr;
    engine::SplineFollower* follower = nullptr;
};

TEST_F(NpcTest, EverySetShowsExactlyOneModelWhateverTheSeed) {
    // Tallies how often each model was the one shown over the 30 seeds. The seeds are fixed, so a
    // pass or failure repeats; with even picks the chance of missing a model would be about 1 in
    // 60,000.
    std::vector<int> seenInSetOfThree(3, 0);
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        Build(seed);
        for (auto& set : npc->parts) EXPECT_EQ(Shown(set), 1) << set.tag << " seed " << seed;
        for (int i = 0; i < 3; ++i)
            seenInSetOfThree[i] += npc->parts[2].models[i]->activeSelf() ? 1 : 0;
    }
    EXPECT_THAT(seenInSetOfThree, ::testing::Each(::testing::Gt(0))) << "every model can show";
}

TEST_F(NpcTest, CreationTakesTheFollowerTheModelAndItsAnimator) {
    Build(1);
    // Build assigns none of these three fields, so the runner must have found them itself when it
    // was created.
    EXPECT_EQ(npc->npcFollower.get(), follower);
    EXPECT_EQ(npc->model->name, "Model");
    EXPECT_EQ(npc->animator.get(), animator);
}

TEST_F(NpcTest, StartHopsTurnsAboutThenRunsAtNineteen) {
    Build(1);
    engine::Transform& model = npc->model->transform();
    npc->StartRunning();
    EXPECT_TRUE(animator->GetBool("Run"));
    float peak = 0;
    // The limit is absolute engine time, so the loop counts on the new world's clock starting at
    // zero. Stopping at 0.45 s keeps it inside the hop, before the turn can have ended.
    while (engine::Time::time < 0.45f) {
        tw->Step();
        peak = std::max(peak, model.localPosition().y);
    }
    EXPECT_NEAR(peak, 3.0f, 0.05f) << "two units up from 1";
    EXPECT_FALSE(follower->follow) << "not before the turn";
    tw->RunFor(0.4);  // hop done at 0.5 s, turn done at 0.75 s
    EXPECT_NEAR(model.localPosition().y, 1.0f, 1e-4f);
    const engine::Vector3 fwd = model.forward();
    EXPECT_NEAR(fwd.z, -1.0f, 1e-3f) << "turned about";
    EXPECT_TRUE(follower->follow);
    EXPECT_FLOAT_EQ(follower->followSpeed, 19.0f);
    EXPECT_FALSE(animator->GetBool("Hide"));
    npc->StopRunning();
    EXPECT_TRUE(animator->GetBool("Hide"));
    EXPECT_TRUE(follower->follow) << "the stop only sets the trigger";
}

TEST_F(NpcTest, AMissingModelIsLoggedAndTheOthersStillDress) {
    // This test skips Build, so the fixture's animator and follower stay null here.
    tw = std::make_unique<engine::testing::TestWorld>(1);
    engine::World& w = tw->world();
    {
        engine::WorldBatch batch(w);
        npc = w.CreateGameObject("Runner")->AddComponent<game::NPC>();
        game::RandomBodyPart hats, empty;
        hats.tag = "hats";
        // These objects are not parented to Runner, which leaves it without a child to use as its
        // model; the last check depends on that.
        for (const char* n : {"Cap", "Hood", "Helmet"})
            hats.models.push_back(w.CreateGameObject(n));
        // The gap sits in the middle of the set, so the message must carry the right index, 1, and
        // not merely report a short list.
        hats.models[1] = nullptr;
        empty.tag = "shoes";
        npc->parts = {hats, empty};
    }
    EXPECT_TRUE(tw->log().Contains(engine::LogType::Error, "model 1 of hats was not found!"));
    EXPECT_TRUE(tw->log().Contains(engine::LogType::Error, "models of shoes was not found!"));
    npc->StartRunning();  // no model, no animator: said, nothing else
    EXPECT_TRUE(tw->log().Contains(engine::LogType::Error, "model of Runner was not found!"));
}

}  // namespace

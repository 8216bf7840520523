// Trigger events: the tag filter, the once-only switch, and both lists run in order with
// the contacts that the physics step reports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/TriggerEvents.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

class TriggerEventsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        zone = tw.world().CreateGameObject("Zone");
        zone->AddComponent<BoxCollider>()->isTrigger = true;
        events = zone->AddComponent<TriggerEvents>();
        events->onEnter.AddListener([this] { log.push_back("enter"); });
        events->onExit.AddListener([this] { log.push_back("exit"); });
    }
    GameObject* Visitor(const std::string& tag) {
        auto* go = tw.world().CreateGameObject(tag + "Visitor");
        go->tag = tag;
        go->transform().SetPosition({5, 0, 0});
        go->AddComponent<SphereCollider>();
        return go;
    }
    // In, a frame inside, out, a frame outside.
    void PassThrough(GameObject* go) {
        go->transform().SetPosition({0, 0, 0});
        tw.Step(2);
        go->transform().SetPosition({5, 0, 0});
        tw.Step(2);
    }

    testing::TestWorld tw{1, 50};  // one physics step per frame
    GameObject* zone = nullptr;
    TriggerEvents* events = nullptr;
    std::vector<std::string> log;
};

TEST_F(TriggerEventsTest, TaggedVisitorRunsEnterThenExitOnEveryPass) {
    GameObject* player = Visitor("Player");
    PassThrough(player);
    PassThrough(player);
    EXPECT_THAT(log, ::testing::ElementsAre("enter", "exit", "enter", "exit"));
}

TEST_F(TriggerEventsTest, OtherTagsAreIgnoredAndAnEmptyFilterTakesEveryone) {
    GameObject* npc = Visitor("Untagged");
    PassThrough(npc);
    EXPECT_THAT(log, ::testing::IsEmpty());
    events->tagFilter.clear();
    PassThrough(npc);
    EXPECT_THAT(log, ::testing::ElementsAre("enter", "exit"));
}

TEST_F(TriggerEventsTest, OnceRunsEachListOnlyOnce) {
    events->triggerOnce = true;
    GameObject* player = Visitor("Player");
    PassThrough(player);
    PassThrough(player);
    EXPECT_THAT(log, ::testing::ElementsAre("enter", "exit"));
}

TEST_F(TriggerEventsTest, OnceIgnoresAnExitWithoutItsEntry) {
    // A visitor already inside when the filter starts taking it leaves without having
    // entered as far as the component knows.
    events->triggerOnce = true;
    events->tagFilter = "Other";
    GameObject* player = Visitor("Player");
    player->transform().SetPosition({0, 0, 0});
    tw.Step(2);
    events->tagFilter = "Player";
    player->transform().SetPosition({5, 0, 0});
    tw.Step(2);
    EXPECT_THAT(log, ::testing::IsEmpty());
    PassThrough(player);
    EXPECT_THAT(log, ::testing::ElementsAre("enter", "exit"));
}

}  // namespace
}  // namespace engine

// The engine's systems and the services' deferred completions run at their fixed places in
// the frame, whatever order a run happens to create them in; the content store, which has
// no frame work, is in no frame list.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/animation/AnimatorSystem.h"
#include "engine/content/Content.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Canvas.h"
#include "services/desktop/DesktopReviewService.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::SystemPhase;
using engine::World;
using engine::WorldSystem;
using Systems = std::vector<const WorldSystem*>;

TEST(SystemOrder, FollowsTheFrameWhateverTheCreationOrder) {
    const std::vector<std::function<void(World&)>> creators = {
        [](World& w) { w.GetSystem<engine::UiSystem>(); },
        [](World& w) { w.GetSystem<services::sdk::DeferredCompletions>(); },
        [](World& w) { w.GetSystem<engine::ContentStore>(); },
        [](World& w) { w.GetSystem<engine::RenderSystem>(); },
        [](World& w) { w.GetSystem<engine::TweenSystem>(); },
        [](World& w) { w.GetSystem<engine::AnimatorSystem>(); },
        [](World& w) { w.GetSystem<engine::PhysicsSystem>(); },
    };
    // Forwards and backwards put every pair in both orders (the render and UI systems, the
    // animators and the completions once ran in whichever came first); then a shuffle.
    const std::vector<std::vector<std::size_t>> orders = {
        {0, 1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1, 0}, {4, 0, 6, 2, 5, 3, 1}};
    for (const auto& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        engine::testing::TestWorld tw;
        World& w = tw.world();
        for (std::size_t i : order) creators[i](w);

        EXPECT_EQ(w.SystemsOf(SystemPhase::None), Systems{w.FindSystem<engine::ContentStore>()});
        EXPECT_EQ(w.SystemsOf(SystemPhase::FixedStep),
                  Systems{w.FindSystem<engine::PhysicsSystem>()});
        EXPECT_EQ(w.SystemsOf(SystemPhase::Update),
                  (Systems{w.FindSystem<engine::AnimatorSystem>(),
                           w.FindSystem<services::sdk::DeferredCompletions>()}));
        EXPECT_EQ(w.SystemsOf(SystemPhase::AfterRoutines),
                  Systems{w.FindSystem<engine::TweenSystem>()});
        EXPECT_EQ(
            w.SystemsOf(SystemPhase::LateUpdate),
            (Systems{w.FindSystem<engine::RenderSystem>(), w.FindSystem<engine::UiSystem>()}));
    }
}

}  // namespace

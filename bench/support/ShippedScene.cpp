// Loading the shipped main scene for the benchmarks.
#include "bench/support/ShippedScene.h"

#include "app/runner/RegisterTypes.h"
#include "engine/content/Content.h"
#include "engine/core/Debug.h"
#include "engine/core/Settings.h"

namespace bench {

std::unique_ptr<engine::World> ShippedMainScene() {
    engine::Debug::SetEchoToStderr(false);
    app::RegisterAllTypes();
    auto world = std::make_unique<engine::World>(1);
    const std::string root = engine::Settings::ContentRoot();
    engine::InstallContent(*world, root, root + "/scenes/main.json");
    world->LoadSceneNow(0);
    return world;
}

}  // namespace bench

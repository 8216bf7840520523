// Loading the shipped main scene for the benchmarks.
#include "bench/support/ShippedScene.h"

#include "app/runner/RegisterTypes.h"
#include "engine/content/Content.h"
#include "engine/core/Debug.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"

namespace bench {

// Prepares worlds for timing, either from the shipped content or from plain objects made in a
// scene builder. Content or builder goes in before scene 0 is loaded, since loading is what uses
// it. StartPlay then steps a world that is already loaded.
std::unique_ptr<engine::World> ShippedMainScene() {
    engine::Debug::SetEchoToStderr(false);
    app::RegisterAllTypes();
    auto world = std::make_unique<engine::World>(1);
    const std::string root = engine::Settings::ContentRoot();
    engine::InstallContent(*world, root, root + "/scenes/main.json");
    world->LoadSceneNow(0);
    return world;
}

void StartPlay(engine::World& world, int frames) {
    engine::InputFrame input;
    auto frame = [&] {
        world.SetInput(input);
        world.Frame(1.0 / 30.0);
        input.Clear();
    };
    // Twenty frames at 1/30 s let about 0.67 s of game time pass before the tap.
    for (int i = 0; i < 20; ++i) frame();
    input.pointer = {540, 960};
    input.primaryHeld = true;
    frame();
    for (int i = 0; i < frames; ++i) frame();
}

std::unique_ptr<engine::World> BareWorldOf(std::size_t count) {
    auto world = std::make_unique<engine::World>(1);
    world->SetSceneBuilder([count](engine::World& w, int, engine::Scene&) {
        engine::Transform* root = nullptr;
        for (std::size_t i = 0; i < count; ++i) {
            // Clearing the root makes the next object parentless and the parent of those after it:
            // a count of 130 gives roots at 0, 64 and 128.
            if (i % 64 == 0) root = nullptr;
            engine::GameObject* go = w.CreateGameObject("Object", root);
            if (!root) root = &go->transform();
        }
    });
    world->LoadSceneNow(0);
    return world;
}

}  // namespace bench

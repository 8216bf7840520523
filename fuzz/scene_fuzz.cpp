// libFuzzer target: a scene file, loaded into a fresh world with every type of the game
// and the shipped templates. A bad file is a ContentError and leaves nothing behind.
#include <cstdint>
#include <cstdlib>

#include "app/runner/RegisterTypes.h"
#include "engine/content/Content.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    static const bool registered = (app::RegisterAllTypes(), true);
    (void)registered;
    engine::World world(1);
    world.GetSystem<engine::ContentStore>().SetRoot(RUNNER_FUZZ_CONTENT_DIR);
    try {
        engine::ContentLoader::LoadSceneText(world, fuzz::Text(data, size), "fuzz.json");
    } catch (const engine::ContentError&) {
    }
    return 0;
}

// libFuzzer target: a line typed into the console of the shipped debug overlay (split,
// dispatch to ls, sum, ggv or the error for an unknown command), then the frame that turns
// the answer into entries.
#include <cstdint>
#include <cstdlib>

#include "app/runner/RegisterTypes.h"
#include "devtools/Console.h"
#include "devtools/TolviDebugger.h"
#include "engine/content/Content.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "fuzz/FuzzSupport.h"

namespace {

// One world with the overlay for the whole run: entries pile up to the console's limit, as
// they do in a long session. It is never destroyed: the engine's object table, a static,
// may go first at exit.
Tolvi::Console& Overlay(engine::World*& world) {
    static engine::World* w = nullptr;
    if (!w) {
        app::RegisterAllTypes();
        engine::Screen::SetSize(1080, 1920);
        w = new engine::World(1);
        engine::Debug::SetMainThread();
        w->GetSystem<engine::ContentStore>().SetRoot(RUNNER_FUZZ_CONTENT_DIR);
        w->SetSceneBuilder([](engine::World& world, int, engine::Scene& s) {
            engine::ContentLoader::LoadSceneText(
                world, R"({"name": "Overlay", "objects": [{"template": "DebugOverlay"}]})",
                "overlay.json", &s);
        });
        w->LoadSceneNow(0);
        if (!Tolvi::TolviDebugger::instance || !Tolvi::TolviDebugger::instance->console)
            std::abort();
        w->Frame(1.0 / 30);  // the overlay's first frame
    }
    world = w;
    return *Tolvi::TolviDebugger::instance->console;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    engine::World* world = nullptr;
    Tolvi::Console& console = Overlay(world);
    console.SubmitLine(fuzz::Text(data, size));
    world->Frame(1.0 / 30);
    if (console.elements.size() > Tolvi::Console::kMaxEntries) std::abort();
    return 0;
}

// libFuzzer target: a template file among the shipped templates, placed by a scene in a
// fresh world (loaded through the store, so cycles and nesting go through its checks).
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "app/runner/RegisterTypes.h"
#include "engine/content/Content.h"
#include "fuzz/FuzzSupport.h"

namespace {

namespace fs = std::filesystem;

// A content folder of its own: the shipped templates, and the fuzzed one beside them.
const std::string& Root() {
    static const std::string root = [] {
        const std::string r = fuzz::DataDir() + "/content";
        fs::create_directories(r + "/templates");
        for (const auto& e : fs::directory_iterator(RUNNER_FUZZ_CONTENT_DIR "/templates"))
            fs::create_symlink(e.path(), r + "/templates/" + e.path().filename().string());
        return r;
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    static const bool registered = (app::RegisterAllTypes(), true);
    (void)registered;
    fuzz::WriteFile(Root() + "/templates/Fuzzed.json", fuzz::Text(data, size));
    engine::World world(1);
    world.GetSystem<engine::ContentStore>().SetRoot(Root());
    try {
        engine::ContentLoader::LoadSceneText(
            world, R"({"objects": [{"template": "Fuzzed"}, {"template": "Fuzzed"}]})", "fuzz.json");
    } catch (const engine::ContentError&) {
    }
    return 0;
}

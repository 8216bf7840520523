// Bakes a content folder's scenes and templates at build time (engine/content/Baked.h):
//   content_bake [--as NAME] ROOT OUT FOLDER...
// reads ROOT/FOLDER/*.json and writes OUT, for the content folder ROOT (or NAME, where the
// runner will find it: a package's). A file that is not valid JSON is left out with a
// note: the runner then reads it and refuses it as it always has.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/content/Baked.h"
#include "engine/core/FileAccess.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string as;
    if (args.size() >= 2 && args[0] == "--as") {
        as = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() < 3) {
        std::cerr << "usage: content_bake [--as NAME] ROOT OUT FOLDER...\n";
        return 2;
    }
    const std::string root = args[0], out = args[1];
    if (as.empty()) as = root;
    std::vector<engine::BakedSource> sources;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& folder = args[i];
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(root + "/" + folder, ec))
            if (e.path().extension() == ".json" && e.is_regular_file(ec))
                names.push_back(e.path().filename().string());
        if (ec) {
            std::cerr << "content_bake: cannot list " << root << "/" << folder << ": "
                      << ec.message() << "\n";
            return 1;
        }
        std::sort(names.begin(), names.end());
        for (const auto& n : names) {
            engine::BakedSource s{folder + "/" + n, {}};
            std::string why;
            if (engine::ReadWholeFile(root + "/" + s.path, s.text, why) !=
                engine::ReadOutcome::Read) {
                std::cerr << "content_bake: " << s.path << " " << why << "\n";
                return 1;
            }
            sources.push_back(std::move(s));
        }
    }
    std::vector<std::string> skipped;
    const std::string baked = engine::BakeContent(as, sources, &skipped);
    for (const auto& s : skipped)
        std::cerr << "content_bake: not baked, not valid JSON: " << s << "\n";
    // A build output: whole or absent, no flush needed.
    engine::SetDurableWrites(false);
    const engine::AtomicWriteResult w =
        engine::WriteFileAtomically(out, baked.data(), baked.size(), 0644);
    if (!w.ok) {
        std::cerr << "content_bake: cannot write " << out << ": " << w.error << "\n";
        return 1;
    }
    return 0;
}

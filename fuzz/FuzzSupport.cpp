// The fuzz targets' shared set-up.
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {
struct Scratch {
    std::string dir;
    Scratch() {
        // In memory when the system has a tmpfs there: the stored files are written durably
        // (synced), which on a disk would bound the fuzzer to a few dozen inputs a second.
        std::error_code ec;
        const fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        dir = (base / ("runner-fuzz-" + std::to_string(getpid()))).string();
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::Application::SetPersistentDataPath(dir);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};
Scratch& S() {
    static Scratch s;
    return s;
}
}  // namespace

void Quiet() {
    static const bool once = [] {
        engine::Debug::SetEchoToStderr(false);
        engine::Debug::SetSourceFolders({"tolvi", "game", "services", "devtools", "app", "fuzz"});
        S();
        return true;
    }();
    (void)once;
}

const std::string& DataDir() {
    return S().dir;
}

void ClearDataDir() {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(S().dir, ec)) fs::remove_all(e.path(), ec);
}

void WriteFile(const std::string& path, std::string_view text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0 || !ok) std::abort();
}

}  // namespace fuzz

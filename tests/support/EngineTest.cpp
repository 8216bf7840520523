// The engine test harness.
#include "tests/support/EngineTest.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>

#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"

namespace engine::testing {

LogCapture::LogCapture() {
    // The callback writes through this, so the capture must stay at one address; the deleted copy
    // operations ensure that.
    token_ =
        Debug::SubscribeMessage([this](const std::string& m, const std::string& t, LogType ty) {
            messages_.push_back({m, t, ty});
        });
}
LogCapture::~LogCapture() {
    Debug::UnsubscribeMessage(token_);
}

bool LogCapture::Contains(LogType type, const std::string& text) const {
    for (auto& m : messages_)
        if (m.type == type && m.text == text) return true;
    return false;
}
bool LogCapture::ContainsSubstring(LogType type, const std::string& part) const {
    for (auto& m : messages_)
        if (m.type == type && m.text.find(part) != std::string::npos) return true;
    return false;
}
std::size_t LogCapture::Count(LogType type) const {
    std::size_t n = 0;
    for (auto& m : messages_)
        if (m.type == type) ++n;
    return n;
}
std::vector<std::string> LogCapture::Texts(LogType type) const {
    std::vector<std::string> out;
    for (auto& m : messages_)
        if (m.type == type) out.push_back(m.text);
    return out;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> out;
    // The iteration order of a directory is unspecified, hence the sort; a directory that cannot
    // be opened throws.
    for (auto& e : std::filesystem::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // The process id keeps test programs running at once apart, and the counter keeps the
    // directories within one program apart.
    auto base = std::filesystem::temp_directory_path() /
                ("runner-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Process ids are reused, so a directory left by an earlier run may still bear this name.
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    path_ = base.string();
}
TempDir::~TempDir() {
    // With an error code the removal reports failure without throwing, which in a destructor would
    // end the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

TestWorld::TestWorld(std::uint64_t seed, int frameRate) : seed_(seed) {
    Debug::SetEchoToStderr(false);
    // The path comes before Reload so that the settings are read from the new directory.
    Application::SetPersistentDataPath(dir_.path());
    PlayerPrefs::Reload();
    world_ = std::make_unique<World>(seed);
    Application::targetFrameRate = frameRate;
}

TestWorld::~TestWorld() {
    // Runs before dir_ and log_ are destroyed, so the directory still exists and messages are
    // still captured while the world goes away.
    world_.reset();
    PlayerPrefs::Reload();
    Application::targetFrameRate = -1;
}

// Queued input reaches the first frame alone: with n = 3, the second and third get a cleared
// InputFrame.
void TestWorld::Step(int n) {
    for (int i = 0; i < n; ++i) {
        world_->SetInput(next_);
        world_->Frame(1.0 / Application::EffectiveFrameRate());
        next_.Clear();
    }
}

void TestWorld::RunFor(double seconds) {
    // Game time stands still at time scale 0: then the seconds are real ones.
    bool real = Time::timeScale <= 0.0f;
    double start = real ? world_->realTime() : world_->gameTime();
    // The small tolerance absorbs rounding: thirty steps of 1/30 may add up to a hair under 1.0,
    // which would otherwise cost a thirty-first frame.
    do {
        Step();
    } while ((real ? world_->realTime() : world_->gameTime()) + 1e-9 < start + seconds);
}

void TestWorld::Tap(Vector2 pos) {
    next_.pointer = pos;
    next_.primaryHeld = true;
    Step();
    next_.pointer = pos;
    Step();
}

void TestWorld::Restart() {
    int rate = Application::targetFrameRate;
    world_.reset();
    PlayerPrefs::Reload();
    world_ = std::make_unique<World>(seed_);
    Application::targetFrameRate = rate;
}

}  // namespace engine::testing

// Test harness: a fresh world with a seeded random source, a temporary data directory,
// captured log messages, scripted input and a frame stepper.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace engine::testing {

struct LogMessage {
    std::string text, trace;
    LogType type;
};

// Records every main-thread log message while it lives.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogMessage>& messages() const { return messages_; }
    bool Contains(LogType type, const std::string& text) const;
    bool ContainsSubstring(LogType type, const std::string& part) const;
    std::size_t Count(LogType type) const;
    std::vector<std::string> Texts(LogType type) const;
    void Clear() { messages_.clear(); }

  private:
    std::vector<LogMessage> messages_;
    Debug::Token token_;
};

// A whole file's bytes ("" when it cannot be read), and a directory's file names, sorted.
std::string ReadFile(const std::string& path);
std::vector<std::string> FilesIn(const std::string& dir);

// A unique empty directory, removed afterwards.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

class TestWorld {
  public:
    explicit TestWorld(std::uint64_t seed = 1, int frameRate = 30);
    ~TestWorld();

    World& world() { return *world_; }
    const std::string& dataDir() const { return dir_.path(); }
    LogCapture& log() { return log_; }

    // Input for the next frame (cleared after each frame).
    InputFrame& next() { return next_; }
    // Runs n frames of 1 / target frame rate each.
    void Step(int n = 1);
    // Runs frames until `seconds` of game time have passed (at least one frame); at time
    // scale 0, until that much real time has passed.
    void RunFor(double seconds);
    // Presses the primary pointer at `pos` for one frame, then releases it on the next.
    void Tap(Vector2 pos = {540, 960});
    // Simulates a restart of the app: the world goes away and a new one starts on the
    // same data directory, stored settings read again from the file.
    void Restart();

  private:
    TempDir dir_;
    LogCapture log_;
    std::uint64_t seed_;
    std::unique_ptr<World> world_;
    InputFrame next_;
};

}  // namespace engine::testing

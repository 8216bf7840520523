// The engine log: typed messages with a caller trace, delivered to subscribers,
// standard error and the log file. Safe to call from any thread.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType t);

class Debug {
  public:
    using Loc = std::source_location;
    // condition (the message text), stack trace text, type
    using Handler = std::function<void(const std::string&, const std::string&, LogType)>;
    using Token = std::uint64_t;

    static void Log(std::string_view message, Loc loc = Loc::current());
    static void LogWarning(std::string_view message, Loc loc = Loc::current());
    static void LogError(std::string_view message, Loc loc = Loc::current());
    static void LogAssertion(std::string_view message, Loc loc = Loc::current());
    static void LogException(const std::exception& e, Loc loc = Loc::current());
    static void LogException(std::string_view message, Loc loc = Loc::current());
    static void Write(LogType type, std::string_view message, Loc loc = Loc::current());

    // Main-thread event: messages logged on other threads are delivered at the next
    // DispatchPending() on the main thread, in the order they were logged.
    static Token SubscribeMessage(Handler h);
    static void UnsubscribeMessage(Token t);
    // Any-thread event: delivered at once on the logging thread.
    static Token SubscribeMessageThreaded(Handler h);
    static void UnsubscribeMessageThreaded(Token t);

    // The thread that owns the main-thread event; the engine sets it at start-up.
    static void SetMainThread();
    static void DispatchPending();

    // Where messages also go; empty path closes the file. Standard error can be muted
    // (tests and benchmarks keep their output readable).
    static void SetLogFile(const std::string& path);
    // Top-level source folders that start a trace's file path when the binary was built
    // outside this tree ("engine" always does); the executable names the layers above.
    static void SetSourceFolders(std::vector<std::string> folders);
    static void SetEchoToStderr(bool on);

    // The trace text for a call site: its first line names the function and file:line.
    static std::string TraceFor(const Loc& loc);
};

}  // namespace engine

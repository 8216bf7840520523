// The log console, window 0 of the debug overlay: every message of the engine log becomes
// an entry (icon, text and where it was logged), each kind can be hidden, an entry opens its
// trace, and a one-line command field runs registered commands that answer through the log.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Debug.h"
#include "engine/reflect/Reflect.h"

namespace engine {
class GameObject;
class InputField;
class Transform;
}  // namespace engine

namespace Tolvi {

class ErrorNotification;
class LogElement;
class TraceLog;

// One console command: the word that runs it, how many parameters it takes, what it does.
struct Command {
    std::string trigger;
    int minParameters = 0;
    int maxParameters = 0;
    std::function<void(const std::vector<std::string>&)> action;

    // Calls `action` when the count fits; otherwise logs the console's error for it.
    void ExecuteCommand(const std::vector<std::string>& parameters) const;
};

class Console final : public engine::Behaviour {
  public:
    // Older entries go once there are more, so a log that never stops cannot use up memory;
    // from then on the oldest entry is written over for each new message.
    static constexpr std::size_t kMaxEntries = 500;
    // Messages raised while entries are being built, kept for one incoming message.
    static constexpr int kMaxQueuedPerMessage = 100;

    // The console set up last by Initialize.
    static inline engine::Ref<Console> instance;

    std::string highlightColor;  // colour value of the command output's tags
    std::string errorColor;      // colour value of the command errors' tags
    engine::Ref<engine::Transform> viewport;
    engine::Ref<engine::GameObject> logElementObj;
    engine::Ref<TraceLog> traceLog;
    std::vector<Command> commands;
    engine::Ref<ErrorNotification> errorNotification;
    bool showingLogs = true;
    bool showingWarnings = true;
    bool showingErrors = true;
    bool showLogBackground = false;
    std::vector<engine::Ref<LogElement>> elements;

    // Called once by the debug overlay when it is created.
    void Initialize();
    // Appends to the commands of `instance`, the trigger in lower case.
    static void AddCommand(Command command);
    void LogMessageReceived(const std::string& logString, const std::string& stackTrace,
                            engine::LogType type);
    // Runs the field's line, then clears the field.
    void SendCommand(engine::InputField* inputField);
    // Runs one command line as SendCommand does (the runner's --console lines).
    void SubmitLine(const std::string& line);
    void SwitchElementsVisibility(int typeIndex, bool show);
    void CleanAllLogs();
    void RebuildLayout();
    void ShowTrace(const std::string& trace);

    void Command_LS(const std::vector<std::string>& parameters);
    void Command_SUM(const std::vector<std::string>& parameters);
    void Command_GetGlobalVariable(const std::vector<std::string>& parameters);

    // The smaller second line naming where a message was logged, from its trace:
    // "<size=18>\n(path:line)</size>", or nothing when the trace names no source line.
    static std::string SourceLocation(const std::string& stackTrace);
    // The same, appended to `out`.
    static void AppendSourceLocation(std::string_view stackTrace, std::string& out);

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Field("highlightColor", &T::highlightColor)
            .Field("errorColor", &T::errorColor)
            .Field("viewport", &T::viewport)
            .Field("logElementObj", &T::logElementObj)
            .Field("traceLog", &T::traceLog)
            .Field("errorNotification", &T::errorNotification)
            .Field("showingLogs", &T::showingLogs)
            .Field("showingWarnings", &T::showingWarnings)
            .Field("showingErrors", &T::showingErrors)
            .Field("showLogBackground", &T::showLogBackground)
            .Method("Initialize", &T::Initialize)
            .Method("SendCommand", &T::SendCommand)
            .Method("SubmitLine", &T::SubmitLine)
            .Method("CleanAllLogs", &T::CleanAllLogs)
            .Method("RebuildLayout", &T::RebuildLayout)
            .Method("ShowTrace", &T::ShowTrace)
            .StaticField("instance", &instance);
    }

  private:
    struct Message {
        std::string text, trace;
        engine::LogType type;
    };
    void AddEntry(const std::string& text, const std::string& trace, engine::LogType type);
    LogElement* ReuseOldest();
    void Trim();
    // Says once per console that an authored part is missing (saying it again would only
    // come back here).
    void ReportMissing(std::uint32_t bit, const char* what);

    // Ends with the console; a copy (of a template) is not subscribed, only Initialize is.
    struct Subscription {
        engine::Debug::Token token = 0;
        Subscription() = default;
        Subscription(const Subscription&) {}
        Subscription& operator=(const Subscription&) { return *this; }
        ~Subscription() { Reset(); }
        void Reset() {
            if (token) engine::Debug::UnsubscribeMessage(token);
            token = 0;
        }
    };
    Subscription subscription_;
    // Re-entry: messages logged while an entry is built wait here and are appended after it.
    std::deque<Message> queue_;
    bool building_ = false;
    int queuedForMessage_ = 0;
    int leftOut_ = 0;
    bool takingNotice_ = false;  // the warning about left-out messages is being logged
    std::vector<Message> notice_;
    bool dropping_ = false;  // its own entry is being built: what it logs is left out
    std::uint32_t reported_ = 0;
    std::string shown_;  // the entry's text being built
};

}  // namespace Tolvi

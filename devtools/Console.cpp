// The log console: entries from log messages, filters, the trace pop-up and the commands.
#include "devtools/Console.h"

#include <string_view>
#include <typeindex>

#include "devtools/ErrorNotification.h"
#include "devtools/LogElement.h"
#include "devtools/Members.h"
#include "devtools/TraceLog.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Selectable.h"

namespace Tolvi {

using engine::Debug;
using engine::LogType;

namespace {

// Turns log messages into a capped list of on-screen entries and runs typed commands that answer
// through the same log. Initialize registers the built-in commands and subscribes to the log; it
// has to run before messages or commands can arrive. A message passes through LogMessageReceived
// to AddEntry, which builds the entry, applies the filters and trims the oldest. A command line
// passes through SubmitLine to the first matching Command, which checks the parameter count before
// calling its handler. Since building an entry can itself log, building_, takingNotice_ and
// dropping_ decide what becomes of messages that arrive in the middle of that work.
std::string Lower(std::string s) {
    // Only ASCII letters change; other bytes, such as those of UTF-8 sequences, pass through
    // untouched.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Every piece between the separators, empty ones included.
std::vector<std::string> Split(std::string_view text, char separator) {
    // There is always one piece more than there are separators. "sum 1  2", with two spaces before
    // the 2, gives "sum", "1", "" and "2", which counts as three parameters; an empty text gives
    // one empty piece.
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            out.emplace_back(text.substr(start));
            return out;
        }
        out.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// These three kinds share the error filter. AddEntry reaches the same grouping by treating
// whatever is neither Log nor Warning as an error, so a new kind must be considered in both
// places.
bool IsError(LogType t) {
    return t == LogType::Error || t == LogType::Assert || t == LogType::Exception;
}

// A trace line that names a source file and line: "file.cpp:42" or "file.h:42".
bool HasSourceReference(std::string_view line) {
    return line.find(".cpp:") != std::string_view::npos ||
           line.find(".h:") != std::string_view::npos;
}

const std::string& ErrorColor() {
    // Gives the returned reference something to bind to when no console exists; it is static so
    // that it outlives the call.
    static const std::string none;
    Console* c = Console::instance.get();
    return c ? c->errorColor : none;
}

}  // namespace

// ---------------------------------------------------------------- commands

void Command::ExecuteCommand(const std::vector<std::string>& parameters) const {
    const int n = static_cast<int>(parameters.size());
    // Both bounds are inclusive. A command without an action accepts a fitting count and does
    // nothing.
    if (minParameters <= n && n <= maxParameters) {
        if (action) action(parameters);
        return;
    }
    // Composed piece by piece: user text never goes through a format string.
    if (minParameters == maxParameters) {
        // For "sum 1" this reads "ERROR: sum requires exactly 2 parameters".
        Debug::LogError("<color=" + ErrorColor() + ">ERROR: " + trigger + " requires exactly " +
                        std::to_string(minParameters) + " parameter" +
                        (minParameters >= 2 ? "s" : "") + "</color>");
    } else {
        Debug::LogError("<color=" + ErrorColor() + ">ERROR: " + trigger + " requires between " +
                        std::to_string(minParameters) + " and " + std::to_string(maxParameters) +
                        " parameters</color>");
    }
}

void Console::Initialize() {
    // The console initialized last receives the commands added through AddCommand.
    instance = this;
    // The callbacks below hold this reference rather than a raw pointer, so one that outlives the
    // console finds null and does nothing.
    const engine::Ref<Console> self(this);
    // Wraps a member function into the plain callable that Command::action stores.
    auto bind = [self](void (Console::*handler)(const std::vector<std::string>&)) {
        return [self, handler](const std::vector<std::string>& p) {
            if (Console* c = self.get()) (c->*handler)(p);
        };
    };
    // A repeated Initialize does not list the built-ins twice, but it also drops commands added
    // through AddCommand, which must be added again afterwards.
    commands.clear();
    commands.push_back({"ls", 0, 0, bind(&Console::Command_LS)});
    commands.push_back({"sum", 2, 2, bind(&Console::Command_SUM)});
    commands.push_back({"ggv", 1, 1, bind(&Console::Command_GetGlobalVariable)});
    elements.clear();
    // Entries are scene objects, so they are built on the main thread: the main-thread
    // event delivers messages of other threads there, in the order they were logged.
    subscription_.Reset();
    // The previous token was released just above; otherwise a second Initialize would deliver
    // every message twice.
    subscription_.token = Debug::SubscribeMessage(
        [self](const std::string& message, const std::string& trace, LogType type) {
            if (Console* c = self.get()) c->LogMessageReceived(message, trace, type);
        });
}

void Console::AddCommand(Command command) {
    Console* c = instance.get();
    if (!c) {
        Debug::LogWarning("Console was not found! The command \"" + command.trigger +
                          "\" was not added");
        return;
    }
    // Command words are compared in lower case: an upper-case trigger could never run.
    command.trigger = Lower(std::move(command.trigger));
    // Appended behind the built-ins, and SubmitLine takes the first match: a command added as "LS"
    // is stored as "ls" and never runs in place of the built-in one.
    c->commands.push_back(std::move(command));
}

void Console::SendCommand(engine::InputField* inputField) {
    if (!inputField) {
        Debug::LogError("inputField was not found!");
        return;
    }
    // Copied before the field is cleared. Clearing comes before running, so the field is empty
    // even when the command fails.
    const std::string line = inputField->text();
    inputField->SetText("");
    SubmitLine(line);
}

void Console::SubmitLine(const std::string& line) {
    std::vector<std::string> pieces = Split(line, ' ');
    // An empty line, or one that starts with a space, has an empty first piece and is ignored
    // without an error.
    if (pieces.empty() || pieces[0].empty()) return;
    const std::string word = Lower(pieces[0]);
    // Only the command word is lowered. Parameters keep their case, which ggv passes on unchanged
    // in its type lookup.
    const std::vector<std::string> parameters(pieces.begin() + 1, pieces.end());
    for (const Command& c : commands) {
        if (c.trigger != word) continue;
        // A copy: the command may add commands while it runs.
        const Command run = c;
        run.ExecuteCommand(parameters);
        return;
    }
    Debug::LogError("<color=" + errorColor + ">ERROR: Command " + word + " not found!</color>");
}

void Console::Command_LS(const std::vector<std::string>&) {
    // Logging can run other code, so the loop walks a copy that stays valid if the command list
    // changes meanwhile.
    const std::vector<Command> listed = commands;
    for (const Command& c : listed)
        Debug::Log("<color=" + highlightColor + ">" + Upper(c.trigger) + "</color> > parameters " +
                   std::to_string(c.minParameters) + "/" + std::to_string(c.maxParameters));
}

void Console::Command_SUM(const std::vector<std::string>& parameters) {
    // Command has already checked the count, but this method is public and the loop below indexes
    // two elements.
    if (parameters.size() != 2) return;
    bool ok = true;
    std::int32_t values[2] = {0, 0};
    // Both parameters are checked before giving up, so "sum a b" reports both mistakes at once.
    for (std::size_t i = 0; i < 2; ++i) {
        if (auto v = ParseWholeNumber(parameters[i])) {
            values[i] = *v;
        } else {
            Debug::LogError("<color=" + errorColor + ">ERROR: " + parameters[i] +
                            " is not a whole number</color>");
            ok = false;
        }
    }
    if (!ok) return;
    // 32-bit addition that wraps around.
    const auto sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(values[0]) +
                                               static_cast<std::uint32_t>(values[1]));
    // Adding as unsigned avoids signed overflow, which is undefined in C++. 2147483647 and 1 are
    // shown as 2147483647+1=-2147483648.
    Debug::Log("<color=" + highlightColor + ">SUM:</color> " + std::to_string(values[0]) + "+" +
               std::to_string(values[1]) + "=" + std::to_string(sum));
}

void Console::Command_GetGlobalVariable(const std::vector<std::string>& parameters) {
    if (parameters.size() != 1) return;
    const std::string& name = parameters[0];
    const engine::TypeInfo* type = engine::TypeRegistry::Find(name);
    if (!type) {
        Debug::LogError("<color=" + errorColor + ">ERROR: Type " + name + " not found!</color>");
        return;
    }
    // Copied for the same reason as in Command_LS: each turn of the loop logs.
    const std::vector<engine::StaticFieldInfo> statics = type->statics;
    for (const engine::StaticFieldInfo& s : statics) {
        const bool isDouble = s.valueType == std::type_index(typeid(double));
        Debug::Log(s.name + ": " + ValueText(s.get(), isDouble));
    }
}

// ---------------------------------------------------------------- entries

std::string Console::SourceLocation(const std::string& stackTrace) {
    std::string out;
    AppendSourceLocation(stackTrace, out);
    return out;
}

void Console::AppendSourceLocation(std::string_view stackTrace, std::string& out) {
    // Every piece between separators, empty ones included, without copying them.
    auto pieces = [](std::string_view text, char separator, auto&& each) {
        for (std::size_t start = 0;;) {
            const std::size_t at = text.find(separator, start);
            if (each(text.substr(start, at == std::string_view::npos ? at : at - start)) ||
                at == std::string_view::npos)
                return;
            start = at + 1;
        }
    };
    pieces(stackTrace, '\n', [&](std::string_view line) {
        if (!HasSourceReference(line)) return false;
        // "Type::Function(args) (at path/file.cpp:42)": the piece after the last "(".
        pieces(line, '(', [&](std::string_view piece) {
            if (piece.size() < 4 || piece.substr(0, 3) != "at " || piece.back() != ')')
                return false;
            out.append("<size=18>\n(");
            out.append(piece.substr(3, piece.size() - 4));
            out.append(")</size>");
            return true;
        });
        return true;  // only the first line with a source reference is looked at
    });
}

void Console::LogMessageReceived(const std::string& logString, const std::string& stackTrace,
                                 LogType type) {
    if (takingNotice_) {
        notice_.push_back({logString, stackTrace, type});
        return;
    }
    // Building an entry may log (a missing part, a tween without a target): those messages
    // wait and are appended after it, as are those raised while a waiting one is built, up
    // to a limit per incoming message so that a part that always logs cannot loop.
    if (building_) {
        if (dropping_) return;
        if (queuedForMessage_ < kMaxQueuedPerMessage) {
            queue_.push_back({logString, stackTrace, type});
            ++queuedForMessage_;
        } else {
            ++leftOut_;
        }
        return;
    }
    struct Done {
        Console& c;
        ~Done() {
            c.building_ = c.takingNotice_ = c.dropping_ = false;
            c.queue_.clear();
            c.notice_.clear();
        }
    } done{*this};
    building_ = true;
    queuedForMessage_ = 0;
    leftOut_ = 0;
    AddEntry(logString, stackTrace, type);
    while (!queue_.empty()) {
        Message next = std::move(queue_.front());
        queue_.pop_front();
        AddEntry(next.text, next.trace, next.type);
    }
    if (leftOut_ > 0) {
        // Logged as usual (standard error, the log file), and given an entry of its own here.
        const int n = leftOut_;
        takingNotice_ = true;
        Debug::LogWarning(std::to_string(n) + (n == 1 ? " message" : " messages") +
                          " logged while console entries were being built " +
                          (n == 1 ? "was" : "were") + " left out of the console");
        takingNotice_ = false;
        dropping_ = true;
        for (const Message& m : std::vector<Message>(notice_)) AddEntry(m.text, m.trace, m.type);
    }
}

void Console::AddEntry(const std::string& text, const std::string& trace, LogType type) {
    if (!logElementObj) return ReportMissing(1u << 0, "logElementObj");
    if (!viewport) return ReportMissing(1u << 1, "viewport");
    LogElement* entry = ReuseOldest();
    engine::GameObject* go = entry ? &entry->gameObject() : nullptr;
    if (!entry) {
        go = viewport->gameObject().world().Instantiate(*logElementObj, viewport.get());
        entry = go->GetComponent<LogElement>();
    }
    go->transform().SetAsLastSibling();
    if (!entry) {
        engine::Object::Destroy(go);
        return ReportMissing(1u << 2, "LogElement");
    }
    // Formatted in kept storage: an entry written over allocates nothing.
    std::string& shown = shown_;
    shown.assign(text);
    AppendSourceLocation(trace, shown);
    entry->InitializeLog(shown, showLogBackground, trace, type);
    showLogBackground = !showLogBackground;
    bool visible;
    if (type == LogType::Warning) {
        visible = showingWarnings;
    } else if (type == LogType::Log) {
        visible = showingLogs;
    } else {
        if (ErrorNotification* n = errorNotification.get())
            n->ShowError(shown);
        else
            ReportMissing(1u << 3, "errorNotification");
        visible = showingErrors;
    }
    if (!visible) go->SetActive(false);
    elements.push_back(entry);
    Trim();
}

// At the limit the oldest entry becomes the newest, as the template made it: the list reads
// as if a new entry had been made and the oldest destroyed, without building and freeing a
// hierarchy for every message of a long run.
LogElement* Console::ReuseOldest() {
    if (elements.size() < kMaxEntries) return nullptr;
    LogElement* oldest = elements.front().get();
    const LogElement* fresh = logElementObj->GetComponent<LogElement>();
    const engine::Image* freshBackground = fresh ? fresh->background.get() : nullptr;
    engine::Image* background = oldest ? oldest->background.get() : nullptr;
    // Only an entry still in its place and shaped as the template, which this can undo.
    if (!oldest || !freshBackground || !background ||
        oldest->transform().parent() != viewport.get())
        return nullptr;
    // Moved up by id, without the bookkeeping of moving references: this list is never part
    // of a copy being made.
    for (std::size_t i = 1; i < elements.size(); ++i) elements[i - 1].SetId(elements[i].id());
    elements.pop_back();
    background->color = freshBackground->color;
    oldest->gameObject().SetActive(logElementObj->activeSelf());
    return oldest;
}

void Console::Trim() {
    if (elements.size() <= kMaxEntries) return;
    const std::size_t extra = elements.size() - kMaxEntries;
    // With 501 entries, extra is 1 and the oldest goes. A reference that is already null still
    // counts towards the limit and is erased like the others.
    for (std::size_t i = 0; i < extra; ++i)
        if (LogElement* old = elements[i].get()) engine::Object::Destroy(&old->gameObject());
    elements.erase(elements.begin(), elements.begin() + static_cast<std::ptrdiff_t>(extra));
}

void Console::ReportMissing(std::uint32_t bit, const char* what) {
    if (reported_ & bit) return;
    // Set before logging, because the error can re-enter the console and reach this method again
    // for the same part.
    reported_ |= bit;
    Debug::LogError(std::string(what) + " was not found!");
}

void Console::SwitchElementsVisibility(int typeIndex, bool show) {
    // Touches existing entries only. The showing flags decide for new ones and are not changed
    // here, so a caller has to keep both in step. An index other than 0, 1 or 2 matches nothing.
    for (auto& ref : elements) {
        LogElement* e = ref.get();
        if (!e) continue;
        const bool matches = (typeIndex == 0 && e->logType == LogType::Log) ||
                             (typeIndex == 1 && e->logType == LogType::Warning) ||
                             (typeIndex == 2 && IsError(e->logType));
        if (matches) e->gameObject().SetActive(show);
    }
}

void Console::CleanAllLogs() {
    for (auto& ref : elements)
        if (LogElement* e = ref.get()) engine::Object::Destroy(&e->gameObject());
    // The filters and the background alternation carry on as they were.
    elements.clear();
}

void Console::RebuildLayout() {
    for (engine::LayoutGroup* g : GetComponentsInChildren<engine::LayoutGroup>()) {
        g->CalculateLayoutInputVertical();
        g->CalculateLayoutInputHorizontal();
        // A group without a RectTransform has its inputs recalculated but is not rebuilt.
        if (auto* rect = g->GetComponent<engine::RectTransform>()) {
            engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
            engine::LayoutRebuilder::MarkLayoutForRebuild(*rect);
        }
    }
}

void Console::ShowTrace(const std::string& trace) {
    // A missing pop-up is logged on each call, without ReportMissing: this is not part of building
    // an entry, so the error cannot feed back into it.
    if (TraceLog* t = traceLog.get())
        t->ShowTraceLog(trace);
    else
        Debug::LogError("traceLog was not found!");
}

}  // namespace Tolvi

// The engine log. One mutex guards subscribers, the pending queue and the file. A message
// on the main thread allocates nothing once the buffers it is formatted in have grown.
#include "engine/core/Debug.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/AtomicFile.h"

namespace engine {
namespace {

struct Sub {
    Debug::Token token;
    Debug::Handler handler;
};

struct Pending {
    std::string message, trace;
    LogType type;
};

// Subscribers are read by every message and changed rarely: a message takes the list as it
// is (a shared copy), so handlers may subscribe and unsubscribe while it is delivered.
using SubList = std::shared_ptr<const std::vector<Sub>>;

struct LogState {
    std::recursive_mutex mutex;
    SubList main = std::make_shared<const std::vector<Sub>>();
    SubList threaded = std::make_shared<const std::vector<Sub>>();
    std::deque<Pending> pending;
    // Set with the first pending message, so a frame with none takes no lock.
    std::atomic<bool> anyPending{false};
    std::thread::id mainThread = std::this_thread::get_id();
    // The log file: appended through one descriptor, opened again when the file (or its
    // directory) went away or a write failed, so logging resumes once it can.
    std::string filePath;
    int fd = -1;
    dev_t fileDev = 0;
    ino_t fileIno = 0;
    bool fileFailing = false;
    bool echo = true;
    Debug::Token lastToken = 0;
    int dispatching = 0;
};

LogState& State() {
    static LogState* s = new LogState();  // outlives static destructors that still log
    return *s;
}

// The source root as this file was compiled: "<root>/engine/core/Debug.cpp".
std::string_view SourceRoot() {
    constexpr std::string_view self = __FILE__, tail = "engine/core/Debug.cpp";
    if (self.size() >= tail.size() && self.substr(self.size() - tail.size()) == tail)
        return self.substr(0, self.size() - tail.size());
    return {};
}

std::vector<std::string>& SourceFolders() {
    static std::vector<std::string> f{"/engine/"};
    return f;
}

// A tail of `path`, which outlives it (source locations are static).
std::string_view ShortFile(const char* path) {
    std::string_view p(path);
    // Keep the path from the source root on, so traces read "engine/core/Scene.cpp:42"
    // (and "tests/engine/core/SceneTest.cpp:7", not a shorter tail of it).
    std::string_view root = SourceRoot();
    if (!root.empty() && p.substr(0, root.size()) == root) return p.substr(root.size());
    // Built elsewhere: the leftmost top-level folder of the layout starts the path.
    std::size_t best = std::string_view::npos;
    for (const std::string& top : SourceFolders()) best = std::min(best, p.find(top));
    if (best != std::string_view::npos) return p.substr(best + 1);
    auto slash = p.rfind('/');
    return slash == std::string_view::npos ? p : p.substr(slash + 1);
}

// "Function (at file:line)\n", into storage that is kept.
void FormatTraceInto(const std::source_location& loc, std::string& out) {
    char line[16];
    const auto end = std::to_chars(line, line + sizeof line, loc.line()).ptr;
    out.assign(loc.function_name());
    out.append(" (at ");
    out.append(ShortFile(loc.file_name()));
    out.push_back(':');
    out.append(line, end);
    out.append(")\n");
}

// What one message is formatted in. A handler may log while a message is delivered, so each
// nesting depth of a thread has its own.
struct LogScratch {
    std::string message, trace, line;
};

// A thread's scratch, one for each depth. Messages logged as the thread (or the process)
// ends, once it is gone, are formatted in scratch of their own.
thread_local bool tScratchGone = false;
struct LogScratchStack {
    std::vector<std::unique_ptr<LogScratch>> levels;
    std::size_t depth = 0;
    ~LogScratchStack() { tScratchGone = true; }
};
thread_local LogScratchStack tScratch;

class LogScratchLease {
  public:
    LogScratchLease() {
        if (tScratchGone) {
            own_ = std::make_unique<LogScratch>();
            scratch_ = own_.get();
            return;
        }
        LogScratchStack& stack = tScratch;
        if (stack.levels.size() <= stack.depth)
            stack.levels.push_back(std::make_unique<LogScratch>());
        scratch_ = stack.levels[stack.depth++].get();
    }
    ~LogScratchLease() {
        if (!own_) --tScratch.depth;
    }
    LogScratchLease(const LogScratchLease&) = delete;
    LogScratchLease& operator=(const LogScratchLease&) = delete;
    LogScratch& operator*() const { return *scratch_; }

  private:
    std::unique_ptr<LogScratch> own_;
    LogScratch* scratch_;
};

void CloseFile(LogState& s) {
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
}

// The open descriptor still names the file at the path (not one removed with its directory).
bool FileStillThere(const LogState& s) {
    struct stat st {};
    return ::stat(s.filePath.c_str(), &st) == 0 && st.st_dev == s.fileDev && st.st_ino == s.fileIno;
}

void OpenFile(LogState& s, std::string& error) {
    s.fd = OpenForAppend(s.filePath, error);
    struct stat st {};
    if (s.fd >= 0 && ::fstat(s.fd, &st) == 0) s.fileDev = st.st_dev, s.fileIno = st.st_ino;
}

struct FileNote {
    LogType type = LogType::Log;
    std::string text;
};

// Appends one whole entry. Returns what to log about the file itself: its first failure
// (once, until it works again) and its recovery.
FileNote AppendToLogFile(LogState& s, const std::string& entry) {
    std::string error;
    if (s.fd >= 0 && !FileStillThere(s)) CloseFile(s);
    if (s.fd < 0) OpenFile(s, error);
    if (s.fd >= 0 && !AppendAll(s.fd, entry, error)) {
        error = "cannot append to " + s.filePath + ": " + error;
        CloseFile(s);  // the part written was cut back off; reopened next time
    }
    if (error.empty()) {
        if (!s.fileFailing) return {};
        s.fileFailing = false;
        return {LogType::Log, "The log file " + s.filePath + " is written again"};
    }
    if (s.fileFailing) return {};
    s.fileFailing = true;
    return {LogType::Error,
            "Could not write the log file: " + error +
                "; messages still reach standard error and the subscribers, and the file is "
                "tried again with each message"};
}

void Deliver(const std::vector<Sub>& subs, const std::string& m, const std::string& t,
             LogType type) {
    for (auto& s : subs) {
        if (!s.handler) continue;
        try {
            s.handler(m, t, type);
        } catch (...) {
            // A faulty subscriber must not take the log down with it.
        }
    }
}

}  // namespace

const char* LogTypeName(LogType t) {
    switch (t) {
        case LogType::Error:
            return "Error";
        case LogType::Assert:
            return "Assert";
        case LogType::Warning:
            return "Warning";
        case LogType::Log:
            return "Log";
        case LogType::Exception:
            return "Exception";
    }
    return "Log";
}

void Debug::SetSourceFolders(std::vector<std::string> folders) {
    std::lock_guard lock(State().mutex);
    auto& f = SourceFolders();
    f = {"/engine/"};
    for (auto& name : folders)
        if (!name.empty() && name != "engine") f.push_back("/" + name + "/");
}

std::string Debug::TraceFor(const Loc& loc) {
    std::string trace;
    FormatTraceInto(loc, trace);
    return trace;
}

void Debug::Write(LogType type, std::string_view message, Loc loc) {
    auto& s = State();
    const LogScratchLease lease;
    LogScratch& b = *lease;
    const std::string& msg = b.message.assign(message);
    const std::string& trace = b.trace;
    FormatTraceInto(loc, b.trace);
    SubList threaded, mainSubs;
    FileNote fileNote;
    bool onMain;
    {
        std::lock_guard lock(s.mutex);
        // "[Type] message\n" is the standard error line and the start of the file's entry.
        std::string& line = b.line;
        line.assign(1, '[');
        line.append(LogTypeName(type));
        line.append("] ");
        line.append(msg);
        line.push_back('\n');
        // One write: standard error is unbuffered, each piece would be a call of its own.
        if (s.echo) std::cerr.write(line.data(), static_cast<std::streamsize>(line.size()));
        if (!s.filePath.empty()) {
            // One write per entry, so a kill never splits an entry short of a torn write.
            line.append(trace);
            if (line.back() != '\n') line.push_back('\n');
            fileNote = AppendToLogFile(s, line);
        }
        threaded = s.threaded;
        onMain = std::this_thread::get_id() == s.mainThread;
        if (onMain) {
            mainSubs = s.main;
        } else {
            s.pending.push_back({msg, trace, type});
            s.anyPending.store(true, std::memory_order_release);
        }
    }
    Deliver(*threaded, msg, trace, type);
    if (onMain) Deliver(*mainSubs, msg, trace, type);
    // After the message itself; while the file keeps failing this note is not repeated.
    if (!fileNote.text.empty()) Write(fileNote.type, fileNote.text, loc);
}

void Debug::Log(std::string_view m, Loc loc) {
    Write(LogType::Log, m, loc);
}
void Debug::LogWarning(std::string_view m, Loc loc) {
    Write(LogType::Warning, m, loc);
}
void Debug::LogError(std::string_view m, Loc loc) {
    Write(LogType::Error, m, loc);
}
void Debug::LogAssertion(std::string_view m, Loc loc) {
    Write(LogType::Assert, m, loc);
}
void Debug::LogException(std::string_view m, Loc loc) {
    Write(LogType::Exception, m, loc);
}
void Debug::LogException(const std::exception& e, Loc loc) {
    Write(LogType::Exception, std::string("Exception: ") + e.what(), loc);
}

namespace {

// A new list: messages under way keep delivering to the one they took.
Debug::Token AddSub(SubList& subs, Debug::Handler h) {
    auto& s = State();
    auto next = std::make_shared<std::vector<Sub>>(*subs);
    next->push_back({++s.lastToken, std::move(h)});
    subs = std::move(next);
    return s.lastToken;
}

void RemoveSub(SubList& subs, Debug::Token t) {
    if (std::none_of(subs->begin(), subs->end(), [t](const Sub& x) { return x.token == t; }))
        return;
    auto next = std::make_shared<std::vector<Sub>>(*subs);
    std::erase_if(*next, [t](const Sub& x) { return x.token == t; });
    subs = std::move(next);
}

}  // namespace

Debug::Token Debug::SubscribeMessage(Handler h) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return AddSub(s.main, std::move(h));
}

void Debug::UnsubscribeMessage(Token t) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    RemoveSub(s.main, t);
}

Debug::Token Debug::SubscribeMessageThreaded(Handler h) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return AddSub(s.threaded, std::move(h));
}

void Debug::UnsubscribeMessageThreaded(Token t) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    RemoveSub(s.threaded, t);
}

void Debug::SetMainThread() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.mainThread = std::this_thread::get_id();
}

void Debug::DispatchPending() {
    auto& s = State();
    // Called every frame: the common case, nothing pending, must not allocate.
    if (!s.anyPending.load(std::memory_order_acquire)) return;
    std::unique_lock lock(s.mutex);
    if (s.pending.empty() || std::this_thread::get_id() != s.mainThread) return;
    std::deque<Pending> batch;
    batch.swap(s.pending);
    s.anyPending.store(false, std::memory_order_relaxed);
    const SubList subs = s.main;
    lock.unlock();
    for (auto& p : batch) Deliver(*subs, p.message, p.trace, p.type);
}

void Debug::SetLogFile(const std::string& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    CloseFile(s);
    s.filePath = path;
    s.fileFailing = false;
    // Opened now, so the file is there from the start; a failure is reported with the first
    // message, which tries again.
    std::string error;
    if (!path.empty()) OpenFile(s, error);
}

void Debug::SetEchoToStderr(bool on) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = on;
}

}  // namespace engine

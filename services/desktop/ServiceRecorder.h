// The desktop back ends' shared record: every service call becomes one JSON line in
// analytics.jsonl in the persistent data directory, so a person can read what was sent.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace services::sdk {

// Insertion-ordered, so arguments read in the order they were passed.
using RecordJson = nlohmann::ordered_json;

class ServiceRecorder {
  public:
    static constexpr const char* kFileName = "analytics.jsonl";

    // <persistent data directory>/analytics.jsonl
    static std::string FilePath();

    // Appends {"service", "operation", "arguments", "time", "unscaledTime"} as one line in one
    // write, so the record survives a crash right after the call; a write that fails part-way
    // (a full disk) is cut back off, and a torn last record left by a writer that was killed
    // is cut off first (said in the log). A failure goes to the log once, until a record is
    // written again (which is logged too).
    static void Record(std::string_view service, std::string_view operation, RecordJson arguments);
};

}  // namespace services::sdk

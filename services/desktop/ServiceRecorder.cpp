// Appends service calls to analytics.jsonl.
#include "services/desktop/ServiceRecorder.h"

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"

namespace services::sdk {

namespace {

// The file that failed last: reported once, and again only after it has worked in between
// (another data directory's file is another file).
std::string& FailingPath() {
    static std::string path;
    return path;
}

}  // namespace

std::string ServiceRecorder::FilePath() {
    return engine::Application::persistentDataPath() + "/" + kFileName;
}

void ServiceRecorder::Record(std::string_view service, std::string_view operation,
                             RecordJson arguments) {
    RecordJson line;
    line["service"] = service;
    line["operation"] = operation;
    line["arguments"] = arguments.is_null() ? RecordJson::object() : std::move(arguments);
    line["time"] = engine::Time::timeAsDouble;
    // Game time stops at time scale 0; the unscaled time goes on.
    line["unscaledTime"] = static_cast<double>(engine::Time::unscaledTime);

    const std::string path = FilePath();
    // Invalid UTF-8 in a caller's text must not lose the whole record.
    const std::string text = line.dump(-1, ' ', false, RecordJson::error_handler_t::replace) + '\n';
    std::string error;
    std::size_t cut = 0;
    // Every line stays a record: a torn last one (a writer killed part-way) was never whole.
    const bool ok = engine::AppendToFile(path, text, error, engine::TornTail::Cut, &cut);
    if (cut > 0)
        engine::Debug::LogWarning("The service record " + path + " ended in a torn record (" +
                                  std::to_string(cut) +
                                  " bytes, left by a writer stopped part-way); it was cut off");
    if (ok) {
        if (FailingPath() == path)
            engine::Debug::Log("Service records written to " + path + " again");
        FailingPath().clear();
        return;
    }
    if (FailingPath() == path) return;
    FailingPath() = path;
    engine::Debug::LogError("Could not write the service record " + path + ": " + error +
                            "; later records are tried again, and this is not logged again "
                            "until one is written");
}

}  // namespace services::sdk

// Appends service calls to analytics.jsonl.
#include "services/sdk/ServiceRecorder.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"

namespace services::sdk {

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
    std::ofstream out(path, std::ios::app | std::ios::binary);
    // Invalid UTF-8 in a caller's text must not lose the whole record.
    out << line.dump(-1, ' ', false, RecordJson::error_handler_t::replace) << '\n';
    out.flush();
    if (!out) engine::Debug::LogError("Could not write the service record " + path);
}

}  // namespace services::sdk

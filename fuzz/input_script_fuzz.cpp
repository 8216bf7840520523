// libFuzzer target: an input script (--input), read and then played for its first frames.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/JsonText.h"
#include "engine/platform/ScriptedInput.h"
#include "fuzz/FuzzSupport.h"

// Feeds arbitrary bytes through JSON parsing, then script building, then playback. Text that is
// not JSON, or JSON refused with std::invalid_argument, ends the run normally; another exception
// type would escape and count as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    nlohmann::json events;
    engine::JsonProblem problem;
    if (!engine::ParseJsonText(fuzz::Text(data, size), events, problem)) return 0;
    engine::InputScript script;
    try {
        script = engine::InputScriptFromJson(events);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    engine::InputFrame input;
    for (std::uint64_t frame = 1; frame <= 300; ++frame) {
        // One InputFrame serves all 300 frames, so each starts empty.
        input.Clear();
        script(frame, input);
    }
    return 0;
}

// Reading JSON text so that a problem says where it is: the JSON path of the value being
// read when the text stopped making sense (a number too large for a double, bad syntax,
// nesting too deep), beside the parser's own message.
#pragma once

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace engine {

struct JsonProblem {
    std::string path;     // "$", "$.objects[3].position[0]"
    std::string message;  // "not valid JSON: number overflow parsing '1e400' (line 4, column 20)"
};

// Deeper nesting than any authored file needs, shallow enough for every recursive reader.
inline constexpr std::size_t kJsonMaxDepth = 256;

// Parses `text` into `out`; false with `problem` set when it is not valid JSON, nests
// deeper than `maxDepth` arrays and objects, or gives one key twice in an object.
bool ParseJsonText(std::string_view text, nlohmann::json& out, JsonProblem& problem,
                   std::size_t maxDepth = kJsonMaxDepth);

}  // namespace engine

// The parameters of an analytics event, declared apart so a caller that only passes them on
// needs none of the JSON library's definitions.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace services::sdk {

// A dictionary from text keys to values of any type (a JSON object; insertion order kept).
using EventParameters = nlohmann::ordered_json;

}  // namespace services::sdk

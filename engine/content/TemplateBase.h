// A template file's description with the bases it derives from resolved.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/Content.h"
#include "engine/reflect/TypeInfo.h"

namespace engine {

// A template's object description with every base laid under it, and the assets lists of
// the files it came from, the deepest base first.
struct TemplateDescription {
    Json object;
    std::vector<std::pair<std::string, Json>> assets;
};

// `doc` is the template file's parsed document; bases are read through the store. A base that
// is missing, loops or is not an object is refused, naming the file that names it.
TemplateDescription DescribeTemplate(ContentStore& store, Json doc, const std::string& file);

}  // namespace engine

// Assets: named data objects that live outside any scene (condition and action assets,
// profiles). Created from content, kept for the whole run, found by name.
#pragma once

#include <string>

#include "engine/core/Object.h"

namespace engine {

class ScriptableObject : public Object {
  public:
    std::string name;
    std::string_view Name() const override { return name; }

  protected:
    ScriptableObject() = default;
    ScriptableObject(const ScriptableObject&) = default;
};

}  // namespace engine

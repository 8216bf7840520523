// NamesDataWrapper: the shape of the "RandomNames" text resource, {"Names": [ ... ]}.
#pragma once

#include <string>
#include <vector>

#include "engine/reflect/Reflect.h"

namespace com::Tolvi::Tools {

struct NamesDataWrapper {
    std::vector<std::string> Names;

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Field("Names", &T::Names);
    }
};

}  // namespace com::Tolvi::Tools

// Full names of element types without an encoding: the type registry's, else the C++ name.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/reflect/TypeRegistry.h"
#include "tolvi/saver/Value.h"

namespace com::Tolvi::Saver {

std::string FullNameOf(const std::type_info& t) {
    if (const engine::TypeInfo* info = engine::TypeRegistry::Of(t)) return info->fullName;
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : t.name();
    std::string dotted;
    dotted.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name.compare(i, 2, "::") == 0) {
            dotted += '.';
            ++i;
        } else {
            dotted += name[i];
        }
    }
    return dotted;
}

}  // namespace com::Tolvi::Saver

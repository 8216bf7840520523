// The out-of-line parts of the flag sets: the refusal message and the printed form.
#include <string>

#include "engine/core/Debug.h"
#include "tolvi/tools/BitFlagBase.h"

namespace com::Tolvi::Tools::detail {

void LogWiderBoolArray(int width) {
    engine::Debug::LogError("Tried to initialize an " + std::to_string(width) +
                            " bit BitFlag with a wider bool array");
}

std::string FormatFlags(std::uint64_t flags, int width) {
    // One group of eight flags: "(b0, b1, ..., b7)".
    auto group = [flags](int first) {
        std::string s = "(";
        for (int i = first; i < first + 8; ++i) {
            s += ((flags >> i) & 1u) ? '1' : '0';
            s += i < first + 7 ? ", " : ")";
        }
        return s;
    };
    if (width == 8) return group(0);
    std::string s = "{ ";
    for (int g = 0; g < width / 8; ++g) s += group(8 * g) + " ";
    return s + "}";
}

}  // namespace com::Tolvi::Tools::detail

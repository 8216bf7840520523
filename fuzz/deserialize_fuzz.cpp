// libFuzzer target: the strict reader of the plain layout. Whatever it accepts must write
// back to a layout that reads again and writes to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tolvi/saver/DataSave.h"

using com::Tolvi::Saver::DataSave;
using com::Tolvi::Saver::LayoutError;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DataSave store;
    try {
        store = DataSave::FromBytes(std::span<const std::uint8_t>(data, size));
    } catch (const LayoutError&) {
        return 0;
    }
    const auto once = store.ToBytes();
    const auto twice = DataSave::FromBytes(once).ToBytes();
    if (once != twice) std::abort();
    return 0;
}

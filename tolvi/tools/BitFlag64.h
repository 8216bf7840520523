// BitFlag64: 64 on/off flags in one 64-bit word; prints each byte as a group inside braces.
#pragma once

#include <cstdint>

#include "tolvi/tools/BitFlagBase.h"

namespace com::Tolvi::Tools {

class BitFlag64 : public detail::BitFlagBase<BitFlag64, std::uint64_t> {
  public:
    using BitFlagBase::BitFlagBase;

    std::uint64_t GetLong() const { return flagsBytes; }
};

}  // namespace com::Tolvi::Tools

// BitFlag16: sixteen on/off flags in one 16-bit word; prints each byte as a group inside braces.
#pragma once

#include <cstdint>

#include "tolvi/tools/BitFlagBase.h"

namespace com::Tolvi::Tools {

class BitFlag16 : public detail::BitFlagBase<BitFlag16, std::uint16_t> {
  public:
    using BitFlagBase::BitFlagBase;

    std::uint16_t GetShort() const { return flagsBytes; }
};

}  // namespace com::Tolvi::Tools

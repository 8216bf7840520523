// BitFlag32: 32 on/off flags in one 32-bit word; prints each byte as a group inside braces.
#pragma once

#include <cstdint>

#include "tolvi/tools/BitFlagBase.h"

namespace com::Tolvi::Tools {

class BitFlag32 : public detail::BitFlagBase<BitFlag32, std::uint32_t> {
  public:
    using BitFlagBase::BitFlagBase;

    std::uint32_t GetInt() const { return flagsBytes; }
};

}  // namespace com::Tolvi::Tools

// BitFlag8: eight on/off flags in one byte (how saved booleans are packed); prints as "(b0, ...,
// b7)".
#pragma once

#include <cstdint>

#include "tolvi/tools/BitFlagBase.h"

namespace com::Tolvi::Tools {

class BitFlag8 : public detail::BitFlagBase<BitFlag8, std::uint8_t> {
  public:
    using BitFlagBase::BitFlagBase;

    std::uint8_t GetByte() const { return flagsBytes; }
    void SetAllBits() { flagsBytes = 255; }
    void ResetAllBits() { flagsBytes = 0; }
};

}  // namespace com::Tolvi::Tools

// The shared body of the fixed-width flag sets BitFlag8 ... BitFlag64: one unsigned word,
// bit 0 least significant, positions clamped into the word before use.
#pragma once

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace com::Tolvi::Tools::detail {

// Kept out of line so the log and the text building are not compiled into every user.
void LogWiderBoolArray(int width);
std::string FormatFlags(std::uint64_t flags, int width);

template <class Derived, class Raw>
class BitFlagBase {
  public:
    static constexpr int Width = std::numeric_limits<Raw>::digits;

    Raw flagsBytes = 0;

    constexpr BitFlagBase() = default;
    explicit constexpr BitFlagBase(Raw raw) : flagsBytes(raw) {}
    // An array wider than the set is refused as a whole rather than cut short.
    explicit BitFlagBase(const std::vector<bool>& bitArray) {
        if (bitArray.size() > static_cast<std::size_t>(Width)) {
            LogWiderBoolArray(Width);
            return;
        }
        for (std::size_t i = 0; i < bitArray.size(); ++i)
            if (bitArray[i]) flagsBytes = static_cast<Raw>(flagsBytes | (Raw{1} << i));
    }

    Raw SetBit(int bit) {
        flagsBytes = static_cast<Raw>(flagsBytes | Mask(bit));
        return flagsBytes;
    }
    Raw ResetBit(int bit) {
        flagsBytes = static_cast<Raw>(flagsBytes & static_cast<Raw>(~Mask(bit)));
        return flagsBytes;
    }
    constexpr bool CheckBit(int bit) const { return (flagsBytes & Mask(bit)) != 0; }

    std::vector<bool> GetBitArray() const {
        std::vector<bool> bits(Width);
        for (int i = 0; i < Width; ++i) bits[i] = CheckBit(i);
        return bits;
    }
    std::string ToString() const { return FormatFlags(flagsBytes, Width); }

    friend Derived operator+(Derived flag, int bit) {
        flag.SetBit(bit);
        return flag;
    }
    friend Derived operator-(Derived flag, int bit) {
        flag.ResetBit(bit);
        return flag;
    }
    // A test of the one flag at `bit`, not a comparison of two sets.
    friend constexpr bool operator==(const Derived& flag, int bit) { return flag.CheckBit(bit); }
    friend constexpr bool operator!=(const Derived& flag, int bit) { return !flag.CheckBit(bit); }
    friend std::ostream& operator<<(std::ostream& os, const Derived& flag) {
        return os << flag.ToString();
    }

  private:
    static constexpr int Clamp(int bit) { return bit < 0 ? 0 : (bit >= Width ? Width - 1 : bit); }
    static constexpr Raw Mask(int bit) { return static_cast<Raw>(Raw{1} << Clamp(bit)); }
};

}  // namespace com::Tolvi::Tools::detail

// The little-endian byte writer and bounded reader of the save file's plain content:
// fixed-width numbers, texts with a 7-bit varint length prefix, single characters, decimals.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tolvi/saver/Decimal.h"
#include "tolvi/saver/SaveError.h"

namespace com::Tolvi::Saver {

static_assert(std::endian::native == std::endian::little,
              "the layout is written as it lies in memory");

bool IsValidUtf8Slow(std::string_view s);
// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF. Inline for the
// common all-ASCII text, eight bytes at a time.
inline bool IsValidUtf8(std::string_view s) {
    const char* p = s.data();
    std::size_t n = s.size();
    // Keys are 4 to 16 bytes: two overlapping loads tell whether any high bit is set.
    if (n >= 4 && n <= 16) {
        std::uint64_t a, b;
        if (n >= 8) {
            std::memcpy(&a, p, 8);
            std::memcpy(&b, p + n - 8, 8);
        } else {
            std::uint32_t a4, b4;
            std::memcpy(&a4, p, 4);
            std::memcpy(&b4, p + n - 4, 4);
            a = a4, b = b4;
        }
        if (((a | b) & 0x8080808080808080ull) == 0) return true;
        return IsValidUtf8Slow(s);
    }
    if (n >= 8) {
        // Whole words, then the last eight bytes, which may overlap the words before.
        std::uint64_t word;
        for (std::size_t at = 0; at + 8 <= n; at += 8) {
            std::memcpy(&word, p + at, 8);
            if (word & 0x8080808080808080ull) return IsValidUtf8Slow(s);
        }
        std::memcpy(&word, p + n - 8, 8);
        if ((word & 0x8080808080808080ull) == 0) return true;
        return IsValidUtf8Slow(s);
    }
    for (; n > 0; ++p, --n)
        if (static_cast<unsigned char>(*p) >= 0x80) return IsValidUtf8Slow(s);
    return true;
}

// Appends to a buffer it does not own. Throws SaveError for what the layout cannot carry
// (text that is not UTF-8, a lone surrogate character). The buffer is grown ahead and
// written through a cursor, so a value costs a store, not a vector call; it is cut to what
// was written when the writer goes, also when a write throws.
class ByteWriter {
  public:
    explicit ByteWriter(std::vector<std::uint8_t>& out)
        : out_(out), at_(out.data() + out.size()), end_(at_) {}
    ~ByteWriter() { out_.resize(Position()); }
    ByteWriter(const ByteWriter&) = delete;
    ByteWriter& operator=(const ByteWriter&) = delete;

    void WriteBoolean(bool v) { WriteByte(v ? 1 : 0); }
    void WriteByte(std::uint8_t v) {
        *Room(1) = v;
        ++at_;
    }
    void WriteInt16(std::int16_t v) { Raw(v); }
    void WriteUInt16(std::uint16_t v) { Raw(v); }
    void WriteInt32(std::int32_t v) { Raw(v); }
    void WriteUInt32(std::uint32_t v) { Raw(v); }
    void WriteInt64(std::int64_t v) { Raw(v); }
    void WriteUInt64(std::uint64_t v) { Raw(v); }
    void WriteSingle(float v) { Raw(v); }
    void WriteDouble(double v) { Raw(v); }
    // `bytes` raw bytes, for lists of fixed-width numbers.
    void WriteRaw(const void* src, std::size_t bytes) {
        if (bytes == 0) return;
        std::memcpy(Room(bytes), src, bytes);
        at_ += bytes;
    }
    void WriteDecimal(const Decimal& d);
    void WriteChar(char16_t c);
    void WriteString(std::string_view s);
    // A count; sizes past the signed 32-bit range cannot be written.
    void WriteCount(std::size_t n);

    // Bytes written in all.
    std::size_t Position() const { return static_cast<std::size_t>(at_ - out_.data()); }

  private:
    // Where the next `n` bytes go.
    std::uint8_t* Room(std::size_t n) {
        if (static_cast<std::size_t>(end_ - at_) < n) Grow(n);
        return at_;
    }
    void Grow(std::size_t n);
    template <class T>
    void Raw(T v) {
        std::memcpy(Room(sizeof(T)), &v, sizeof(T));
        at_ += sizeof(T);
    }
    std::vector<std::uint8_t>& out_;
    // The vector's bytes from at_ to end_ are room, not content.
    std::uint8_t* at_;
    std::uint8_t* end_;
};

// Reads from bytes it does not own and never past their end. Every failure is a
// LayoutError naming the current section and the byte offset of the item being read.
class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    void SetSection(std::string_view name) { section_ = name; }
    const std::string& section() const { return section_; }
    std::size_t Position() const { return pos_; }
    std::size_t Remaining() const { return data_.size() - pos_; }

    bool ReadBoolean() { return ReadByte() != 0; }
    std::uint8_t ReadByte() {
        Need(1, "a byte");
        return data_[pos_++];
    }
    std::int16_t ReadInt16() { return Raw<std::int16_t>("a 16-bit integer"); }
    std::uint16_t ReadUInt16() { return Raw<std::uint16_t>("a 16-bit word"); }
    std::int32_t ReadInt32() { return Raw<std::int32_t>("a 32-bit integer"); }
    std::uint32_t ReadUInt32() { return Raw<std::uint32_t>("a 32-bit word"); }
    std::int64_t ReadInt64() { return Raw<std::int64_t>("a 64-bit integer"); }
    std::uint64_t ReadUInt64() { return Raw<std::uint64_t>("a 64-bit word"); }
    float ReadSingle() { return Raw<float>("a 32-bit float"); }
    double ReadDouble() { return Raw<double>("a 64-bit float"); }
    // `bytes` raw bytes into `dst`, for lists of fixed-width numbers.
    void ReadRaw(void* dst, std::size_t bytes, const char* what) {
        Need(bytes, what);
        if (bytes) std::memcpy(dst, data_.data() + pos_, bytes);
        pos_ += bytes;
    }
    Decimal ReadDecimal();
    char16_t ReadChar();
    std::string ReadString() { return std::string(ReadText()); }
    // The same text as a view into the data, checked, for a caller that builds the string
    // where it is kept. The usual text, a one-byte prefix and 4 to 16 bytes of ASCII told by
    // two overlapping loads, is read inline wherever it is asked for (a load reads one per
    // entry, and a call would cost as much as the check); anything else takes the full path.
    [[gnu::always_inline]] std::string_view ReadText() {
        const std::size_t left = data_.size() - pos_;
        if (left > 0) {
            const std::uint8_t* p = data_.data() + pos_;
            const std::size_t n = p[0];
            if (n >= 4 && n <= 16 && n < left) {
                std::uint64_t a, b;
                if (n >= 8) {
                    std::memcpy(&a, p + 1, 8);
                    std::memcpy(&b, p + 1 + n - 8, 8);
                } else {
                    std::uint32_t a4, b4;
                    std::memcpy(&a4, p + 1, 4);
                    std::memcpy(&b4, p + 1 + n - 4, 4);
                    a = a4, b = b4;
                }
                if (((a | b) & 0x8080808080808080ull) == 0) {
                    pos_ += 1 + n;
                    return std::string_view(reinterpret_cast<const char*>(p + 1), n);
                }
            }
        }
        return ReadTextInFull();
    }
    // A count of items each at least `minItemBytes` long (plus `extraBytes` after them):
    // refused when negative or when the remaining bytes cannot hold that many, so that a
    // caller may size allocations from it.
    std::size_t ReadCount(std::size_t minItemBytes, std::size_t extraBytes = 0);

    [[noreturn]] void Fail(std::size_t at, const std::string& problem) const;

  private:
    std::string_view ReadTextInFull();
    std::uint32_t ReadLengthPrefix(std::size_t at);
    [[noreturn]] void TextPastEnd(std::size_t at, std::uint32_t n) const;
    void Need(std::size_t n, const char* what) const {
        if (Remaining() < n) EndsInside(what);
    }
    [[noreturn]] void EndsInside(const char* what) const;
    template <class T>
    T Raw(const char* what) {
        Need(sizeof(T), what);
        T v;
        std::memcpy(&v, data_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return v;
    }

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    std::string section_ = "start";
};

}  // namespace com::Tolvi::Saver

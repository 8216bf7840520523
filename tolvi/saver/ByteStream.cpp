// Byte writer and reader: the text, character and decimal encodings and their checks.
#include "tolvi/saver/ByteStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace com::Tolvi::Saver {

namespace {

// Length of the UTF-8 sequence starting at s[i] when it is well formed, else 0.
std::size_t SequenceLength(const unsigned char* s, std::size_t n, char32_t* out) {
    // Reads s[0] before looking at n, so callers must pass at least one byte. `out` is set only
    // when the sequence is accepted.
    const unsigned char c = s[0];
    if (c < 0x80) {
        *out = c;
        return 1;
    }
    // `min` is the smallest code point that needs this many bytes. The bytes C3 A9 give len 2 and
    // cp 3, then (3 << 6) | 0x29 = 0xE9, which passes the 0x80 minimum.
    std::size_t len;
    char32_t cp, min;
    if ((c & 0xE0) == 0xC0) {
        len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4, cp = c & 0x07, min = 0x10000;
    } else {
        // A continuation byte (0x80 to 0xBF) or a lead of 0xF8 and above cannot start a sequence.
        return 0;
    }
    if (n < len) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((s[k] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (s[k] & 0x3F);
    }
    // Refuses overlong forms, such as C0 80, which decodes to 0 in two bytes, as well as
    // surrogates and values beyond Unicode's range.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    *out = cp;
    return len;
}

}  // namespace

bool IsValidUtf8Slow(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    std::size_t i = 0, n = s.size();
    while (i < n) {
        // Most texts are ASCII: eight bytes at a time while no high bit is set.
        std::uint64_t word;
        // memcpy lets the word start at any alignment, and byte order does not matter because the
        // mask tests the same bit in each byte.
        if (n - i >= 8 && (std::memcpy(&word, p + i, 8), (word & 0x8080808080808080ull) == 0)) {
            i += 8;
            continue;
        }
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t cp;
        std::size_t len = SequenceLength(p + i, n - i, &cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

// The order lo, mid, hi, flags is the stored layout, and ReadDecimal reads it back in the same
// order.
void ByteWriter::WriteDecimal(const Decimal& d) {
    Raw(d.lo);
    Raw(d.mid);
    Raw(d.hi);
    Raw(d.flags);
}

// Makes out_ larger than the text written so far; at_ marks the end of the written part and end_
// the end of the room. The first growth of an unreserved buffer for 17 bytes gives 256, and a full
// 256 becomes 512.
void ByteWriter::Grow(std::size_t n) {
    // Into the room already reserved first (a save reserves the last one's size), then by
    // doubling.
    const std::size_t used = Position();
    out_.resize(std::max({used + n, out_.capacity(), 2 * out_.size(), std::size_t{256}}));
    // The resize may move the storage, so both pointers are rebuilt from the saved offset.
    at_ = out_.data() + used;
    end_ = out_.data() + out_.size();
}

void ByteWriter::WriteChar(char16_t c) {
    if (c >= 0xD800 && c <= 0xDFFF) throw SaveError("a lone surrogate character cannot be written");
    // Three bytes are the most one UTF-16 unit can need; at_ then advances only by those used.
    // 0x20AC becomes E2 82 AC.
    std::uint8_t* p = Room(3);
    if (c < 0x80) {
        p[0] = static_cast<std::uint8_t>(c);
        at_ += 1;
    } else if (c < 0x800) {
        p[0] = static_cast<std::uint8_t>(0xC0 | (c >> 6));
        p[1] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
        at_ += 2;
    } else {
        p[0] = static_cast<std::uint8_t>(0xE0 | (c >> 12));
        p[1] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
        p[2] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
        at_ += 3;
    }
}

void ByteWriter::WriteString(std::string_view s) {
    // Written unchecked, a bad text would give a file that the strict reader refuses.
    if (!IsValidUtf8(s)) throw SaveError("a text is not valid UTF-8");
    if (s.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw SaveError("a text is too long to be written");
    // Keys and most texts are short: a one-byte prefix and two overlapping fixed-size
    // moves, not a library call for a few bytes.
    constexpr std::size_t kShort = 16;
    if (s.size() <= kShort) {
        // Room is asked for the longest short text, whatever the actual size.
        std::uint8_t* p = Room(1 + kShort);
        p[0] = static_cast<std::uint8_t>(s.size());
        // For 11 bytes the moves cover 0 to 7 and 3 to 10. Neither reads outside the text, which a
        // fixed 16-byte move would.
        if (s.size() >= 8) {
            std::memcpy(p + 1, s.data(), 8);
            std::memcpy(p + 1 + s.size() - 8, s.data() + s.size() - 8, 8);
        } else if (s.size() >= 4) {
            std::memcpy(p + 1, s.data(), 4);
            std::memcpy(p + 1 + s.size() - 4, s.data() + s.size() - 4, 4);
        } else {
            for (std::size_t i = 0; i < s.size(); ++i) p[1 + i] = static_cast<std::uint8_t>(s[i]);
        }
        at_ += 1 + s.size();
        return;
    }
    // Five prefix bytes are enough, since a length below 2^31 fits in five groups of seven bits.
    std::uint8_t* p = Room(5 + s.size());
    auto n = static_cast<std::uint32_t>(s.size());
    std::size_t k = 0;
    // Low seven bits go first, with the high bit meaning that more follow: 300 is written as AC
    // 02.
    while (n >= 0x80) {
        p[k++] = static_cast<std::uint8_t>(n | 0x80);
        n >>= 7;
    }
    p[k++] = static_cast<std::uint8_t>(n);
    std::memcpy(p + k, s.data(), s.size());
    at_ += k + s.size();
}

void ByteWriter::WriteCount(std::size_t n) {
    if (n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw SaveError("a count is too large to be written");
    WriteInt32(static_cast<std::int32_t>(n));
}

void ByteReader::Fail(std::size_t at, const std::string& problem) const {
    throw LayoutError(section_, at, problem);
}

// Checks a count against the bytes left before the caller acts on it: 1000 items of at least 4
// bytes need 4000. With minItemBytes 0, only extraBytes is checked.
std::size_t ByteReader::ReadCount(std::size_t minItemBytes, std::size_t extraBytes) {
    const std::size_t at = pos_;
    const std::int32_t n = ReadInt32();
    if (n < 0) Fail(at, "negative count " + std::to_string(n));
    // In 64 bits: n < 2^31 and the item sizes are small, so this cannot overflow.
    const std::uint64_t need = static_cast<std::uint64_t>(n) * minItemBytes + extraBytes;
    if (need > Remaining())
        Fail(at, "count " + std::to_string(n) + " needs at least " + std::to_string(need) +
                     " more bytes, " + std::to_string(Remaining()) + " remain");
    return static_cast<std::size_t>(n);
}

Decimal ByteReader::ReadDecimal() {
    const std::size_t at = pos_;
    Need(16, "a decimal");
    // Declarators in one declaration are initialised left to right, so the four reads happen in
    // stored order.
    const std::uint32_t lo = ReadUInt32(), mid = ReadUInt32(), hi = ReadUInt32(),
                        flags = ReadUInt32();
    auto d = Decimal::FromBits(lo, mid, hi, flags);
    if (!d) Fail(at, "a decimal with an invalid flags word");
    return *d;
}

char16_t ByteReader::ReadChar() {
    const std::size_t at = pos_;
    Need(1, "a character");
    char32_t cp;
    const std::size_t len = SequenceLength(data_.data() + pos_, Remaining(), &cp);
    if (len == 0) Fail(at, "a character that is not valid UTF-8");
    // Four-byte sequences are valid UTF-8 but would need a surrogate pair, so they are refused
    // before pos_ moves.
    if (cp > 0xFFFF) Fail(at, "a character outside one UTF-16 code unit");
    pos_ += len;
    return static_cast<char16_t>(cp);
}

// The result is a view into data_, not a copy, so it must not outlive those bytes.
std::string_view ByteReader::ReadTextInFull() {
    const std::size_t at = pos_;
    // Keys and most texts are shorter than 128 bytes: a one-byte prefix.
    const std::uint32_t n =
        pos_ < data_.size() && data_[pos_] < 0x80 ? data_[pos_++] : ReadLengthPrefix(at);
    // Checked before the view is built, so it cannot reach past the data.
    if (n > Remaining()) TextPastEnd(at, n);
    const std::string_view s(reinterpret_cast<const char*>(data_.data() + pos_), n);
    if (!IsValidUtf8(s)) Fail(at, "a text that is not valid UTF-8");
    pos_ += n;
    return s;
}

void ByteReader::EndsInside(const char* what) const {
    Fail(pos_, std::string("the data ends inside ") + what);
}

void ByteReader::TextPastEnd(std::size_t at, std::uint32_t n) const {
    Fail(at, "a text of " + std::to_string(n) + " bytes runs past the end");
}

std::uint32_t ByteReader::ReadLengthPrefix(std::size_t at) {
    std::uint32_t n = 0;
    for (int i = 0;; ++i) {
        // Named at the text's start, as the prefix's other faults are.
        if (Remaining() == 0) Fail(at, "the data ends inside a length prefix");
        const std::uint8_t b = data_[pos_++];
        // Four bytes have supplied 28 bits, so the fifth may add only three to stay within 31. The
        // continuation bit is tested first because such a byte would also exceed 0x07 and get the
        // wrong message.
        if (i == 4) {
            if (b & 0x80) Fail(at, "a length prefix longer than 5 bytes");
            if (b > 0x07) Fail(at, "a text length past the signed 32-bit range");
        }
        n |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
        if ((b & 0x80) == 0) return n;
    }
}

}  // namespace com::Tolvi::Saver

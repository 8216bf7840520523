// DataSave: the save library's in-memory store, ten typed maps from text keys to values
// with key and tag queries, and its file layout (Serialize / Deserialize).
#pragma once

#include <tsl/ordered_map.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tolvi/saver/ByteStream.h"
#include "tolvi/saver/Wrappers.h"

namespace com::Tolvi::Saver {

// Keys are short texts: hashed inline from at most two overlapping loads for the usual key
// of up to 16 bytes, eight bytes at a time beyond; a whole load feels every instruction.
struct SaveKeyHash {
    static std::uint64_t Mix(std::uint64_t h) {
        h ^= h >> 32;
        h *= 0xFF51AFD7ED558CCDull;
        return h ^ (h >> 29);
    }
    std::size_t operator()(std::string_view s) const noexcept {
        const char* p = s.data();
        const std::size_t n = s.size();
        std::uint64_t a = 0, b = 0;
        if (n >= 8) {
            std::size_t at = 0;
            std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
            for (; n - at > 16; at += 8) {
                std::memcpy(&a, p + at, 8);
                h = (h ^ a) * 0xC4CEB9FE1A85EC53ull;
            }
            std::memcpy(&a, p + at, 8);
            std::memcpy(&b, p + n - 8, 8);
            return static_cast<std::size_t>(Mix((h ^ a) * 0xC4CEB9FE1A85EC53ull ^ b));
        }
        if (n >= 4) {
            std::uint32_t a4, b4;
            std::memcpy(&a4, p, 4);
            std::memcpy(&b4, p + n - 4, 4);
            a = (std::uint64_t{a4} << 32) | b4;
        } else if (n > 0) {
            a = (std::uint64_t{static_cast<unsigned char>(p[0])} << 16) |
                (std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8) |
                static_cast<unsigned char>(p[n - 1]);
        }
        return static_cast<std::size_t>(Mix((a ^ n) * 0xC4CEB9FE1A85EC53ull));
    }
};

// Enumeration order is insertion order: the file and the tag queries follow it. The
// entries lie in one vector, reserved to size when a file is read.
template <class V>
using SaveMap = tsl::ordered_map<std::string, V, SaveKeyHash, std::equal_to<std::string>,
                                 std::allocator<std::pair<std::string, V>>,
                                 std::vector<std::pair<std::string, V>>>;

class DataSave {
  public:
    // Declaration order is the order of every scan and of the file's sections.
    SaveMap<bool> boolSave;
    SaveMap<std::uint8_t> byteSave;
    SaveMap<std::int16_t> shortSave;
    SaveMap<std::int32_t> intSave;
    SaveMap<std::int64_t> longSave;
    SaveMap<float> floatSave;
    // An entry reset to no value holds its kind's empty value: the empty text, the zero
    // vector, an empty list or dictionary that keeps its type. The file has no other way
    // to carry it, so it is written, loaded and shown as exactly that.
    SaveMap<std::string> stringSave;
    SaveMap<Vec3> vector3Save;
    SaveMap<ArrayWrapper> arraySave;
    SaveMap<DictionaryWrapper> dictionarySave;

    DataSave() = default;

    // Keys are name + "_" + tag; a tag matches a key that contains "_" + tag anywhere.
    bool HasKey(const std::string& key) const;
    bool HasTag(const std::string& tag) const;
    // The matching keys with every "_" + tag cut out, map after map, duplicates kept.
    std::vector<std::string> GetKeysByTag(const std::string& tagToSearch) const;
    void ResetByTag(const std::string& tag);
    // Removes the key from the first map that holds it only.
    void DeleteKey(const std::string& key);
    void DeleteAllKeysByTag(const std::string& tag);
    void DeleteAllKeys();
    std::size_t Count() const;

    // Throws SaveError for what cannot be written (then `writer` holds a partial layout).
    void Serialize(ByteWriter& writer) const;
    // Replaces this store's content with what the reader holds; on a LayoutError the
    // store is left as it was.
    void Deserialize(ByteReader& reader);

    void SaveBools(ByteWriter& writer) const;
    void LoadBools(ByteReader& reader);
    // Values 64 * currentIndex onwards, at most 64 of them, at positions 0 onwards of a
    // 64-entry array whose other positions are false.
    static std::vector<bool> GetBoolBlock(int currentIndex, const std::vector<bool>& boolArray);
    void SaveArray(ByteWriter& writer) const;
    void LoadArray(ByteReader& reader);
    void SaveDictionary(ByteWriter& writer) const;
    void LoadDictionary(ByteReader& reader);

    // The plain layout as a buffer, and a store read from one.
    std::vector<std::uint8_t> ToBytes() const;
    static DataSave FromBytes(std::span<const std::uint8_t> bytes);
};

}  // namespace com::Tolvi::Saver

// DataSave: the save library's in-memory store, ten typed maps from text keys to values
// with key and tag queries, and its file layout (Serialize / Deserialize).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tolvi/saver/ByteStream.h"
#include "tolvi/saver/SaveMap.h"
#include "tolvi/saver/Wrappers.h"

namespace com::Tolvi::Saver {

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

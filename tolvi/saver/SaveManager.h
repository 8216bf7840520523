// SaveManager: the save library's static entry point. It owns the one store, builds entry
// keys from a name and a tag, saves and loads each value type, and keeps an inspection
// mirror of the store for the engine's property panels.
#pragma once

#include <tsl/ordered_map.h>

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/math/Vector.h"
#include "tolvi/saver/DataSave.h"
#include "tolvi/tools/BitFlag8.h"

namespace com::Tolvi::Saver {

// Mirror records: an entry key and its value.
struct ShowBool {
    std::string key;
    bool data;
    ShowBool(std::string key, bool data) : key(std::move(key)), data(data) {}
};
struct ShowInt {
    std::string key;
    std::int32_t data;
    ShowInt(std::string key, std::int32_t data) : key(std::move(key)), data(data) {}
};
struct ShowLong {
    std::string key;
    std::int64_t data;
    ShowLong(std::string key, std::int64_t data) : key(std::move(key)), data(data) {}
};
struct ShowFloat {
    std::string key;
    float data;
    ShowFloat(std::string key, float data) : key(std::move(key)), data(data) {}
};
struct ShowString {
    std::string key;
    std::string data;
    ShowString(std::string key, std::string data) : key(std::move(key)), data(std::move(data)) {}
};
struct ShowVector3 {
    std::string key;
    engine::Vector3 data;
    ShowVector3(std::string key, engine::Vector3 data) : key(std::move(key)), data(data) {}
};

// The mirror's lists are named like their records; these names keep the two apart.
using ShowBoolList = std::vector<ShowBool>;
using ShowIntList = std::vector<ShowInt>;
using ShowLongList = std::vector<ShowLong>;
using ShowFloatList = std::vector<ShowFloat>;
using ShowStringList = std::vector<ShowString>;
using ShowVector3List = std::vector<ShowVector3>;

// A dictionary with text keys, as SaveDictionary takes one.
template <class D>
concept TextKeyedDictionary = requires(const D& d) {
    typename D::mapped_type;
    requires std::convertible_to<typename D::key_type, std::string>;
    d.begin();
    d.end();
};

template <class T>
using LoadedDictionary = tsl::ordered_map<std::string, T>;

class SaveManager {
  public:
    SaveManager() = delete;

    // The store; null before Init and after an Init whose load failed.
    static DataSave* SaveData() { return saveData_.get(); }
    static void SetSaveData(std::unique_ptr<DataSave> store) { saveData_ = std::move(store); }
    // The global tag used where a call passes the empty tag; absent until set.
    static const std::optional<std::string>& CurrentTag() { return currentTag_; }
    static void SetCurrentTag(std::optional<std::string> tag) { currentTag_ = std::move(tag); }

    // When true, every save operation writes the whole file at once.
    static inline bool instantSave = false;

    static inline ShowBoolList ShowBool;
    static inline ShowIntList ShowInt;  // byte, then short, then int entries
    static inline ShowLongList ShowLong;
    static inline ShowFloatList ShowFloat;
    static inline ShowStringList ShowString;
    static inline ShowVector3List ShowVector3;
    static inline std::vector<std::string> ShowArray;  // entry keys only
    static inline std::vector<std::string> ShowDictionary;

    // Loads the store from the file (or starts empty) and rebuilds the mirror. A load
    // failure (SaveError) reaches the caller and leaves the store as it was.
    static void Init();
    // Writes the store to the file. Without a store the file is left as it is.
    static void SaveAll();
    // A new empty store; the file and the mirror are not touched.
    static void Clear();
    static void SetCurrentGlobalTag(const std::string& newTag) { currentTag_ = newTag; }
    static void ShowInInspector();

    // key + "_" + tag, the empty tag standing for the global tag.
    static std::string EntryKey(const std::string& key, const std::string& tag);

    // --- saves: store under the entry key, write the file if instantSave, rebuild the mirror
    static void SaveByte(const std::string& key, std::uint8_t byteDato,
                         const std::string& tag = "");
    static void SaveShort(const std::string& key, std::int16_t shortDato,
                          const std::string& tag = "");
    static void SaveInt(const std::string& key, std::int32_t intDato, const std::string& tag = "");
    static void SaveLong(const std::string& key, std::int64_t longDato,
                         const std::string& tag = "");
    static void SaveFloat(const std::string& key, float floatDato, const std::string& tag = "");
    static void SaveString(const std::string& key, const std::string& stringDato,
                           const std::string& tag = "");
    static void SaveBool(const std::string& key, bool boolDato, const std::string& tag = "");
    static void SaveVector2(const std::string& key, engine::Vector2 value,
                            const std::string& tag = "");
    static void SaveVector3(const std::string& key, engine::Vector3 value,
                            const std::string& tag = "");
    static void SaveVector3(const std::string& key, float x, float y, float z,
                            const std::string& tag = "");
    static void SaveBitFlag(const std::string& key, Tools::BitFlag8 value,
                            const std::string& tag = "");
    // Keeps the caller's list itself: its later changes are what the next write sees.
    template <class T>
    static void SaveCollection(const std::string& key, std::shared_ptr<std::vector<T>> array,
                               const std::string& tag = "") {
        Put(&DataSave::arraySave, EntryKey(key, tag), ArrayWrapper(std::move(array)));
    }
    // Keeps a copy of the dictionary's keys and values.
    template <TextKeyedDictionary D>
    static void SaveDictionary(const std::string& key, const D& dictionary,
                               const std::string& tag = "") {
        using T = typename D::mapped_type;
        std::vector<std::string> keys;
        std::vector<T> values;
        keys.reserve(dictionary.size());
        values.reserve(dictionary.size());
        for (const auto& [k, v] : dictionary) {
            keys.emplace_back(k);
            values.push_back(v);
        }
        Put(&DataSave::dictionarySave, EntryKey(key, tag),
            DictionaryWrapper(Type::Of<T>(), keys, values));
    }

    static void Save(const std::string& key, std::uint8_t v, const std::string& tag = "") {
        SaveByte(key, v, tag);
    }
    static void Save(const std::string& key, std::int16_t v, const std::string& tag = "") {
        SaveShort(key, v, tag);
    }
    static void Save(const std::string& key, std::int32_t v, const std::string& tag = "") {
        SaveInt(key, v, tag);
    }
    static void Save(const std::string& key, std::int64_t v, const std::string& tag = "") {
        SaveLong(key, v, tag);
    }
    static void Save(const std::string& key, float v, const std::string& tag = "") {
        SaveFloat(key, v, tag);
    }
    static void Save(const std::string& key, const std::string& v, const std::string& tag = "") {
        SaveString(key, v, tag);
    }
    // Without it a literal text would be saved as a boolean.
    static void Save(const std::string& key, const char* v, const std::string& tag = "") {
        SaveString(key, v, tag);
    }
    static void Save(const std::string& key, bool v, const std::string& tag = "") {
        SaveBool(key, v, tag);
    }
    static void Save(const std::string& key, engine::Vector2 v, const std::string& tag = "") {
        SaveVector2(key, v, tag);
    }
    static void Save(const std::string& key, engine::Vector3 v, const std::string& tag = "") {
        SaveVector3(key, v, tag);
    }
    static void Save(const std::string& key, float x, float y, float z,
                     const std::string& tag = "") {
        SaveVector3(key, x, y, z, tag);
    }
    static void Save(const std::string& key, Tools::BitFlag8 v, const std::string& tag = "") {
        SaveBitFlag(key, v, tag);
    }
    template <class T>
    static void Save(const std::string& key, std::shared_ptr<std::vector<T>> array,
                     const std::string& tag = "") {
        SaveCollection(key, std::move(array), tag);
    }
    template <TextKeyedDictionary D>
    static void Save(const std::string& key, const D& dictionary, const std::string& tag = "") {
        SaveDictionary(key, dictionary, tag);
    }

    // --- loads: the saved value, or (with the warning "No existe Key: " + entry key) the
    // missing-value result
    static std::int32_t LoadInt(const std::string& key, const std::string& tag = "");
    static std::uint8_t LoadByte(const std::string& key, const std::string& tag = "");
    static std::int16_t LoadShort(const std::string& key, const std::string& tag = "");
    static std::int64_t LoadLong(const std::string& key, const std::string& tag = "");
    static bool LoadBool(const std::string& key, const std::string& tag = "");
    static float LoadFloat(const std::string& key, const std::string& tag = "");
    static std::string LoadString(const std::string& key, const std::string& tag = "");
    static engine::Vector2 LoadVector2(const std::string& key, const std::string& tag = "");
    static engine::Vector3 LoadVector3(const std::string& key, const std::string& tag = "");
    static Tools::BitFlag8 LoadBitFlag8(const std::string& key, const std::string& tag = "");
    // A fresh copy of a saved list whose elements are of type T; absent when missing.
    // Throws SaveError when the saved elements are of another type.
    template <class T>
    static std::optional<std::vector<T>> LoadArray(const std::string& key,
                                                   const std::string& tag = "") {
        return LoadList<T>(key, tag);
    }
    template <class T>
    static std::optional<std::vector<T>> LoadList(const std::string& key,
                                                  const std::string& tag = "") {
        const std::string entry = EntryKey(key, tag);
        const ArrayWrapper* w = Find(&DataSave::arraySave, entry);
        if (!w) return std::nullopt;
        if (const std::vector<T>* items = w->ItemsAs<T>()) return *items;
        throw SaveError("cannot load " + entry + " as a list of " + Type::Of<T>().FullName() +
                        ": its elements are " + w->type.FullName());
    }
    // A fresh dictionary of the saved keys, each value converted to T as an explicit cast
    // would; absent when missing. Throws SaveError for a value without such a conversion.
    template <class T>
    static std::optional<LoadedDictionary<T>> LoadDictionary(const std::string& key,
                                                             const std::string& tag = "") {
        const std::string entry = EntryKey(key, tag);
        const DictionaryWrapper* w = Find(&DataSave::dictionarySave, entry);
        if (!w) return std::nullopt;
        if (w->keys.size() != w->values.size())
            throw SaveError("cannot load " + entry + ": its keys and values do not pair up");
        LoadedDictionary<T> out;
        out.reserve(w->keys.size());
        try {
            for (std::size_t i = 0; i < w->keys.size(); ++i)
                out.insert_or_assign(w->keys[i], ValueAs<T>(w->values[i]));
        } catch (const SaveError& e) {
            throw SaveError("cannot load " + entry + ": " + e.what());
        }
        return out;
    }

    // The reference overloads assign in every case, the missing-value result included.
    static void Load(const std::string& key, std::int32_t& variable, const std::string& tag = "") {
        variable = LoadInt(key, tag);
    }
    static void Load(const std::string& key, std::uint8_t& variable, const std::string& tag = "") {
        variable = LoadByte(key, tag);
    }
    static void Load(const std::string& key, std::int16_t& variable, const std::string& tag = "") {
        variable = LoadShort(key, tag);
    }
    static void Load(const std::string& key, std::int64_t& variable, const std::string& tag = "") {
        variable = LoadLong(key, tag);
    }
    static void Load(const std::string& key, bool& variable, const std::string& tag = "") {
        variable = LoadBool(key, tag);
    }
    static void Load(const std::string& key, float& variable, const std::string& tag = "") {
        variable = LoadFloat(key, tag);
    }
    static void Load(const std::string& key, std::string& variable, const std::string& tag = "") {
        variable = LoadString(key, tag);
    }
    static void Load(const std::string& key, engine::Vector2& variable,
                     const std::string& tag = "") {
        variable = LoadVector2(key, tag);
    }
    static void Load(const std::string& key, engine::Vector3& variable,
                     const std::string& tag = "") {
        variable = LoadVector3(key, tag);
    }
    static void Load(const std::string& key, Tools::BitFlag8& variable,
                     const std::string& tag = "") {
        variable = LoadBitFlag8(key, tag);
    }
    template <class T>
    static void Load(const std::string& key, std::optional<std::vector<T>>& variable,
                     const std::string& tag = "") {
        variable = LoadList<T>(key, tag);
    }
    template <class T>
    static void Load(const std::string& key, std::optional<LoadedDictionary<T>>& variable,
                     const std::string& tag = "") {
        variable = LoadDictionary<T>(key, tag);
    }

    // --- keys and tags, passed to the store; tags are taken as given. These neither write
    // the file nor rebuild the mirror.
    static bool HasKey(const std::string& key, const std::string& tag = "");
    static void DeleteKey(const std::string& key, const std::string& tag = "");
    static bool HasTag(const std::string& tag);
    static std::vector<std::string> GetKeysByTag(const std::string& tag);
    static void ResetAllByTag(const std::string& tag);
    static void DeleteAllKeysByTag(const std::string& tag);
    static void DeleteAllKeys();

  private:
    // Stores a value and finishes the save; without a store the value is dropped, logged.
    template <class V>
    static void Put(SaveMap<V> DataSave::*map, const std::string& entry, V value) {
        if (!saveData_) return NoStore(entry);
        (saveData_.get()->*map).insert_or_assign(entry, std::move(value));
        Saved();
    }
    template <class V>
    static const V* Find(SaveMap<V> DataSave::*map, const std::string& entry) {
        if (saveData_) {
            const auto& m = saveData_.get()->*map;
            auto it = m.find(entry);
            if (it != m.end()) return &it->second;
        }
        engine::Debug::LogWarning("No existe Key: " + entry);
        return nullptr;
    }
    static void NoStore(const std::string& entry);
    static void Saved();

    static inline std::unique_ptr<DataSave> saveData_;
    static inline std::optional<std::string> currentTag_;
};

}  // namespace com::Tolvi::Saver

// The save facade: entry keys, the typed saves and loads, and the inspection mirror.
#include "tolvi/saver/SaveManager.h"

#include "tolvi/saver/Saver.h"

namespace com::Tolvi::Saver {

// Keeps one in-memory store of saved values and copies it to the file only when asked. A save
// builds its entry key, goes through Put into the map of its value type, and then runs Saved,
// which may write the file and rebuilds the inspection lists. A load takes the same key to Find,
// which looks in that one map and warns on a miss. Init or Clear has to supply the store first:
// until then saves are dropped with a warning and loads give their missing-value result. With key
// "coins", tag "slot1" gives "coins_slot1"; an empty tag with no global tag set gives "coins_".
std::string SaveManager::EntryKey(const std::string& key, const std::string& tag) {
    if (!tag.empty()) return key + "_" + tag;
    return key + "_" + currentTag_.value_or(std::string());
}

void SaveManager::Init() {
    // The load finishes in a local first, so an exception leaves before saveData_ is touched. On
    // success the previous store is destroyed, and pointers taken from SaveData() before then
    // dangle.
    auto loaded = std::make_unique<DataSave>(Saver::Load());
    saveData_ = std::move(loaded);
    ShowInInspector();
}

void SaveManager::SaveAll() {
    // Without a store there is nothing that could replace what the file holds.
    if (!saveData_) {
        engine::Debug::LogWarning(
            "SaveManager has no store (Init has not run or failed); the save file " +
            Saver::filePath() + " is left as it is");
        return;
    }
    Saver::Save(*saveData_);
}

// Also creates a store where there was none, so after a failed Init saves are accepted again and
// the next SaveAll replaces the file.
void SaveManager::Clear() {
    saveData_ = std::make_unique<DataSave>();
}

// Put returns straight after this, so a dropped value causes neither a file write nor a mirror
// rebuild.
void SaveManager::NoStore(const std::string& entry) {
    engine::Debug::LogWarning("SaveManager has no store (Init has not run or failed); " + entry +
                              " was not saved");
}

// Put calls this once the value is in the store. The write comes first: if it throws, the value
// stays in memory but the mirror still shows the state before it.
void SaveManager::Saved() {
    if (instantSave) SaveAll();
    ShowInInspector();
}

// Rebuilds every list from scratch, so each save costs time in proportion to the whole store.
void SaveManager::ShowInInspector() {
    ShowBool.clear();
    ShowInt.clear();
    ShowLong.clear();
    ShowFloat.clear();
    ShowString.clear();
    ShowVector3.clear();
    ShowArray.clear();
    ShowDictionary.clear();
    // Returning only after the clears leaves the mirror empty, not stale, when there is no store.
    if (!saveData_) return;
    const DataSave& s = *saveData_;
    for (const auto& [k, v] : s.boolSave) ShowBool.emplace_back(k, v);
    // Bytes and shorts widen to 32 bits without loss. The types have separate maps, so one entry
    // key can appear here up to three times.
    for (const auto& [k, v] : s.byteSave) ShowInt.emplace_back(k, v);
    for (const auto& [k, v] : s.shortSave) ShowInt.emplace_back(k, v);
    for (const auto& [k, v] : s.intSave) ShowInt.emplace_back(k, v);
    for (const auto& [k, v] : s.longSave) ShowLong.emplace_back(k, v);
    for (const auto& [k, v] : s.floatSave) ShowFloat.emplace_back(k, v);
    for (const auto& [k, v] : s.stringSave) ShowString.emplace_back(k, v);
    for (const auto& [k, v] : s.vector3Save)
        ShowVector3.emplace_back(k, engine::Vector3(v.x, v.y, v.z));
    for (const auto& e : s.arraySave) ShowArray.push_back(e.first);
    for (const auto& e : s.dictionarySave) ShowDictionary.push_back(e.first);
}

// ---------------------------------------------------------------- saves

void SaveManager::SaveByte(const std::string& key, std::uint8_t byteDato, const std::string& tag) {
    // The member pointer picks the map, and its value type must match the argument's exactly for
    // Put's template to deduce.
    Put(&DataSave::byteSave, EntryKey(key, tag), byteDato);
}
void SaveManager::SaveShort(const std::string& key, std::int16_t shortDato,
                            const std::string& tag) {
    Put(&DataSave::shortSave, EntryKey(key, tag), shortDato);
}
void SaveManager::SaveInt(const std::string& key, std::int32_t intDato, const std::string& tag) {
    Put(&DataSave::intSave, EntryKey(key, tag), intDato);
}
void SaveManager::SaveLong(const std::string& key, std::int64_t longDato, const std::string& tag) {
    Put(&DataSave::longSave, EntryKey(key, tag), longDato);
}
void SaveManager::SaveFloat(const std::string& key, float floatDato, const std::string& tag) {
    Put(&DataSave::floatSave, EntryKey(key, tag), floatDato);
}
void SaveManager::SaveString(const std::string& key, const std::string& stringDato,
                             const std::string& tag) {
    Put(&DataSave::stringSave, EntryKey(key, tag), stringDato);
}
void SaveManager::SaveBool(const std::string& key, bool boolDato, const std::string& tag) {
    Put(&DataSave::boolSave, EntryKey(key, tag), boolDato);
}
void SaveManager::SaveVector2(const std::string& key, engine::Vector2 value,
                              const std::string& tag) {
    // Stored as a 3D vector with z = 0, so it replaces a Vector3 saved under the same entry key.
    SaveVector3(key, value.x, value.y, 0, tag);
}
void SaveManager::SaveVector3(const std::string& key, engine::Vector3 value,
                              const std::string& tag) {
    SaveVector3(key, value.x, value.y, value.z, tag);
}
void SaveManager::SaveVector3(const std::string& key, float x, float y, float z,
                              const std::string& tag) {
    Put(&DataSave::vector3Save, EntryKey(key, tag), Vec3(x, y, z));
}
void SaveManager::SaveBitFlag(const std::string& key, Tools::BitFlag8 value,
                              const std::string& tag) {
    // Shares the byte map, so SaveByte under the same entry key overwrites the flags and LoadByte
    // returns them as a plain number.
    Put(&DataSave::byteSave, EntryKey(key, tag), value.GetByte());
}

// ---------------------------------------------------------------- loads

std::int32_t SaveManager::LoadInt(const std::string& key, const std::string& tag) {
    // Only the int map is searched: a value saved as a long or short under this key counts as
    // missing. A result of 0 may equally be a saved 0.
    const auto* v = Find(&DataSave::intSave, EntryKey(key, tag));
    return v ? *v : 0;
}
std::uint8_t SaveManager::LoadByte(const std::string& key, const std::string& tag) {
    const auto* v = Find(&DataSave::byteSave, EntryKey(key, tag));
    return v ? *v : 0;
}
std::int16_t SaveManager::LoadShort(const std::string& key, const std::string& tag) {
    const auto* v = Find(&DataSave::shortSave, EntryKey(key, tag));
    return v ? *v : 0;
}
std::int64_t SaveManager::LoadLong(const std::string& key, const std::string& tag) {
    const auto* v = Find(&DataSave::longSave, EntryKey(key, tag));
    return v ? *v : 0;
}
bool SaveManager::LoadBool(const std::string& key, const std::string& tag) {
    const auto* v = Find(&DataSave::boolSave, EntryKey(key, tag));
    return v ? *v : false;
}
float SaveManager::LoadFloat(const std::string& key, const std::string& tag) {
    const auto* v = Find(&DataSave::floatSave, EntryKey(key, tag));
    return v ? *v : 0.0f;
}
std::string SaveManager::LoadString(const std::string& key, const std::string& tag) {
    const auto* v = Find(&DataSave::stringSave, EntryKey(key, tag));
    return v ? *v : std::string();
}
engine::Vector2 SaveManager::LoadVector2(const std::string& key, const std::string& tag) {
    const auto* v = Find(&DataSave::vector3Save, EntryKey(key, tag));
    // Reads the shared 3D map and drops z, so a saved (1, 2, 3) loads as (1, 2).
    return v ? engine::Vector2(v->x, v->y) : engine::Vector2();
}
engine::Vector3 SaveManager::LoadVector3(const std::string& key, const std::string& tag) {
    const auto* v = Find(&DataSave::vector3Save, EntryKey(key, tag));
    return v ? engine::Vector3(v->x, v->y, v->z) : engine::Vector3();
}
Tools::BitFlag8 SaveManager::LoadBitFlag8(const std::string& key, const std::string& tag) {
    const auto* v = Find(&DataSave::byteSave, EntryKey(key, tag));
    // The typed zero keeps the conditional a std::uint8_t; a plain 0 would make it an int.
    return Tools::BitFlag8(v ? *v : std::uint8_t{0});
}

// ---------------------------------------------------------------- keys and tags

bool SaveManager::HasKey(const std::string& key, const std::string& tag) {
    // Unlike a load, this logs nothing when the entry or the store is absent.
    return saveData_ && saveData_->HasKey(EntryKey(key, tag));
}
void SaveManager::DeleteKey(const std::string& key, const std::string& tag) {
    // A deleted entry stays visible in the mirror until the next save, Init or ShowInInspector
    // call.
    if (saveData_) saveData_->DeleteKey(EntryKey(key, tag));
}
bool SaveManager::HasTag(const std::string& tag) {
    return saveData_ && saveData_->HasTag(tag);
}
std::vector<std::string> SaveManager::GetKeysByTag(const std::string& tag) {
    return saveData_ ? saveData_->GetKeysByTag(tag) : std::vector<std::string>();
}
void SaveManager::ResetAllByTag(const std::string& tag) {
    if (saveData_) saveData_->ResetByTag(tag);
}
void SaveManager::DeleteAllKeysByTag(const std::string& tag) {
    if (saveData_) saveData_->DeleteAllKeysByTag(tag);
}
void SaveManager::DeleteAllKeys() {
    // Empties the existing store through its own method, whereas Clear replaces the object, so a
    // pointer from SaveData() stays valid here.
    if (saveData_) saveData_->DeleteAllKeys();
}

}  // namespace com::Tolvi::Saver

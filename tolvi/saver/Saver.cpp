// The save file: loaded whole, and written whole through a temporary file so that neither
// plain content nor a half-written file is ever left on disk.
#include "tolvi/saver/Saver.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Debug.h"
#include "engine/core/FileAccess.h"
#include "engine/core/Settings.h"
#include "tolvi/saver/SaveManager.h"

namespace com::Tolvi::Saver {

std::string Saver::filePath() {
    return engine::Application::persistentDataPath() + "/save.dat";
}

std::string Saver::key() {
    const auto& settings = engine::Settings::Get();
    auto it = settings.find("saveKey");
    // Named as every other settings error is: the file, then the JSON path.
    const std::string where = engine::Settings::FilePath() + ": $.saveKey: ";
    if (it == settings.end() || !it->is_string())
        throw SaveError(where + "the setting \"saveKey\" is missing or is not a text");
    std::string k = it->get<std::string>();
    try {
        CheckKey(k);
    } catch (const SaveError& e) {
        throw SaveError(where + "the setting \"saveKey\" is not usable: " + e.what());
    }
    return k;
}

// The key itself is discarded; the call to key() is made for the SaveError it throws.
void Saver::CheckSettings() {
    engine::Settings::DeclareKey("saveKey");
    (void)key();
}

std::vector<std::uint8_t> Saver::ReadFile(const std::string& path) {
    std::string text, why;
    switch (engine::ReadWholeFile(path, text, why)) {
        case engine::ReadOutcome::Read:
            break;
        case engine::ReadOutcome::Missing:
            throw SaveError("cannot open " + path + ": " + std::strerror(ENOENT));
        case engine::ReadOutcome::Unreadable:
            throw SaveError(path + " " + why);
    }
    std::vector<std::uint8_t> out;
    // With room for the cipher's padding, so encrypting in place does not move it.
    out.reserve(text.size() + 8);
    out.assign(text.begin(), text.end());
    return out;
}

bool Saver::WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes,
                               std::string& error, unsigned mode) {
    engine::AtomicWriteResult r =
        engine::WriteFileAtomically(path, bytes.data(), bytes.size(), mode);
    // There are two ways to fail: no temporary file throws, while a later failure returns false.
    // `error` is written only in the second case, so callers read it only after false.
    if (!r.created) throw SaveError(r.error);
    if (!r.ok) error = r.error;
    return r.ok;
}

DataSave Saver::Load() {
    const std::string k = key();  // a bad key fails here, at start-up, not at the first save
    const std::string path = filePath();
    // Temporaries of saves killed part-way (the file itself is whole either way).
    engine::RemoveStaleTemporaries(path);
    std::error_code ec;
    const bool present = std::filesystem::exists(path, ec);
    if (ec) throw SaveError("cannot look for " + path + ": " + ec.message());
    if (!present) return DataSave();
    std::vector<std::uint8_t> bytes = ReadFile(path);  // its errors name the file already
    try {
        DecryptInPlace(bytes, k);
        return DataSave::FromBytes(bytes);
    } catch (SaveError& e) {
        e.NameFile(path);
        throw;
    }
}

void Saver::Save(const DataSave& save) {
    const std::string k = key();
    const std::string path = filePath();
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ToFileBytes(save, k);
    } catch (const SaveError& e) {
        engine::Debug::LogError("Error while saving file: " + path + ": " + e.what() + "\n" +
                                e.trace());
        return;
    } catch (const std::exception& e) {
        engine::Debug::LogError("Error while saving file: " + path + ": " + e.what() + "\n" +
                                engine::Debug::TraceFor(std::source_location::current()));
        return;
    }
    std::string error;
    if (!WriteFileReplacing(path, bytes, error))
        engine::Debug::LogError("Error while saving file: " + error + "\n" +
                                engine::Debug::TraceFor(std::source_location::current()));
}

void Saver::Clear() {
    if (engine::Application::isPlaying()) SaveManager::Clear();
    std::error_code ec;
    // Removing a file that does not exist sets no error, so clearing twice logs nothing.
    std::filesystem::remove(filePath(), ec);
    if (ec) engine::Debug::LogError("Error: " + ec.message());
}

// The content is not examined first: a second call encrypts the encrypted bytes again, and two
// decryptions are then needed. Unlike Save, a failed write throws here.
void Saver::EncryptFile(const std::string& filePath, const std::string& key) {
    std::vector<std::uint8_t> bytes = ReadFile(filePath);
    EncryptInPlace(bytes, key);
    std::string error;
    if (!WriteFileReplacing(filePath, bytes, error)) throw SaveError(error);
}

// The plain content is only returned in memory; the file stays encrypted.
std::vector<std::uint8_t> Saver::DencryptFile(const std::string& filePath, const std::string& key) {
    std::vector<std::uint8_t> bytes = ReadFile(filePath);
    DecryptInPlace(bytes, key);
    return bytes;
}

}  // namespace com::Tolvi::Saver

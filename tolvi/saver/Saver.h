// Saver: keeps the store in one DES-encrypted file, "/save.dat" under the persistent data
// directory, and checks the configured save key.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tolvi/saver/DataSave.h"

namespace com::Tolvi::Saver {

class Saver {
  public:
    Saver() = delete;

    // The persistent data directory followed by "/save.dat" (looked up on each call, so a
    // changed data directory is followed).
    static std::string filePath();
    // The configured save key ("saveKey" in the settings), checked. Throws SaveError.
    static std::string key();
    // Throws SaveError unless `key` is exactly 8 ASCII characters and not one of DES's weak
    // or semi-weak keys (judged with the parity bits ignored, as DES ignores them).
    static void CheckKey(std::string_view key);
    // The start-up check of the settings: declares "saveKey" and checks it (SaveError).
    static void CheckSettings();

    // The store in the file, or a new empty store when there is no file. Throws SaveError
    // for a file that cannot be read, decrypted or parsed; the file is left as it is.
    static DataSave Load();
    // Writes the whole store, encrypted, to a temporary file beside the save file, flushes
    // it and renames it over the save file, so the plain content never reaches the disk and
    // a failure part-way leaves the previous file whole. Failures after the temporary file
    // was created are logged; failing to create it throws SaveError.
    static void Save(const DataSave& save);
    // Empties the facade's store when the application runs, and deletes the file.
    static void Clear();

    // Replaces a file's content by its encryption under `key`, atomically.
    static void EncryptFile(const std::string& filePath, const std::string& key);
    // The decryption of a file's content. Throws SaveError.
    static std::vector<std::uint8_t> DencryptFile(const std::string& filePath,
                                                  const std::string& key);

    // DES-CBC with PKCS #7 padding; the key's 8 bytes are key and initialisation vector.
    // In place: the buffer grows by the padding, or loses it.
    static void EncryptInPlace(std::vector<std::uint8_t>& bytes, std::string_view key);
    // Throws SaveError for a length that is not a positive multiple of 8, or padding that
    // does not check out (a damaged file or another key).
    static void DecryptInPlace(std::vector<std::uint8_t>& bytes, std::string_view key);
    static std::vector<std::uint8_t> Encrypt(std::span<const std::uint8_t> plain,
                                             std::string_view key);
    static std::vector<std::uint8_t> Decrypt(std::span<const std::uint8_t> cipher,
                                             std::string_view key);

    // The file's bytes for a store, and a store from a file's bytes (SaveError). A save
    // runs on the caller's thread alone; a large file's decryption is split over helper
    // threads, parked between loads, that are done with it before the call returns
    // (SaveCipher.cpp says why).
    static std::vector<std::uint8_t> ToFileBytes(const DataSave& save, std::string_view key);
    static DataSave FromFileBytes(std::span<const std::uint8_t> bytes, std::string_view key);

    // Reads a whole file; throws SaveError naming the path when it cannot.
    static std::vector<std::uint8_t> ReadFile(const std::string& path);
    // Writes `bytes` through the engine's atomic write (engine/core/AtomicFile.h). Throws
    // SaveError when the temporary file cannot be created; returns false with `error` set
    // when a later step fails (the old file is then untouched). The save file is private to
    // the game, hence the default mode.
    static bool WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes,
                                   std::string& error, unsigned mode = 0600);
};

}  // namespace com::Tolvi::Saver

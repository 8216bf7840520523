// Stored settings: integers, floats and texts under keys, kept in one JSON file in the
// persistent data directory and written atomically (temporary file, flush, rename), with the
// file as it was before each write kept beside it (prefs.json.prev) to go on from when the
// file is damaged or cannot be read.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

class PlayerPrefs {
  public:
    // A stored float that holds a whole number reads as that number (the file keeps its kind
    // until the key is set); a value of another kind read from the file is reported once.
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Writes the file now (also done at the end of any frame that changed a value, and on
    // pause and quit). A failed write is logged once with its reason, and logged again only
    // when the reason changes; the changes stay in memory.
    static void Save();
    // End of frame: writes when a value changed. After a failure the next attempt waits,
    // on the unscaled clock, 1 s, then twice as long after each further failure (up to
    // 60 s); the first write that works again is logged.
    static void SaveIfDirty();
    // Why the last write failed (or was refused, for a file that cannot be read); empty when
    // it worked (or none was needed).
    static const std::string& WriteFailure();

    // Forgets what is in memory; the next access reads the file again (a restart).
    static void Reload();
    // Moves on whenever a value may have changed (set, deleted, read again, another data
    // directory): a value polled every frame is read again only when this moved.
    static std::uint64_t Changes();
    static std::string FilePath();
};

}  // namespace engine

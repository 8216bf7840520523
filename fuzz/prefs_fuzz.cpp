// libFuzzer target: stored settings (prefs.json) as the game finds them at start: read,
// queried, changed and written back, and read again from what was written.
#include <cstdint>
#include <cstdlib>

#include "engine/core/PlayerPrefs.h"
#include "fuzz/FuzzSupport.h"

using engine::PlayerPrefs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    fuzz::ClearDataDir();
    fuzz::WriteFile(PlayerPrefs::FilePath(), fuzz::Text(data, size));
    PlayerPrefs::Reload();
    (void)PlayerPrefs::GetInt("Level");
    (void)PlayerPrefs::GetFloat("Volume");
    (void)PlayerPrefs::GetString("DATE_NOTIFICATION_DAY_1");
    const int level = PlayerPrefs::GetInt("Level");
    PlayerPrefs::SetString("Fuzzed", PlayerPrefs::GetString("Name"));
    PlayerPrefs::Save();
    // What was written reads back to the same values.
    const std::string name = PlayerPrefs::GetString("Name");
    PlayerPrefs::Reload();
    if (PlayerPrefs::WriteFailure().empty() &&
        (PlayerPrefs::GetInt("Level") != level || PlayerPrefs::GetString("Fuzzed") != name))
        std::abort();
    return 0;
}

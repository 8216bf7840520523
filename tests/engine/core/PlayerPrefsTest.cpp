// Stored settings: values survive a restart, are written at the end of the frame that
// changed them, and a damaged file is kept aside while the store starts empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Progress : public Behaviour {
  public:
    void Update() override {
        if (Time::frameCount == 2) {
            PlayerPrefs::SetInt("Level", PlayerPrefs::GetInt("Level", 1) + 1);
            PlayerPrefs::SetFloat("Volume", 0.35f);
            PlayerPrefs::SetString("Name", "Zoë \"the\" runner");
        }
    }
};

TEST(PlayerPrefs, ValuesSurviveARestartWrittenAtFrameEnd) {
    testing::TestWorld tw;
    tw.world().CreateGameObject("P")->AddComponent<Progress>();
    tw.Step(2);
    tw.Restart();  // as after a crash: nothing saved explicitly
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 2);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Volume"), 0.35f);
    EXPECT_EQ(PlayerPrefs::GetString("Name"), "Zoë \"the\" runner");
    EXPECT_TRUE(PlayerPrefs::HasKey("Level"));
    EXPECT_FALSE(PlayerPrefs::HasKey("Tries"));
    // A value of another type reads as the default, as does a missing key.
    EXPECT_EQ(PlayerPrefs::GetInt("Volume", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("Level", "none"), "none");
    EXPECT_EQ(PlayerPrefs::GetFloat("Tries", 2.5f), 2.5f);
    // Only the settings file is left: the temporary file was renamed over it.
    EXPECT_EQ(FilesIn(tw.dataDir()), (std::vector<std::string>{"prefs.json"}));
}

TEST(PlayerPrefs, DeleteAndOverwriteAreStoredToo) {
    testing::TestWorld tw;
    PlayerPrefs::SetInt("A", 1);
    PlayerPrefs::SetInt("B", 2);
    PlayerPrefs::SetInt("C", 3);
    tw.Step();
    PlayerPrefs::DeleteKey("A");
    PlayerPrefs::SetString("B", "two");
    tw.Step();
    tw.Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("A"));
    EXPECT_EQ(PlayerPrefs::GetString("B"), "two");
    EXPECT_EQ(PlayerPrefs::GetInt("C"), 3);
    PlayerPrefs::DeleteAll();
    tw.Step();
    tw.Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("C"));
}

TEST(PlayerPrefs, PauseAndQuitSave) {
    testing::TestWorld tw;
    PlayerPrefs::SetInt("Paused", 1);
    tw.world().SendApplicationPause(true);
    PlayerPrefs::Reload();  // drop memory: only what is on disk counts
    EXPECT_EQ(PlayerPrefs::GetInt("Paused"), 1);
    PlayerPrefs::SetInt("Quit", 1);
    tw.world().SendApplicationQuit();
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("Quit"), 1);
}

struct DamagedCase {
    const char* name;
    const char* content;
};
void PrintTo(const DamagedCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedFile : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedFile, IsKeptAsideAndTheStoreStartsEmpty) {
    testing::TestWorld tw;
    PlayerPrefs::SetInt("Level", 7);
    tw.Step();
    const std::string path = PlayerPrefs::FilePath();
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << GetParam().content; }
    tw.Restart();

    EXPECT_FALSE(PlayerPrefs::HasKey("Level"));
    EXPECT_EQ(PlayerPrefs::GetInt("Level", 1), 1);
    EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Error, "is damaged"))
        << ::testing::PrintToString(tw.log().Texts(LogType::Error));
    auto files = FilesIn(tw.dataDir());
    ASSERT_EQ(files.size(), 1u);
    const std::string aside = tw.dataDir() + "/" + files[0];
    EXPECT_EQ(files[0].rfind("prefs.json.damaged-", 0), 0u) << files[0];
    EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Error, aside));

    // New progress goes to a new file; the damaged one is left as it was.
    PlayerPrefs::SetInt("Level", 2);
    tw.Step();
    tw.Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 2);
    EXPECT_EQ(ReadAll(aside), GetParam().content);
    EXPECT_EQ(FilesIn(tw.dataDir()).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Contents, DamagedFile,
                         ::testing::Values(DamagedCase{"Garbage", "\x01\x02 not json"},
                                           DamagedCase{"Truncated", "{\"Level\": 7, \"Na"},
                                           DamagedCase{"NotAnObject", "[1, 2, 3]"},
                                           DamagedCase{"Empty", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine

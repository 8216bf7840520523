// savetool as a process: decoding and re-encoding files the game writes, its failures
// (exit 1, one line, input untouched) and its argument errors (exit 2 with the usage).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "tests/support/EngineTest.h"
#include "tests/support/Process.h"
#include "tolvi/saver/SaveManager.h"
#include "tolvi/saver/Saver.h"

namespace com::Tolvi::Saver {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

using engine::testing::Outcome;
using engine::testing::ReadFile;

// Runs savetool as a child process on files that the test process itself wrote through the game's
// save code, so both sides of the format are checked against each other. Each test has its own
// temporary directory, which holds the game's save file, the hand-written inputs and the captured
// output. A test first produces its files, then runs the tool and compares exit status, text and
// bytes. The save facade is static state shared by the tests, so the fixture sets its data path
// before each body and clears its store afterwards.
class SavetoolTest : public ::testing::Test {
  protected:
    SavetoolTest() {
        engine::Debug::SetEchoToStderr(false);
        engine::Application::SetPersistentDataPath(dir_.path());
    }
    ~SavetoolTest() override { SaveManager::SetSaveData(nullptr); }

    std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }

    Outcome Savetool(const std::string& args) const {
        return engine::testing::RunCommand(std::string(SAVETOOL_PATH) + " " + args, Path("out.txt"),
                                           Path("err.txt"));
    }
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // a tool run can read it. Binary mode keeps the bytes as given.
    static void Write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    // A file written by the game through its facade.
    void GameWritesItsFile() {
        // Init comes before the first value, and SaveAll comes last because the tests read the
        // file from disk. No short or long is saved, which lets the decode test see how empty
        // sections are shown.
        SaveManager::Init();
        SaveManager::SaveBool("sound", true);
        SaveManager::SaveByte("skin", 3);
        SaveManager::SaveInt("coins", 120);
        SaveManager::SaveFloat("volume", 0.1f);
        SaveManager::SaveString("name", "Zoë");
        SaveManager::SaveVector3("spawn", 1.5f, 0, -2);
        SaveManager::SaveCollection(
            "levels", std::make_shared<std::vector<std::int32_t>>(std::vector<std::int32_t>{3, 1}));
        // Count and value in parentheses make one element; a braced list would make two
        // characters, 1 and é.
        SaveManager::SaveCollection("letters",
                                    std::make_shared<std::vector<char16_t>>(1, u'\u00E9'));
        SaveManager::SaveDictionary(
            "prices", LoadedDictionary<Decimal>{{"gem", *Decimal::Parse("123.4500")}});
        SaveManager::SaveAll();
    }

    engine::testing::TempDir dir_;
};

TEST_F(SavetoolTest, DecodesTheGamesFileAndEncodesItBackByteForByte) {
    GameWritesItsFile();
    const Outcome decoded = Savetool("decode " + Saver::filePath());
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_EQ(decoded.err, "");
    // The ordered type keeps the sections as the tool printed them; plain nlohmann::json would
    // sort the keys and hide a wrong order.
    const auto json = nlohmann::ordered_json::parse(decoded.out);
    std::vector<std::string> sections;
    for (auto it = json.begin(); it != json.end(); ++it) sections.push_back(it.key());
    EXPECT_EQ(sections, (std::vector<std::string>{"bool", "byte", "short", "int", "long", "float",
                                                  "string", "vector3", "array", "dictionary"}));
    // The facade stores "coins" under "coins_", so the decoded keys carry a trailing underscore.
    EXPECT_EQ(json["int"]["coins_"], 120);
    // 0.1f widened to double would print as 0.10000000149011612, so this holds the tool to the
    // short form of the float.
    EXPECT_EQ(json["float"]["volume_"].dump(), "0.1");
    EXPECT_EQ(json["string"]["name_"], "Zoë");
    EXPECT_EQ(json["vector3"]["spawn_"].dump(), "[1.5,0.0,-2.0]");
    EXPECT_EQ(json["array"]["letters_"].dump(), R"({"type":"System.Char","items":["é"]})");
    // The decimal travels as text because its trailing zeros, 123.4500 and not 123.45, must
    // survive the way back.
    EXPECT_EQ(json["dictionary"]["prices_"]["items"]["gem"], "123.4500");

    Write(Path("store.json"), decoded.out);
    const Outcome encoded = Savetool("encode " + Path("store.json") + " " + Path("again.dat"));
    ASSERT_EQ(encoded.status, 0) << encoded.err;
    // Equal bytes need every type, value and entry order to come through the JSON unchanged.
    EXPECT_EQ(ReadFile(Path("again.dat")), ReadFile(Saver::filePath()));
}

TEST_F(SavetoolTest, PlainLayoutAndOptionsAfterThePaths) {
    Write(Path("store.json"), R"({"int": {"a_": 1}})");
    ASSERT_EQ(
        Savetool("encode " + Path("store.json") + " " + Path("plain.bin") + " --plain").status, 0);
    // The expected bytes come straight from DataSave, so a mistake shared by the tool's encode and
    // decode cannot cancel itself out.
    DataSave expected;
    expected.intSave["a_"] = 1;
    const Bytes plain = expected.ToBytes();
    EXPECT_EQ(ReadFile(Path("plain.bin")), std::string(plain.begin(), plain.end()));
    const Outcome run = Savetool("decode " + Path("plain.bin") + " --plain");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(nlohmann::json::parse(run.out)["int"]["a_"], 1);

    ASSERT_EQ(Savetool("encode --key Other#K1 " + Path("store.json") + " " + Path("k.dat")).status,
              0);
    EXPECT_EQ(Savetool("decode " + Path("k.dat")).status, 1);  // the game's key does not fit
    EXPECT_EQ(Savetool("decode " + Path("k.dat") + " --key=Other#K1").status, 0);
}

TEST_F(SavetoolTest, UnreadableInputExitsOneWithOneLineAndChangesNothing) {
    GameWritesItsFile();
    const std::string good = ReadFile(Saver::filePath());
    Write(Path("truncated.dat"), good.substr(0, good.size() - 1));
    // The length stays a multiple of 8, so this file passes the size check that stops the
    // truncated one and fails later, at the padding.
    Write(Path("damaged.dat"), good.substr(0, good.size() - 8) + std::string(8, 'x'));
    Write(Path("bad.json"), R"({"int": {"a": )");
    Write(Path("unfit.json"), R"({"int": {"a": "one"}})");
    // Known text in the output path shows whether a failed encode touched a file that was already
    // there.
    Write(Path("existing.dat"), "keep me");
    const std::pair<std::string, std::string> cases[] = {
        {"decode " + Path("truncated.dat"), "not a positive multiple of 8"},
        {"decode " + Path("damaged.dat"), "padding does not check out"},
        {"decode --key Other#K1 " + Saver::filePath(), "padding does not check out"},
        {"decode --plain " + Saver::filePath(), "malformed"},
        {"decode " + Path("absent.dat"), "cannot open"},
        {"encode " + Path("bad.json") + " " + Path("existing.dat"), "is not valid JSON"},
        {"encode " + Path("unfit.json") + " " + Path("existing.dat"),
         "at /int/a: expected an integer"},
        {"encode " + Path("absent.json") + " " + Path("existing.dat"), "cannot open"},
    };
    for (const auto& [args, message] : cases) {
        const Outcome run = Savetool(args);
        EXPECT_EQ(run.status, 1) << args;
        EXPECT_EQ(run.out, "") << args;
        EXPECT_EQ(run.err.rfind("savetool: ", 0), 0u) << args << ": " << run.err;
        // The first newline must also be the last character, which means exactly one line. For
        // empty text both sides would be npos, so it is the prefix check above that catches a
        // silent failure.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << args << ": " << run.err;
        EXPECT_NE(run.err.find(message), std::string::npos) << args << ": " << run.err;
    }
    EXPECT_EQ(ReadFile(Saver::filePath()), good);
    EXPECT_EQ(ReadFile(Path("truncated.dat")), good.substr(0, good.size() - 1));
    EXPECT_EQ(ReadFile(Path("existing.dat")), "keep me");
}

TEST_F(SavetoolTest, TwoEncodesOfOneOutputAtOnceBothSucceed) {
    // The two stores share no key, so the final file tells which encode it came from. Each holds
    // 2000 values of 64 characters, 128,000 in all, to give the writes time to overlap.
    for (const char* name : {"a", "b"}) {
        nlohmann::ordered_json store = {{"string", nlohmann::ordered_json::object()}};
        for (int i = 0; i < 2000; ++i)
            store["string"][std::string(name) + std::to_string(i)] = std::string(64, *name);
        Write(Path(std::string(name) + ".json"), store.dump());
    }
    const std::string tool = SAVETOOL_PATH;
    const std::string out = Path("shared.dat");
    // Each of the 25 rounds starts both encodes in the background and waits for each by process
    // id, since only that yields its own exit status. At most 50 failures can add up, which still
    // fits in an exit status. Errors are appended so that neither process wipes the other's.
    const std::string script =
        "fails=0; i=0; while [ $i -lt 25 ]; do i=$((i+1)); " + tool + " encode " + Path("a.json") +
        " " + out + " 2>>" + Path("err.txt") + " & a=$!; " + tool + " encode " + Path("b.json") +
        " " + out + " 2>>" + Path("err.txt") +
        " & b=$!; wait $a || fails=$((fails+1)); wait $b || fails=$((fails+1)); done; "
        "exit $fails";
    const int raw = std::system(script.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0) << ReadFile(Path("err.txt"));
    const Outcome decoded = Savetool("decode " + out);
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    const auto strings = nlohmann::json::parse(decoded.out)["string"];
    EXPECT_EQ(strings.size(), 2000u);
    // On two bools, != means exactly one is true: the file is one whole store, not a blend or a
    // merge.
    EXPECT_TRUE(strings.contains("a0") != strings.contains("b0"));
    for (const auto& e : fs::directory_iterator(dir_.path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(SavetoolTest, BadArgumentsExitTwoWithTheUsage) {
    // This file is never created. Exit 2 instead of the 1 for an absent input shows that the
    // arguments are judged before anything is opened.
    const std::string in = Path("in.dat");
    // The last two keys have 5 and 9 characters, while the 8 of Other#K1 are accepted elsewhere.
    const std::vector<std::string> cases = {"",
                                            "inspect " + in,
                                            "decode",
                                            "decode " + in + " " + in,
                                            "encode " + in,
                                            "decode --verbose " + in,
                                            "decode " + in + " --key",
                                            "decode --key short " + in,
                                            "decode --key Rn7#qT2w! " + in};
    for (const std::string& args : cases) {
        const Outcome run = Savetool(args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_NE(run.err.find("usage: savetool decode"), std::string::npos)
            << args << ": " << run.err;
    }
    EXPECT_EQ(Savetool("--help").status, 0);
}

// Support looking for a player's level in the save file is sent where it is.
TEST_F(SavetoolTest, TheHelpSaysTheLevelAndTriesAreInTheStoredSettings) {
    // Help that was asked for is expected on standard output, unlike the usage after bad
    // arguments, which goes to the error stream.
    const Outcome help = Savetool("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("The player's level and failed tries are not in the save file"),
              std::string::npos)
        << help.out;
    EXPECT_NE(help.out.find("prefs.json"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace com::Tolvi::Saver

// runner --dump-level as a process: the level of a seeded run, a repeat of the run, the
// seed drawn from the clock, a run without a level, an unwritable file; and the writer of
// shortest decimals.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/runner/LevelDump.h"
#include "tests/support/EngineTest.h"
#include "tests/support/Process.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using engine::testing::Outcome;
using engine::testing::ReadFile;

// Drives the runner as a child process and judges it by its exit status, its captured output and
// the JSON file it writes. The runs of one test share a data folder and the two capture files, so
// a later run finds what the earlier one left there, while each dump that is still needed goes to
// a path of its own. The last test starts no process and calls the number writer directly.
class RunnerDumpTest : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }

    // The data folder is made before the run. create_directories accepts one that exists, so a
    // test can call this again and keep the folder's content.
    Outcome Runner(const std::string& args) const {
        const std::string data = Path("data");
        fs::create_directories(data);
        return engine::testing::RunCommand(
            std::string(RUNNER_PATH) + " --headless --data-dir " + data + " " + args,
            Path("out.txt"), Path("err.txt"));
    }

    // googletest builds a new fixture for each test, so one test's dumps and data stay out of the
    // next.
    engine::testing::TempDir dir_;
};

TEST_F(RunnerDumpTest, ASeededRunDescribesItsLevelAndRepeatsByteForByte) {
    const Outcome first = Runner("--frames 60 --seed 7 --dump-level " + Path("a.json"));
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err.find("[Error]"), std::string::npos) << first.err;
    // Kept as raw text because Json sorts its keys when parsing: the order of the keys and byte
    // equality can only be checked here.
    const std::string text = ReadFile(Path("a.json"));
    const Json d = Json::parse(text);
    EXPECT_EQ(d["seed"], 7);
    EXPECT_EQ(d["index"], 0);
    const int corners = d["corners"], straight = d["straight"], per = d["pointsPerStraight"];
    EXPECT_GT(corners, 0);
    // One starting point, `per` points for each of the corners + 1 straights, and two for each
    // corner: 3 corners with 4 points a straight give 1 + 16 + 6 = 23. The ASSERT also guards the
    // indexing of points 0 and 1 below.
    ASSERT_EQ(d["points"].size(), static_cast<std::size_t>(1 + (corners + 1) * per + 2 * corners));
    EXPECT_EQ(d["points"][0], Json::parse("[0, 0, 0]"));
    // The second point lies one step along z: with straight = 4 and per = 2 that is 64 / 2 = 32.
    // The division is on integers.
    EXPECT_EQ(d["points"][1], Json::array({0, 0, 16 * straight / per}));
    for (const Json& p : d["points"]) {
        ASSERT_EQ(p.size(), 3u);
        EXPECT_EQ(p[1], 0);
        // Whole coordinates have to be written without a fraction, since "8.0" would parse as a
        // float and fail here.
        EXPECT_TRUE(p[0].is_number_integer() && p[2].is_number_integer()) << p;
    }
    // The parentheses matter, as the integer division truncates per straight: straight = 4 gives
    // 384 / 64 = 6, so 3 corners make 4 * 6 + 18 = 42.
    EXPECT_EQ(d["meshCount"], (corners + 1) * (straight * 96 / 64) + 6 * corners);
    const double length = d["length"];
    EXPECT_GT(length, 300.0);
    EXPECT_LT(length, 600.0);
    const std::string part = d["startingPart"];
    EXPECT_NE(part.find("Torso"), std::string::npos) << part;
    EXPECT_TRUE(d["items"].is_array());
    for (const char* key : {"startingPad", "endingPad", "distanceBetweenGroups"})
        EXPECT_TRUE(d.contains(key)) << key;
    // The keys keep the documented order.
    EXPECT_LT(text.find("\"seed\""), text.find("\"index\""));
    EXPECT_LT(text.find("\"points\""), text.find("\"meshCount\""));
    EXPECT_LT(text.find("\"startingPart\""), text.find("\"items\""));

    const Outcome again = Runner("--frames 60 --seed 7 --dump-level " + Path("b.json"));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(ReadFile(Path("b.json")), text);
    // The two runs name different dump files, so equal output also requires that standard output
    // does not mention the path.
    EXPECT_EQ(again.out, first.out);
}

TEST_F(RunnerDumpTest, WithoutASeedTheClocksSeedIsNamedAndRepeatsTheLevel) {
    ASSERT_EQ(Runner("--frames 5 --dump-level " + Path("clock.json")).status, 0);
    const Json clock = Json::parse(ReadFile(Path("clock.json")));
    ASSERT_TRUE(clock["seed"].is_number_unsigned());
    // Read as 64 bits unsigned, so that a large clock seed reaches the second run without being
    // rounded or wrapped.
    const std::string seed = std::to_string(clock["seed"].get<std::uint64_t>());
    ASSERT_EQ(Runner("--frames 5 --seed " + seed + " --dump-level " + Path("seeded.json")).status,
              0);
    const Json seeded = Json::parse(ReadFile(Path("seeded.json")));
    EXPECT_EQ(seeded["points"], clock["points"]);
    EXPECT_EQ(seeded["startingPart"], clock["startingPart"]);
}

// The frame count has to outlast level 0 and the restart; a run that ends sooner would still
// describe index 0.
TEST_F(RunnerDumpTest, ALevelBuiltAfterARestartHasTheNextIndex) {
    // The bot plays level 0 to its end, taps the end screen and the reload builds level 1.
    const Outcome o = Runner("--frames 2400 --seed 1 --dump-level " + Path("two.json"));
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(Json::parse(ReadFile(Path("two.json")))["index"], 1);
}

// Under --levels each level is seeded S + i: the dump names the seed of the level it
// describes, as the report does.
TEST_F(RunnerDumpTest, UnderLevelsTheDumpNamesTheLastLevelsOwnSeed) {
    const Outcome o = Runner("--seed 5 --levels 2 --dump-level " + Path("last.json") +
                             " --report " + Path("report.json"));
    ASSERT_EQ(o.status, 0) << o.err;
    const Json report = Json::parse(ReadFile(Path("report.json")));
    // Stops the test before `[1]`, which is undefined on a const array that is too short.
    ASSERT_EQ(report["levels"].size(), 2u);
    EXPECT_EQ(report["levels"][1]["seed"], 6);
    EXPECT_EQ(Json::parse(ReadFile(Path("last.json")))["seed"], 6);
}

// A pick-up switches off its model's object, not the item's root: once taken it reads as
// inactive, as the map draws it switched off; what is still ahead reads as active.
TEST_F(RunnerDumpTest, APickedUpItemIsNotActive) {
    // The run must stop partway along the level: the checks need items already taken as well as
    // items still ahead.
    const Outcome o = Runner("--frames 900 --seed 1 --dump-level " + Path("taken.json"));
    ASSERT_EQ(o.status, 0) << o.err;
    const Json d = Json::parse(ReadFile(Path("taken.json")));
    int active = 0, taken = 0, takenPickUps = 0;
    for (const Json& item : d["items"]) {
        (item["active"] ? active : taken)++;
        // Items without a part are left out, so an inactive one of those cannot satisfy the check
        // by itself.
        if (!item["active"] && item["partId"] != "none") ++takenPickUps;
    }
    EXPECT_GT(active, 0) << d["items"];
    EXPECT_GT(takenPickUps, 0) << d["items"];
}

TEST_F(RunnerDumpTest, ARunWithoutALevelOrAPlaceToWriteFailsAndSaysSo) {
    const Outcome none = Runner("--frames 10 --scene " + std::string(CONTENT_DIR) +
                                "/scenes/flow_test.json --dump-level " + Path("none.json"));
    EXPECT_NE(none.status, 0);
    EXPECT_NE(none.err.find("no level dump"), std::string::npos) << none.err;
    EXPECT_NE(none.err.find("LevelManager"), std::string::npos) << none.err;
    // A failed run must not leave an empty or partial file behind.
    EXPECT_FALSE(fs::exists(Path("none.json")));

    // A place that cannot take the file is refused before the run.
    const Outcome nowhere = Runner("--frames 10 --dump-level " + Path("missing/dir/l.json"));
    EXPECT_EQ(nowhere.status, 2);
    EXPECT_NE(nowhere.err.find("--dump-level " + Path("missing/dir/l.json") + ": its directory " +
                               Path("missing/dir") + " does not exist"),
              std::string::npos)
        << nowhere.err;

    // The option comes last on the command line, so nothing follows that could be taken as its
    // value.
    const Outcome bare = Runner("--dump-level");
    EXPECT_EQ(bare.status, 2);
    EXPECT_NE(bare.err.find("--dump-level needs a value"), std::string::npos) << bare.err;
}

TEST(ShortestNumberTest, FloatsAreWrittenAsTheShortestDecimalThatReadsBack) {
    struct Case {
        float value;
        const char* text;
    };
    // 16.0f / 3 shows why the float's own precision counts: widened to double first, it would
    // print many more digits than "5.3333335". Negative zero loses its sign, and still passes the
    // read-back because 0 == -0.0f.
    const Case cases[] = {
        {0.1f, "0.1"},    {8.0f, "8"},      {-24.0f, "-24"},           {16.0f / 3, "5.3333335"},
        {0.3f, "0.3"},    {1e-7f, "1e-07"}, {123456.79f, "123456.79"}, {-0.0f, "0"},
        {418.3f, "418.3"}};
    for (const Case& c : cases) {
        const std::string text = app::ShortestNumber(c.value).dump();
        EXPECT_EQ(text, c.text);
        float back = 0;
        // On a failed parse from_chars leaves `back` at 0, which the comparison then rejects for
        // every nonzero case.
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, c.value) << text;
    }
    // A double keeps its full precision; narrowing it to float on the way would cut these digits.
    EXPECT_EQ(app::ShortestNumber(517.9287270307541).dump(), "517.9287270307541");
    EXPECT_EQ(app::ShortestNumber(2.0).dump(), "2");
    // JSON has no NaN, so it becomes null.
    EXPECT_TRUE(app::ShortestNumber(std::nanf("")).is_null());
}

}  // namespace

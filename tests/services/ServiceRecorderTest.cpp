// The service record analytics.jsonl after a run that was killed while writing: the torn last
// record is cut off, said once in the log, and every line stays a record.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "services/desktop/ServiceRecorder.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::LogType;
using services::sdk::ServiceRecorder;

TEST(ServiceRecorder, ATornLastRecordIsCutOffAndSaidOnce) {
    engine::testing::TestWorld tw;
    const std::string path = ServiceRecorder::FilePath();
    const std::string whole = R"({"service":"ads","operation":"Show","arguments":{}})"
                              "\n";
    { std::ofstream(path, std::ios::binary) << whole << R"({"service":"ads","oper)"; }
    ServiceRecorder::Record("kit", "LevelStart", {{"level", 3}});
    ServiceRecorder::Record("kit", "LevelFail", {{"level", 3}});

    const auto warnings = tw.log().Texts(LogType::Warning);
    ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
    EXPECT_EQ(warnings[0], "The service record " + path +
                               " ended in a torn record (22 bytes, left by a writer stopped "
                               "part-way); it was cut off");
    std::istringstream lines(engine::testing::ReadFile(path));
    std::vector<std::string> operations;
    for (std::string line; std::getline(lines, line);)
        operations.push_back(nlohmann::json::parse(line).at("operation"));
    EXPECT_EQ(operations, (std::vector<std::string>{"Show", "LevelStart", "LevelFail"}));
}

}  // namespace

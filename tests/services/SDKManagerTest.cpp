// The services component: level event reports read back from analytics.jsonl, the review
// request and its failures, and the singleton rule across scene loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Settings.h"
#include "services/SDKManager.h"
#include "services/ServicesTypes.h"
#include "services/desktop/ServiceRecorder.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::LogType;
using engine::testing::TestWorld;
using services::SDKManager;
using Json = nlohmann::json;

// One record per line. With no file the first getline fails and the result is empty, so a test may
// remove the file and read it straight away; a line that is not whole JSON throws.
std::vector<Json> ReadRecords() {
    std::vector<Json> out;
    std::ifstream in(services::sdk::ServiceRecorder::FilePath());
    for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
    return out;
}

// "service.operation" of each record, for order checks.
std::vector<std::string> Calls(const std::vector<Json>& records) {
    std::vector<std::string> out;
    for (auto& r : records)
        out.push_back(r["service"].get<std::string>() + "." + r["operation"].get<std::string>());
    return out;
}

class SDKManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        services::RegisterServicesTypes();
        sdk = tw.world().CreateGameObject("SDK")->AddComponent<SDKManager>();
        // The start-up's own lines are the start-up test's business.
        std::filesystem::remove(services::sdk::ServiceRecorder::FilePath());
        tw.log().Clear();
    }
    // SetReviewResults changes settings that outlive the fixture; without this they would reach
    // the next test.
    void TearDown() override { engine::Settings::Reset(); }

    // Replaces the review results in the loaded settings for this test.
    static void SetReviewResults(const std::string& request, const std::string& launch) {
        // Works on a copy: reviewService is replaced as a whole, so keys it had beside these two
        // are dropped, and the other settings stay as loaded.
        Json s = engine::Settings::Get();
        s["reviewService"] = {{"requestResult", request}, {"launchResult", launch}};
        engine::Settings::Set(s);
    }

    TestWorld tw;
    SDKManager* sdk = nullptr;
};

struct LevelEventCase {
    const char* name;
    // A plain function pointer, taking the level and then the attempt. A lambda converts to it
    // only without captures, so each row gets the component as an argument.
    void (*op)(SDKManager&, int, int);
    const char* logLine;
    Json progression;  // the second analytics service's record
    const char* kitOperation;
};

TEST_F(SDKManagerTest, LevelEventsLogThenReportToBothServicesInOrder) {
    // Completions are named Completed in the status but Level_Complete in the environment. A
    // restart has no progression status: it goes out as a custom event, with the level in the
    // event's name and the attempt as its value.
    const LevelEventCase cases[] = {
        {"started",
         [](SDKManager& s, int n, int t) { s.LevelStarted(n, t); },
         "LevelStarted Event!",
         {{"service", "progressionAnalytics"},
          {"operation", "ProgressionEvent"},
          {"arguments",
           {{"status", "Started"}, {"environment", "Level_Started"}, {"stage", "Level_12"}}}},
         "LevelStart"},
        {"complete",
         [](SDKManager& s, int n, int t) { s.LevelComplete(n, t); },
         "LevelComplete Event!",
         {{"service", "progressionAnalytics"},
          {"operation", "ProgressionEvent"},
          {"arguments",
           {{"status", "Completed"}, {"environment", "Level_Complete"}, {"stage", "Level_12"}}}},
         "LevelComplete"},
        {"failed",
         [](SDKManager& s, int n, int t) { s.LevelFailed(n, t); },
         "LevelFailed Event!",
         {{"service", "progressionAnalytics"},
          {"operation", "ProgressionEvent"},
          {"arguments",
           {{"status", "Failed"}, {"environment", "Level_Failed"}, {"stage", "Level_12"}}}},
         "LevelFail"},
        {"restarted",
         [](SDKManager& s, int n, int t) { s.LevelRestarted(n, t); },
         "LevelRestarted Event!",
         {{"service", "progressionAnalytics"},
          {"operation", "CustomEvent"},
          {"arguments", {{"eventName", "Level Restarted: 12"}, {"value", 3.0}}}},
         "LevelRestart"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(services::sdk::ServiceRecorder::FilePath());
        tw.log().Clear();

        // No frame is run before the reading, so both reports have to be written during the call.
        c.op(*sdk, 12, 3);

        EXPECT_EQ(tw.log().Texts(LogType::Log), std::vector<std::string>{c.logLine});
        auto records = ReadRecords();
        ASSERT_EQ(records.size(), 2u);
        Json progression = records[0];
        // The clock values are not part of the table. With them gone the whole record is compared,
        // so a key too many fails as well.
        progression.erase("time");
        progression.erase("unscaledTime");
        EXPECT_EQ(progression, c.progression);

        const Json& kit = records[1];
        EXPECT_EQ(kit["service"], "publisherAnalytics");
        EXPECT_EQ(kit["operation"], c.kitOperation);
        EXPECT_EQ(kit["arguments"]["level"], 12);
        EXPECT_EQ(kit["arguments"]["attempt"], 3);
        // kit is const, and operator[] on a const Json needs the key to exist: these arguments are
        // written as null, not left out.
        for (const char* absent : {"score", "reward", "levelCollection1", "levelCollection2",
                                   "mission", "additionalData", "isTutorial"})
            EXPECT_TRUE(kit["arguments"][absent].is_null()) << absent;
    }
}

TEST_F(SDKManagerTest, CustomEventGoesToProgressionThenDesignThenKit) {
    services::sdk::EventParameters p = {{"coins", 7}, {"where", "shop"}};

    sdk->CustomEvent("Bonus", p);

    EXPECT_EQ(tw.log().Texts(LogType::Log), std::vector<std::string>{"Bonus"});
    auto records = ReadRecords();
    EXPECT_EQ(Calls(records), (std::vector<std::string>{"progressionAnalytics.CustomEvent",
                                                        "designAnalytics.DesignEvent",
                                                        "publisherAnalytics.LogEvent"}));
    // Stops here on a wrong count, before records[2] is read out of bounds.
    ASSERT_EQ(records.size(), 3u);
    // The whole arguments object: this service gets the name and none of the parameters.
    EXPECT_EQ(records[0]["arguments"], (Json{{"eventName", "Bonus"}}));
    // Only the design service's name gets a prefix; the parameters pass unchanged.
    EXPECT_EQ(records[1]["arguments"]["eventName"], "tolvi_Bonus");
    EXPECT_EQ(records[1]["arguments"]["customFields"], Json(p));
    EXPECT_EQ(records[2]["arguments"]["eventName"], "Bonus");
    EXPECT_EQ(records[2]["arguments"]["parameters"], Json(p));
    EXPECT_EQ(records[2]["arguments"]["isUserAcquisitionEvent"], false);
    EXPECT_TRUE(records[2]["arguments"]["additionalData"].is_null());
    EXPECT_EQ(records[2]["arguments"]["services"], Json::array());
}

TEST_F(SDKManagerTest, RecordsCarryTheGameTime) {
    // A second of game time first, as a record that always said 0 would pass at the start.
    tw.RunFor(1.0);
    // Whatever those frames recorded has earlier times, and the check reads records[0].
    std::filesystem::remove(services::sdk::ServiceRecorder::FilePath());
    sdk->LevelStarted(0, 0);
    auto records = ReadRecords();
    ASSERT_FALSE(records.empty());
    EXPECT_NEAR(records[0]["time"].get<double>(), tw.world().gameTime(), 1e-6);
}

TEST_F(SDKManagerTest, OnlyTheThirdCompletedLevelAsksForAReview) {
    // Levels count from 0, so the third one is level 2.
    for (int level : {0, 1, 3, 4}) sdk->LevelComplete(level, 0);
    tw.Step(3);
    // rfind from position 0 can match only at the start, which makes it a test for the prefix.
    for (auto& call : Calls(ReadRecords())) EXPECT_NE(call.rfind("review.", 0), 0u) << call;

    std::filesystem::remove(services::sdk::ServiceRecorder::FilePath());
    sdk->LevelComplete(2, 5);
    // The request is made at once; the launch waits for the request to complete.
    EXPECT_EQ(Calls(ReadRecords()),
              (std::vector<std::string>{"progressionAnalytics.ProgressionEvent",
                                        "publisherAnalytics.LevelComplete", "review.CreateClient",
                                        "review.RequestReviewFlow"}));
    // The first frame after the call completes the request, and the launch follows in that same
    // frame.
    tw.Step();
    auto calls = Calls(ReadRecords());
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[4], "review.LaunchReviewFlow");
    tw.Step(3);
    EXPECT_EQ(ReadRecords().size(), 5u);
    EXPECT_EQ(tw.log().Count(LogType::Error), 0u);
}

struct ReviewCase {
    const char* request;
    const char* launch;
    bool launched;
    const char* error;  // logged error, or null
};

TEST_F(SDKManagerTest, ReviewFailuresLogTheErrorCodeName) {
    // A failed request ends the flow, so in the last row the launch result is never reached and
    // only the request's error is logged. In the third row the launch is recorded although it
    // fails, since the call itself was made.
    const ReviewCase cases[] = {
        {"NoError", "NoError", true, nullptr},
        {"ServiceUnavailable", "NoError", false, "ServiceUnavailable"},
        {"NoError", "InternalError", true, "InternalError"},
        {"StoreUnavailable", "InvalidRequest", false, "StoreUnavailable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.request) + "/" + c.launch);
        std::filesystem::remove(services::sdk::ServiceRecorder::FilePath());
        tw.log().Clear();
        // The component already exists here, so the results have to be read when the review is
        // asked for, not when the component is created.
        SetReviewResults(c.request, c.launch);

        sdk->RequestStoreRating();
        tw.Step(4);

        auto calls = Calls(ReadRecords());
        bool launched =
            std::find(calls.begin(), calls.end(), "review.LaunchReviewFlow") != calls.end();
        EXPECT_EQ(launched, c.launched);
        auto errors = tw.log().Texts(LogType::Error);
        if (c.error) {
            EXPECT_EQ(errors, std::vector<std::string>{c.error});
        } else {
            EXPECT_TRUE(errors.empty());
        }
    }
}

TEST_F(SDKManagerTest, AMisspelledReviewResultIsAnErrorNotASuccess) {
    // The misspelling is the point: a name that is no known result is logged with its settings key
    // and then counts as InternalError, which ends the flow before the launch.
    SetReviewResults("Sucess", "NoError");
    sdk->RequestStoreRating();
    tw.Step(3);
    EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Error, "reviewService.requestResult"));
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "InternalError"));
    auto calls = Calls(ReadRecords());
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "review.LaunchReviewFlow"), 0);
}

TEST_F(SDKManagerTest, FirstInstanceWinsAndSurvivesSceneLoads) {
    auto& world = tw.world();
    // Every load of scene 0 brings a fresh services object, as a reload does.
    world.SetSceneBuilder([](engine::World& w, int, engine::Scene&) {
        w.CreateGameObject("SDK")->AddComponent<SDKManager>();
    });
    EXPECT_EQ(SDKManager::instance.get(), sdk);

    world.LoadSceneNow(0);
    tw.Step();
    world.LoadSceneNow(0);
    tw.Step();

    EXPECT_EQ(SDKManager::instance.get(), sdk);
    auto all = world.FindObjectsOfType<SDKManager>(true);
    // The later components are gone, not merely passed over: a remaining one would be found beside
    // the first.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], sdk);

    tw.log().Clear();
    // The survivor still works after both loads, and its call is logged once.
    SDKManager::instance->LevelFailed(4, 1);
    EXPECT_EQ(tw.log().Texts(LogType::Log), std::vector<std::string>{"LevelFailed Event!"});
}

}  // namespace

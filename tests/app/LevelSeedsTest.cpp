// The shipped level built for many seeds, each checked through its level dump: every item a
// shipped template giving the part that template gives, never the starting part, between
// the pads, in groups as the placement lays them (pairs at -3 and +3, lines at one offset
// and one spacing, a fixed gap between groups, the mandatory groups first); and across the
// seeds, varied levels that use every template.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/runner/LevelDump.h"
#include "app/runner/RegisterTypes.h"
#include "engine/core/Settings.h"
#include "tests/app/ShippedLevel.h"
#include "tests/support/EngineTest.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The part each shipped item template gives, read from its file.
std::map<std::string, std::string> TemplateParts() {
    std::map<std::string, std::string> out;
    for (auto& e : fs::directory_iterator(std::string(CONTENT_DIR) + "/templates")) {
        Json t = Json::parse(std::ifstream(e.path()));
        for (const Json& c : t.value("components", Json::array()))
            if (c["type"] == "game.PlaceableItem")
                out[e.path().stem().string()] = c["fields"].value("partId", "none");
    }
    return out;
}

struct Group {
    std::vector<Json> items;
    bool pair() const { return items.size() == 2 && items[0]["distance"] == items[1]["distance"]; }
    std::set<std::string> templates() const {
        std::set<std::string> out;
        for (const Json& i : items) out.insert(i["template"].get<std::string>());
        return out;
    }
};

TEST(LevelSeedsTest, EveryShippedLevelKeepsThePlacementsRules) {
    app::RegisterAllTypes();
    engine::Settings::SetContentRoot(CONTENT_DIR);
    const std::map<std::string, std::string> parts = TemplateParts();
    ASSERT_EQ(parts.size(), 14u) << "twelve body parts, an energy pick-up and the spikes";
    const std::set<std::string> torsos{"VikingTorsoPickUp", "PoledancerTorsoPickUp",
                                       "CarTorsoPickUp", "RobotTorsoPickUp", "TankTorsoPickUp"};
    const std::set<std::string> legs{"HumanLegPickUp", "CrabLegPickUp", "RobotLegPickUp"};

    std::set<std::string> used, firstOrders;
    std::set<Json> levels;
    constexpr int kSeeds = 30;
    for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        engine::testing::TestWorld tw(seed);
        app::testing::BuildShippedLevel(tw, CONTENT_DIR);
        std::string error;
        const std::optional<nlohmann::ordered_json> dump =
            app::DescribeLevel(tw.world(), seed, error);
        ASSERT_TRUE(dump) << error;
        const Json d = Json::parse(dump->dump());
        const float start = d["startingPad"], endPad = d["endingPad"],
                    gap = d["distanceBetweenGroups"];
        const double end = d["length"].get<double>() - endPad;
        const std::string starting = d["startingPart"];
        const Json& items = d["items"];
        ASSERT_GE(items.size(), 20u);
        levels.insert(items);

        std::vector<Group> groups;
        double last = -1;
        for (const Json& i : items) {
            ASSERT_EQ(i.size(), 5u) << i;
            const std::string name = i["template"];
            ASSERT_TRUE(parts.count(name)) << name << " is a shipped item template";
            EXPECT_EQ(i["partId"], parts.at(name)) << name;
            EXPECT_NE(i["partId"], starting) << "never the starting part";
            EXPECT_EQ(i["active"], true);
            const double at = i["distance"];
            EXPECT_GE(at, start);
            EXPECT_LE(at, end);
            EXPECT_GE(at, last) << "laid out walking forwards";
            if (groups.empty() || at - last >= gap - 1e-3) groups.emplace_back();
            groups.back().items.push_back(i);
            last = at;
            used.insert(name);
        }
        ASSERT_GE(groups.size(), 10u);
        EXPECT_EQ(groups.front().items.front()["distance"].get<double>(), start);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const Group& group = groups[g];
            if (group.pair()) {
                EXPECT_EQ(group.items[0]["offset"], -3);
                EXPECT_EQ(group.items[1]["offset"], 3);
            } else {
                // A line: one offset within the widest amplitude, one spacing.
                const double offset = group.items[0]["offset"];
                EXPECT_LE(std::fabs(offset), 3.5);
                for (std::size_t k = 1; k < group.items.size(); ++k) {
                    EXPECT_EQ(group.items[k]["offset"].get<double>(), offset);
                    EXPECT_NEAR(group.items[k]["distance"].get<double>() -
                                    group.items[k - 1]["distance"].get<double>(),
                                group.items[1]["distance"].get<double>() -
                                    group.items[0]["distance"].get<double>(),
                                1e-3);
                }
            }
            if (g > 0) {
                // The gap follows the last item, after a line's own spacing.
                const double step = group.items.front()["distance"].get<double>() -
                                    groups[g - 1].items.back()["distance"].get<double>();
                EXPECT_GE(step, gap - 1e-3);
                EXPECT_LE(step, gap + 5 + 1e-3);
            }
        }
        // The mandatory groups first, in some order: a pair of torsos, a pair of energy and
        // a pair of legs.
        std::string order;
        for (int g = 0; g < 3; ++g) {
            const Group& group = groups[static_cast<std::size_t>(g)];
            const std::set<std::string> names = group.templates();
            if (group.pair() &&
                std::includes(torsos.begin(), torsos.end(), names.begin(), names.end()))
                order += "T";
            else if (group.pair() && names == std::set<std::string>{"EnergyPickUp"})
                order += "E";
            else if (group.pair() &&
                     std::includes(legs.begin(), legs.end(), names.begin(), names.end()))
                order += "L";
            else
                order += "?";
        }
        std::string sorted = order;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, "ELT") << order;
        firstOrders.insert(order);
        EXPECT_EQ(tw.log().Count(engine::LogType::Error), 0u);
    }
    EXPECT_EQ(used.size(), parts.size()) << "every template is placed in some level";
    EXPECT_GE(firstOrders.size(), 3u) << "the mandatory groups come in shuffled orders";
    EXPECT_EQ(levels.size(), static_cast<std::size_t>(kSeeds)) << "no two seeds alike";
}

}  // namespace

// The shipped level built for many seeds, each checked through its level dump: every item a
// shipped template giving the part that template gives, never the starting part, between
// the pads, in groups as the placement lays them (pairs at -3 and +3, lines at one offset
// and one spacing, a fixed gap between groups, the mandatory groups first); and across the
// seeds, varied levels that use every template. What may be placed is read from the
// content, so the checks hold for any tuning that keeps the rules.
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
#include "game/level/PlaceableItem.h"
#include "game/level/PlaceableItemManager.h"
#include "game/world/PickUp.h"
#include "tests/app/ShippedLevel.h"
#include "tests/support/EngineTest.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// What the shipped content says a level may hold, read from the loaded templates and the
// scene's placement: the part each item template gives and what kind of item it is, and the
// groups the placement draws from.
struct Placement {
    std::map<std::string, std::string> parts;  // every template carrying a PlaceableItem
    std::set<std::string> torsos, legs, energy, placeable;
    std::vector<std::set<std::string>> mandatory;  // each mandatory pair's templates
    float widestLine = 0;                          // the largest amplitude of a line
    float widestSpacing = 0;                       // the largest spacing of a line
};

Placement ReadPlacement(engine::World& world) {
    Placement p;
    auto& store = world.GetSystem<engine::ContentStore>();
    for (const std::string& name : store.TemplateNames()) {
        engine::GameObject* t = store.Template(name);
        auto* item = t ? t->GetComponent<game::PlaceableItem>() : nullptr;
        if (!item) continue;
        p.parts[name] = game::PartIdName(item->partId);
        std::vector<game::PickUpPart*> part;
        t->GetComponentsInChildren<game::PickUpPart>(part, true);
        if (!part.empty() && part[0]->partType == game::PartType::torso) p.torsos.insert(name);
        if (!part.empty() && part[0]->partType == game::PartType::legs) p.legs.insert(name);
        std::vector<game::PickUpEnergy*> energy;
        t->GetComponentsInChildren<game::PickUpEnergy>(energy, true);
        if (!energy.empty()) p.energy.insert(name);
    }
    auto* manager = world.FindObjectOfType<game::PlaceableItemManager>();
    if (!manager) return p;
    auto names = [](const game::GroupOfItems& g) {
        std::set<std::string> out;
        for (const auto& prefab : g.prefabs)
            if (prefab) out.insert(prefab->name);
        return out;
    };
    for (const game::GroupOfItems& g : manager->mandatoryGroups) {
        EXPECT_TRUE(g.horizontal) << "the mandatory groups are pairs";
        p.mandatory.push_back(names(g));
        for (const std::string& n : p.mandatory.back()) p.placeable.insert(n);
    }
    for (const game::GroupOfItems& g : manager->groupOfItems) {
        for (const std::string& n : names(g)) p.placeable.insert(n);
        if (g.horizontal) continue;
        p.widestLine = std::max(p.widestLine, g.amplitud);
        p.widestSpacing = std::max(p.widestSpacing, g.distanceBetweenItems);
    }
    return p;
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
    Placement placement;
    {
        engine::testing::TestWorld tw(1);
        app::testing::BuildShippedLevel(tw, CONTENT_DIR);
        placement = ReadPlacement(tw.world());
    }
    const std::map<std::string, std::string>& parts = placement.parts;
    std::set<std::string> items;
    for (const auto& [name, part] : parts) items.insert(name);
    EXPECT_EQ(placement.placeable, items)
        << "the placement draws from every item template, and only from item templates";
    ASSERT_FALSE(placement.torsos.empty());
    ASSERT_FALSE(placement.legs.empty());
    ASSERT_FALSE(placement.energy.empty());
    // The mandatory pairs give a torso, energy and legs, whatever else the level draws.
    std::set<std::string> mandatoryKinds;
    for (const std::set<std::string>& m : placement.mandatory) {
        auto within = [&](const std::set<std::string>& kind) {
            return std::includes(kind.begin(), kind.end(), m.begin(), m.end());
        };
        mandatoryKinds.insert(within(placement.torsos)   ? "T"
                              : within(placement.energy) ? "E"
                              : within(placement.legs)   ? "L"
                                                         : "?");
    }
    EXPECT_EQ(mandatoryKinds, (std::set<std::string>{"E", "L", "T"}));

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
        ASSERT_GT(items.size(), placement.mandatory.size() * 2);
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
        ASSERT_GT(groups.size(), placement.mandatory.size()) << "drawn groups after the mandatory";
        EXPECT_EQ(groups.front().items.front()["distance"].get<double>(), start);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const Group& group = groups[g];
            if (group.pair()) {
                EXPECT_EQ(group.items[0]["offset"], -3);
                EXPECT_EQ(group.items[1]["offset"], 3);
            } else {
                // A line: one offset within the widest amplitude, one spacing.
                const double offset = group.items[0]["offset"];
                EXPECT_LE(std::fabs(offset), placement.widestLine);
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
                EXPECT_LE(step, gap + placement.widestSpacing + 1e-3);
            }
        }
        // The mandatory groups first, in some order: each a pair drawn from one of them.
        std::string order;
        std::set<std::size_t> seen;
        for (std::size_t g = 0; g < placement.mandatory.size(); ++g) {
            const Group& group = groups[g];
            const std::set<std::string> names = group.templates();
            std::size_t which = placement.mandatory.size();
            for (std::size_t m = 0; m < placement.mandatory.size(); ++m)
                if (!seen.count(m) && group.pair() &&
                    std::includes(placement.mandatory[m].begin(), placement.mandatory[m].end(),
                                  names.begin(), names.end())) {
                    which = m;
                    break;
                }
            EXPECT_LT(which, placement.mandatory.size()) << "group " << g << " is a mandatory pair";
            seen.insert(which);
            order += std::to_string(which);
        }
        firstOrders.insert(order);
        EXPECT_EQ(tw.log().Count(engine::LogType::Error), 0u);
    }
    EXPECT_EQ(used.size(), parts.size()) << "every template is placed in some level";
    EXPECT_GE(firstOrders.size(), std::min<std::size_t>(3, placement.mandatory.size()))
        << "the mandatory groups come in shuffled orders";
    EXPECT_EQ(levels.size(), static_cast<std::size_t>(kSeeds)) << "no two seeds alike";
}

}  // namespace

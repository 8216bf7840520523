// The level map: drawn in process for a seeded level, every item the level dump lists shows
// its kind's colour where it stands, switched-off items a darker shade, the road under the
// path, the ground elsewhere; and runner --map as a process: a PNG that shows the road, each
// kind the dump lists, the end stage, and repeats byte for byte for one seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "app/runner/LevelDump.h"
#include "app/runner/LevelMap.h"
#include "app/runner/RegisterTypes.h"
#include "engine/core/Settings.h"
#include "engine/physics/Collider.h"
#include "game/level/LevelManager.h"
#include "game/level/PlatformCreator.h"
#include "tests/app/ShippedLevel.h"
#include "tests/support/EngineTest.h"
#include "tests/support/Process.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using engine::testing::ReadFile;
namespace colour = app::map_colour;

// The kind's colour, told from the template's name (not from its components, as the map
// does).
app::Rgb KindColour(const std::string& name) {
    // The length is checked first because a name shorter than the tail would wrap the unsigned
    // subtraction and make compare throw.
    auto ends = [&](const std::string& tail) {
        return name.size() >= tail.size() &&
               name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    // Body parts are matched by suffix since several templates share a kind: CarTorsoPickUp and
    // TankTorsoPickUp both give kTorso.
    if (ends("HeadPickUp")) return colour::kHead;
    if (ends("TorsoPickUp")) return colour::kTorso;
    if (ends("LegPickUp")) return colour::kLegs;
    if (name == "EnergyPickUp") return colour::kEnergy;
    if (name == "Spikes") return colour::kSpikes;
    return colour::kOtherItem;
}

// Collects the direct children of each "Pick-Ups" object in child order. The test pairs this list
// with the dump's items by index, so both must walk the level in the same order.
std::vector<engine::GameObject*> Items(engine::World& world) {
    std::vector<engine::GameObject*> out;
    world.ForEachObject([&](engine::GameObject& go) {
        if (go.name != "Pick-Ups") return;
        for (engine::Transform* c : go.transform().children()) out.push_back(&c->gameObject());
    });
    return out;
}

// The middle of the item's box collider in world space, or the item's own position when it has no
// box. It is asked again after an item's model is switched off, hence the argument true.
engine::Vector3 Centre(engine::GameObject& item) {
    const auto* box = item.GetComponentInChildren<engine::BoxCollider>(true);
    return box ? box->transform().TransformPoint(box->center) : item.transform().position();
}

TEST(LevelMapTest, ItemsShowTheirKindWhereTheyStandOnTheRoad) {
    app::RegisterAllTypes();
    engine::Settings::SetContentRoot(CONTENT_DIR);
    for (std::uint64_t seed : {7u, 19u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        engine::testing::TestWorld tw(seed);
        app::testing::BuildShippedLevel(tw, CONTENT_DIR);
        std::string error;
        const auto dump = app::DescribeLevel(tw.world(), seed, error);
        ASSERT_TRUE(dump) << error;
        const std::vector<engine::GameObject*> items = Items(tw.world());
        // Equal counts are a precondition for the pairing by index below; the minimum after it
        // keeps the loop from passing on a nearly empty level.
        ASSERT_EQ(items.size(), (*dump)["items"].size());
        ASSERT_GE(items.size(), 30u);

        std::optional<app::LevelMap> map = app::DrawLevelMap(tw.world(), error);
        ASSERT_TRUE(map) << error;
        const engine::RgbImage& img = map->image;
        ASSERT_GT(img.width, 0);
        EXPECT_LE(std::max(img.width, img.height), 2048);
        auto at = [&](engine::Vector3 p) {
            const app::LevelMap::Pixel px = map->PixelOf(p);
            return img.At(px.x, px.y);
        };
        std::set<std::string> kinds;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::string name = (*dump)["items"][i]["template"];
            EXPECT_EQ(at(Centre(*items[i])), KindColour(name)) << name << " item " << i;
            // All torso templates count as one kind, so torsos alone cannot reach the four
            // required below. Other templates count by their full name.
            kinds.insert(name.find("Torso") != std::string::npos ? "torso" : name);
        }
        EXPECT_GE(kinds.size(), 4u) << "several kinds were checked";

        // The path's start lies before the first item; a corner of the picture off it.
        auto* level = tw.world().FindObjectOfType<game::LevelManager>(true);
        engine::SplineComputer* path = level->platformCreator->splineComputer.get();
        EXPECT_EQ(at(path->Evaluate(0.02).position), colour::kRoad);
        EXPECT_EQ(img.At(0, 0), colour::kGround);
        EXPECT_EQ(img.At(img.width - 1, 0), colour::kGround);

        // An item picked up (its model switched off) turns dark; the others keep their colour.
        engine::Component* pickUp = nullptr;
        // Whichever component is kept, it leads to the same object, the item's first child. The
        // collider is passed over, and the last other component wins.
        for (auto& c : items[0]->transform().GetChild(0)->gameObject().components())
            if (!dynamic_cast<engine::Collider*>(c.get())) pickUp = c.get();
        ASSERT_NE(pickUp, nullptr);
        pickUp->gameObject().SetActive(false);
        // Assigning to the filled optional replaces the map inside it, so img and the at lambda,
        // which refer to that map, now read the new picture.
        map = app::DrawLevelMap(tw.world(), error);
        ASSERT_TRUE(map) << error;
        const std::string first = (*dump)["items"][0]["template"];
        EXPECT_EQ(at(Centre(*items[0])), colour::SwitchedOff(KindColour(first)));
        EXPECT_EQ(at(Centre(*items[1])), KindColour((*dump)["items"][1]["template"]));
    }
}

struct Png {
    int width = 0, height = 0;
    std::map<app::Rgb, std::size_t> counts;  // pixels of each colour
};

Png ReadPng(const std::string& path) {
    Png out;
    int n = 0;
    // Asking for three channels gives RGB triples whatever the file stores: pixel 2 starts at byte
    // 6. A file that cannot be decoded leaves the colour counts empty.
    unsigned char* px = stbi_load(path.c_str(), &out.width, &out.height, &n, 3);
    if (!px) return out;
    for (std::size_t i = 0; i < std::size_t(out.width) * std::size_t(out.height); ++i)
        ++out.counts[{px[3 * i], px[3 * i + 1], px[3 * i + 2]}];
    stbi_image_free(px);
    return out;
}

TEST(LevelMapTest, TheRunnersMapShowsTheRoadEveryKindTheDumpListsAndTheEndStage) {
    engine::testing::TempDir dir;
    // Each name gets its own data directory, picture and dump, so runs do not share saved state.
    // err.txt is common to them and holds the latest run's output.
    auto run = [&](const std::string& name, int seed) {
        const std::string cmd = std::string(RUNNER_PATH) + " --headless --frames 60 --seed " +
                                std::to_string(seed) + " --data-dir " + dir.path() + "/" + name +
                                " --map " + dir.path() + "/" + name + ".png --dump-level " +
                                dir.path() + "/" + name + ".json 2>" + dir.path() + "/err.txt";
        return engine::testing::ExitStatus(std::system(cmd.c_str()));
    };
    ASSERT_EQ(run("a", 7), 0) << ReadFile(dir.path() + "/err.txt");
    const Png png = ReadPng(dir.path() + "/a.png");
    ASSERT_GT(png.width, 100);
    ASSERT_GT(png.height, 100);
    const std::size_t all = std::size_t(png.width) * std::size_t(png.height);
    // Gives zero for a colour that never occurs, where at alone would throw.
    auto count = [&](app::Rgb c) { return png.counts.count(c) ? png.counts.at(c) : 0; };
    // The limits scale with the picture: of 80000 pixels, more than 20000 must be ground and more
    // than 4000 road.
    EXPECT_GT(count(colour::kGround), all / 4) << "not blank: the ground around the path";
    EXPECT_GT(count(colour::kRoad), all / 20);
    // These colours have no entry in the tally of dump items below, so the test asks just that
    // each appears.
    for (app::Rgb c : {colour::kEndStage, colour::kEndPath, colour::kZone, colour::kBystander})
        EXPECT_GT(count(c), 0u) << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);

    std::map<app::Rgb, int> listed;
    const Json dump = Json::parse(ReadFile(dir.path() + "/a.json"));
    // Tallied by colour, not by template, because the picture cannot tell two templates of one
    // kind apart.
    for (const Json& i : dump["items"]) ++listed[KindColour(i["template"])];
    // Checks both directions for each item colour. Three energy pick-ups need at least 27 pixels
    // of kEnergy, while a kind absent from the dump must have none; indexing listed yields 0 for
    // it.
    for (app::Rgb c : {colour::kHead, colour::kTorso, colour::kLegs, colour::kEnergy,
                       colour::kSpikes, colour::kOtherItem}) {
        SCOPED_TRACE(std::to_string(c[0]) + "," + std::to_string(c[1]) + "," +
                     std::to_string(c[2]));
        // Each item covers several pixels; none is missing and none drawn where none is.
        if (listed[c] > 0)
            EXPECT_GE(count(c), std::size_t(listed[c]) * 9);
        else
            EXPECT_EQ(count(c), 0u);
    }

    ASSERT_EQ(run("b", 7), 0);
    // The whole files are compared, so the PNG encoding must repeat as well as the drawing, and
    // neither the data directory nor the file name may affect it. Seed 8 must then differ, which
    // rules out a picture that ignores the seed.
    EXPECT_EQ(ReadFile(dir.path() + "/a.png"), ReadFile(dir.path() + "/b.png"));
    ASSERT_EQ(run("c", 8), 0);
    EXPECT_NE(ReadFile(dir.path() + "/a.png"), ReadFile(dir.path() + "/c.png"));
}

}  // namespace

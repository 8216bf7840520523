// The item placement on a straight path built in code: mandatory groups first in shuffled
// order, the walk's pads and gaps, pairs and lines, the starting part never placed, and
// every fault of authored content ending with a logged message and a level that plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/spline/SplineComputer.h"
#include "engine/spline/SplinePositioner.h"
#include "game/level/PlaceableItem.h"
#include "game/level/PlaceableItemManager.h"
#include "game/player/PlayerParts.h"
#include "tests/game/player/CreatureFixture.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::GameObject;
using engine::LogType;
using engine::Ref;
using game::GroupOfItems;
using game::PartId;
using game::PlaceableItemManager;

// What the tests read back from one placed copy: its template's name, its distance along the path
// and the sideways position of its first child.
struct Placed {
    std::string name;
    float distance, offset;
};

class PlacementTest : public ::testing::Test {
  public:
    // A straight path of `length` along +Z, the creature's body starting on `starting`,
    // and the manager with the given pads and gap.
    void Build(float length, PartId starting = PartId::none, float startingPad = 10,
               float endingPad = 10, float gap = 5, std::uint64_t seed = 0) {
        // The creature lives in the world, so it goes before the world may be replaced below.
        creature.reset();
        // A seed of 0 keeps the current world and its log. Any other seed starts a new world,
        // which makes the random choices repeatable and leaves earlier objects and messages
        // behind.
        if (seed) tw = std::make_unique<engine::testing::TestWorld>(seed);
        engine::World& w = world();
        game::testing::CreatureOptions body;
        body.startingSettings = {{starting, game::BodyType::quadruped}};
        creature = std::make_unique<game::testing::Creature>(w, body);
        // Lives until the end of Build, so the path's points and the manager's fields are all set
        // before the batch closes.
        engine::WorldBatch batch(w);
        auto* path = w.CreateGameObject("Path")->AddComponent<engine::SplineComputer>();
        path->type = engine::SplineType::Linear;
        path->SetPoints({engine::SplinePoint({0, 0, 0}), engine::SplinePoint({0, 0, length})});
        manager = w.CreateGameObject("Items")->AddComponent<PlaceableItemManager>();
        manager->splineComputer = path;
        manager->startingPad = startingPad;
        manager->endingPad = endingPad;
        manager->distanceBetweenGroups = gap;
    }
    // Ask for the world again after a Build with a seed: a reference taken earlier belongs to the
    // world that was destroyed.
    engine::World& world() { return tw->world(); }
    engine::testing::LogCapture& log() { return tw->log(); }

    // A template as content authors it: the placeable root with its positioner, the child
    // moved sideways. Faulty ones leave a piece out.
    GameObject* Template(const std::string& name, PartId part = PartId::none, bool item = true,
                         bool positioner = true, bool child = true) {
        // The three flags leave out one piece each, and those are the pieces that the placement's
        // refusal message lists: the PlaceableItem, the positioner and the first child.
        GameObject* t = world().CreateTemplate(name);
        if (item) t->AddComponent<game::PlaceableItem>()->partId = part;
        if (positioner) t->AddComponent<engine::SplinePositioner>();
        if (child) {
            GameObject* c = world().CreateTemplate("Item", &t->transform());
            // The 9 lies outside the sideways offsets used in these tests, so a copy that still
            // has it was not moved. The 1 and 2 must survive placement unchanged.
            c->transform().SetLocalPosition({9, 1, 2});
        }
        return t;
    }
    // A null pointer is kept as an empty slot of the list, which is how the tests author a
    // template that was left unset.
    static GroupOfItems Pair(std::vector<GameObject*> prefabs) {
        GroupOfItems g;
        g.horizontal = true;
        for (GameObject* p : prefabs) g.prefabs.emplace_back(p);
        return g;
    }
    // The item count is drawn from `least` to `most`, both included, so equal values fix it. The
    // line takes up count * spacing of the path, with one spacing after its last item too.
    static GroupOfItems Line(std::vector<GameObject*> prefabs, int least, int most, float spacing,
                             float amplitud) {
        GroupOfItems g = Pair(std::move(prefabs));
        g.horizontal = false;
        g.numberOfItems = {least, most};
        g.distanceBetweenItems = spacing;
        g.amplitud = amplitud;
        return g;
    }

    // Places and returns what is under "Pick-Ups", in creation order.
    std::vector<Placed> Place() {
        manager->PlaceItems();
        // Placement is delayed, so one step after the call there must still be no root object.
        tw->Step();
        EXPECT_EQ(manager->pickUps(), nullptr) << "nothing before 0.1 seconds";
        tw->RunFor(0.1);
        tw->Step();  // copies refused by the placement are gone at the end of a frame
        return Items();
    }
    std::vector<Placed> Items() const {
        std::vector<Placed> out;
        GameObject* root = manager->pickUps();
        if (!root) return out;
        // Walks the children in order, which lets tests treat the first entries as the first
        // groups placed and two neighbours at one distance as a pair.
        for (engine::Transform* c : root->transform().children()) {
            auto* pos = c->gameObject().GetComponent<engine::SplinePositioner>();
            // -1 stands for a copy without a positioner and -99 for one without a child. Neither
            // can be mistaken for a real distance or offset in these tests.
            out.push_back({c->gameObject().name, pos ? static_cast<float>(pos->distance) : -1,
                           c->childCount() ? c->GetChild(0)->localPosition().x : -99});
        }
        return out;
    }
    // Every error and warning said so far.
    std::vector<std::string> Said() {
        std::vector<std::string> out = log().Texts(LogType::Error);
        for (const std::string& w : log().Texts(LogType::Warning)) out.push_back(w);
        return out;
    }
    static std::vector<std::string> Names(const std::vector<Placed>& items) {
        std::vector<std::string> out;
        for (const Placed& p : items) out.push_back(p.name);
        return out;
    }

    // Declared before the creature, so that on teardown the creature is destroyed while its world
    // still exists.
    std::unique_ptr<engine::testing::TestWorld> tw =
        std::make_unique<engine::testing::TestWorld>(3);
    std::unique_ptr<game::testing::Creature> creature;
    // Not owned: the component belongs to the world, and each Build points this at a new one.
    PlaceableItemManager* manager = nullptr;
};

TEST_F(PlacementTest, ItemsStandOnThePathAtTheirDistanceAndOffset) {
    Build(100);
    GameObject* a = Template("A");
    // One item exactly, so the first copy stands at the starting pad, 10, and the path along +Z
    // puts it at (0, 0, 10).
    manager->mandatoryGroups = {Line({a}, 1, 1, 4, 2)};
    manager->groupOfItems = {Line({Template("B")}, 1, 1, 4, 2)};
    const std::vector<Placed> items = Place();
    ASSERT_FALSE(items.empty());
    GameObject* copy = &manager->pickUps()->transform().GetChild(0)->gameObject();
    EXPECT_EQ(copy->name, "A") << "a copy keeps its template's name";
    EXPECT_EQ(copy->transform().position(), engine::Vector3(0, 0, 10));
    engine::Transform* side = copy->transform().GetChild(0);
    EXPECT_LE(std::fabs(side->localPosition().x), 2.0f);
    EXPECT_EQ(side->localPosition().y, 1.0f) << "only the sideways offset changes";
    EXPECT_EQ(side->localPosition().z, 2.0f);
    // The path runs along +Z through x = 0, so a sideways move in the copy's own space is the same
    // move in world space.
    EXPECT_NEAR(side->position().x, side->localPosition().x, 1e-5f) << "across the path";
    EXPECT_EQ(Said(), std::vector<std::string>{});
}

TEST_F(PlacementTest, MandatoryGroupsComeFirstInShuffledOrderThenRandomOnes) {
    std::set<std::string> firsts;
    // One seed shows only one order. Twelve fixed seeds give both orders a chance to appear and
    // still give the same result on each run.
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        Build(400, PartId::none, 10, 10, 5, seed);
        GameObject* a = Template("A");
        GameObject* b = Template("B");
        GameObject* r = Template("R");
        // The pair lists one template twice. Its two entries count as different ones, so both
        // sides are filled with A.
        manager->mandatoryGroups = {Pair({a, a}), Line({b}, 2, 2, 3, 1)};
        manager->groupOfItems = {Line({r}, 1, 1, 3, 1)};
        const std::vector<std::string> names = Names(Place());
        ASSERT_GE(names.size(), 10u);
        const std::vector<std::string> ab{"A", "A", "B", "B"}, ba{"B", "B", "A", "A"};
        const std::vector<std::string> head(names.begin(), names.begin() + 4);
        // The shuffle moves whole groups. The items of one group stay together, so a mix such as
        // A, B, A, B would be wrong.
        EXPECT_TRUE(head == ab || head == ba) << "seed " << seed;
        firsts.insert(head[0]);
        EXPECT_TRUE(std::all_of(names.begin() + 4, names.end(),
                                [](const std::string& n) { return n == "R"; }));
    }
    EXPECT_EQ(firsts, (std::set<std::string>{"A", "B"})) << "either may come first";

    // Queuing again adds to what is left: the queue is never cleared before it is filled.
    manager->mandatoryQueue.clear();
    manager->SetMandatoryGroups();
    manager->SetMandatoryGroups();
    // Two mandatory groups queued twice.
    EXPECT_EQ(manager->mandatoryQueue.size(), 4u);
}

TEST_F(PlacementTest, TheWalkFollowsPadsGapsAndLines) {
    // One mandatory line, then lines like it (or, with pairsAfter, pairs).
    struct Case {
        const char* name;
        // The walk may go as far as length - endingPad: 60 - 10 = 50 in the first case.
        float length, startingPad, endingPad, gap;
        int least, most;
        float spacing;
        bool pairsAfter;
        // Expected distances in creation order. A pair puts two items at one distance, so its
        // distance is listed twice.
        std::vector<float> distances;
    } cases[] = {
        // 10, 14, 18 then a gap of 5: 27, 31, 35; the next would end at 56 > 50.
        {"lines until the next would pass the ending pad",
         60,
         10,
         10,
         5,
         3,
         3,
         4,
         false,
         {10, 14, 18, 27, 31, 35}},
        // The first line would already pass the end: nothing, though pairs would fit.
        {"a line too long ends the level's placement", 60, 10, 10, 5, 9, 9, 5, true, {}},
        // A line of no items moves the walk by the gap alone: pairs at 17 and 24, then 31
        // is past the end at 30.
        {"a line of (0, 0) moves only by the gap", 60, 10, 30, 7, 0, 0, 4, true, {17, 17, 24, 24}},
        {"a starting pad at the end", 60, 50, 10, 5, 1, 1, 1, false, {}},
        {"a starting pad past the end", 60, 70, 10, 5, 1, 1, 1, false, {}},
    };
    // Worked through for the first case: the line starts at 10 and takes 3 * 4 = 12, and with the
    // gap of 5 the next starts at 27. The third would start at 44 and end at 56, past 50. In the
    // second case 10 + 9 * 5 = 55 is past the end at once, and the walk stops there instead of
    // trying the pairs. A single item with spacing 1 starting at 50 would end at 51, so a pad at
    // the end places nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.length, PartId::none, c.startingPad, c.endingPad, c.gap, 5);
        GameObject* line = Template("L");
        GameObject* pair = Template("P");
        // The amplitude is 0 because only the distances are compared here.
        manager->mandatoryGroups = {Line({line}, c.least, c.most, c.spacing, 0)};
        manager->groupOfItems = {c.pairsAfter ? Pair({pair, pair})
                                              : Line({line}, c.least, c.most, c.spacing, 0)};
        const std::vector<Placed> items = Place();
        ASSERT_NE(manager->pickUps(), nullptr) << "\"Pick-Ups\" exists even when empty";
        EXPECT_EQ(manager->pickUps()->name, "Pick-Ups");
        std::vector<float> distances;
        for (const Placed& p : items) distances.push_back(p.distance);
        // Exact comparison works because the pads, gaps and spacings are whole numbers, which a
        // float holds without rounding.
        EXPECT_EQ(distances, c.distances);
        EXPECT_EQ(Said(), std::vector<std::string>{});
    }
}

TEST_F(PlacementTest, PairsStandAtMinusAndPlusThreeFromDifferentEntriesLinesShareAnOffset) {
    // The gap of 6 is larger than the spacing of 2 in the lines, and the loop below relies on that
    // to tell groups apart. A line of two at 10 and 12 is followed by a group at 10 + 4 + 6 = 20,
    // not at 14.
    Build(2000, PartId::none, 10, 10, 6);
    GameObject* x = Template("X");
    GameObject* y = Template("Y");
    GameObject* z = Template("Z");
    manager->groupOfItems = {Pair({x, y, z}), Line({z}, 2, 4, 2, 2.5f)};
    const std::vector<Placed> items = Place();
    ASSERT_GT(items.size(), 100u);
    std::map<float, std::vector<Placed>> byDistance;
    for (const Placed& p : items) byDistance[p.distance].push_back(p);
    std::set<std::string> leftNames;
    int pairs = 0, lines = 0;
    for (std::size_t i = 0; i < items.size();) {
        // With a gap above zero, only the two sides of a pair share a distance, so two equal
        // neighbours mark a pair. The left side is created first.
        if (i + 1 < items.size() && items[i].distance == items[i + 1].distance) {
            ++pairs;
            EXPECT_EQ(items[i].offset, -3.0f);
            EXPECT_EQ(items[i + 1].offset, 3.0f);
            EXPECT_NE(items[i].name, items[i + 1].name) << "two entries of the list";
            leftNames.insert(items[i].name);
            i += 2;
            continue;
        }
        // A line: its items one behind the other, 2 apart, at one offset within ±2.5.
        ++lines;
        std::size_t j = i + 1;
        // Follows the line for as long as the next item is exactly one spacing further. The offset
        // is drawn once for the line, so each item must repeat the first one's.
        while (j < items.size() && items[j].distance == items[j - 1].distance + 2) {
            EXPECT_EQ(items[j].offset, items[i].offset);
            ++j;
        }
        // The drawn count must stay within the authored 2 to 4.
        EXPECT_GE(j - i, 2u);
        EXPECT_LE(j - i, 4u);
        EXPECT_LE(std::fabs(items[i].offset), 2.5f);
        EXPECT_EQ(items[i].name, "Z");
        i = j;
    }
    EXPECT_GT(pairs, 20);
    EXPECT_GT(lines, 20);
    // Each entry of the list must turn up on the left at some time, so the choice is not tied to
    // the order of the list.
    EXPECT_EQ(leftNames, (std::set<std::string>{"X", "Y", "Z"}));
}

TEST_F(PlacementTest, TheStartingPartIsNeverPlacedAndNothingIsSkippedWithoutOne) {
    // With a starting part of none nothing is held back. The other tests rely on this, since their
    // templates have the part none as well and must still be placed.
    for (PartId starting : {PartId::carTorso, PartId::none}) {
        SCOPED_TRACE(game::PartIdName(starting));
        // The long path gives enough draws that a template missing from the counts was held back
        // and not just unlucky.
        Build(3000, starting, 10, 10, 6, 9);
        GameObject* car = Template("Car", PartId::carTorso);
        GameObject* tank = Template("Tank", PartId::tankTorso);
        GameObject* leg = Template("Leg", PartId::humanLeg);
        // Both kinds of group offer the starting part, so both ways of choosing a template have to
        // pass over it. Two other templates remain for the pair and one for the line.
        manager->groupOfItems = {Pair({car, tank, leg}), Line({car, leg}, 1, 3, 2, 1)};
        std::map<std::string, int> counts;
        for (const Placed& p : Place()) ++counts[p.name];
        if (starting == PartId::carTorso)
            EXPECT_EQ(counts.count("Car"), 0u);
        else
            EXPECT_GT(counts["Car"], 50);
        EXPECT_GT(counts["Tank"], 50);
        EXPECT_GT(counts["Leg"], 50);
        EXPECT_EQ(Said(), std::vector<std::string>{});
    }
}

TEST_F(PlacementTest, ContentThatCouldNeverFinishEndsWithAMessageAndALevelThatPlays) {
    struct Case {
        const char* name;
        // Changes the manager after Build has set the defaults: a path of 200, pads of 10 and a
        // gap of 5. It works through its argument, so the table needs no captures.
        std::function<void(PlacementTest&)> author;
        LogType type;
        std::string message;
        std::size_t least, most;  // items placed
        // Optional, and run only when something was placed, so a check may read the first item.
        std::function<void(const std::vector<Placed>&)> check = {};
    } cases[] = {
        {"a line offering only the starting part",
         [](PlacementTest& t) {
             GameObject* car = t.Template("Car", PartId::carTorso);
             GameObject* ok = t.Template("Ok");
             // Both entries are the starting part, so no item can be made, yet the walk moves on
             // by 2 * 3 + 5 and the first "Ok" stands at 21.
             t.manager->mandatoryGroups = {t.Line({car, car}, 2, 2, 3, 0)};
             t.manager->groupOfItems = {t.Line({ok}, 1, 1, 3, 0)};
         },
         LogType::Warning,
         "A line of items has no template but the starting part carTorso: its items are left out",
         5, 100,
         [](const std::vector<Placed>& items) {
             EXPECT_EQ(items.front().name, "Ok");
             EXPECT_EQ(items.front().distance, 10 + 3 + 3 + 5) << "the line's length still counts";
         }},
        {"a pair with one template",
         [](PlacementTest& t) { t.manager->groupOfItems = {t.Pair({t.Template("One")})}; },
         LogType::Warning, "A pair of items has only one template: a side is left empty", 5, 100,
         [](const std::vector<Placed>& items) {
             // The one template goes to the left side, and the right side is the one left empty.
             for (const Placed& p : items) EXPECT_EQ(p.offset, -3.0f);
         }},
        {"a pair running out while skipping the starting part",
         [](PlacementTest& t) {
             // Once the starting part and the empty slot are passed over, only the leg is left for
             // two sides.
             t.manager->groupOfItems = {t.Pair({t.Template("Car", PartId::carTorso), nullptr,
                                                t.Template("Leg", PartId::humanLeg)})};
         },
         LogType::Warning,
         "A pair of items has too few templates besides the starting part carTorso: a side is "
         "left empty",
         1, 100,
         [](const std::vector<Placed>& items) {
             for (const Placed& p : items) EXPECT_EQ(p.name, "Leg");
         }},
        {"a pair with one template, the starting part elsewhere",
         [](PlacementTest& t) { t.manager->groupOfItems = {t.Pair({t.Template("Leg")})}; },
         LogType::Warning, "A pair of items has only one template: a side is left empty", 5, 100},

        {"a line of empty template slots",
         [](PlacementTest& t) {
             // The body starts on carTorso here, and the warning must still blame the empty slots
             // and not the starting part.
             t.manager->groupOfItems = {t.Line({nullptr, nullptr}, 1, 2, 3, 0),
                                        t.Pair({t.Template("P"), t.Template("Q")})};
         },
         LogType::Warning, "A line of items has only empty template slots: its items are left out",
         2, 100},
        {"pairs with no gap",
         [](PlacementTest& t) {
             // A pair has no length of its own, so without a gap the walk stays at 10. The first
             // pair is placed before the stall is noticed, hence exactly two items.
             t.manager->distanceBetweenGroups = 0;
             t.manager->groupOfItems = {t.Pair({t.Template("P"), t.Template("Q")})};
         },
         LogType::Error,
         "Item placement stopped at distance 10.000000: a group did not move along the path, so "
         "the next would stand on it (distanceBetweenGroups 0.000000, lines' "
         "distanceBetweenItems and numberOfItems, groups without prefabs)",
         2, 2},
        {"lines of no length and no gap",
         [](PlacementTest& t) {
             // The length is 1 * 0 and the gap is 0, so a line can stall the walk just as a pair
             // does.
             t.manager->distanceBetweenGroups = 0;
             t.manager->groupOfItems = {t.Line({t.Template("L")}, 1, 1, 0, 0)};
         },
         LogType::Error,
         "Item placement stopped at distance 10.000000: a group did not move along the path, so "
         "the next would stand on it (distanceBetweenGroups 0.000000, lines' "
         "distanceBetweenItems and numberOfItems, groups without prefabs)",
         1, 1},
        {"a stall after groups that moved on",
         [](PlacementTest& t) {
             // The line moves the walk by 2 * 4 to 18 and the pair there does not move it further.
             // Two items of the line and two of the pair make four.
             t.manager->distanceBetweenGroups = 0;
             t.manager->mandatoryGroups = {t.Line({t.Template("L")}, 2, 2, 4, 0)};
             t.manager->groupOfItems = {t.Pair({t.Template("P"), t.Template("Q")})};
         },
         LogType::Error,
         "Item placement stopped at distance 18.000000: a group did not move along the path, so "
         "the next would stand on it (distanceBetweenGroups 0.000000, lines' "
         "distanceBetweenItems and numberOfItems, groups without prefabs)",
         4, 4,
         [](const std::vector<Placed>& items) {
             EXPECT_EQ(items[2].distance, 18) << "the pair after the line";
             EXPECT_EQ(items[3].distance, 18);
         }},
        {"too many items",
         [](PlacementTest& t) {
             // The walk does move here, so the stall check does not stop it. From 10 to 190 there
             // would be room for about 180000 pairs; the cap ends it after 5000, near distance 15.
             t.manager->distanceBetweenGroups = 0.001f;
             t.manager->groupOfItems = {t.Pair({t.Template("P"), t.Template("Q")})};
         },
         LogType::Error,
         "Item placement stopped after 10000 items: check distanceBetweenGroups and each line's "
         "distanceBetweenItems",
         10000, 10000},
        {"no random groups after the mandatory ones",
         [](PlacementTest& t) {
             // The mandatory pair is still placed; the warning comes when the walk turns to the
             // random groups and has none.
             t.manager->mandatoryGroups = {t.Pair({t.Template("P"), t.Template("Q")})};
         },
         LogType::Warning,
         "groupOfItems is empty: no more groups are placed after the mandatory ones", 2, 2},
        {"a group without templates",
         [](PlacementTest& t) {
             // A group without templates does not use up the gap either, so the first item still
             // stands at 10. A line of zero items, in contrast, moves the walk by the gap.
             t.manager->mandatoryGroups = {GroupOfItems{}};
             t.manager->groupOfItems = {t.Line({t.Template("L")}, 1, 1, 1, 0)};
         },
         LogType::Warning, "A group of items without templates is skipped", 5, 100,
         [](const std::vector<Placed>& items) { EXPECT_EQ(items.front().distance, 10); }},
        {"only groups without templates",
         [](PlacementTest& t) { t.manager->groupOfItems = {GroupOfItems{}}; }, LogType::Error,
         "Item placement stopped: 1000 groups in a row had no templates", 0, 0},
        {"a template without a PlaceableItem",
         [](PlacementTest& t) {
             // Only the faulty side is lost: the other template of the same pair is still placed.
             t.manager->groupOfItems = {
                 t.Pair({t.Template("Bare", PartId::none, false), t.Template("Good")})};
         },
         LogType::Error,
         "The item template Bare cannot be placed: it needs a PlaceableItem, a spline positioner "
         "and a first child",
         5, 100,
         [](const std::vector<Placed>& items) {
             for (const Placed& p : items) EXPECT_EQ(p.name, "Good");
         }},
        {"a template without a positioner",
         [](PlacementTest& t) {
             // The faulty line may be drawn many times along the path, but its template must be
             // reported once.
             t.manager->groupOfItems = {
                 t.Line({t.Template("Loose", PartId::none, true, false)}, 1, 1, 1, 0),
                 t.Line({t.Template("Good")}, 1, 1, 1, 0)};
         },
         LogType::Error,
         "The item template Loose cannot be placed: it needs a PlaceableItem, a spline positioner "
         "and a first child",
         5, 100},
        {"a template without a child",
         [](PlacementTest& t) {
             t.manager->groupOfItems = {
                 t.Pair({t.Template("Flat", PartId::none, true, true, false), t.Template("Good")})};
         },
         LogType::Error,
         "The item template Flat cannot be placed: it needs a PlaceableItem, a spline positioner "
         "and a first child",
         5, 100},
        {"no path", [](PlacementTest& t) { t.manager->splineComputer = nullptr; }, LogType::Error,
         "splineComputer was not found!", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name decides the body's starting part: names with "starting" or "empty
        // template" get carTorso and the others none. Renaming a case can therefore change what it
        // tests.
        const bool starting = std::string(c.name).find("starting") != std::string::npos ||
                              std::string(c.name).find("empty template") != std::string::npos;
        // The seed gives each case its own world and log, so the counts below cover one placement
        // alone.
        Build(200, starting ? PartId::carTorso : PartId::none, 10, 10, 5, 21);
        c.author(*this);
        const std::vector<Placed> items = Place();
        EXPECT_GE(items.size(), c.least);
        EXPECT_LE(items.size(), c.most);
        EXPECT_TRUE(log().Contains(c.type, c.message))
            << ::testing::PrintToString(log().Texts(c.type));
        const std::vector<std::string> texts = log().Texts(c.type);
        // Counts texts equal to the whole message. A fault met again and again along the path, as
        // with a one-template pair, must still be logged a single time.
        const std::size_t said = std::count(texts.begin(), texts.end(), c.message);
        EXPECT_EQ(said, 1u) << "said once per placement";
        if (c.check && !items.empty()) c.check(items);
        // Runs on after the placement has ended, so that a fault showing up only in later frames
        // is caught as well.
        tw->Step(3);  // and the level plays on
        EXPECT_EQ(log().Count(LogType::Exception), 0u);
    }
}

// Built from a scene file, the cap's refusal names the file and the placing object, so a
// designer knows where to look.
TEST_F(PlacementTest, TheItemCapNamesTheSceneFileThatAskedForMore) {
    Build(200, PartId::none, 10, 10, 5, 21);
    // The builder creates no objects and only gives the scene a file name. Build adds the path and
    // the manager afterwards.
    world().SetSceneBuilder([](engine::World&, int, engine::Scene& s) { s.file = "long.json"; });
    world().LoadSceneNow(0);
    // No seed this time: a new world would lose the scene loaded above, and with it the file name
    // the message has to begin with.
    Build(200);
    manager->distanceBetweenGroups = 0.001f;
    manager->groupOfItems = {Pair({Template("P"), Template("Q")})};
    EXPECT_EQ(Place().size(), 10000u);
    EXPECT_TRUE(log().Contains(LogType::Error,
                               "long.json: Items: Item placement stopped after 10000 items: check "
                               "distanceBetweenGroups and each line's distanceBetweenItems"))
        << ::testing::PrintToString(log().Texts(LogType::Error));
}

TEST_F(PlacementTest, WithoutTheCreaturesBodyNothingCountsAsItsStartingPart) {
    // Build is not used because it would make the creature; the path and the manager are set up by
    // hand in the fixture's first world.
    engine::World& w = world();
    auto* path = w.CreateGameObject("Path")->AddComponent<engine::SplineComputer>();
    path->SetPoints({engine::SplinePoint({0, 0, 0}), engine::SplinePoint({0, 0, 60})});
    manager = w.CreateGameObject("Items")->AddComponent<PlaceableItemManager>();
    manager->splineComputer = path;
    manager->startingPad = 10;
    manager->distanceBetweenGroups = 5;
    manager->groupOfItems = {Pair({Template("Car", PartId::carTorso), Template("Tank")})};
    EXPECT_FALSE(Place().empty());
    // The missing body is reported once and placement goes on as if there were no starting part,
    // so the car torso may be placed like the other template.
    EXPECT_EQ(log().Texts(LogType::Error), std::vector<std::string>{"PlayerParts was not found!"});
}

}  // namespace

// The store's map and its hash index: order, lookups, and erasing inside runs of colliding
// slots, checked against a plain list of pairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tolvi/saver/SaveMap.h"

namespace com::Tolvi::Saver {
namespace {

using Entries = std::vector<std::pair<std::string, int>>;

Entries Listed(const SaveMap<int>& m) {
    Entries out;
    for (const auto& [k, v] : m) out.emplace_back(k, v);
    return out;
}

TEST(SaveMapTest, ErasingInsideCollidingRunsKeepsEveryOtherPositionFindable) {
    // Hashes picked to pile up at the end of a 16-slot table and wrap to its start, so that
    // erasing moves slots back across the wrap (and must leave some where they are).
    const std::vector<std::uint32_t> hashes = {15, 0, 15, 1, 14, 0, 15, 14};
    for (std::size_t gone = 0; gone < hashes.size(); ++gone) {
        KeyIndex index;
        std::vector<std::uint32_t> list = hashes;  // the list the positions point into
        for (std::size_t i = 0; i < list.size(); ++i)
            ASSERT_EQ(index.FindOrAdd(list[i], i, [](std::size_t) { return false; }), -1);
        index.ErasePosition(list[gone], gone);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(gone));
        for (std::size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(index.Find(list[i], [&](std::size_t at) { return at == i; }),
                      static_cast<std::ptrdiff_t>(i))
                << "position " << i << " after erasing " << gone;
        EXPECT_EQ(index.Find(hashes[gone], [&](std::size_t at) { return at >= list.size(); }), -1);
    }
}

TEST(SaveMapTest, RandomEditsMatchAListOfPairs) {
    std::mt19937 random(7);
    // Lengths across every path of the key hash: empty, under 4, under 8, up to 16, longer.
    std::vector<std::string> pool;
    for (int i = 0; i < 300; ++i)
        pool.push_back(std::string(static_cast<std::size_t>(i % 23), 'k') + std::to_string(i));
    pool.push_back("");
    SaveMap<int> map;
    Entries model;
    auto at = [&](const std::string& k) {
        return std::find_if(model.begin(), model.end(),
                            [&](const auto& e) { return e.first == k; });
    };
    for (int step = 0; step < 5000; ++step) {
        const std::string& k = pool[random() % pool.size()];
        const int v = static_cast<int>(random() % 1000);
        switch (random() % 5) {
            case 0: {
                const bool added = map.try_emplace(k, v).second;
                EXPECT_EQ(added, at(k) == model.end());
                if (added) model.emplace_back(k, v);
                break;
            }
            case 1:
                map.insert_or_assign(k, v);
                if (auto e = at(k); e != model.end())
                    e->second = v;
                else
                    model.emplace_back(k, v);
                break;
            case 2:
            case 3: {
                const auto e = at(k);
                EXPECT_EQ(map.erase(k), e != model.end() ? 1u : 0u);
                if (e != model.end()) model.erase(e);
                break;
            }
            default:
                map[k] += v;
                if (auto e = at(k); e != model.end())
                    e->second += v;
                else
                    model.emplace_back(k, v);
        }
        ASSERT_EQ(map.size(), model.size());
        if (step % 250 == 0) {
            ASSERT_EQ(Listed(map), model) << "step " << step;
        }
    }
    EXPECT_EQ(Listed(map), model);
    for (const std::string& k : pool) {
        const auto e = at(k);
        ASSERT_EQ(map.contains(k), e != model.end()) << k;
        if (e != model.end()) {
            EXPECT_EQ(map.at(k), e->second);
        }
    }
    // Copies and moves carry the index with the entries.
    const SaveMap<int> copy = map;
    SaveMap<int> moved = std::move(map);
    for (const auto& [k, v] : model) {
        EXPECT_EQ(copy.at(k), v);
        EXPECT_EQ(moved.at(k), v);
    }
}

TEST(SaveMapTest, GrowingOneEntryAtATimeKeepsOrderAndFindsAll) {
    SaveMap<int> map;
    for (int i = 0; i < 20000; ++i)
        ASSERT_TRUE(map.try_emplace("entry" + std::to_string(i), i).second);
    int expected = 0;
    for (const auto& [k, v] : map) ASSERT_EQ(v, expected++);
    for (int i = 0; i < 20000; i += 7) EXPECT_EQ(map.at("entry" + std::to_string(i)), i);
    EXPECT_FALSE(map.try_emplace("entry19999", 0).second);
    EXPECT_THROW(map.at("entry20000"), std::out_of_range);
    map.clear();
    EXPECT_FALSE(map.contains("entry1"));
    EXPECT_TRUE(map.try_emplace("entry1", 1).second);
}

}  // namespace
}  // namespace com::Tolvi::Saver

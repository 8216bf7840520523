// The store's key and tag operations.
#include <gtest/gtest.h>

#include "tolvi/saver/DataSave.h"

namespace com::Tolvi::Saver {
namespace {

TEST(DataSaveTest, SameNameInTwoMapsIsDeletedOneMapAtATime) {
    DataSave s;
    // Each kind of value has its own map, so one name can stand in two of them, and HasKey stays
    // true until the last one is gone.
    s.intSave["coins_"] = 5;
    s.floatSave["coins_"] = 2.5f;
    EXPECT_TRUE(s.HasKey("coins_"));
    s.DeleteKey("coins_");  // integers come before floats
    EXPECT_FALSE(s.intSave.contains("coins_"));
    EXPECT_TRUE(s.floatSave.contains("coins_"));
    EXPECT_TRUE(s.HasKey("coins_"));
    s.DeleteKey("coins_");
    EXPECT_FALSE(s.HasKey("coins_"));
    s.DeleteKey("coins_");  // absent: ignored
}

TEST(DataSaveTest, ByteEntriesAreFoundAndDeleted) {
    DataSave s;
    s.byteSave["flags_"] = 5;
    EXPECT_TRUE(s.HasKey("flags_"));
    s.DeleteKey("flags_");
    EXPECT_FALSE(s.HasKey("flags_"));
    s.byteSave["flags_"] = 5;
    s.stringSave["name_"] = "x";
    s.DeleteAllKeys();
    EXPECT_EQ(s.Count(), 0u);
}

TEST(DataSaveTest, TagsMatchAsSubstrings) {
    DataSave s;
    // An empty tag is searched for as a bare underscore, so it matches as soon as some key
    // contains one.
    EXPECT_FALSE(s.HasTag(""));
    s.boolSave["plain"] = true;
    EXPECT_FALSE(s.HasTag(""));  // no "_" anywhere
    s.intSave["a_1"] = 1;
    s.floatSave["b_10"] = 1;
    s.stringSave["c_12"] = "x";
    s.longSave["d_2"] = 1;
    EXPECT_TRUE(s.HasTag(""));
    // Tag 1 is looked for as _1 anywhere in the key, so b_10 and c_12 carry it as well as a_1; d_2
    // does not.
    EXPECT_TRUE(s.HasTag("1"));
    EXPECT_FALSE(s.HasTag("3"));
    // Map order (ints, longs, floats, strings), _1 cut out of each key.
    EXPECT_EQ(s.GetKeysByTag("1"), (std::vector<std::string>{"a", "b0", "c2"}));
    s.intSave["a_x_b_x"] = 1;
    s.floatSave["a_x"] = 1;
    // Both occurrences of _x go, not just the last: a_x_b_x becomes a_b. The int key comes before
    // the float key.
    EXPECT_EQ(s.GetKeysByTag("x"), (std::vector<std::string>{"a_b", "a"}));
}

TEST(DataSaveTest, ResetKeepsEveryEntryWithItsEmptyValue) {
    DataSave s;
    s.boolSave["b_t"] = true;
    s.byteSave["y_t"] = 9;
    s.shortSave["s_t"] = 9;
    s.intSave["i_t"] = 9;
    s.longSave["l_t"] = 9;
    s.floatSave["f_t"] = 9;
    s.stringSave["t_t"] = "text";
    s.vector3Save.insert({"v_t", Vec3(1, 2, 3)});
    // Kept here so that the last check can tell whether the reset emptied this vector or gave the
    // entry another one.
    auto list = std::make_shared<std::vector<std::int32_t>>(std::vector<std::int32_t>{1, 2});
    s.arraySave.insert({"a_t", ArrayWrapper(list)});
    s.dictionarySave.insert(
        {"d_t", DictionaryWrapper(Type::Of<float>(), std::vector<std::string>{"k"},
                                  std::vector<float>{1})});
    s.intSave["i_other"] = 7;

    // Reset leaves the keys and the declared element types in place and empties the values;
    // i_other does not contain _t and keeps its 7.
    s.ResetByTag("t");
    for (const std::string key :
         {"b_t", "y_t", "s_t", "i_t", "l_t", "f_t", "t_t", "v_t", "a_t", "d_t"})
        EXPECT_TRUE(s.HasKey(key)) << key;
    EXPECT_FALSE(s.boolSave["b_t"]);
    EXPECT_EQ(s.byteSave["y_t"], 0);
    EXPECT_EQ(s.intSave["i_t"], 0);
    EXPECT_EQ(s.floatSave["f_t"], 0.0f);
    EXPECT_EQ(s.stringSave["t_t"], "");
    EXPECT_EQ(s.vector3Save.at("v_t"), Vec3());
    EXPECT_EQ(s.arraySave.at("a_t").array->Count(), 0u);
    EXPECT_EQ(s.arraySave.at("a_t").type, Type::Of<std::int32_t>());
    EXPECT_EQ(s.dictionarySave.at("d_t").keys.size(), 0u);
    EXPECT_EQ(s.dictionarySave.at("d_t").dictionaryType, Type::Of<float>());
    EXPECT_EQ(s.intSave["i_other"], 7);
    // The caller's list is theirs; the reset entry no longer shares it.
    EXPECT_EQ(list->size(), 2u);
}

TEST(DataSaveTest, DeleteAllKeysByTagKeepsOrderAndUntaggedEntries) {
    DataSave s;
    for (const char* k : {"a_p1", "b", "c_p1", "d_p2", "e_p1x"}) s.intSave[k] = 1;
    s.stringSave["s_p1"] = "x";
    DataSave before = s;
    // A tag found in no key has to leave the map unchanged.
    s.DeleteAllKeysByTag("nothing");
    EXPECT_EQ(s.intSave, before.intSave);
    s.DeleteAllKeysByTag("p1");
    std::vector<std::string> left;
    for (const auto& e : s.intSave) left.push_back(e.first);
    // e_p1x goes too, since _p1 is matched inside a key and not just at its end.
    EXPECT_EQ(left, (std::vector<std::string>{"b", "d_p2"}));
    EXPECT_TRUE(s.stringSave.empty());
}

}  // namespace
}  // namespace com::Tolvi::Saver

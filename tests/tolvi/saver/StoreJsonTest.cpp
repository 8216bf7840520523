// The store's JSON form: its shape, reals that read back exactly, and refusals that name
// where the JSON does not fit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <nlohmann/json.hpp>
#include <random>

#include "tolvi/saver/StoreJson.h"

namespace com::Tolvi::Saver {
namespace {

using Json = nlohmann::ordered_json;

TEST(StoreJsonTest, EverySectionIsPrintedInStoreOrder) {
    DataSave s;
    // "z_" goes in before "a_" so that a store or a JSON type that sorted its keys would print
    // "a_" first and fail the comparison of the dump.
    s.intSave["z_"] = 1;
    s.intSave["a_"] = 2;
    s.arraySave.insert({"c_", ArrayWrapper(std::make_shared<std::vector<char16_t>>(1, u'\u00E9'))});
    // The decimal travels as a JSON string because its scale is part of the value: as a number,
    // 123.4500 would come back as 123.45 and lose the two trailing zeros.
    s.dictionarySave.insert(
        {"m_", DictionaryWrapper(Type::Of<Decimal>(), std::vector<std::string>{"p"},
                                 std::vector<Decimal>{*Decimal::Parse("123.4500")})});
    const Json j = StoreToJson(s);
    EXPECT_EQ(j.dump(),
              R"({"bool":{},"byte":{},"short":{},"int":{"z_":1,"a_":2},"long":{},"float":{},)"
              R"("string":{},"vector3":{},"array":{"c_":{"type":"System.Char","items":["é"]}},)"
              R"("dictionary":{"m_":{"type":"System.Decimal","items":{"p":"123.4500"}}}})");
    // Comparing the bytes checks order, element types and values at once, with no need for a
    // member-by-member comparison of two stores.
    EXPECT_EQ(StoreFromJson(j).ToBytes(), s.ToBytes());
}

TEST(StoreJsonTest, TextOfALargeSectionReadsBackInItsOrder) {
    // 80,000 entries (once quadratic both ways), in an order no sorting would give.
    DataSave s;
    // 7919 is prime and does not divide 80000, so i * 7919 modulo 80000 takes every value from 0
    // to 79999 once and no key overwrites another. The first keys are k0_, k7919_ and k15838_. The
    // largest product, 79999 * 7919 = 633512081, still fits an int.
    for (int i = 0; i < 80000; ++i)
        s.intSave[std::string("k").append(std::to_string((i * 7919) % 80000)).append("_")] = i;
    const std::string text = StoreToJson(s).dump(2);
    Json parsed;
    std::string error;
    ASSERT_TRUE(ParseStoreJsonText(text, parsed, error)) << error;
    // Equal text after parsing and dumping again shows that the parser kept all the keys in the
    // order read.
    EXPECT_EQ(parsed.dump(2), text);
    EXPECT_EQ(StoreFromJson(parsed).ToBytes(), s.ToBytes());

    // A key given twice keeps its first place and its last value, as before.
    ASSERT_TRUE(ParseStoreJsonText(R"({"int": {"b_": 1, "a_": 2, "b_": 3}})", parsed, error));
    // "b_" stays ahead of "a_" but holds 3, the later of its two values.
    EXPECT_EQ(parsed.dump(), R"({"int":{"b_":3,"a_":2}})");
    // 1e400 is beyond the range of a double, so the refusal comes from parsing the text, before
    // any section or integer rule is applied.
    EXPECT_FALSE(ParseStoreJsonText(R"({"int": {"a_": 1e400}})", parsed, error));
    EXPECT_NE(error.find("number overflow parsing '1e400'"), std::string::npos) << error;
    EXPECT_FALSE(ParseStoreJsonText(R"({"int": )", parsed, error));
    EXPECT_NE(error.find("unexpected end of input"), std::string::npos) << error;
}

TEST(StoreJsonTest, RealsReadBackToTheSameValue) {
    // The fixed seed makes the generator deliver the same numbers on every run.
    std::mt19937 random(7);
    auto floats = std::make_shared<std::vector<float>>();
    auto doubles = std::make_shared<std::vector<double>>();
    for (int i = 0; i < 20000; ++i) {
        // Random bits, not random values, reach subnormals, infinities, NaNs and every size of
        // exponent. About one float in 256 has an exponent of all ones, which makes it infinite or
        // NaN.
        floats->push_back(std::bit_cast<float>(static_cast<std::uint32_t>(random())));
        doubles->push_back(std::bit_cast<double>((std::uint64_t{random()} << 32) | random()));
    }
    DataSave s;
    s.arraySave.insert({"f", ArrayWrapper(floats)});
    s.arraySave.insert({"d", ArrayWrapper(doubles)});
    s.floatSave["tenth"] = 0.1f;
    // Going through text tests the digits that are printed; handing over the Json object directly
    // would skip that step.
    const Json j = Json::parse(StoreToJson(s).dump());
    // Widened to a double, 0.1f is 0.10000000149011612, and that is what a plain double dump would
    // show.
    EXPECT_EQ(j["float"]["tenth"].dump(), "0.1");  // the float's shortest form, not the double's
    const DataSave back = StoreFromJson(j);
    const auto& f2 = *back.arraySave.at("f").ItemsAs<float>();
    const auto& d2 = *back.arraySave.at("d").ItemsAs<double>();
    // These stop the test on a mismatch because the loop below indexes all four vectors with one
    // counter.
    ASSERT_EQ(f2.size(), floats->size());
    ASSERT_EQ(d2.size(), doubles->size());
    for (std::size_t i = 0; i < f2.size(); ++i) {  // every bit, NaN payloads aside
        // NaNs are set apart because they are stored as one word, "NaN", which cannot carry the
        // payload bits. The others are compared as bits, since == would accept 0.0 in place of
        // -0.0.
        if (std::isnan((*floats)[i]))
            EXPECT_TRUE(std::isnan(f2[i])) << i;
        else
            EXPECT_EQ(std::bit_cast<std::uint32_t>(f2[i]),
                      std::bit_cast<std::uint32_t>((*floats)[i]))
                << i;
        if (std::isnan((*doubles)[i]))
            EXPECT_TRUE(std::isnan(d2[i])) << i;
        else
            EXPECT_EQ(std::bit_cast<std::uint64_t>(d2[i]),
                      std::bit_cast<std::uint64_t>((*doubles)[i]))
                << i;
    }
}

TEST(StoreJsonTest, JsonThatDoesNotFitNamesItsPlace) {
    // Places are JSON pointers, so the slash in the key "a/b" is written ~1. Several numbers sit
    // just past a limit: 2147483648 is one more than the largest int, 9223372036854775808 one more
    // than the largest long, and 1e39 fits a double but not a float. The emoji is one code point
    // but two UTF-16 units, so it cannot fill a single char16_t.
    const std::pair<const char*, const char*> cases[] = {
        {R"([])", "at /: expected an object of sections"},
        {R"({"ints": {}})", "at /ints: unknown section"},
        {R"({"int": []})", "at /int: expected an object"},
        {R"({"int": {"a/b": 2147483648}})",
         "at /int/a~1b: expected an integer from -2147483648 to 2147483647"},
        {R"({"byte": {"b": -1}})", "at /byte/b: expected an integer from 0 to 255"},
        {R"({"long": {"l": 9223372036854775808}})", "at /long/l: expected an integer"},
        {R"({"int": {"i": 1.5}})", "at /int/i: expected an integer"},
        {R"({"float": {"f": 1e39}})", "at /float/f: the number is out of range for a 32-bit float"},
        {R"({"float": {"f": "1"}})", "at /float/f: expected a number"},
        {R"({"bool": {"b": 1}})", "at /bool/b: expected true or false"},
        {R"({"vector3": {"v": [1, 2]}})", "at /vector3/v: expected [x, y, z]"},
        {R"({"array": {"l": {"type": "System.Int16", "items": [1, 40000]}}})",
         "at /array/l/items/1: expected an integer"},
        {R"({"array": {"l": {"type": "System.Char", "items": ["ab"]}}})",
         "at /array/l/items/0: expected exactly one character"},
        {R"({"array": {"l": {"type": "System.Char", "items": ["😀"]}}})",
         "at /array/l/items/0: expected one character"},
        {R"({"array": {"l": {"type": "System.Decimal", "items": ["1e5"]}}})",
         "at /array/l/items/0: expected a decimal"},
        {R"({"array": {"l": {"items": []}}})", "at /array/l: \"type\" is missing"},
        {R"({"array": {"l": {"type": "System.Int32", "items": {}}}})",
         "at /array/l/items: expected an array"},
        {R"({"array": {"l": {"type": "", "items": []}}})",
         "at /array/l/type: the type name is empty"},
        {R"({"dictionary": {"d": {"type": "System.Int32", "items": [], "x": 1}}})",
         "at /dictionary/d/x: unknown member"},
        {R"({"dictionary": {"d": {"type": "System.Boolean", "items": {"k": "true"}}}})",
         "at /dictionary/d/items/k: expected true or false"},
    };
    for (auto [json, message] : cases) {
        try {
            // Each text has to be valid JSON: a parse error is not a SaveError and would escape
            // the catch below.
            StoreFromJson(Json::parse(json));
            ADD_FAILURE() << json << ": accepted";
        } catch (const SaveError& e) {
            // A substring is enough, so a row may give just the start of a longer message.
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos)
                << json << ": " << e.what();
        }
    }
}

TEST(StoreJsonTest, NonFiniteRealsAndOtherTypesHaveAForm) {
    // JSON has no literals for NaN and the infinities, so they are given as strings, both as plain
    // values and inside a typed dictionary.
    const Json j = Json::parse(R"({"float": {"n": "NaN", "i": "-Infinity"},
        "array": {"o": {"type": "Game.Thing", "items": [{}, {}]}},
        "dictionary": {"d": {"type": "System.Double", "items": {"x": "Infinity"}}}})");
    const DataSave s = StoreFromJson(j);
    EXPECT_TRUE(std::isnan(s.floatSave.at("n")));
    EXPECT_EQ(s.floatSave.at("i"), -INFINITY);
    EXPECT_EQ(s.arraySave.at("o").array->Count(), 2u);  // written as count and tag only
    EXPECT_EQ(s.arraySave.at("o").type.FullName(), "Game.Thing");
    EXPECT_EQ(StoreToJson(s)["dictionary"]["d"]["items"]["x"], "Infinity");
    EXPECT_EQ(StoreToJson(s)["float"]["n"], "NaN");
}

}  // namespace
}  // namespace com::Tolvi::Saver

// The plain file layout byte for byte, its round trips and the strict reader's refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "tolvi/saver/DataSave.h"

namespace com::Tolvi::Saver {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds expected layouts with the encodings written out by hand.
struct Layout {
    // The bytes appended so far. The methods return the same object by reference, so a chain on a
    // temporary ends in an lvalue: a caller that wants the bytes past the full expression must
    // copy b, as the Bytes variables below do.
    Bytes b;
    Layout& Raw(std::initializer_list<int> v) {
        for (int x : v) b.push_back(static_cast<std::uint8_t>(x));
        return *this;
    }
    Layout& Int(std::int32_t v) {
        // Low byte first. The cast to unsigned makes the shift work on the bit pattern, so -1
        // gives FF FF FF FF.
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        return *this;
    }
    // Appends the low `bytes` bytes of v, lowest first. At most 8 may be asked for, since a shift
    // by 64 or more is undefined.
    Layout& Word(std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    // The single length byte is right for sizes up to 127; from 128 on the format needs a longer
    // prefix, which this helper does not build.
    Layout& Text(const std::string& s) {  // short texts: one length byte
        b.push_back(static_cast<std::uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // An empty section is its four-byte count of zero. The boolean section is the exception: even
    // when empty it is followed by a flag byte, so callers add Raw({0}) for it.
    Layout& Counts(int n) {  // n empty sections
        for (int i = 0; i < n; ++i) Int(0);
        return *this;
    }
};

// prefix + number; built by appending, which GCC 12 at -O3 does not misjudge as overlapping.
std::string Numbered(const char* prefix, int i) {
    std::string k = prefix;
    k += std::to_string(i);
    return k;
}

// Skips the sections before the one under test. Empty ones take 5 bytes for the booleans (count
// and flag byte) and 4 for each of the others, hence offsets written as 5 + 8 or 5 + 28. `from`
// must not exceed the size.
Bytes Tail(const Bytes& all, std::size_t from) {
    return Bytes(all.begin() + static_cast<long>(from), all.end());
}

TEST(FormatTest, EmptyStoreIs41ZeroBytes) {
    // Ten sections with a four-byte count each, plus the one flag byte that the boolean section
    // has even without keys: 10 * 4 + 1 = 41.
    EXPECT_EQ(DataSave().ToBytes(), Bytes(41, 0));
}

TEST(FormatTest, BooleansArePackedAfterTheirKeys) {
    DataSave s;
    s.boolSave["a"] = true;
    s.boolSave["b"] = false;
    s.boolSave["c"] = true;
    // The keys come first and then the values as bits, the first key in bit 0: true, false, true
    // is binary 101, or 0x05. The nine counts are those of the other sections.
    EXPECT_EQ(s.ToBytes(), Layout().Int(3).Text("a").Text("b").Text("c").Raw({0x05}).Counts(9).b);
}

TEST(FormatTest, FlagWordsGrowWithTheNumberOfBooleans) {
    // Pairs of a number of booleans and the flag bytes expected for it. Up to 64 values share one
    // word of 1, 2, 4 or 8 bytes, the smallest that fits; beyond that whole 8-byte words are used,
    // so 65 takes 16 bytes and 129 takes 24.
    const std::pair<int, int> cases[] = {{0, 1},  {1, 1},  {8, 1},  {9, 2},   {16, 2},   {17, 4},
                                         {32, 4}, {33, 8}, {64, 8}, {65, 16}, {128, 16}, {129, 24}};
    for (auto [n, flagBytes] : cases) {
        DataSave all, some;
        Layout keys;
        keys.Int(n);
        for (int i = 0; i < n; ++i) {
            const std::string k = Numbered("k", i);
            all.boolSave[k] = true;
            // One in three is true, so neighbouring bits differ and a value read from the wrong
            // bit shows up, which the all-true store could not reveal.
            some.boolSave[k] = i % 3 == 0;
            keys.Text(k);
        }
        const Bytes bytes = all.ToBytes();
        // The 36 bytes are the counts of the nine empty sections after the booleans. The slice
        // below relies on this size, so a wrong one ends the test here.
        ASSERT_EQ(bytes.size(), keys.b.size() + flagBytes + 36) << n;
        // All true: every word full except the last, which holds the rest from bit 0 up.
        auto ones = [](int bits) { return bits == 64 ? ~0ull : (1ull << bits) - 1; };
        // With n = 17 this is 0x1FFFF in four bytes. With n = 65 the loop writes two words, one of
        // all ones and one holding 1. The lambda treats 64 apart because shifting a 64-bit value
        // by 64 is undefined.
        Layout flags;
        if (n <= 64) flags.Word(ones(n), flagBytes);
        for (int b = 0; n > 64 && b * 64 < n; ++b) flags.Word(ones(std::min(64, n - 64 * b)), 8);
        EXPECT_EQ(Bytes(bytes.begin() + static_cast<long>(keys.b.size()), bytes.end() - 36),
                  flags.b)
            << n;
        // Each value comes back from its own bit.
        const DataSave back = DataSave::FromBytes(some.ToBytes());
        EXPECT_EQ(back.boolSave, some.boolSave) << n;
    }
}

TEST(FormatTest, UpperHalfOfOneWordReadsBackBitByBit) {
    DataSave s;
    // The change from false to true falls at bit 31, the top bit of a 32-bit integer, so a reader
    // that shifts or sign-extends in 32 bits gets the upper values wrong.
    for (int i = 0; i < 64; ++i) s.boolSave[Numbered("b", i)] = i >= 31;
    const DataSave back = DataSave::FromBytes(s.ToBytes());
    int index = 0;
    // The running index matches the number in the key only if the store iterates in the order of
    // insertion: sorted by text, "b10" would come before "b2".
    for (const auto& [k, v] : back.boolSave) EXPECT_EQ(v, index++ >= 31) << k;
    EXPECT_EQ(index, 64);
}

TEST(FormatTest, TextIsLengthPrefixedUtf8) {
    DataSave s;
    s.intSave["\xC3\xA9"] = 1;  // é
    // The prefix counts bytes and not characters: one accented letter gives a length of 2. The
    // tail starts at the int section, after the booleans (5 bytes) and two empty counts (8 bytes).
    EXPECT_EQ(Tail(s.ToBytes(), 5 + 8), Layout().Int(1).Raw({0x02, 0xC3, 0xA9}).Int(1).Counts(6).b);

    // Lengths of 128 and more take further prefix bytes, lowest group first.
    for (std::size_t n : {127u, 128u, 300u, 20000u}) {
        Bytes out;
        // The writer is a temporary, so it is gone by the end of the statement and the buffer has
        // its final size before it is examined.
        ByteWriter(out).WriteString(std::string(n, 'x'));
        Bytes prefix;
        // Seven bits go into each byte, and the top bit says that another follows. 127 fits in 7F;
        // 300 becomes AC 02, since its low seven bits are 44 and the rest is 2; 20000 takes three
        // bytes, A0 9C 01.
        for (std::size_t v = n;; v >>= 7) {
            prefix.push_back(static_cast<std::uint8_t>((v & 0x7F) | (v >= 0x80 ? 0x80 : 0)));
            if (v < 0x80) break;
        }
        EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(prefix.size())), prefix) << n;
        ByteReader r(out);
        EXPECT_EQ(r.ReadString().size(), n);
    }
}

// Keys of every length around the reader's short-text path, with a two-byte character or a
// stray byte at either end or in the middle: the valid ones read back whole, the others fail
// at their prefix, and what follows them is never taken for a key.
TEST(FormatTest, ReaderChecksTextsOfEveryLengthAndPlace) {
    // Starting at 2 leaves room for the two-byte character and keeps n / 2 - 1 and n - 2 from
    // wrapping below zero. At 40 the length still fits the one-byte prefix that Layout::Text
    // writes.
    for (std::size_t n = 2; n <= 40; ++n) {
        for (std::size_t at : {std::size_t{0}, n / 2 - 1, n - 2}) {
            std::string good(n, 'k');
            good.replace(at, 2, "\xC3\xA9");
            std::string bad(n, 'k');
            // The byte FF occurs nowhere in valid UTF-8, so the key is bad whatever stands around
            // it.
            bad[at + 1] = '\xFF';
            const auto layout = [](const std::string& key) {
                // One int entry, with non-ASCII bytes right after the key to catch a check
                // that reads past it.
                return Layout()
                    .Int(0)
                    .Raw({0})
                    .Counts(2)
                    .Int(1)
                    .Text(key)
                    .Raw({0x80, 0x80, 0x80, 0x80})
                    .Counts(6)
                    .b;
            };
            const DataSave read = DataSave::FromBytes(layout(good));
            // The four 0x80 bytes are the entry's value. As text they would be stray continuation
            // bytes, so a check running past the key would refuse a good one, and a wrong key
            // length would shift the value.
            EXPECT_EQ(read.intSave.at(good), static_cast<std::int32_t>(0x80808080u))
                << n << " " << at;
            try {
                (void)DataSave::FromBytes(layout(bad));
                ADD_FAILURE() << "accepted " << n << " " << at;
            } catch (const LayoutError& e) {
                // The key's length prefix stands at 17: 5 bytes of booleans, two empty counts of 4
                // and the int section's own count of 4. The error names the start of the text, not
                // the position of the bad byte in it.
                EXPECT_EQ(e.offset(), 17u) << n << " " << at;
                EXPECT_NE(std::string(e.what()).find("not valid UTF-8"), std::string::npos);
            }
        }
    }
}

// The writer grows its buffer ahead of what it writes: once it goes, the buffer holds what
// was there before and exactly what was written, also when a write failed part-way, and
// texts of every length around the short-text path keep their bytes.
TEST(FormatTest, WriterLeavesExactlyWhatItWrote) {
    // The byte already there must survive, which shows that the writer appends to the buffer it is
    // given.
    Bytes out = {0xAA};
    try {
        ByteWriter w(out);
        w.WriteInt32(7);
        w.WriteString("\xFF");
        ADD_FAILURE() << "a bad text was written";
    } catch (const SaveError&) {
    }
    // Unwinding has destroyed the writer before the handler runs, so the buffer is final here.
    // Nothing of the refused text remains, not even its length prefix, while the integer written
    // before it does.
    EXPECT_EQ(out, (Bytes{0xAA, 7, 0, 0, 0}));

    for (std::size_t n = 0; n <= 40; ++n) {
        std::string text;
        for (std::size_t i = 0; i < n; ++i) text += static_cast<char>('a' + i % 26);
        Bytes written;
        {
            // The inner scope ends the writer's life before `written` is compared, because the
            // buffer may be longer than its contents until then.
            ByteWriter w(written);
            for (int k = 0; k < 3; ++k) {
                w.WriteString(text);
                w.WriteByte(0x5C);
            }
            // Each round writes a one-byte prefix, n bytes of text and the marker byte, so n + 2
            // in all. The marker right after the text would be displaced or overwritten if a copy
            // of the text ran too long.
            EXPECT_EQ(w.Position(), 3 * (n + 2)) << n;
        }
        Bytes expected;
        for (int k = 0; k < 3; ++k) {
            expected.push_back(static_cast<std::uint8_t>(n));
            expected.insert(expected.end(), text.begin(), text.end());
            expected.push_back(0x5C);
        }
        EXPECT_EQ(written, expected) << n;
    }
}

TEST(FormatTest, VectorsAndListsHaveTheirFixedLayout) {
    DataSave v;
    v.vector3Save.insert({"p", Vec3(1, 2, 3)});
    // A vector is its three floats in a row without a count or tag; 1.0f is 0x3F800000, stored as
    // 00 00 80 3F. The 24 skipped bytes are six empty counts.
    EXPECT_EQ(Tail(v.ToBytes(), 5 + 24),
              Layout()
                  .Int(1)
                  .Text("p")
                  .Raw({0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40})
                  .Counts(2)
                  .b);

    DataSave l;
    l.arraySave.insert({"k", ArrayWrapper(std::make_shared<std::vector<std::int32_t>>(
                                 std::vector<std::int32_t>{1, 2, 3}))});
    // A list entry is its key, the element count, the type's name and then the elements. The last
    // zero is the count of the empty dictionary section.
    EXPECT_EQ(Tail(l.ToBytes(), 5 + 28),
              Layout().Int(1).Text("k").Int(3).Text("System.Int32").Int(1).Int(2).Int(3).Int(0).b);
}

// A type the format has no encoding for, used to see what the writer and reader make of unknown
// elements.
struct Opaque {
    int n;
};

TEST(FormatTest, TypesWithoutEncodingWriteTheirTagAloneAndAreDroppedOnReading) {
    DataSave s;
    // Two elements, so the expected bytes can show that the count is still written as 2 although
    // no element follows the tag.
    s.arraySave.insert({"odd", ArrayWrapper(std::make_shared<std::vector<Opaque>>(2))});
    s.arraySave.insert({"ints", ArrayWrapper(std::make_shared<std::vector<std::int32_t>>(1, 7))});
    s.dictionarySave.insert(
        {"oddd", DictionaryWrapper(Type::FromName("Game.Thing"), std::vector<std::string>{"a"},
                                   std::vector<Value>{Value(std::in_place_index<10>, Opaque{1})})});
    s.dictionarySave.insert(
        {"names", DictionaryWrapper(Type::Of<std::string>(), std::vector<std::string>{"a"},
                                    std::vector<std::string>{"x"})});
    const std::string odd = Type::Of<Opaque>().FullName();
    // The namespaces are joined with dots in place of the C++ double colons. The literal fixes the
    // name; the layout below then uses the variable.
    EXPECT_EQ(odd, "com.Tolvi.Saver.(anonymous namespace).Opaque");
    // Each unknown entry comes before a known one. As it has no elements, or for the dictionary no
    // keys either, the next entry starts right after its tag, and a reader that tried to step over
    // elements would lose its place.
    EXPECT_EQ(Tail(s.ToBytes(), 5 + 28), Layout()
                                             .Int(2)
                                             .Text("odd")
                                             .Int(2)
                                             .Text(odd)
                                             .Text("ints")
                                             .Int(1)
                                             .Text("System.Int32")
                                             .Int(7)
                                             .Int(2)
                                             .Text("oddd")
                                             .Int(1)
                                             .Text("Game.Thing")
                                             .Text("names")
                                             .Int(1)
                                             .Text("System.String")
                                             .Text("a")
                                             .Text("x")
                                             .b);
    const DataSave back = DataSave::FromBytes(s.ToBytes());
    EXPECT_FALSE(back.arraySave.contains("odd"));
    EXPECT_FALSE(back.dictionarySave.contains("oddd"));
    EXPECT_EQ(*back.arraySave.at("ints").ItemsAs<std::int32_t>(), std::vector<std::int32_t>{7});
    EXPECT_EQ(std::get<std::string>(back.dictionarySave.at("names").values.at(0)), "x");
}

// Callers name T explicitly, because it cannot be deduced from a braced list, least of all from an
// empty one.
template <class T>
void AddList(DataSave& s, const std::string& key, std::vector<T> items) {
    s.arraySave.insert({key, ArrayWrapper(std::make_shared<std::vector<T>>(std::move(items)))});
}
template <class T>
void AddDictionary(DataSave& s, const std::string& key, std::vector<std::string> keys,
                   std::vector<T> values) {
    // The declared type is taken from T and so agrees with the values. Tests that need a mismatch
    // build the wrapper themselves or change dictionaryType afterwards.
    s.dictionarySave.insert({key, DictionaryWrapper(Type::Of<T>(), keys, values)});
}

// A store with entries in all ten sections and lists and dictionaries of ten element kinds, at
// edge values where these are likely to go wrong. The round trip and the failed read both use it.
// "dt" goes in last, so its final text ends the file.
DataSave EveryKind() {
    DataSave s;
    s.boolSave["on"] = true;
    s.byteSave["b"] = 255;
    s.shortSave["s"] = -32768;
    s.intSave["i"] = std::numeric_limits<std::int32_t>::min();
    s.longSave["l"] = std::numeric_limits<std::int64_t>::max();
    s.floatSave["f"] = -0.0f;
    s.floatSave["nan"] = std::numeric_limits<float>::quiet_NaN();
    s.floatSave["tiny"] = std::numeric_limits<float>::denorm_min();
    s.stringSave["t"] = "a\xF0\x9F\x98\x80 \xE2\x82\xAC";  // emoji and euro sign
    s.stringSave["empty"] = "";
    s.vector3Save.insert({"v", Vec3(-1.5f, 0, std::numeric_limits<float>::infinity())});
    AddList<bool>(s, "lb", {true, false, true});
    AddList<char16_t>(s, "lc", {u'A', u'\u00E9', u'\u20AC', u'\uFFFF'});
    AddList<std::uint8_t>(s, "ly", {0, 255});
    AddList<std::int16_t>(s, "ls", {-1, 2});
    AddList<std::int32_t>(s, "li", {});
    AddList<std::int64_t>(s, "ll", {std::numeric_limits<std::int64_t>::min()});
    AddList<float>(s, "lf", {0.1f});
    AddList<double>(s, "ld", {0.1, -1e308});
    // Trailing zeros belong to a decimal's scale, so "123.4500" must not come back as "123.45".
    // The second value is the largest magnitude, with all 96 bits of the number set.
    AddList<Decimal>(
        s, "lm", {*Decimal::Parse("123.4500"), *Decimal::Parse("-79228162514264337593543950335")});
    AddList<std::string>(s, "lt", {"", "x"});
    AddDictionary<bool>(s, "db", {"a"}, {true});
    AddDictionary<char16_t>(s, "dc", {"a"}, {u'z'});
    AddDictionary<std::uint8_t>(s, "dy", {"a", "b"}, {1, 2});
    AddDictionary<std::int16_t>(s, "ds", {"a"}, {-7});
    AddDictionary<std::int32_t>(s, "di", {}, {});
    AddDictionary<std::int64_t>(s, "dl", {"a"}, {1ll << 40});
    AddDictionary<float>(s, "df", {"a"}, {2.5f});
    AddDictionary<double>(s, "dd", {"a"}, {-2.5});
    AddDictionary<Decimal>(s, "dm", {"a"}, {*Decimal::Parse("0.0000000000000000000000000001")});
    AddDictionary<std::string>(s, "dt", {"a", "b"}, {"x", "y"});
    return s;
}

TEST(FormatTest, EveryKindSurvivesAWriteAndARead) {
    const DataSave s = EveryKind();
    const Bytes bytes = s.ToBytes();
    const DataSave back = DataSave::FromBytes(bytes);
    // Comparing bytes covers the NaN entry, which would never equal itself by value.
    EXPECT_EQ(back.ToBytes(), bytes);
    EXPECT_EQ(back.Count(), s.Count());
    EXPECT_EQ(back.intSave.at("i"), std::numeric_limits<std::int32_t>::min());
    // Negative zero equals positive zero, so its sign has to be asked for directly.
    EXPECT_TRUE(std::signbit(back.floatSave.at("f")));
    EXPECT_TRUE(std::isnan(back.floatSave.at("nan")));
    EXPECT_EQ(back.stringSave.at("t"), s.stringSave.at("t"));
    EXPECT_EQ(*back.arraySave.at("lc").ItemsAs<char16_t>(),
              (std::vector<char16_t>{u'A', u'\u00E9', u'\u20AC', u'\uFFFF'}));
    EXPECT_EQ(back.arraySave.at("lm").ItemsAs<Decimal>()->at(0).ToString(), "123.4500");
    // An empty list has no elements to tell its kind, so the type must come from the tag in the
    // file.
    EXPECT_EQ(back.arraySave.at("li").type, Type::Of<std::int32_t>());
    EXPECT_EQ(std::get<std::int64_t>(back.dictionarySave.at("dl").values.at(0)), 1ll << 40);
    EXPECT_EQ(back.dictionarySave.at("dt").keys, (std::vector<std::string>{"a", "b"}));
}

// One list per element kind, its elements' bytes written out by hand: each encoding's
// width, byte order and UTF-8 boundaries, which a write-and-read round trip cannot show.
TEST(FormatTest, EveryElementKindHasItsExactBytes) {
    struct Case {
        const char* tag;
        DataSave store;
        std::int32_t count;
        Bytes elements;
    };
    auto make = [](const char* tag, auto items, Bytes elements) {
        // The count is taken here because the next statement moves the items into the store.
        Case c{tag, DataSave(), static_cast<std::int32_t>(items.size()), std::move(elements)};
        AddList(c.store, "k", std::move(items));
        return c;
    };
    // The characters sit on both sides of each change in UTF-8 length: 7F takes one byte, 80 and
    // 7FF take two, 800 and FFFF three. For the decimal, 1234500 is 0x12D644, stored as 44 D6 12
    // 00; its flags word 0x80040000 holds the sign in the top bit and the scale 4 in the third
    // byte. Int32 lists have their bytes checked in the test of vectors and lists.
    const Case cases[] = {
        make("System.Boolean", std::vector<bool>{true, false}, {0x01, 0x00}),
        make("System.Char", std::vector<char16_t>{0x7F, 0x80, 0x7FF, 0x800, 0xFFFF},
             {0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF}),
        make("System.Byte", std::vector<std::uint8_t>{0xAB}, {0xAB}),
        make("System.Int16", std::vector<std::int16_t>{-2}, {0xFE, 0xFF}),
        make("System.Int64", std::vector<std::int64_t>{-2},
             {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
        make("System.Single", std::vector<float>{-2.5f}, {0x00, 0x00, 0x20, 0xC0}),
        make("System.Double", std::vector<double>{1.0},
             {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}),
        // 1234500 at scale 4, negative: low, middle and high words, then the flags word.
        make("System.Decimal", std::vector<Decimal>{*Decimal::Parse("-123.4500")},
             {0x44, 0xD6, 0x12, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x04, 0x80}),
        make("System.String", std::vector<std::string>{"", "\xC3\xA9"}, {0x00, 0x02, 0xC3, 0xA9}),
    };
    for (const Case& c : cases) {
        Layout expected;
        expected.Int(1).Text("k").Int(c.count).Text(c.tag);
        expected.b.insert(expected.b.end(), c.elements.begin(), c.elements.end());
        const Bytes bytes = c.store.ToBytes();
        EXPECT_EQ(Tail(bytes, 5 + 28), expected.Int(0).b) << c.tag;
        EXPECT_EQ(DataSave::FromBytes(bytes).ToBytes(), bytes) << c.tag;
    }
}

TEST(FormatTest, AnyNonZeroBooleanByteReadsAsTrue) {
    // Written by hand, since the writer stores true as 01 and could not produce the bytes 02, FF
    // and 80. The seven zero counts lead up to the list section.
    const Bytes list = Layout()
                           .Int(0)
                           .Raw({0})
                           .Counts(7)
                           .Int(1)
                           .Text("l")
                           .Int(3)
                           .Text("System.Boolean")
                           .Raw({0x02, 0xFF, 0x00})
                           .Int(1)
                           .Text("d")
                           .Int(1)
                           .Text("System.Boolean")
                           .Text("a")
                           .Raw({0x80})
                           .b;
    const DataSave s = DataSave::FromBytes(list);
    EXPECT_EQ(*s.arraySave.at("l").ItemsAs<bool>(), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(std::get<bool>(s.dictionarySave.at("d").values.at(0)), true);
}

TEST(FormatTest, ResetEntriesAreWrittenAsTheEmptyValueOfTheirKind) {
    DataSave reset;
    reset.stringSave["t_x"] = "text";
    reset.vector3Save.insert({"v_x", Vec3(1, 2, 3)});
    AddList<std::int32_t>(reset, "l_x", {1, 2});
    AddDictionary<float>(reset, "d_x", {"a"}, {1});
    // The tag is the part after the underscore, so all four entries match. Their keys stay in the
    // store with empty values, which is what the second store spells out.
    reset.ResetByTag("x");

    DataSave empty;
    empty.stringSave["t_x"] = "";
    empty.vector3Save.insert({"v_x", Vec3()});
    AddList<std::int32_t>(empty, "l_x", {});
    AddDictionary<float>(empty, "d_x", {}, {});
    EXPECT_EQ(reset.ToBytes(), empty.ToBytes());
    EXPECT_EQ(DataSave::FromBytes(reset.ToBytes()).arraySave.at("l_x").type,
              Type::Of<std::int32_t>());
}

TEST(FormatTest, DictionaryValuesAreConvertedToTheDeclaredKindOnWriting) {
    DataSave s;
    // The wrapper declares Int32 but is given doubles. Conversion cuts towards zero: 3.9 gives 3
    // and -3.9 gives -3, where rounding would give 4 and -4.
    s.dictionarySave.insert(
        {"d", DictionaryWrapper(Type::Of<std::int32_t>(), std::vector<std::string>{"a", "b"},
                                std::vector<double>{3.9, -3.9})});
    const DataSave back = DataSave::FromBytes(s.ToBytes());
    EXPECT_EQ(std::get<std::int32_t>(back.dictionarySave.at("d").values[0]), 3);
    EXPECT_EQ(std::get<std::int32_t>(back.dictionarySave.at("d").values[1]), -3);
}

TEST(FormatTest, WhatTheLayoutCannotCarryFailsTheWrite) {
    std::vector<std::pair<const char*, DataSave>> cases;
    {
        DataSave s;
        // D800 is half of a surrogate pair, which has no UTF-8 form by itself.
        AddList<char16_t>(s, "c", {u'a', static_cast<char16_t>(0xD800)});
        cases.emplace_back("lone surrogate", std::move(s));
    }
    {
        DataSave s;
        s.intSave["\xFF"] = 1;
        cases.emplace_back("key not UTF-8", std::move(s));
    }
    {
        DataSave s;
        // C0 80 spells the character zero in two bytes where one is enough, and UTF-8 allows just
        // the shortest form.
        s.stringSave["t"] = "\xC0\x80";
        cases.emplace_back("overlong text", std::move(s));
    }
    {
        DataSave s;
        // The list is empty, so the mismatch between declared and held kind must be found without
        // looking at an element.
        s.arraySave.insert({"l", ArrayWrapper(Type::Of<float>(), EmptyListOf(Kind::Int32))});
        cases.emplace_back("elements not of the declared kind", std::move(s));
    }
    {
        DataSave s;
        // Though "12" looks like a number, text is not parsed into the declared kind; conversion
        // between numbers, as from double to Int32 above, is accepted.
        AddDictionary<std::string>(s, "d", {"a"}, {"12"});
        s.dictionarySave.at("d").dictionaryType = Type::Of<std::int32_t>();
        cases.emplace_back("text to a number", std::move(s));
    }
    {
        DataSave s;
        // Two keys but a single value.
        s.dictionarySave.insert(
            {"d", DictionaryWrapper(Type::Of<bool>(), std::vector<std::string>{"a", "b"},
                                    std::vector<Value>{Value(true)})});
        cases.emplace_back("keys and values do not pair up", std::move(s));
    }
    for (auto& [name, s] : cases) EXPECT_THROW(s.ToBytes(), SaveError) << name;
}

TEST(FormatTest, GetBoolBlockCopiesOneBlockAndPadsWithFalse) {
    // Block 1 covers the indices 64 to 127, of which 70 values fill the first six. The other 58
    // places must be false.
    std::vector<bool> values(70, true);
    const std::vector<bool> block = DataSave::GetBoolBlock(1, values);
    ASSERT_EQ(block.size(), 64u);
    for (std::size_t i = 0; i < 64; ++i) EXPECT_EQ(block[i], i < 6) << i;
}

// ---------------------------------------------------------------- the strict reader

struct BadCase {
    const char* name;
    Bytes bytes;
    const char* section;
    // Where the faulty item starts, counted from the first byte of the file: a count, a length
    // prefix or an element, and not the point where the reader gave up.
    std::size_t offset;
    // A part of the message, so its wording around this may change.
    const char* problem;
};

// Overwrites bytes in a copy, leaving the caller's array alone. The replaced range must lie inside
// b, as nothing here checks it.
Bytes Replace(Bytes b, std::size_t at, std::initializer_list<int> v) {
    for (int x : v) b[at++] = static_cast<std::uint8_t>(x);
    return b;
}

TEST(FormatTest, StrictReaderNamesSectionAndOffsetOfEveryFault) {
    const Bytes empty(41, 0);
    // The first key's prefix is at 17 and its entry takes 6 bytes (prefix, letter, four-byte
    // value), so the repeated key starts at 23.
    const Bytes ints =
        Layout().Int(0).Raw({0}).Counts(2).Int(2).Text("a").Int(1).Text("a").Int(2).Counts(6).b;
    // The list's count stands at 39 and its elements start at 44 plus the tag's length, so at 55
    // for System.Char. In the case "list ends early", 8 of 12 element bytes are given: the third
    // element swallows the closing zero count, and the error comes at 68, in the dictionary
    // section.
    auto list = [](const char* tag, std::int32_t count, std::initializer_list<int> items) {
        Layout l;
        l.Int(0).Raw({0}).Counts(7).Int(1).Text("k").Int(count).Text(tag).Raw(items).Int(0);
        return l.b;
    };
    // Past a few pairs a dictionary's keys are checked through a set: a duplicate among many.
    Layout many;
    many.Int(0).Raw({0}).Counts(8).Int(1).Text("d").Int(20).Text("System.Byte");
    for (int i = 0; i < 19; ++i) many.Text(Numbered("k", i)).Raw({i});
    // Noted before the repeated key is appended, so it points at that key's length prefix.
    const std::size_t manyAt = many.b.size();
    many.Text("k5").Raw({0});
    // Two keys repeated far apart in a long section: the first repeat in file order is named
    // ("y" at entry 300), though "x" repeats too (at entry 500).
    Layout far;
    far.Int(0).Raw({0}).Counts(2).Int(600);
    std::size_t farAt = 0;
    for (int i = 0; i < 600; ++i) {
        if (i == 300) farAt = far.b.size();
        // The numbered keys start with "k" and so cannot collide with "x" or "y". A check that
        // went through sorted keys would meet the pair of "x" first and name the wrong one.
        far.Text(i == 100 || i == 500 ? "x" : i == 200 || i == 300 ? "y" : Numbered("k", i)).Int(i);
    }
    far.Counts(6);
    // A repeated key, then the section cut short: the repeat is what is named.
    Layout cut;
    // The 15 bytes after the count are just what three entries with empty keys would need, so the
    // count cannot be refused for its size. The missing part of the last value is then met after
    // the repeat at 23.
    cut.Int(0).Raw({0}).Counts(2).Int(3).Text("a").Int(1).Text("a").Int(2).Text("b").Raw({1});
    // Boolean keys are judged before their flag word is read.
    Layout flags;
    // The keys start at 4, 6 and 8, and the bytes end where the flags should begin. Reading the
    // flags first would report the end of the file instead of the repeated "p".
    flags.Int(3).Text("p").Text("q").Text("p");
    const BadCase cases[] = {
        {"nothing at all", {}, "boolSave", 0, "ends inside a 32-bit integer"},
        {"keys repeated far apart", far.b, "intSave", farAt, "\"y\" appears twice"},
        {"key twice, then the section ends", cut.b, "intSave", 23, "\"a\" appears twice"},
        {"boolean key twice, no flags", flags.b, "boolSave", 8, "\"p\" appears twice"},
        {"ends before the last count", Bytes(40, 0), "dictionarySave", 37, "ends inside"},
        {"negative count", Replace(empty, 13, {0xFF, 0xFF, 0xFF, 0xFF}), "intSave", 13,
         "negative count -1"},
        {"count the bytes cannot hold", Replace(empty, 0, {0x00, 0x01}), "boolSave", 0,
         "count 256 needs"},
        {"prefix longer than 5 bytes",
         Layout().Int(1).Raw({0x80, 0x80, 0x80, 0x80, 0x80, 0x01}).Counts(10).b, "boolSave", 4,
         "longer than 5 bytes"},
        {"length past the signed range",
         Layout().Int(1).Raw({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}).Counts(10).b, "boolSave", 4,
         "signed 32-bit range"},
        {"length prefix past the end", Layout().Int(1).Raw({0x80}).b, "boolSave", 4,
         "ends inside a length prefix"},
        {"text past the end", Layout().Int(1).Raw({0x7F, 'a'}).Counts(9).b, "boolSave", 4,
         "runs past the end"},
        {"text not UTF-8", Layout().Int(0).Raw({0}).Int(1).Raw({1, 0xFF, 7}).Counts(8).b,
         "byteSave", 9, "not valid UTF-8"},
        {"overlong UTF-8", Layout().Int(0).Raw({0}).Int(1).Raw({2, 0xC0, 0x80, 7}).Counts(8).b,
         "byteSave", 9, "not valid UTF-8"},
        {"surrogate in UTF-8",
         Layout().Int(0).Raw({0}).Int(1).Raw({3, 0xED, 0xA0, 0x80, 7}).Counts(8).b, "byteSave", 9,
         "not valid UTF-8"},
        {"key twice", ints, "intSave", 23, "\"a\" appears twice"},
        {"key twice, once dropped",
         Layout()
             .Int(0)
             .Raw({0})
             .Counts(7)
             .Int(2)
             .Text("k")
             .Int(0)
             .Text("Odd")
             .Text("k")
             .Int(0)
             .Text("Odd")
             .Int(0)
             .b,
         "arraySave", 47, "\"k\" appears twice"},
        {"dictionary key twice",
         Layout()
             .Int(0)
             .Raw({0})
             .Counts(8)
             .Int(1)
             .Text("d")
             .Int(2)
             .Text("System.Byte")
             .Text("x")
             .Raw({1})
             .Text("x")
             .Raw({2})
             .b,
         "dictionarySave", 62, "dictionary key \"x\" appears twice"},
        {"dictionary key twice among many", many.b, "dictionarySave", manyAt,
         "dictionary key \"k5\" appears twice"},
        {"character outside one code unit", list("System.Char", 1, {0xF0, 0x9F, 0x98, 0x80}),
         "arraySave", 55, "outside one UTF-16 code unit"},
        {"character not UTF-8", list("System.Char", 1, {0xC3}), "arraySave", 55, "not valid UTF-8"},
        {"decimal with bad flags",
         list("System.Decimal", 1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x1D, 0}),
         "arraySave", 58, "invalid flags word"},
        {"list count the bytes cannot hold", list("System.Int64", 1000000, {}), "arraySave", 39,
         "count 1000000 of System.Int64 needs"},
        {"negative list count", list("System.Byte", -5, {}), "arraySave", 39, "negative count -5"},
        {"list ends early", list("System.Int32", 3, {1, 0, 0, 0, 2, 0, 0, 0}), "dictionarySave", 68,
         "ends inside"},
    };
    for (const BadCase& c : cases) {
        try {
            // A new store for each case, so no case depends on what an earlier one read.
            DataSave s;
            s.intSave["kept"] = 1;
            ByteReader r(c.bytes);
            s.Deserialize(r);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const LayoutError& e) {
            EXPECT_EQ(e.section(), c.section) << c.name;
            EXPECT_EQ(e.offset(), c.offset) << c.name;
            EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos)
                << c.name << ": " << e.what();
        }
    }
}

TEST(FormatTest, AFailedReadLeavesTheStoreAsItWas) {
    DataSave s;
    s.intSave["kept"] = 1;
    Bytes bad = EveryKind().ToBytes();
    // Cuts the last text of the last section short. All the entries before it are sound, so the
    // reader has gone through nearly the whole file when it fails, which would expose one that
    // fills the store as it reads.
    bad.pop_back();
    ByteReader r(bad);
    EXPECT_THROW(s.Deserialize(r), LayoutError);
    // The file has entries in every section, another int among them, so a count of 1 shows that
    // none were added.
    EXPECT_EQ(s.Count(), 1u);
    EXPECT_EQ(s.intSave.at("kept"), 1);
}

}  // namespace
}  // namespace com::Tolvi::Saver

// Baked content: documents come back as the parser gave them, a damaged file is refused, a
// package's baked scenes and templates load without their JSON, and a changed source wins.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/content/Baked.h"
#include "engine/content/Content.h"
#include "engine/core/JsonText.h"
#include "engine/core/Settings.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Takes JSON through its baked binary form and compares the result with what the text parser
// gives. The first tests encode, decode and hash in memory; the BakedPackage ones write sources to
// a temporary folder, bake them into one file beside them, then remove or alter something before
// the store gets its root. Loading then has to choose between the baked document and the text. The
// last test does the same comparison for the shipped content. Expected documents come from this
// helper, which reports text that does not parse.
Json Parsed(const std::string& text) {
    Json j;
    JsonProblem problem;
    EXPECT_TRUE(ParseJsonText(text, j, problem)) << text << ": " << problem.message;
    return j;
}

// Equal values of equal kinds all the way down (1, 1u and 1.0 compare equal otherwise).
void ExpectSame(const Json& a, const Json& b, const std::string& at = "$") {
    // An ASSERT here leaves just this call, so after a mismatch in one member the caller goes on
    // to compare its siblings.
    ASSERT_EQ(a.type(), b.type()) << at;
    if (a.is_object()) {
        ASSERT_EQ(a.size(), b.size()) << at;
        // Both objects keep their keys in sorted order, so two iterators moving together meet
        // equal keys; the size check before keeps the second from running off its end.
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
            ASSERT_EQ(ia.key(), ib.key()) << at;
            ExpectSame(*ia, *ib, at + "." + ia.key());
        }
    } else if (a.is_array()) {
        ASSERT_EQ(a.size(), b.size()) << at;
        for (std::size_t i = 0; i < a.size(); ++i)
            ExpectSame(a[i], b[i], at + "[" + std::to_string(i) + "]");
    } else {
        // Text is compared because == holds -0.0 and 0.0 to be equal, while dump writes the sign.
        EXPECT_EQ(a.dump(), b.dump()) << at;
    }
}

TEST(BakedDocument, ComesBackAsParsed) {
    // Extremes of the number kinds are here: 18446744073709551615 fits only an unsigned 64-bit
    // integer, -9223372036854775808 is the lowest signed one and 5e-324 the smallest double above
    // zero.
    const char* texts[] = {
        "null",
        "true",
        R"({"b": false, "a": [1, -1, 0, -0, 18446744073709551615, -9223372036854775808]})",
        R"([0.1, -0.0, 1e300, 5e-324, 3.0, -2.5, 1.7976931348623157e308])",
        R"({"name": "Caf\u00e9 \"quoted\"\n", "": "", "long key that is past sixteen": {}})",
        R"({"objects": [{"name": "A", "children": [{"name": "B", "components": []}]}]})",
        "[[[[[[[[[[[]]]]]]]]]]]",
    };
    for (const char* text : texts) {
        const Json doc = Parsed(text);
        std::string bytes;
        EncodeDocument(doc, bytes);
        ExpectSame(DecodeDocument(bytes), doc);
    }
}

TEST(BakedDocument, RefusesBytesCutShortOrWithMore) {
    std::string bytes;
    EncodeDocument(Parsed(R"({"a": [1, 2.5, "three", {"b": null}], "c": true})"), bytes);
    // Cutting at all lengths from 0 to one short of the whole leaves no place where a shorter
    // document passes as complete.
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_THROW(DecodeDocument(std::string_view(bytes).substr(0, n)), std::runtime_error)
            << "cut at " << n;
    EXPECT_THROW(DecodeDocument(bytes + '\0'), std::runtime_error);
    EXPECT_THROW(DecodeDocument(std::string("\x07\xff\xff\xff\xff\x0f", 6)), std::runtime_error)
        << "a count past the bytes left";
}

TEST(BakedDocument, HashFollowsEveryByte) {
    std::string text(100, 'x');
    const std::uint64_t h = ContentHash(text);
    // These positions lie on both sides of multiples of 32, and 99 is in the four bytes left over
    // after 96.
    for (std::size_t i : {0u, 31u, 32u, 63u, 95u, 99u}) {
        std::string changed = text;
        changed[i] = 'y';
        EXPECT_NE(ContentHash(changed), h) << "byte " << i;
    }
    EXPECT_NE(ContentHash(text + 'x'), h);
    EXPECT_NE(ContentHash(text.substr(1)), h);
}

// Pieces of any sizes hash as the bytes whole: a source checked piece by piece against its
// baked hash must not look changed.
TEST(BakedDocument, HashInPiecesIsTheHashOfTheWhole) {
    std::string bytes;
    // The pattern repeats only after 251 bytes, so neighbouring pieces of 32 differ and one hashed
    // twice or at a wrong offset would show.
    for (std::size_t i = 0; i < 70001; ++i) bytes.push_back(static_cast<char>((i * 131 + 7) % 251));
    for (std::size_t size : {0u, 1u, 7u, 8u, 31u, 32u, 33u, 64u, 65u, 1000u, 70001u}) {
        const std::string_view whole(bytes.data(), size);
        for (std::size_t piece : {1u, 3u, 8u, 31u, 32u, 33u, 4096u}) {
            ContentHasher h;
            // A size of 0 skips this loop, so Finish on a fresh hasher must equal the hash of no
            // bytes. The last piece is shortened to what is left: size 65 in pieces of 32 gives
            // 32, 32 and 1.
            for (std::size_t at = 0; at < size; at += piece)
                h.Update(whole.substr(at, std::min(piece, size - at)));
            EXPECT_EQ(h.Finish(), ContentHash(whole)) << size << " bytes in pieces of " << piece;
        }
    }
}

TEST(BakedDocument, AFileHashesAsItsBytes) {
    testing::TempDir dir;
    const std::string file = dir.path() + "/big.json";
    std::string bytes;
    // An odd length, so reading in blocks of an even size ends on a partly filled one.
    for (std::size_t i = 0; i < 100003; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
    std::ofstream(file, std::ios::binary) << bytes;
    std::uint64_t hash = 0;
    std::string why;
    ASSERT_EQ(ContentHashOfFile(file, hash, why), ReadOutcome::Read) << why;
    EXPECT_EQ(hash, ContentHash(bytes));
    EXPECT_EQ(ContentHashOfFile(dir.path() + "/none.json", hash, why), ReadOutcome::Missing);
    EXPECT_EQ(ContentHashOfFile(dir.path(), hash, why), ReadOutcome::Unreadable);
    EXPECT_EQ(why, "is a directory");
}

// One field whose number tells which text an object was built from: 7 or 2 from the baked texts, 8
// or 3 from the changed ones.
class Tagged : public Behaviour {
  public:
    int count = 0;
    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("count", &T::count);
    }
};

const char kCoin[] = R"({"name": "Coin", "components": [{"type": "tests.Tagged",
    "fields": {"count": 7}}]})";
const char kScene[] = R"({"name": "Baked", "objects": [{"template": "Coin", "name": "C1"},
    {"name": "Plain", "components": [{"type": "tests.Tagged", "fields": {"count": 2}}]}]})";

// A content folder laid out as a package: scenes and templates baked beside their JSON,
// which each case removes or changes.
class BakedPackage : public ::testing::Test {
  protected:
    void SetUp() override {
        TypeRegistry::Register<Tagged>("tests.Tagged");
        root = dir.path();
        std::filesystem::create_directories(root + "/templates");
        std::filesystem::create_directories(root + "/scenes");
        Write("templates/Coin.json", kCoin);
        Write("scenes/main.json", kScene);
    }
    void Write(const std::string& rel, const std::string& text) {
        std::ofstream(root + "/" + rel) << text;
    }
    // The sources are passed as text and need not match the files on disk; that gap lets a test
    // bake one text and leave another beside it. Just the baked file is written here.
    void Bake(std::vector<BakedSource> sources, std::vector<std::string>* skipped = nullptr) {
        const std::string baked = BakeContent(root, sources, skipped);
        std::ofstream(root + "/" + kBakedFileName, std::ios::binary) << baked;
    }
    void Remove(const std::string& rel) { std::filesystem::remove(root + "/" + rel); }
    // -1 stands for a missing object as well as one without Tagged, and no text here sets that
    // number.
    int CountIn(const std::string& name) {
        GameObject* go = GameObject::Find(name);
        return go && go->GetComponent<Tagged>() ? go->GetComponent<Tagged>()->count : -1;
    }

    testing::TempDir dir;
    std::string root;
    testing::TestWorld tw;
};

TEST_F(BakedPackage, LoadsScenesAndTemplatesWhoseJsonIsAbsent) {
    Bake({{"templates/Coin.json", kCoin}, {"scenes/main.json", kScene}});
    Remove("templates/Coin.json");
    Remove("scenes/main.json");
    auto& store = tw.world().GetSystem<ContentStore>();
    // The root is set after the bake and the removals, so the store first looks at the folder in
    // its final state.
    store.SetRoot(root);
    EXPECT_EQ(store.TemplateNames(), std::vector<std::string>{"Coin"});
    store.LoadAllTemplates();
    ContentLoader::LoadScene(tw.world(), root + "/scenes/main.json");
    EXPECT_EQ(CountIn("C1"), 7);
    EXPECT_EQ(CountIn("Plain"), 2);
    EXPECT_EQ(tw.log().Count(LogType::Warning), 0u);
    EXPECT_EQ(store.Template("Missing"), nullptr) << "nothing baked under that name";
}

TEST_F(BakedPackage, AChangedSourceIsReadAsTextAndSaidOnce) {
    Bake({{"templates/Coin.json", kCoin}, {"scenes/main.json", kScene}});
    Write("templates/Coin.json", R"({"name": "Coin", "components": [{"type": "tests.Tagged",
        "fields": {"count": 8}}]})");
    std::string scene = kScene;
    // Ten characters are replaced, the length of "count": 2, so the rest of the scene stays as
    // baked.
    scene.replace(scene.find("\"count\": 2"), 10, "\"count\": 3");
    Write("scenes/main.json", scene);
    auto& store = tw.world().GetSystem<ContentStore>();
    store.SetRoot(root);
    store.LoadAllTemplates();
    ContentLoader::LoadScene(tw.world(), root + "/scenes/main.json");
    EXPECT_EQ(CountIn("C1"), 8);
    EXPECT_EQ(CountIn("Plain"), 3);
    EXPECT_EQ(tw.log().Count(LogType::Warning), 1u) << "two stale files, one word";
    EXPECT_TRUE(
        tw.log().ContainsSubstring(LogType::Warning, "has changed since the content was baked"));
}

TEST_F(BakedPackage, BrokenJsonIsLeftOutAndRefusedAsBefore) {
    const std::string broken = R"({"name": "Coin", "components": [)";
    std::vector<std::string> skipped;
    Bake({{"templates/Coin.json", broken}, {"scenes/main.json", kScene}}, &skipped);
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].rfind("templates/Coin.json: ", 0), 0u) << skipped[0];
    Write("templates/Coin.json", broken);
    const BakedContent* baked = BakedContent::For(root);
    ASSERT_NE(baked, nullptr) << "the files that parse are baked";
    EXPECT_TRUE(baked->Document(root + "/scenes/main.json").has_value());
    auto& store = tw.world().GetSystem<ContentStore>();
    store.SetRoot(root);
    // The text on disk is broken as well, so with no baked copy the store falls back to it and the
    // usual error names that file.
    try {
        store.LoadAllTemplates();
        FAIL() << "broken content started";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file, root + "/templates/Coin.json");
        EXPECT_NE(e.problem.find("not valid JSON"), std::string::npos) << e.problem;
    }
}

TEST_F(BakedPackage, ADamagedFileIsNotUsed) {
    Bake({{"templates/Coin.json", kCoin}});
    std::string bytes = testing::ReadFile(root + "/" + kBakedFileName);
    bytes.resize(bytes.size() - 3);
    std::ofstream(root + "/" + kBakedFileName, std::ios::binary | std::ios::trunc) << bytes;
    // A file that does not decode yields null and a warning, not an exception, so loading goes on
    // from the JSON.
    EXPECT_EQ(BakedContent::For(root), nullptr);
    EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Warning, "is cut short or damaged"));
    auto& store = tw.world().GetSystem<ContentStore>();
    store.SetRoot(root);
    ASSERT_NE(store.Template("Coin"), nullptr) << "the JSON beside it is read";
}

// The build's own baked file serves the shipped content folder, each document as its JSON
// parses.
TEST(BakedBuild, HoldsTheShippedScenesAndTemplatesAsTheyParse) {
    const std::string root = Settings::ContentRoot();
    const BakedContent* baked = BakedContent::For(root);
    ASSERT_NE(baked, nullptr) << "no baked content for " << root;
    std::size_t documents = 0;
    for (const char* folder : {"scenes", "templates"}) {
        for (const auto& e : std::filesystem::directory_iterator(root + "/" + folder)) {
            if (e.path().extension() != ".json") continue;
            const std::string file = e.path().string();
            const std::optional<Json> doc = baked->Document(file);
            ASSERT_TRUE(doc.has_value()) << file << " is not baked";
            ExpectSame(*doc, Parsed(testing::ReadFile(file)), file);
            ++documents;
        }
    }
    // Without a lower bound, two empty folders would pass with nothing compared.
    EXPECT_GT(documents, 20u);
    EXPECT_FALSE(baked->Stands(root + "/templates/Spikes.json"))
        << "the build's file never stands for a JSON file that is gone";
}

}  // namespace
}  // namespace engine

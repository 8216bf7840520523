// The save facade: entry keys and the global tag, saves and loads of every type, the
// mirror, instant saving, and what happens without a store.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Application.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/support/EngineTest.h"
#include "tolvi/saver/SaveManager.h"
#include "tolvi/saver/Saver.h"
#include "tolvi/saver/SaverTypes.h"

namespace com::Tolvi::Saver {
namespace {

namespace fs = std::filesystem;
using engine::LogType;

// Drives the static SaveManager facade through saves, loads, deletes and resets, and checks its
// in-memory store, its Show mirror lists and the file Saver writes. SaveManager's state is static
// and outlives a test, so the constructor points the data path at a temporary directory and resets
// the store, tag, instantSave and mirror, and the destructor drops the store again. Most tests
// call Init first, because without a store saves are dropped and loads give defaults. log_
// captures messages, so a test can demand an exact warning or silence.
class SaveManagerTest : public ::testing::Test {
  protected:
    SaveManagerTest() {
        engine::Debug::SetEchoToStderr(false);
        engine::Application::SetPersistentDataPath(dir_.path());
        SaveManager::SetSaveData(nullptr);
        SaveManager::SetCurrentTag(std::nullopt);
        SaveManager::instantSave = false;
        // Runs after the store is set to null, so the static Show lists do not carry entries over
        // from an earlier test.
        SaveManager::ShowInInspector();
    }
    ~SaveManagerTest() override {
        // The same process may go on to tests with other fixtures that use SaveManager, and they
        // must not inherit this store, tag or instantSave.
        SaveManager::SetSaveData(nullptr);
        SaveManager::SetCurrentTag(std::nullopt);
        SaveManager::instantSave = false;
    }
    static bool FileExists() { return fs::exists(Saver::filePath()); }
    static std::filesystem::file_time_type Stamp() {
        return fs::last_write_time(Saver::filePath());
    }

    // Members are built before the constructor body and destroyed after the destructor body, so
    // the path exists and messages are captured throughout both.
    engine::testing::TempDir dir_;
    engine::testing::LogCapture log_;
};

TEST_F(SaveManagerTest, EntryKeysFollowTheGlobalTagRule) {
    SaveManager::Init();
    SaveManager::SaveInt("coins", 5);
    // The stored key is the name, an underscore and the tag; with no tag set, "coins" becomes
    // "coins_".
    EXPECT_TRUE(SaveManager::SaveData()->intSave.contains("coins_"));
    EXPECT_EQ(SaveManager::LoadInt("coins"), 5);
    EXPECT_TRUE(log_.messages().empty());
    // Types do not share keys: "coins_" exists among the ints only, so the float load misses,
    // returns 0 and warns with the full key.
    EXPECT_EQ(SaveManager::LoadFloat("coins"), 0.0f);
    EXPECT_EQ(log_.Texts(LogType::Warning), std::vector<std::string>{"No existe Key: coins_"});

    SaveManager::SetCurrentGlobalTag("p1");
    SaveManager::SaveInt("a", 1);
    EXPECT_TRUE(SaveManager::SaveData()->intSave.contains("a_p1"));
    SaveManager::SaveInt("a", 2, "p2");  // an explicit tag wins over the global one
    EXPECT_EQ(SaveManager::LoadInt("a", "p2"), 2);
    // The capture accumulates, so the earlier warning about "coins_" has to go before the exact
    // comparison below.
    log_.Clear();
    EXPECT_EQ(SaveManager::LoadInt("a", "p3"), 0);
    EXPECT_EQ(log_.Texts(LogType::Warning), std::vector<std::string>{"No existe Key: a_p3"});
}

TEST_F(SaveManagerTest, EveryTypeLoadsBackWhatWasSaved) {
    SaveManager::Init();
    // The numbers need their full width: 200 does not fit a signed byte, 70000 does not fit 16
    // bits and 1 << 40 does not fit 32, so a save through a narrower type would show.
    SaveManager::Save("b", std::uint8_t{200});
    SaveManager::Save("s", std::int16_t{-300});
    SaveManager::Save("i", 70000);
    SaveManager::Save("l", std::int64_t{1} << 40);
    SaveManager::Save("f", 2.5f);
    // A string literal converts to bool more readily than to std::string, so this also guards the
    // choice of overload: had it been saved as a bool, LoadString would miss.
    SaveManager::Save("t", "text");
    SaveManager::Save("on", true);
    SaveManager::Save("v2", engine::Vector2(1, 2));
    SaveManager::Save("v3", 4.f, 5.f, 6.f);
    Tools::BitFlag8 flags;
    // Bits 0 and 2 give 1 + 4 = 5, the byte expected from LoadByte below.
    flags.SetBit(0);
    flags.SetBit(2);
    SaveManager::Save("flags", flags);

    EXPECT_EQ(SaveManager::LoadByte("b"), 200);
    EXPECT_EQ(SaveManager::LoadShort("s"), -300);
    EXPECT_EQ(SaveManager::LoadInt("i"), 70000);
    EXPECT_EQ(SaveManager::LoadLong("l"), std::int64_t{1} << 40);
    EXPECT_EQ(SaveManager::LoadFloat("f"), 2.5f);
    EXPECT_EQ(SaveManager::LoadString("t"), "text");
    EXPECT_TRUE(SaveManager::LoadBool("on"));
    // Vectors load across sizes: (1, 2) gains a z of 0, and (4, 5, 6) loses its z.
    EXPECT_EQ(SaveManager::LoadVector3("v2"), engine::Vector3(1, 2, 0));
    EXPECT_EQ(SaveManager::LoadVector2("v3"), engine::Vector2(4, 5));
    EXPECT_EQ(SaveManager::LoadByte("flags"), 5);  // a flag set is its byte
    SaveManager::SaveByte("flags", 6);
    EXPECT_EQ(SaveManager::LoadBitFlag8("flags").GetByte(), 6);
    EXPECT_TRUE(log_.messages().empty());
}

TEST_F(SaveManagerTest, ReferenceLoadsOverwriteTheVariableEvenWhenMissing) {
    SaveManager::Init();
    int n = 42;
    std::string t = "old";
    engine::Vector3 v(1, 1, 1);
    // The list is optional so that a missing key, which empties it, can be told apart from a saved
    // list without elements.
    std::optional<std::vector<int>> list = std::vector<int>{1};
    SaveManager::Load("missing", n);
    SaveManager::Load("missing", t);
    SaveManager::Load("missing", v);
    SaveManager::Load("missing", list);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(t, "");
    EXPECT_EQ(v, engine::Vector3());
    EXPECT_FALSE(list);
    // One warning for each of the four missing loads; the overwriting itself is silent.
    EXPECT_EQ(log_.Count(LogType::Warning), 4u);
}

TEST_F(SaveManagerTest, ListsAreSharedUntilWrittenAndLoadedAsFreshCopies) {
    SaveManager::Init();
    auto list = std::make_shared<std::vector<int>>(std::vector<int>{1, 2});
    // The store keeps the shared pointer and not a copy, so the caller's later push_back changes
    // what SaveAll writes.
    SaveManager::SaveCollection("l", list);
    list->push_back(3);  // seen by the next write
    SaveManager::SaveAll();
    // Reads the store back from the file, so what is loaded next cannot be the caller's own
    // vector.
    SaveManager::Init();
    auto loaded = SaveManager::LoadList<int>("l");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, (std::vector<int>{1, 2, 3}));
    // Appending to the loaded list must not reach the store: LoadArray still sees 3 elements, not
    // 4.
    loaded->push_back(9);
    EXPECT_EQ(SaveManager::LoadArray<int>("l")->size(), 3u);
    // Elements of another type cannot be taken as T.
    EXPECT_THROW(SaveManager::LoadList<float>("l"), SaveError);
}

TEST_F(SaveManagerTest, DictionariesAreSnapshotsConvertedOnLoad) {
    SaveManager::Init();
    LoadedDictionary<double> prices;
    prices["apple"] = 1.9;
    prices["pear"] = -2.7;
    // Unlike SaveCollection, this copies the entries at once, so "plum" never reaches the file and
    // two entries come back.
    SaveManager::SaveDictionary("prices", prices);
    prices["plum"] = 3;  // not in the snapshot
    SaveManager::SaveAll();
    SaveManager::Init();
    auto asInt = SaveManager::LoadDictionary<int>("prices");
    ASSERT_TRUE(asInt);
    EXPECT_EQ(asInt->size(), 2u);
    EXPECT_EQ(asInt->at("apple"), 1);
    // Conversion to int cuts toward zero: 1.9 becomes 1 and -2.7 becomes -2, where rounding down
    // would give -3.
    EXPECT_EQ(asInt->at("pear"), -2);
    EXPECT_EQ(asInt->begin()->first, "apple");  // saved order
    // A present dictionary whose numbers cannot become the asked type throws, while an absent key
    // just gives an empty result.
    EXPECT_THROW(SaveManager::LoadDictionary<std::string>("prices"), SaveError);
    EXPECT_FALSE(SaveManager::LoadDictionary<int>("absent"));
}

TEST_F(SaveManagerTest, MirrorFollowsSavesNotDeletes) {
    SaveManager::Init();
    SaveManager::SaveBool("on", true);
    SaveManager::SaveLong("l", std::int64_t{1} << 40);
    SaveManager::SaveFloat("f", 2.5f);
    SaveManager::SaveString("t", "text");
    SaveManager::SaveInt("i", 3);
    SaveManager::SaveShort("s", 2);
    SaveManager::SaveByte("b", 1);
    SaveManager::SaveVector3("v", engine::Vector3(1, 2, 3));
    // Lists and dictionaries are mirrored by key alone, so even empty ones must appear.
    SaveManager::SaveCollection("l", std::make_shared<std::vector<int>>());
    SaveManager::SaveDictionary("d", LoadedDictionary<int>{});
    // The byte, the short and the int share ShowInt; the long has a list of its own.
    ASSERT_EQ(SaveManager::ShowInt.size(), 3u);
    EXPECT_EQ(SaveManager::ShowInt[0].key, "b_");  // bytes, then shorts, then ints
    EXPECT_EQ(SaveManager::ShowInt[1].key, "s_");
    EXPECT_EQ(SaveManager::ShowInt[2].data, 3);
    EXPECT_EQ(SaveManager::ShowVector3.at(0).data, engine::Vector3(1, 2, 3));
    EXPECT_EQ(SaveManager::ShowArray, std::vector<std::string>{"l_"});
    EXPECT_EQ(SaveManager::ShowDictionary, std::vector<std::string>{"d_"});
    ASSERT_EQ(SaveManager::ShowBool.size(), 1u);
    EXPECT_EQ(SaveManager::ShowBool[0].key, "on_");
    EXPECT_TRUE(SaveManager::ShowBool[0].data);
    ASSERT_EQ(SaveManager::ShowLong.size(), 1u);
    EXPECT_EQ(SaveManager::ShowLong[0].data, std::int64_t{1} << 40);
    ASSERT_EQ(SaveManager::ShowFloat.size(), 1u);
    EXPECT_EQ(SaveManager::ShowFloat[0].data, 2.5f);
    ASSERT_EQ(SaveManager::ShowString.size(), 1u);
    EXPECT_EQ(SaveManager::ShowString[0].data, "text");

    // Init rebuilds the mirror from what it loaded.
    SaveManager::SaveAll();
    // Dropping the store and refreshing the mirror first means the counts below can come only from
    // Init.
    SaveManager::SetSaveData(nullptr);
    SaveManager::ShowInInspector();
    SaveManager::Init();
    EXPECT_EQ(SaveManager::ShowInt.size(), 3u);
    EXPECT_EQ(SaveManager::ShowString.size(), 1u);
    EXPECT_EQ(SaveManager::ShowArray, std::vector<std::string>{"l_"});

    SaveManager::DeleteKey("i");
    EXPECT_FALSE(SaveManager::HasKey("i"));
    EXPECT_EQ(SaveManager::ShowInt.size(), 3u);  // until the next save
    // A reset keeps the keys and zeroes the values, so "v_" is still listed afterwards. The save
    // on the next line is what refreshes the mirror: ShowInt then loses the deleted "i_" and keeps
    // "b_" and "s_".
    SaveManager::ResetAllByTag("");
    SaveManager::SaveBool("x", true);
    EXPECT_EQ(SaveManager::ShowInt.size(), 2u);
    EXPECT_EQ(SaveManager::ShowVector3.at(0).data, engine::Vector3());  // reset shows as zero
}

TEST_F(SaveManagerTest, TagQueriesTakeTheirTagAsGiven) {
    SaveManager::Init();
    SaveManager::SetCurrentGlobalTag("p1");
    SaveManager::SaveInt("a", 1);
    SaveManager::SaveFloat("b", 1, "p2");
    EXPECT_TRUE(SaveManager::HasTag("p1"));
    // The key comes back as the bare name, without the underscore and tag it is stored under.
    EXPECT_EQ(SaveManager::GetKeysByTag("p2"), std::vector<std::string>{"b"});
    SaveManager::DeleteAllKeysByTag("p1");
    // HasKey without a tag falls back to the global "p1", so it looks for "a_p1"; the entry under
    // "p2" has to survive.
    EXPECT_FALSE(SaveManager::HasKey("a"));
    EXPECT_TRUE(SaveManager::HasKey("b", "p2"));
    SaveManager::DeleteAllKeys();
    EXPECT_FALSE(SaveManager::HasTag(""));
}

TEST_F(SaveManagerTest, InstantSaveWritesOnEverySaveButNotOnDelete) {
    SaveManager::Init();
    SaveManager::instantSave = true;
    SaveManager::SaveInt("a", 1);
    ASSERT_TRUE(FileExists());
    SaveManager::SaveString("t", "x");
    // Reads the file directly instead of asking the facade, whose store would hold "t_" even if
    // nothing had been written.
    DataSave onDisk = Saver::Load();
    EXPECT_EQ(onDisk.stringSave.at("t_"), "x");
    // The delete changes memory only; "t_" stays in the file until something writes the store
    // again.
    SaveManager::DeleteKey("t");
    EXPECT_TRUE(Saver::Load().stringSave.contains("t_"));
}

TEST_F(SaveManagerTest, WithoutAStoreNothingCrashesAndTheFileStays) {
    Saver::Save(DataSave());  // a file the facade never loaded
    SaveManager::SetSaveData(nullptr);
    const auto before = Saver::ReadFile(Saver::filePath());
    // With instantSave on, the saves below also reach the writing path, which must not replace the
    // file when there is no store.
    SaveManager::instantSave = true;
    SaveManager::SaveInt("a", 1);
    SaveManager::SaveCollection("l", std::make_shared<std::vector<int>>());
    EXPECT_EQ(SaveManager::LoadInt("a"), 0);
    EXPECT_FALSE(SaveManager::LoadList<int>("l"));
    EXPECT_FALSE(SaveManager::HasKey("a"));
    EXPECT_FALSE(SaveManager::HasTag(""));
    EXPECT_TRUE(SaveManager::GetKeysByTag("").empty());
    SaveManager::DeleteKey("a");
    SaveManager::ResetAllByTag("");
    SaveManager::DeleteAllKeysByTag("");
    SaveManager::DeleteAllKeys();
    SaveManager::ShowInInspector();
    SaveManager::SaveAll();
    EXPECT_EQ(Saver::ReadFile(Saver::filePath()), before);
    // Only errors are counted, so warnings about the missing store are allowed.
    EXPECT_EQ(log_.Count(LogType::Error), 0u);
}

TEST_F(SaveManagerTest, FailedInitKeepsThePreviousStore) {
    SaveManager::Init();
    SaveManager::SaveInt("kept", 1);
    // An encrypted file is a whole number of 8-byte blocks, so 13 bytes can never load.
    const std::vector<std::uint8_t> junk(13, 1);
    std::string error;
    ASSERT_TRUE(Saver::WriteFileReplacing(Saver::filePath(), junk, error)) << error;
    EXPECT_THROW(SaveManager::Init(), SaveError);
    // Init may replace the store only once the load has succeeded; otherwise a damaged file would
    // also cost the player what is still in memory.
    EXPECT_EQ(SaveManager::LoadInt("kept"), 1);

    // Starting from null, the failed Init must leave the store null. That is what makes the
    // following SaveAll spare the unreadable file.
    SaveManager::SetSaveData(nullptr);
    EXPECT_THROW(SaveManager::Init(), SaveError);
    EXPECT_EQ(SaveManager::SaveData(), nullptr);
    SaveManager::SaveAll();
    EXPECT_EQ(Saver::ReadFile(Saver::filePath()), junk);
}

TEST_F(SaveManagerTest, ClearReplacesTheStoreOnlyAndSaverClearAlsoDeletesTheFile) {
    SaveManager::Init();
    SaveManager::SaveInt("a", 1);
    SaveManager::SaveAll();
    SaveManager::Clear();
    EXPECT_FALSE(SaveManager::HasKey("a"));
    EXPECT_EQ(SaveManager::ShowInt.size(), 1u);  // the mirror is not touched
    // Clear does not write, so the file still holds the entry from the last SaveAll.
    EXPECT_TRUE(Saver::Load().intSave.contains("a_"));

    SaveManager::SaveInt("b", 1);
    SaveManager::SaveAll();
    // Outside a running application (editor tooling) only the file goes.
    ASSERT_FALSE(engine::Application::isPlaying());
    Saver::Clear();
    EXPECT_FALSE(FileExists());
    EXPECT_TRUE(SaveManager::HasKey("b"));

    SaveManager::SaveAll();
    engine::testing::TestWorld world;  // the application is running
    // Set again once the world exists, so that Saver::filePath() surely points into dir_ for the
    // rest of the test.
    engine::Application::SetPersistentDataPath(dir_.path());
    Saver::Clear();
    EXPECT_FALSE(FileExists());
    EXPECT_FALSE(SaveManager::HasKey("b"));
    Saver::Clear();  // no file: not an error
    EXPECT_TRUE(log_.messages().empty());
}

TEST_F(SaveManagerTest, SaverClearIsTheOneConsoleFunctionAndTheComponentIsAuthorable) {
    RegisterSaverTypes();
    const engine::TypeInfo* saver = engine::TypeRegistry::Find("com.Tolvi.Saver.Saver");
    ASSERT_NE(saver, nullptr);
    const engine::StaticMethodInfo* clear = saver->StaticMethod("Clear");
    ASSERT_NE(clear, nullptr);
    // Compares the whole mask, so an extra mark on Clear fails as well as a missing one.
    EXPECT_EQ(clear->marks, static_cast<std::uint32_t>(engine::kConsoleFunction));
    Saver::Save(DataSave());
    clear->invoke(nullptr, nullptr);
    EXPECT_FALSE(FileExists());
    RegisterSaverTypes();  // a second run of the hook adds nothing
    // The pointer found before the second registration is used again here, so registering twice
    // must also leave the existing TypeInfo in place.
    EXPECT_EQ(saver->staticMethods.size(), 1u);

    const engine::TypeInfo* manager = engine::TypeRegistry::Find("com.Tolvi.Saver.SaveManager");
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->Static("instantSave"), nullptr);
    EXPECT_EQ(manager->statics.size(), 1u);

    // Clear is the library's one marked member: the component carries none.
    const engine::TypeInfo* component = engine::TypeRegistry::Find("ShowDataSaved");
    ASSERT_NE(component, nullptr);
    for (const char* field :
         {"enableInsantSave", "timeSaving", "saveOnSceneChange", "timeToSave", "saveTime"}) {
        // Fields are found by exact spelling, "enableInsantSave" included, so renaming one in the
        // registration fails here.
        ASSERT_NE(component->Field(field), nullptr) << field;
        EXPECT_EQ(component->Field(field)->marks, 0u) << field;
    }
}

}  // namespace
}  // namespace com::Tolvi::Saver

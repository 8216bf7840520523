// The encrypted save file: its exact bytes, loads that fail without touching the file,
// writes that fail without losing the previous file, and the save key's checks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mbedtls/des.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/FileAccess.h"
#include "engine/core/Settings.h"
#include "tests/support/EngineTest.h"
#include "tolvi/saver/SaveManager.h"
#include "tolvi/saver/Saver.h"

namespace com::Tolvi::Saver {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using engine::LogType;

// Checks how Saver turns a DataSave into an encrypted file and back: DES in CBC mode, padded to
// 8-byte blocks, with the same eight bytes as key and starting vector. Sample builds stores of a
// chosen size, WriteRaw puts arbitrary bytes where Saver::Load looks, and OnePass repeats the
// cipher through mbedTLS for comparison. Tests of failed writes keep the previous bytes, provoke
// the failure, then compare the file and the logged messages. This constant has to equal the
// configured setting, or the files Saver writes could not be decrypted here.
const std::string kKey = "Rn7#qT2w";  // the game's configured key

class SaverTest : public ::testing::Test {
  protected:
    SaverTest() {
        engine::Debug::SetEchoToStderr(false);
        engine::Application::SetPersistentDataPath(dir_.path());
    }
    // Settings are shared by the whole process and one test replaces them, so they are put back
    // for whichever test runs next.
    ~SaverTest() override { engine::Settings::Reset(); }

    // directory_iterator promises no order, so exact comparisons with this list suit at most one
    // file. They also catch a temporary file left behind by a save.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_.path()))
            names.push_back(e.path().filename());
        return names;
    }
    static void WriteRaw(const Bytes& b) {
        // The stream is a temporary, so it is closed at the end of this statement and the bytes
        // are in the file before the next line reads it.
        std::ofstream(Saver::filePath(), std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }

    engine::testing::TempDir dir_;
    engine::testing::LogCapture log_;
};

// Even with 0 entries the store holds a text and a list. The text is a marker to search for in the
// encrypted bytes, and the number of entries sets the size of the layout.
DataSave Sample(int entries) {
    DataSave s;
    for (int i = 0; i < entries; ++i) s.intSave["coins_" + std::to_string(i)] = i;
    s.stringSave["name_"] = "MARKER-plain-text";
    s.arraySave.insert({"list_", ArrayWrapper(std::make_shared<std::vector<double>>(3, 0.5))});
    return s;
}

TEST_F(SaverTest, NoFileLoadsAnEmptyStoreAndCreatesNothing) {
    EXPECT_EQ(Saver::Load().Count(), 0u);
    // Loading without a file must not leave one behind, not even an empty one.
    EXPECT_TRUE(Files().empty());
}

TEST_F(SaverTest, EmptyStoreIsOneFileOf48EncryptedBytes) {
    Saver::Save(DataSave());
    EXPECT_EQ(Files(), std::vector<std::string>{"save.dat"});
    Bytes file = Saver::ReadFile(Saver::filePath());
    // The 41 bytes of an empty store are filled up to the next multiple of 8: 48 - 41 = 7 bytes,
    // each holding the count 7.
    ASSERT_EQ(file.size(), 48u);
    // Decrypted by hand, padding included: 41 zero bytes and seven bytes of 7.
    mbedtls_des_context ctx;
    mbedtls_des_init(&ctx);
    // Two arrays, although both start with the same bytes, because mbedtls_des_crypt_cbc
    // overwrites the vector as it goes.
    unsigned char key[8], iv[8];
    std::memcpy(key, kKey.data(), 8);
    std::memcpy(iv, kKey.data(), 8);
    mbedtls_des_setkey_dec(&ctx, key);
    Bytes plain(48);
    mbedtls_des_crypt_cbc(&ctx, MBEDTLS_DES_DECRYPT, 48, iv, file.data(), plain.data());
    mbedtls_des_free(&ctx);
    Bytes expected(48, 7);
    std::fill_n(expected.begin(), 41, 0);
    EXPECT_EQ(plain, expected);
    EXPECT_TRUE(log_.messages().empty());
}

TEST_F(SaverTest, StoreComesBackUnderTheSameKeyAndNeverLiesOnDiskInPlain) {
    const DataSave s = Sample(50);
    Saver::Save(s);
    const Bytes file = Saver::ReadFile(Saver::filePath());
    // Padding is added even to a length that already fits: 41 bytes give 8 * (5 + 1) = 48, and 48
    // bytes would give 8 * (6 + 1) = 56.
    EXPECT_EQ(file.size(), 8 * (s.ToBytes().size() / 8 + 1));
    EXPECT_EQ(std::string(file.begin(), file.end()).find("MARKER"), std::string::npos);
    EXPECT_EQ(Files(), std::vector<std::string>{"save.dat"});
    // Comparing the serialized form covers keys, values and order in one step, without an equality
    // operator on DataSave.
    EXPECT_EQ(Saver::Load().ToBytes(), s.ToBytes());
}

// DES-CBC in one pass over the whole buffer, straight through mbedTLS.
Bytes OnePass(int mode, Bytes data) {
    mbedtls_des_context ctx;
    mbedtls_des_init(&ctx);
    unsigned char key[8], iv[8];
    std::memcpy(key, kKey.data(), 8);
    std::memcpy(iv, kKey.data(), 8);
    // DES needs its round keys in reverse order to decrypt, hence a separate key setup for each
    // direction.
    if (mode == MBEDTLS_DES_ENCRYPT)
        mbedtls_des_setkey_enc(&ctx, key);
    else
        mbedtls_des_setkey_dec(&ctx, key);
    // Works in place on the by-value parameter, so the caller's buffer stays as it was. The length
    // must be a multiple of 8, which padded and encrypted buffers are.
    mbedtls_des_crypt_cbc(&ctx, mode, data.size(), iv, data.data(), data.data());
    mbedtls_des_free(&ctx);
    return data;
}

// Large files are decrypted in parts side by side: the bytes are still those of one pass of
// the cipher, whatever the size, and a damaged block spoils just what it spoils in one pass.
TEST_F(SaverTest, StoresOfEverySizeGiveTheBytesOfOnePassOfTheCipher) {
    for (int entries : {0, 500, 540, 2200, 9000, 20000}) {
        const DataSave s = Sample(entries);
        Bytes padded = s.ToBytes();
        const std::size_t plainSize = padded.size();
        // Pads by hand: a remainder r gives 8 - r bytes of that value, and a remainder of 0 gives
        // a full block of eights.
        padded.insert(padded.end(), 8 - plainSize % 8,
                      static_cast<std::uint8_t>(8 - plainSize % 8));
        const Bytes file = Saver::ToFileBytes(s, kKey);
        EXPECT_EQ(file, OnePass(MBEDTLS_DES_ENCRYPT, padded)) << entries << " entries";
        EXPECT_EQ(Saver::FromFileBytes(file, kKey).ToBytes(), s.ToBytes()) << entries;

        Bytes damaged = file;
        // In CBC a changed byte spoils its own block and one byte of the next. Stopping more than
        // 16 bytes before the end keeps the last block, and so the padding, intact; otherwise
        // Decrypt would throw instead of returning bytes to compare.
        for (std::size_t at = 1; at + 16 < damaged.size(); at += damaged.size() / 7)
            damaged[at] ^= 0x5A;
        Bytes expected = OnePass(MBEDTLS_DES_DECRYPT, damaged);
        // OnePass leaves the padding on while Decrypt removes it, so the expected bytes are cut to
        // the plain length.
        expected.resize(plainSize);
        EXPECT_EQ(Saver::Decrypt(damaged, kKey), expected) << entries << " entries";
    }
}

TEST_F(SaverTest, LoadFailuresReachTheCallerAndLeaveTheFileAlone) {
    const Bytes good = Saver::ToFileBytes(Sample(3), kKey);
    Bytes damaged = good;
    damaged[damaged.size() - 3] ^= 0x40;  // the last block: its padding no longer checks out
    Bytes truncatedPlain(40, 0);          // an empty store missing its last byte
    // The cases fail at successive stages: the length, then the padding, then the layout. A wrong
    // key has no check of its own and is noticed through the padding; since the inputs are fixed,
    // the outcome is the same on every run.
    const struct {
        const char* name;
        Bytes file;
        const char* message;
    } cases[] = {
        {"length not a multiple of 8", Bytes(good.begin(), good.end() - 1),
         "not a positive multiple of 8"},
        {"empty file", {}, "not a positive multiple of 8"},
        {"another key", Saver::ToFileBytes(Sample(3), "Other#K1"), "padding does not check out"},
        {"damaged last block", damaged, "padding does not check out"},
        {"layout error", Saver::Encrypt(truncatedPlain, kKey), "section dictionarySave, byte 37"},
    };
    for (const auto& c : cases) {
        WriteRaw(c.file);
        try {
            Saver::Load();
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << c.name << ": loaded";
        } catch (const SaveError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.name << ": " << e.what();
            // rfind with position 0 finds a match only at the very start, so the message has to
            // begin with the file's path.
            EXPECT_EQ(std::string(e.what()).rfind(Saver::filePath() + ": ", 0), 0u)
                << c.name << ": " << e.what();
        }
        EXPECT_EQ(Saver::ReadFile(Saver::filePath()), c.file) << c.name;
    }
}

// Past the cap on files read whole, the file counts as unreadable: it is neither read into
// memory nor, since no store was loaded, ever replaced.
TEST_F(SaverTest, AFileLargerThanTheCapIsUnreadableAndNeverReplaced) {
    // Eight bytes past the cap is still a multiple of 8, so the length check cannot be what
    // rejects the file.
    const off_t size = static_cast<off_t>(engine::kMaxFileRead) + 8;
    {
        const int fd = ::open(Saver::filePath().c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);  // sparse: nothing of it reaches the disk
        ::close(fd);
    }
    try {
        SaveManager::Init();
        ADD_FAILURE() << "loaded";
    } catch (const SaveError& e) {
        EXPECT_EQ(std::string(e.what()),
                  Saver::filePath() + " is larger than the limit of 64 MB for a file read whole");
    }
    // Init failed, so there is no store: this save is dropped, and SaveAll warns instead of
    // writing.
    SaveManager::SaveInt("coins", 1);
    SaveManager::SaveAll();
    EXPECT_TRUE(log_.ContainsSubstring(LogType::Warning,
                                       "the save file " + Saver::filePath() + " is left as it is"))
        << ::testing::PrintToString(log_.Texts(LogType::Warning));
    // Only the size is compared, since reading the contents is just what the cap forbids.
    EXPECT_EQ(fs::file_size(Saver::filePath()), static_cast<std::uintmax_t>(size));
    // The fixture does not reset SaveManager, so this test clears the static store itself.
    SaveManager::SetSaveData(nullptr);
}

// Lets writes to regular files fail with EFBIG past `bytes`, for as long as it lives.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // Has to come before the limit is lowered: by default SIGXFSZ ends the process, and only
        // when it is ignored does the write return an error.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Lowers the soft limit alone. The hard limit stays, so the destructor may raise the soft
        // one again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // Undone in reverse: the limit goes back up before the signal can be fatal again.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit saved_{};
    void (*oldHandler_)(int);
};

TEST_F(SaverTest, WriteThatFailsPartWayLeavesThePreviousFileWhole) {
    const DataSave before = Sample(1);
    Saver::Save(before);
    const Bytes previous = Saver::ReadFile(Saver::filePath());
    {
        // Leaves 16 bytes beyond the previous file's size, so the larger store starts to be
        // written and then fails. The limit holds for the whole process, so the block ends before
        // anything else is checked.
        FileSizeLimit limit(previous.size() + 16);
        Saver::Save(Sample(500));  // several kilobytes: cut short by the limit
    }
    // A write that fails part way is logged by Save and not thrown.
    ASSERT_EQ(log_.Count(LogType::Error), 1u);
    EXPECT_EQ(log_.messages()[0].text.rfind("Error while saving file: cannot write", 0), 0u)
        << log_.messages()[0].text;
    EXPECT_EQ(Saver::ReadFile(Saver::filePath()), previous);
    EXPECT_EQ(Saver::Load().ToBytes(), before.ToBytes());
    // The partly written file must be gone too, not just kept apart from the real one.
    EXPECT_EQ(Files(), std::vector<std::string>{"save.dat"});
}

TEST_F(SaverTest, StoreThatCannotBeWrittenLeavesThePreviousFileWhole) {
    Saver::Save(Sample(1));
    const Bytes previous = Saver::ReadFile(Saver::filePath());
    DataSave bad = Sample(1);
    // The byte 0xFF never occurs in valid UTF-8, so this entry fails while the store is being laid
    // out, before there is anything to write.
    bad.stringSave["broken_"] = "\xFF";
    Saver::Save(bad);
    ASSERT_EQ(log_.Count(LogType::Error), 1u);
    const std::string text = log_.messages()[0].text;
    EXPECT_EQ(text.rfind("Error while saving file: " + Saver::filePath() +
                             ": cannot write stringSave entry \"broken_\": a text is not valid "
                             "UTF-8\n",
                         0),
              0u)
        << text;
    // Searches from the first line break on, so a source position counts only if it stands in the
    // trace and not in the message.
    EXPECT_NE(text.find(".cpp:", text.find('\n')), std::string::npos) << text;  // then the trace
    EXPECT_EQ(Saver::ReadFile(Saver::filePath()), previous);
}

// Deep into a large layout, a text that cannot be written still
// fails the save as a whole.
TEST_F(SaverTest, LargeStoreThatCannotBeWrittenLeavesThePreviousFileWhole) {
    const DataSave before = Sample(20000);
    Saver::Save(before);
    const Bytes previous = Saver::ReadFile(Saver::filePath());
    DataSave bad = Sample(20000);
    bad.stringSave["broken_"] = "\xFF";
    // ToFileBytes throws to its caller, while Save, given the same store below, catches the error
    // and logs it.
    EXPECT_THROW(Saver::ToFileBytes(bad, kKey), SaveError);
    Saver::Save(bad);
    ASSERT_EQ(log_.Count(LogType::Error), 1u);
    EXPECT_NE(log_.messages()[0].text.find("stringSave entry \"broken_\""), std::string::npos);
    EXPECT_EQ(Saver::ReadFile(Saver::filePath()), previous);
    EXPECT_EQ(Saver::Load().ToBytes(), before.ToBytes());
}

TEST_F(SaverTest, FailingToCreateTheFileReachesTheCaller) {
    engine::Application::SetPersistentDataPath(dir_.path() + "/gone");
    // Removed after the path is set, so the directory is surely absent when Save tries to create
    // the file in it.
    fs::remove_all(dir_.path() + "/gone");
    // Unlike a write that fails part way, which is only logged, this failure is thrown.
    EXPECT_THROW(Saver::Save(DataSave()), SaveError);
}

TEST_F(SaverTest, EncryptFileAndDencryptFileAreInverse) {
    const Bytes plain = Sample(5).ToBytes();
    WriteRaw(plain);
    // Encrypts the file in place, so the next line reads changed bytes from the same path;
    // DencryptFile then returns the plain bytes to its caller.
    Saver::EncryptFile(Saver::filePath(), kKey);
    EXPECT_NE(Saver::ReadFile(Saver::filePath()), plain);
    EXPECT_EQ(Saver::DencryptFile(Saver::filePath(), kKey), plain);
}

TEST_F(SaverTest, KeyMustBeEightAsciiCharactersAndNotWeak) {
    EXPECT_NO_THROW(Saver::CheckKey(kKey));
    // The third key has eight bytes, but the last is not ASCII. Keys that contain zero bytes are
    // built with an explicit length, as a plain literal would end at the first zero. DES ignores
    // the lowest bit of each key byte, so 0x00 counts as 0x01 and 0x1e as 0x1f.
    const std::pair<std::string, const char*> bad[] = {
        {"short", "exactly 8 ASCII characters"},
        {"ninechars", "exactly 8 ASCII characters"},
        {"Rn7#qT2\xC3", "exactly 8 ASCII characters"},
        {std::string("\x01\x01\x01\x01\x01\x01\x01\x01", 8), "weak or semi-weak"},
        {std::string("\x00\x00\x00\x00\x00\x00\x00\x00", 8),
         "weak or semi-weak"},  // 0x01... but for parity
        {"\x01\x1f\x01\x1f\x01\x0e\x01\x0e", "weak or semi-weak"},
        {std::string("\x00\x1e\x00\x1e\x00\x0f\x00\x0f", 8), "weak or semi-weak"},
    };
    for (const auto& [key, message] : bad) {
        try {
            Saver::CheckKey(key);
            // Reports the length, since some of these keys hold unprintable bytes.
            ADD_FAILURE() << "accepted a key of " << key.size() << " bytes";
        } catch (const SaveError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    // The raw-byte check alone misses a semi-weak key whose parity bits differ.
    const unsigned char flipped[8] = {0x00, 0x1e, 0x00, 0x1e, 0x00, 0x0f, 0x00, 0x0f};
    // A result of 0 means no match in the mbedTLS table, which lists keys with their parity bits
    // set.
    EXPECT_EQ(mbedtls_des_key_check_weak(flipped), 0);
}

TEST_F(SaverTest, ConfiguredKeyIsCheckedWhenTheStoreIsLoaded) {
    EXPECT_EQ(Saver::key(), kKey);
    // Seven characters, one too few. The directory holds no save file, which alone would load as
    // an empty store, so the throw shows that the key is checked even then.
    engine::Settings::Set({{"saveKey", "weakkey"}});
    try {
        Saver::Load();
        ADD_FAILURE() << "loaded with a 7-character key";
    } catch (const SaveError& e) {
        // Named as every other settings error: the file, then the JSON path.
        EXPECT_EQ(std::string(e.what()).rfind(engine::Settings::FilePath() + ": $.saveKey: the "
                                                                             "setting \"saveKey\" "
                                                                             "is not usable: ",
                                              0),
                  0u)
            << e.what();
    }
    // An empty object removes the setting altogether, which gives a different message from a key
    // that is present but unusable.
    engine::Settings::Set(nlohmann::json::object());
    try {
        (void)Saver::key();
        ADD_FAILURE() << "a key without the setting";
    } catch (const SaveError& e) {
        EXPECT_EQ(std::string(e.what()), engine::Settings::FilePath() +
                                             ": $.saveKey: the setting \"saveKey\" is missing or "
                                             "is not a text");
    }
}

}  // namespace
}  // namespace com::Tolvi::Saver

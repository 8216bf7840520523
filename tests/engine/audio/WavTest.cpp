// The WAV reader: the formats it takes (mixed down to mono), the chunks it walks past, and
// the files it refuses with a reason.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/Wav.h"

namespace engine {
namespace {

void Put16(std::string& s, unsigned v) {
    s += char(v & 0xff);
    s += char((v >> 8) & 0xff);
}
void Put32(std::string& s, std::uint32_t v) {
    Put16(s, v & 0xffff);
    Put16(s, v >> 16);
}

// A WAVE file of `data` bytes, with an extra chunk before the data when `extra` is set.
std::string Wave(int format, int channels, int rate, int bits, const std::string& data,
                 bool extra = false) {
    std::string body = "WAVE";
    body += "fmt ";
    Put32(body, 16);
    Put16(body, unsigned(format));
    Put16(body, unsigned(channels));
    Put32(body, std::uint32_t(rate));
    Put32(body, std::uint32_t(rate * channels * bits / 8));
    Put16(body, unsigned(channels * bits / 8));
    Put16(body, unsigned(bits));
    if (extra) {
        body += "LIST";
        Put32(body, 3);  // odd: padded to 4
        body += "abc";
        body += '\0';
    }
    body += "data";
    Put32(body, std::uint32_t(data.size()));
    body += data;
    std::string file = "RIFF";
    Put32(file, std::uint32_t(body.size()));
    return file + body;
}

std::string Samples16(const std::vector<int>& v) {
    std::string s;
    for (int x : v) Put16(s, unsigned(std::uint16_t(std::int16_t(x))));
    return s;
}

TEST(WavTest, ReadsMonoSixteenBitPastOtherChunks) {
    WavData wav;
    std::string error;
    ASSERT_TRUE(
        ReadWav(Wave(1, 1, 22050, 16, Samples16({0, 1000, -1000, 32767}), true), wav, error))
        << error;
    EXPECT_EQ(wav.sampleRate, 22050);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.samples, (std::vector<std::int16_t>{0, 1000, -1000, 32767}));
}

TEST(WavTest, MixesStereoDownAndWidensEightBit) {
    WavData wav;
    std::string error;
    ASSERT_TRUE(ReadWav(Wave(1, 2, 44100, 16, Samples16({1000, 3000, -2000, 0})), wav, error));
    EXPECT_EQ(wav.samples, (std::vector<std::int16_t>{2000, -1000}));

    // 8-bit PCM is unsigned around 128.
    ASSERT_TRUE(
        ReadWav(Wave(1, 1, 8000, 8, std::string{char(128), char(255), char(0)}), wav, error));
    EXPECT_EQ(wav.samples, (std::vector<std::int16_t>{0, 127 * 256, -128 * 256}));
}

TEST(WavTest, RefusesWhatItCannotPlay) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"not RIFF", "hello world, not a wave", "not a RIFF WAVE file"},
        {"float samples", Wave(3, 1, 22050, 32, std::string(8, '\0')), "only 8- and 16-bit PCM"},
        {"24-bit", Wave(1, 1, 22050, 24, std::string(6, '\0')), "only 8- and 16-bit PCM"},
        {"no channels", Wave(1, 0, 22050, 16, ""), "bad channel count"},
        {"no data", Wave(1, 1, 22050, 16, "").substr(0, 36), "no data chunk"},
    };
    for (const Case& c : cases) {
        WavData wav;
        std::string error;
        EXPECT_FALSE(ReadWav(c.bytes, wav, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(WavTest, AFileCutShortKeepsTheWholeSamplesItHas) {
    std::string file = Wave(1, 1, 22050, 16, Samples16({5, 6, 7, 8}));
    file.resize(file.size() - 3);  // half of the third sample and all of the fourth are gone
    WavData wav;
    std::string error;
    ASSERT_TRUE(ReadWav(file, wav, error)) << error;
    EXPECT_EQ(wav.samples, (std::vector<std::int16_t>{5, 6}));
}

// Less than one sample in the data chunk (none at all, or one byte) is a clip with no samples.
TEST(WavTest, ADataChunkWithoutAWholeSampleGivesNoSamples) {
    for (const std::string& data : {std::string(), std::string(1, '\x7f')}) {
        SCOPED_TRACE(data.size());
        WavData wav;
        std::string error;
        ASSERT_TRUE(ReadWav(Wave(1, 1, 22050, 16, data), wav, error)) << error;
        EXPECT_TRUE(wav.samples.empty());
        EXPECT_EQ(wav.sampleRate, 22050);
    }
}

}  // namespace
}  // namespace engine

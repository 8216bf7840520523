// The mixer: overlapping voices, which voice gives way when all are busy, the sum it writes
// (volume, channel switches, clamping, pitch and loops), pausing, and loops that outlive
// their source until a new one takes them over.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"

namespace engine {
namespace {

// Drives a Mixer directly, without a world or a sound device. Start puts a clip on a voice for an
// owner number and answers the voice's index, or -1 when none can be had; Advance and Mix both
// move the voices on, counted in output samples, and Mix also writes the sum. The tests therefore
// add up both kinds of calls to find where a voice stands. The clips are locals of each test,
// since a voice points at its clip.
constexpr int kRate = 22050;

// Equal samples make the expected sum plain arithmetic, whatever position a voice has reached.
AudioClip Constant(std::int16_t value, std::size_t samples, int rate = kRate) {
    AudioClip c;
    c.SetSamples(std::vector<std::int16_t>(samples, value), rate);
    return c;
}

std::vector<std::int16_t> MixOut(Mixer& m, int samples) {
    // 12345 is none of the expected values, so a sample Mix left unwritten shows up.
    std::vector<std::int16_t> out(std::size_t(samples), 12345);
    m.Mix(out.data(), samples);
    return out;
}

TEST(MixerTest, OverlappingPickUpsEachPlayToTheirEnd) {
    Mixer m;
    const AudioClip chime = Constant(100, kRate * 3 / 10);  // 0.3 s
    m.Start(chime, 1, 1, 1, false, AudioChannel::Effects);
    m.Advance(kRate / 20);  // 50 ms later, another...
    m.Start(chime, 2, 1, 1, false, AudioChannel::Effects);
    m.Advance(kRate / 20);  // ...and another
    m.Start(chime, 3, 1, 1, false, AudioChannel::Effects);
    EXPECT_EQ(m.activeVoices(), 3);
    // This one mixed sample counts too: 1102 + 1102 + 1 + 4410 makes the 6615 samples of the first
    // chime, so it ends exactly at the check below.
    EXPECT_EQ(MixOut(m, 1)[0], 300) << "all three sound at once";
    m.Advance(kRate * 2 / 10);  // the first has played its 0.3 s
    EXPECT_FALSE(m.IsPlaying(1));
    EXPECT_TRUE(m.IsPlaying(2));
    EXPECT_TRUE(m.IsPlaying(3));
    // 2205 more take the second voice to 7718 and the third to 6616, both past 6615.
    m.Advance(kRate / 10);
    EXPECT_EQ(m.activeVoices(), 0);
}

TEST(MixerTest, WhenEveryVoiceIsBusyTheOldestEffectGivesWayButMusicNever) {
    Mixer m;
    const AudioClip music = Constant(1, kRate);
    const AudioClip chime = Constant(1, kRate);
    ASSERT_EQ(m.Start(music, 100, 1, 1, true, AudioChannel::Music), 0);
    // Voice 0 holds the music, so owner 1 gets voice 1, owner 2 voice 2 and so on; the checks
    // below name the voice that gives way by that index.
    for (std::uint64_t owner = 1; owner < Mixer::kVoices; ++owner)
        ASSERT_GE(m.Start(chime, owner, 1, 1, false, AudioChannel::Effects), 0);
    ASSERT_EQ(m.activeVoices(), Mixer::kVoices);

    EXPECT_EQ(m.Start(chime, 50, 1, 1, false, AudioChannel::Effects), 1)
        << "the first effect started takes the new one";
    EXPECT_FALSE(m.IsPlaying(1));
    EXPECT_TRUE(m.IsPlaying(100)) << "the music loop plays on";
    EXPECT_EQ(m.Start(chime, 51, 1, 1, false, AudioChannel::Effects), 2);
    EXPECT_TRUE(m.IsPlaying(50)) << "the newest is not the one cut";

    Mixer full;
    for (std::uint64_t owner = 1; owner <= Mixer::kVoices; ++owner)
        full.Start(music, owner, 1, 1, true, AudioChannel::Music);
    EXPECT_EQ(full.Start(chime, 99, 1, 1, false, AudioChannel::Effects), -1)
        << "nothing to cut: the effect does not start";
}

TEST(MixerTest, TheSumFollowsVolumeSwitchesAndClamps) {
    struct Case {
        const char* what;
        std::int16_t a, b;
        float volume;
        bool effectsOn;
        std::int16_t expected;
    } cases[] = {
        {"two voices add", 1000, 2000, 1.0f, true, 3000},
        {"volume scales", 1000, 2000, 0.5f, true, 1500},
        {"a channel switched off is silent", 1000, 2000, 1.0f, false, 0},
        {"loud sums clamp high", 30000, 30000, 1.0f, true, 32767},
        {"and low", -30000, -30000, 1.0f, true, -32768},
    };
    for (const Case& c : cases) {
        Mixer m;
        const AudioClip a = Constant(c.a, 100), b = Constant(c.b, 100);
        m.Start(a, 1, c.volume, 1, false, AudioChannel::Effects);
        m.Start(b, 2, c.volume, 1, false, AudioChannel::Effects);
        m.SetChannelOn(AudioChannel::Effects, c.effectsOn);
        // Clamping happens on the sum: 30000 + 30000 is 60000, beyond 16 bits, and comes out as
        // 32767 where wrapping would turn it negative. At volume 0.5 the voices give 500 and 1000.
        EXPECT_EQ(MixOut(m, 4), std::vector<std::int16_t>(4, c.expected)) << c.what;
    }
}

TEST(MixerTest, PitchAndRatesSetHowLongAClipLasts) {
    struct Case {
        const char* what;
        int clipRate, outputRate;
        float pitch;
        int lasts;  // output samples
    } cases[] = {
        {"as recorded", kRate, kRate, 1.0f, 100},
        {"an octave up is half as long", kRate, kRate, 2.0f, 50},
        {"an octave down twice", kRate, kRate, 0.5f, 200},
        {"a clip of half the device's rate", kRate / 2, kRate, 1.0f, 200},
    };
    for (const Case& c : cases) {
        Mixer m(c.outputRate);
        const AudioClip clip = Constant(10, 100, c.clipRate);
        m.Start(clip, 1, 1, c.pitch, false, AudioChannel::Effects);
        // 400 samples are more than the longest case needs, so the non-zero ones measure the
        // length: 100 clip samples × output rate / (clip rate × pitch), such as 100 × 2 / 1 = 200
        // at half the device's rate.
        const std::vector<std::int16_t> out = MixOut(m, 400);
        int sounding = 0;
        for (std::int16_t s : out) sounding += s != 0;
        EXPECT_EQ(sounding, c.lasts) << c.what;
        EXPECT_EQ(m.activeVoices(), 0) << c.what;
    }
}

TEST(MixerTest, ALoopGoesRoundAndAOneShotEnds) {
    Mixer m;
    AudioClip ramp;
    ramp.SetSamples({0, 100, 200, 300}, kRate);
    m.Start(ramp, 1, 1, 1, true, AudioChannel::Music);
    EXPECT_EQ(MixOut(m, 10),
              (std::vector<std::int16_t>{0, 100, 200, 300, 0, 100, 200, 300, 0, 100}));
    m.Advance(kRate * 60);
    EXPECT_TRUE(m.IsPlaying(1)) << "a minute later the loop still plays";
    m.StopOwner(1);
    m.Start(ramp, 2, 1, 1, false, AudioChannel::Effects);
    EXPECT_EQ(MixOut(m, 6), (std::vector<std::int16_t>{0, 100, 200, 300, 0, 0}));
}

TEST(MixerTest, PausedNothingMovesAndNothingSounds) {
    Mixer m;
    const AudioClip clip = Constant(500, 1000);
    m.Start(clip, 1, 1, 1, false, AudioChannel::Effects);
    m.Advance(100);
    m.SetPaused(true);
    // More than the clip's 1000 samples, so a voice that moved while paused would have ended.
    m.Advance(100000);
    EXPECT_EQ(MixOut(m, 2000), std::vector<std::int16_t>(2000, 0));
    EXPECT_DOUBLE_EQ(m.voice(0).position, 100.0) << "the voice kept its place";
    m.SetPaused(false);
    EXPECT_EQ(MixOut(m, 1)[0], 500) << "and sounds on from there";
    // 100 before the pause, 1 mixed after it and 899 here add up to the full 1000.
    m.Advance(899);
    EXPECT_EQ(m.activeVoices(), 0);
}

TEST(MixerTest, ALoopOutlivesItsSourceUntilANewOneTakesItOrTimeRunsOut) {
    Mixer m;
    const AudioClip music = Constant(7, 1000), chime = Constant(9, 1000);
    m.Start(music, 1, 1, 1, true, AudioChannel::Music);
    m.Start(chime, 1, 1, 1, false, AudioChannel::Effects);
    // The second number is the frame of release, and StopOrphansBefore stops loops released in an
    // earlier frame: 10 would go at 11 had it not been adopted, 20 stays at 20 and goes at 21.
    m.ReleaseOwner(1, 10);
    EXPECT_EQ(m.activeVoices(), 2) << "the one-shot rings out, the loop waits";
    EXPECT_EQ(m.Adopt(chime, 2), -1) << "only loops are taken over";
    EXPECT_EQ(m.Adopt(music, 2), 0);
    m.StopOrphansBefore(11);
    EXPECT_TRUE(m.IsPlaying(2)) << "adopted, it is no orphan";

    m.ReleaseOwner(2, 20);
    m.StopOrphansBefore(20);
    EXPECT_EQ(m.voice(0).clip, &music) << "released this frame: still waiting";
    m.StopOrphansBefore(21);
    EXPECT_FALSE(m.voice(0).active()) << "nobody took it: stopped";
}

}  // namespace
}  // namespace engine

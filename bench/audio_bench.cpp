// The mixer's cost for a device buffer with every voice busy, and a sound started from a
// source on a device back end: its time and its heap allocations (none are wanted).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/AllocCounter.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {
namespace {

constexpr int kBuffer = 512;  // what the SDL back end asks for at a time

AudioClip Tone(float seconds) {
    std::vector<std::int16_t> s(std::size_t(seconds * 22050));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = std::int16_t((i * 37) % 2000 - 1000);
    AudioClip c;
    c.name = "tone";
    c.SetSamples(std::move(s), 22050);
    return c;
}

// A device that pulls samples and logs nothing, as the window's does.
class QuietDevice final : public AudioBackend {
  public:
    bool pullsSamples() const override { return true; }
};

void BM_MixSixteenVoices(benchmark::State& state) {
    Mixer m;
    const AudioClip clip = Tone(2.0f);
    for (int i = 0; i < Mixer::kVoices; ++i)
        m.Start(clip, std::uint64_t(i + 1), 0.5f, 0.8f + 0.05f * float(i), true,
                AudioChannel::Effects);
    std::vector<std::int16_t> out(kBuffer);
    for (auto _ : state) {
        m.Mix(out.data(), kBuffer);
        benchmark::DoNotOptimize(out.data());
    }
    // Processor time per second of sound (22,050 samples).
    state.counters["cpu_per_sound_second"] =
        benchmark::Counter(double(state.iterations()) * kBuffer / 22050.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixSixteenVoices);

void BM_PlayFromSource(benchmark::State& state) {
    QuietDevice device;
    Audio::SetBackend(&device);
    {
        World world(1);
        AudioClip clip = Tone(0.3f);
        auto* source = world.CreateGameObject("PickUp")->AddComponent<AudioSource>();
        source->clip = &clip;
        source->Play();  // warm: the audio system exists
        bench::RunCountingAllocs(state, "allocs_per_play", [&] { source->Play(); });
    }
    Audio::SetBackend(nullptr);
}
BENCHMARK(BM_PlayFromSource);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();

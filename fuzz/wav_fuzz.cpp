// libFuzzer target: a WAV file as a clip's asset finds it, read and, when it is a clip,
// played through the mixer at a few pitches, looped and not, to its end.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/Wav.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    engine::WavData wav;
    std::string error;
    if (!engine::ReadWav(std::string_view(reinterpret_cast<const char*>(data), size), wav, error)) {
        if (error.empty()) std::abort();  // a refusal says why
        return 0;
    }
    if (wav.sampleRate <= 0 || wav.channels <= 0) std::abort();
    engine::AudioClip clip;
    clip.SetSamples(std::move(wav.samples), wav.sampleRate);
    engine::Mixer mixer;
    for (float pitch : {0.37f, 1.0f, 2.9f}) {
        mixer.Start(clip, 1, 1.0f, pitch, false, engine::AudioChannel::Effects);
        mixer.Start(clip, 2, 0.5f, pitch, true, engine::AudioChannel::Music);
    }
    std::vector<std::int16_t> out(1024);
    for (int i = 0; i < 8; ++i) mixer.Mix(out.data(), int(out.size()));
    mixer.Advance(1 << 20);
    mixer.Mix(out.data(), int(out.size()));
    return 0;
}

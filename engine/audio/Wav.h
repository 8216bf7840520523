// A small reader of RIFF WAVE files: PCM of 8 or 16 bits, any channel count (mixed down to
// mono), so every back end, the silent one included, knows a clip's samples and length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct WavData {
    int sampleRate = 0;
    int channels = 0;  // as stored; `samples` is always mono
    std::vector<std::int16_t> samples;
};

// False and `error` when the bytes are not a WAVE file this reader takes.
bool ReadWav(std::string_view bytes, WavData& out, std::string& error);

}  // namespace engine

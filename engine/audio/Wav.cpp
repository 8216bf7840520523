// RIFF WAVE parsing: walks the chunks, takes "fmt " and "data", and mixes channels down.
#include "engine/audio/Wav.h"

#include <bit>
#include <cstring>

namespace engine {
namespace {

std::uint32_t U32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t U16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

bool ReadWav(std::string_view bytes, WavData& out, std::string& error) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    int format = 0, channels = 0, rate = 0, bits = 0;
    const unsigned char* data = nullptr;
    std::size_t dataSize = 0;
    std::size_t at = 12;
    while (at + 8 <= n) {
        const unsigned char* id = b + at;
        const std::size_t size = U32(b + at + 4);
        const std::size_t body = at + 8;
        const std::size_t avail = n - body;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (size < 16 || avail < 16) {
                error = "the format chunk is cut short";
                return false;
            }
            format = U16(b + body);
            channels = U16(b + body + 2);
            rate = static_cast<int>(U32(b + body + 4));
            bits = U16(b + body + 14);
            // WAVE_FORMAT_EXTENSIBLE keeps the real format in its sub-format's first bytes.
            if (format == 0xFFFE && size >= 26 && avail >= 26) format = U16(b + body + 24);
        } else if (std::memcmp(id, "data", 4) == 0) {
            data = b + body;
            dataSize = size < avail ? size : avail;  // a file cut short keeps what it has
            break;
        }
        if (size > avail) break;
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    if (format == 0) {
        error = "no format chunk";
        return false;
    }
    if (format != 1 || (bits != 8 && bits != 16)) {
        error = "only 8- and 16-bit PCM is read (format " + std::to_string(format) + ", " +
                std::to_string(bits) + " bits)";
        return false;
    }
    if (channels < 1 || rate < 1000 || rate > 192000) {
        error = "bad channel count or sample rate";
        return false;
    }
    if (!data) {
        error = "no data chunk";
        return false;
    }
    const std::size_t frameBytes = std::size_t(channels) * std::size_t(bits / 8);
    const std::size_t frames = dataSize / frameBytes;
    out.sampleRate = rate;
    out.channels = channels;
    out.samples.resize(frames);
    if constexpr (std::endian::native == std::endian::little) {
        // Mono 16-bit is stored as the samples are held: a copy (clips load at start).
        if (channels == 1 && bits == 16) {
            // An empty data chunk has nothing to copy (and memcpy takes no null pointers).
            if (frames > 0) std::memcpy(out.samples.data(), data, frames * 2);
            return true;
        }
    }
    for (std::size_t f = 0; f < frames; ++f) {
        const unsigned char* p = data + f * frameBytes;
        int sum = 0;
        for (int c = 0; c < channels; ++c) {
            sum += bits == 16 ? static_cast<std::int16_t>(U16(p + 2 * c))
                              : (int(p[c]) - 128) * 256;  // 8-bit PCM is unsigned
        }
        out.samples[f] = static_cast<std::int16_t>(sum / channels);
    }
    return true;
}

}  // namespace engine

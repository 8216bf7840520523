// Voice allocation, advancing and mixing.
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"

namespace engine {

// Plays clips on a fixed array of voices that are reused in place. Start or Adopt ties a voice to
// an owner, and Mix or Advance carries it forward through Move. A voice that ends or is stopped is
// reset to Voice{}, whose null clip marks it free. Voices point at their clips without owning
// them, so StopClip has to run before a clip goes away.
int Mixer::Start(const AudioClip& clip, std::uint64_t owner, float volume, float pitch, bool loop,
                 AudioChannel channel) {
    // The negated test also refuses a NaN pitch. A step of zero would never end the voice, and a
    // negative one would index before the first sample.
    if (!clip.loaded() || !(pitch > 0.0f)) return -1;
    int slot = -1;
    for (int i = 0; i < kVoices && slot < 0; ++i)
        if (!voices_[std::size_t(i)].active()) slot = i;
    if (slot < 0) {
        // Every voice is busy: the oldest effect is the one a listener misses least.
        for (int i = 0; i < kVoices; ++i) {
            const Voice& v = voices_[std::size_t(i)];
            // Only looping music is spared: a one-shot on the music channel or a looping effect
            // can be cut.
            if (v.loop && v.channel == AudioChannel::Music) continue;
            if (slot < 0 || v.order < voices_[std::size_t(slot)].order) slot = i;
        }
        if (slot < 0) return -1;
    }
    Voice& v = voices_[std::size_t(slot)];
    v = Voice{};
    v.clip = &clip;
    v.owner = owner;
    // A 44100 Hz clip at pitch 1 on a 22050 Hz output steps 2 samples at a time; at pitch 0.5 it
    // steps 1.
    v.step = double(pitch) * double(clip.frequency()) / double(outputRate_);
    v.volume = std::clamp(volume, 0.0f, 1.0f);
    v.channel = channel;
    v.loop = loop;
    v.order = ++started_;
    return slot;
}

void Mixer::Stop(int voice) {
    // Takes the -1 of a failed Start without effect.
    if (voice >= 0 && voice < kVoices) voices_[std::size_t(voice)] = Voice{};
}

void Mixer::StopOwner(std::uint64_t owner) {
    for (auto& v : voices_)
        if (v.active() && v.owner == owner) v = Voice{};
}

void Mixer::StopChannel(AudioChannel channel) {
    for (auto& v : voices_)
        if (v.active() && v.channel == channel) v = Voice{};
}

void Mixer::StopClip(const AudioClip& clip) {
    for (auto& v : voices_)
        if (v.clip == &clip) v = Voice{};
}

void Mixer::StopAll() {
    voices_.fill(Voice{});
}

void Mixer::ReleaseOwner(std::uint64_t owner, std::int64_t frame) {
    for (auto& v : voices_) {
        if (!v.active() || v.owner != owner) continue;
        // Clearing the owner hides the voice from StopOwner and IsPlaying, so a one-shot can run
        // out by itself.
        v.owner = 0;
        if (v.loop) {
            v.orphan = true;
            v.orphanedAt = frame;
        }
    }
}

int Mixer::Adopt(const AudioClip& clip, std::uint64_t owner) {
    for (int i = 0; i < kVoices; ++i) {
        Voice& v = voices_[std::size_t(i)];
        // The loop carries on from its position with its old volume and pitch; one call adopts one
        // voice.
        if (v.active() && v.orphan && v.clip == &clip) {
            v.orphan = false;
            v.owner = owner;
            return i;
        }
    }
    return -1;
}

void Mixer::StopOrphansBefore(std::int64_t frame) {
    // A loop orphaned at frame 10 survives a call with 10 and stops at one with 11.
    for (auto& v : voices_)
        if (v.active() && v.orphan && v.orphanedAt < frame) v = Voice{};
}

bool Mixer::Move(Voice& v, double samples) {
    const double size = double(v.clip->sampleCount());
    v.position += v.step * samples;
    if (v.position < size) return true;
    if (!v.loop) return false;
    // The remainder handles a step over several lengths: in a clip of 1000 samples, position 3010
    // becomes 10.
    v.position = std::fmod(v.position, size);
    return true;
}

void Mixer::Advance(std::int64_t samples) {
    if (paused_ || samples <= 0) return;
    for (auto& v : voices_)
        if (v.active() && !Move(v, double(samples))) v = Voice{};
}

void Mixer::Mix(std::int16_t* out, int samples) {
    if (paused_) {
        std::fill(out, out + samples, std::int16_t{0});
        return;
    }
    // 32 bits hold the worst case: 16 voices at 32768 sum to 524288.
    std::array<std::int32_t, kChunk> sum;
    for (int done = 0; done < samples; done += kChunk) {
        const int n = std::min(kChunk, samples - done);
        std::fill(sum.begin(), sum.begin() + n, 0);
        for (auto& v : voices_) {
            if (!v.active()) continue;
            const auto& s = v.clip->samples();
            const std::size_t size = s.size();
            // Fixed-point gain: the channel switch mutes without losing the voice's place.
            const std::int32_t gain =
                channelOn_[Index(v.channel)] ? std::int32_t(std::lround(v.volume * 256.0f)) : 0;
            bool ended = false;
            for (int i = 0; i < n; ++i) {
                const auto at = static_cast<std::size_t>(v.position);
                const double frac = v.position - double(at);
                // A loop blends its last sample into its first, so the seam has no jump; a
                // one-shot holds its last sample.
                const std::size_t next = at + 1 < size ? at + 1 : (v.loop ? 0 : at);
                const double value = double(s[at]) + (double(s[next]) - double(s[at])) * frac;
                sum[std::size_t(i)] += std::int32_t(value) * gain / 256;
                // Moving after each sample keeps the position inside the clip for the next read,
                // even when the voice is muted.
                if (!Move(v, 1.0)) {
                    ended = true;
                    break;
                }
            }
            if (ended) v = Voice{};
        }
        // Clamping turns a sum of 40000 into 32767; a plain cast would wrap it to a negative
        // value.
        for (int i = 0; i < n; ++i)
            out[done + i] =
                static_cast<std::int16_t>(std::clamp(sum[std::size_t(i)], -32768, 32767));
    }
}

int Mixer::activeVoices() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active(); }));
}

bool Mixer::IsPlaying(std::uint64_t owner) const {
    return std::any_of(voices_.begin(), voices_.end(),
                       [owner](const Voice& v) { return v.active() && v.owner == owner; });
}

}  // namespace engine

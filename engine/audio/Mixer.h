// The mixer: a fixed set of voices, each playing one clip at a volume and pitch, summed
// into 16-bit mono. Nothing here allocates once it is built, so starting a sound in the
// middle of a frame costs no heap work. Not thread-safe by itself: a device thread mixes
// under the back end's lock (AudioSystem takes it for every change).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace engine {

class AudioClip;

enum class AudioChannel : std::uint8_t { Effects, Music };
inline constexpr std::string_view kAudioChannelNames[] = {"Effects", "Music"};

struct Voice {
    const AudioClip* clip = nullptr;  // null: the voice is free
    std::uint64_t owner = 0;          // the source that started it
    double position = 0;              // in the clip's samples
    double step = 1;                  // clip samples per output sample (pitch, rates)
    float volume = 1;
    AudioChannel channel = AudioChannel::Effects;
    bool loop = false;
    bool orphan = false;  // a loop whose source went away; stopped unless adopted soon
    std::int64_t orphanedAt = 0;
    std::uint64_t order = 0;  // start order, to find the oldest
    bool active() const { return clip != nullptr; }
};

class Mixer {
  public:
    static constexpr int kVoices = 16;
    static constexpr int kChunk = 256;  // output samples summed at a time

    explicit Mixer(int outputRate = 22050) : outputRate_(outputRate) {}

    int outputRate() const { return outputRate_; }
    void SetOutputRate(int rate) { outputRate_ = rate > 0 ? rate : outputRate_; }

    // Starts `clip` on a free voice and returns its index. When every voice is busy the
    // oldest effect gives way; loops of music are never cut. -1 when nothing could start
    // (an empty clip, or every voice holds music).
    int Start(const AudioClip& clip, std::uint64_t owner, float volume, float pitch, bool loop,
              AudioChannel channel);
    void Stop(int voice);
    void StopOwner(std::uint64_t owner);
    void StopChannel(AudioChannel channel);
    void StopClip(const AudioClip& clip);
    void StopAll();
    // The owner goes away: its one-shots play to their end, its loops become orphans that
    // a new source of the same clip may adopt (music that carries on over a scene reload).
    void ReleaseOwner(std::uint64_t owner, std::int64_t frame);
    // Gives an orphaned loop of `clip` to `owner`; its index, or -1 when there is none.
    int Adopt(const AudioClip& clip, std::uint64_t owner);
    // Stops the orphans released before `frame`.
    void StopOrphansBefore(std::int64_t frame);

    // Moves every voice on by `samples` output samples, as mixing them would (for a back
    // end that does not pull samples). Nothing moves while paused.
    void Advance(std::int64_t samples);
    // Writes `samples` output samples: the sum of the voices, clamped; silence while paused.
    void Mix(std::int16_t* out, int samples);

    void SetPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }
    // A switched-off channel is mixed at volume 0; its voices keep their place.
    void SetChannelOn(AudioChannel channel, bool on) { channelOn_[Index(channel)] = on; }
    bool channelOn(AudioChannel channel) const { return channelOn_[Index(channel)]; }

    const Voice& voice(int i) const { return voices_[static_cast<std::size_t>(i)]; }
    int activeVoices() const;
    bool IsPlaying(std::uint64_t owner) const;

  private:
    static std::size_t Index(AudioChannel c) { return static_cast<std::size_t>(c); }
    // Moves a voice on by `samples`; false once a one-shot has ended.
    static bool Move(Voice& v, double samples);

    std::array<Voice, kVoices> voices_{};
    std::array<bool, 2> channelOn_{true, true};
    int outputRate_;
    bool paused_ = false;
    std::uint64_t started_ = 0;
};

}  // namespace engine

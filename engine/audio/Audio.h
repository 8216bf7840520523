// The audio facility: the back end a platform installs (a device that pulls mixed samples,
// or the silent one), the record of every clip started, and the world's audio system that
// owns the mixer, keeps the music and effects switches in audio.json and pauses with the game.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/core/World.h"

namespace engine {

class AudioClip;

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    // Output samples per second of the mixed mono stream.
    virtual int sampleRate() const { return 22050; }
    // True for a device that mixes on its own thread through Audio::MixInto; false when
    // the audio system moves the voices on by the frame's time instead.
    virtual bool pullsSamples() const = 0;
    // Guard the mixer against the device thread while the main thread changes it.
    virtual void Lock() {}
    virtual void Unlock() {}
    // The game paused or came back (the device may stop asking for samples meanwhile).
    virtual void SetPaused(bool) {}
    // The silent back end says in the log what would have played.
    virtual bool logsSounds() const { return false; }
};

// Headless and in tests: no device; each clip started is logged "Sound: <clip name>".
class SilentAudio final : public AudioBackend {
  public:
    bool pullsSamples() const override { return false; }
    bool logsSounds() const override { return true; }
};

struct PlayedSound {
    std::string clip;
    std::int64_t frame = 0;
    AudioChannel channel = AudioChannel::Effects;
    bool muted = false;  // started on a channel switched off (a music loop waiting)
};

// Counts every clip started and keeps the latest ones without allocating as it goes.
class AudioRecord {
  public:
    static constexpr std::size_t kKept = 256;
    static constexpr std::size_t kNameLength = 47;

    void Add(const std::string& clip, AudioChannel channel, bool muted);
    std::size_t count() const { return count_; }
    // The kept sounds, oldest first.
    std::vector<PlayedSound> recent() const;
    void Clear() { count_ = 0; }

  private:
    struct Entry {
        std::array<char, kNameLength + 1> clip{};
        std::int64_t frame = 0;
        AudioChannel channel = AudioChannel::Effects;
        bool muted = false;
    };
    std::array<Entry, kKept> ring_{};
    std::size_t count_ = 0;
};

class Audio {
  public:
    // The back end in use: the silent one unless a platform installed its own.
    static AudioBackend& backend();
    // Installs a back end (not owned); null restores the silent one.
    static void SetBackend(AudioBackend* b);
    static AudioRecord& record();

    // Called by a device back end on its thread, with its lock held: mixes the active
    // world's voices into `out` (silence when no world plays).
    static void MixInto(std::int16_t* out, int samples);
    // The mixer a device plays from (the newest world's); changed under the back end's lock.
    static void SetActiveMixer(Mixer* m);
    static Mixer* activeMixer();
    // A clip is going away (a world's assets at its end): every live mixer drops its voices,
    // under the back end's lock, so the device thread never reads freed samples.
    static void ForgetClip(const AudioClip& clip);
    static void AddMixer(Mixer* m);
    static void RemoveMixer(Mixer* m);
};

// The settings file the switches are kept in, in the persistent data directory.
inline constexpr char kAudioSettingsFile[] = "audio.json";

// The world's audio: created on first use (by a source or a switch). Each frame, late, it
// follows the game's pause and, without a device, moves the voices on by the frame's time.
class AudioSystem final : public WorldSystem {
  public:
    static constexpr SystemPhase kPhase = SystemPhase::LateUpdate;
    static constexpr int kOrder = 5;

    explicit AudioSystem(World& w);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    void LateUpdate() override;

    // Starts a clip for `owner`; -1 when nothing started (effects switched off, an empty
    // clip). Every start is recorded, and logged by the silent back end. A loop first takes
    // over an orphaned loop of the same clip, which then plays on without a new start.
    int Play(const AudioClip& clip, std::uint64_t owner, float volume, float pitch, bool loop,
             AudioChannel channel);
    void StopOwner(std::uint64_t owner);
    void ReleaseOwner(std::uint64_t owner);
    bool IsPlaying(std::uint64_t owner) const;

    // The switches, read from audio.json when the system is made and written at each change.
    bool channelOn(AudioChannel c) const { return mixer_.channelOn(c); }
    void SetChannelOn(AudioChannel c, bool on);
    bool paused() const { return mixer_.paused(); }

    Mixer& mixer() { return mixer_; }
    const Mixer& mixer() const { return mixer_; }
    static std::string SettingsPath();

  private:
    void LoadSettings();
    void SaveSettings() const;
    void ApplyPause(bool paused);
    const std::string& SoundLine(const AudioClip& clip, bool on);

    World& world_;
    Mixer mixer_;
    double owed_ = 0;      // output samples not yet moved on, between frames
    std::string logLine_;  // "Sound: <clip>", kept so that logging a sound allocates nothing
};

// Locks the back end for a scope.
class AudioLock {
  public:
    AudioLock() : b_(Audio::backend()) { b_.Lock(); }
    ~AudioLock() { b_.Unlock(); }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;

  private:
    AudioBackend& b_;
};

}  // namespace engine

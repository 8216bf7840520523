// A component that plays a clip at a volume and pitch, once or in a loop, on the effects or
// the music channel. Content starts it from event lists (Play), so a trigger, a state change,
// a button or a score event can each make its sound.
#pragma once

#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"

namespace engine {

class AudioSystem;

class AudioSource final : public Behaviour {
  public:
    AudioSource() = default;
    AudioSource(const AudioSource& o);

    Ref<AudioClip> clip;
    float volume = 1.0f;  // 0 ... 1
    float pitch = 1.0f;   // playback speed: 2 is an octave up
    bool loop = false;
    AudioChannel channel = AudioChannel::Effects;
    bool playOnStart = false;
    // PlayRising: each call plays this many semitones above the last, up to `riseSteps` steps.
    float riseSemitones = 0.0f;
    int riseSteps = 0;

    void Start() override;
    void OnDisable() override;

    // Starts the clip (a loop that already plays is left alone). A source without a clip
    // logs "The clip of <object> was not found!" and plays nothing.
    void Play();
    // Play, each call a step higher than the one before (a chime that rises with a count).
    void PlayRising();
    void Stop();
    bool isPlaying() const;
    int rises() const { return rises_; }

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("clip", &T::clip)
            .Field("volume", &T::volume)
            .Field("pitch", &T::pitch)
            .Field("loop", &T::loop)
            .Field("channel", &T::channel)
            .Field("playOnStart", &T::playOnStart)
            .Field("riseSemitones", &T::riseSemitones)
            .Field("riseSteps", &T::riseSteps)
            .Method("Play", &T::Play)
            .Method("PlayRising", &T::PlayRising)
            .Method("Stop", &T::Stop)
            .Property("isPlaying", &T::isPlaying, nullptr);
    }

  private:
    void PlayAt(float pitch);
    AudioSystem* System();

    AudioSystem* system_ = nullptr;
    int rises_ = 0;
};

}  // namespace engine

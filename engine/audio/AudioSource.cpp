// Playing a source's clip through the world's audio system.
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"

namespace engine {

// A copy plays nothing yet and counts its own rises.
AudioSource::AudioSource(const AudioSource& o)
    : Behaviour(o),
      clip(o.clip),
      volume(o.volume),
      pitch(o.pitch),
      loop(o.loop),
      channel(o.channel),
      playOnStart(o.playOnStart),
      riseSemitones(o.riseSemitones),
      riseSteps(o.riseSteps) {}

AudioSystem* AudioSource::System() {
    if (!system_) {
        if (World* w = World::CurrentOrNull()) system_ = &w->GetSystem<AudioSystem>();
    }
    return system_;
}

void AudioSource::Start() {
    if (playOnStart) Play();
}

void AudioSource::OnDisable() {
    // One-shots ring out; a loop waits to be taken over by a source of the next scene.
    if (AudioSystem* s = system_) s->ReleaseOwner(GetInstanceID().Packed());
}

void AudioSource::Play() {
    PlayAt(pitch);
}

void AudioSource::PlayRising() {
    const int step = std::min(rises_, std::max(riseSteps, 0));
    ++rises_;
    PlayAt(pitch * std::pow(2.0f, float(step) * riseSemitones / 12.0f));
}

void AudioSource::PlayAt(float p) {
    if (!clip) {
        Debug::LogWarning("The clip of " + gameObject().name + " was not found!");
        return;
    }
    AudioSystem* s = System();
    if (!s) return;
    if (loop && s->IsPlaying(GetInstanceID().Packed())) return;
    s->Play(*clip, GetInstanceID().Packed(), volume, p, loop, channel);
}

void AudioSource::Stop() {
    if (AudioSystem* s = system_) s->StopOwner(GetInstanceID().Packed());
}

bool AudioSource::isPlaying() const {
    return system_ && system_->IsPlaying(GetInstanceID().Packed());
}

}  // namespace engine

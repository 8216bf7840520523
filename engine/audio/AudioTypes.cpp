// Registers the clip asset, the audio source and the channel switch under their content names.
#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSwitch.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {

static_assert(NamesEveryValue(kAudioChannelNames, AudioChannel::Music), "one name per channel");

void RegisterAudioTypes() {
    EnumRegistry::Register<AudioChannel>(kAudioChannelNames);
    TypeRegistry::Register<AudioClip>("engine.AudioClip");
    TypeRegistry::Register<AudioSource>("engine.AudioSource");
    TypeRegistry::Register<AudioSwitch>("engine.AudioSwitch");
}

}  // namespace engine

// Sound: clip assets read from WAV files, sources that play them on the music or effects
// channel, the mixer, and the back end a platform installs (silent when headless).
//
//   Audio.h        the back end interface, the record of clips started, the audio system
//   AudioSource.h  plays a clip at a volume and pitch, once or looped
//   AudioClip.h    the clip asset
//   AudioSwitch.h  a button's switch for one channel, kept in audio.json
//   Mixer.h        fixed voices summed into 16-bit mono, no allocation once built
//   Wav.h          the RIFF WAVE reader
//   AudioTypes.h   registers the components and the clip asset for content
#pragma once

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSwitch.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/Wav.h"

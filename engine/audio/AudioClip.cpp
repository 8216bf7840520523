// Loading a clip's samples from its WAV file.
#include "engine/audio/AudioClip.h"

#include <filesystem>

#include "engine/audio/Audio.h"
#include "engine/audio/Wav.h"
#include "engine/core/Debug.h"
#include "engine/core/FileAccess.h"
#include "engine/core/Settings.h"

namespace engine {

// Fills a clip with samples from a WAV file or from memory, and has the mixers drop its voices
// when it is destroyed. The destructor's body runs before the members are destroyed, so the
// samples still exist while those voices are stopped.
AudioClip::~AudioClip() {
    Audio::ForgetClip(*this);
}

void AudioClip::SetFile(std::string file) {
    file_ = std::move(file);
    // Cleared before anything can fail, so each early return below leaves an unloaded clip of
    // length 0 instead of the previous file's sound.
    samples_.clear();
    frequency_ = 0;
    if (file_.empty()) return;
    const std::filesystem::path p(file_);
    const std::string full = p.is_absolute() ? file_ : Settings::ContentRoot() + "/" + file_;
    // Read straight into one buffer: clips are read at every start.
    std::string bytes, why;
    switch (ReadWholeFile(full, bytes, why)) {
        case ReadOutcome::Read:
            break;
        case ReadOutcome::Missing:
            Debug::LogWarning(file_ + " was not found!");
            return;
        case ReadOutcome::Unreadable:
            Debug::LogWarning(file_ + " is not a sound clip: the file " + why);
            return;
    }
    WavData wav;
    std::string error;
    if (!ReadWav(bytes, wav, error)) {
        Debug::LogWarning(file_ + " is not a sound clip: " + error);
        return;
    }
    samples_ = std::move(wav.samples);
    frequency_ = wav.sampleRate;
}

void AudioClip::SetSamples(std::vector<std::int16_t> samples, int frequency) {
    samples_ = std::move(samples);
    frequency_ = frequency;
}

float AudioClip::length() const {
    // 11025 samples at 22050 Hz give 0.5 seconds; an empty clip has frequency 0, and the test
    // avoids dividing by it.
    return frequency_ > 0 ? float(samples_.size()) / float(frequency_) : 0.0f;
}

}  // namespace engine

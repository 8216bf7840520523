// Loading a clip's samples from its WAV file.
#include "engine/audio/AudioClip.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/audio/Audio.h"
#include "engine/audio/Wav.h"
#include "engine/core/Debug.h"
#include "engine/core/Settings.h"

namespace engine {

AudioClip::~AudioClip() {
    Audio::ForgetClip(*this);
}

void AudioClip::SetFile(std::string file) {
    file_ = std::move(file);
    samples_.clear();
    frequency_ = 0;
    if (file_.empty()) return;
    const std::filesystem::path p(file_);
    const std::string full = p.is_absolute() ? file_ : Settings::ContentRoot() + "/" + file_;
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        Debug::LogWarning(file_ + " was not found!");
        return;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string bytes = ss.str();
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
    return frequency_ > 0 ? float(samples_.size()) / float(frequency_) : 0.0f;
}

}  // namespace engine

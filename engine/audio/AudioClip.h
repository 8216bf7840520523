// A sound clip: a content asset naming a WAV file under the content folder, read when the
// asset is loaded. A clip whose file is missing or unreadable stays empty and plays nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ScriptableObject.h"

namespace engine {

template <class T>
class TypeBuilder;

class AudioClip final : public ScriptableObject {
  public:
    AudioClip() = default;
    AudioClip(const AudioClip&) = default;
    // No voice goes on reading the samples of a clip that is gone.
    ~AudioClip() override;

    std::string file() const { return file_; }
    // Reads the file (relative to the content folder unless absolute); when it cannot be
    // read, logs "<file> was not found!" (or why it is not a clip) and leaves the clip empty.
    void SetFile(std::string file);
    // For code and tests: a clip made of samples in memory.
    void SetSamples(std::vector<std::int16_t> samples, int frequency);

    bool loaded() const { return !samples_.empty(); }
    int frequency() const { return frequency_; }
    std::size_t sampleCount() const { return samples_.size(); }
    float length() const;
    const std::vector<std::int16_t>& samples() const { return samples_; }

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Property("file", &T::file, &T::SetFile).Property("length", &T::length, nullptr);
    }

  private:
    std::string file_;
    std::vector<std::int16_t> samples_;
    int frequency_ = 0;
};

}  // namespace engine

// Sound through SDL2's audio device (the browser build's too, over Web Audio): a mono
// 16-bit stream at the mixer's rate that SDL converts for the device, pulled from the
// engine's mixer on SDL's audio thread.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/Audio.h"

namespace engine {

class SdlAudio final : public AudioBackend {
  public:
    // Opens the default output device; null and `error` when there is none (the game is
    // then silent). With `waitForGesture` the device stays quiet until the first touch or
    // click, as browsers allow sound only after one.
    static std::unique_ptr<SdlAudio> Open(bool waitForGesture, std::string& error);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    int sampleRate() const override { return rate_; }
    bool pullsSamples() const override { return true; }
    void Lock() override;
    void Unlock() override;
    void SetPaused(bool paused) override;

    // The window went away or came back.
    void SetHidden(bool hidden);
    // A touch or click: a device waiting for one starts.
    void OnUserGesture();

  private:
    explicit SdlAudio(unsigned device, int rate, bool waitForGesture);
    void Apply();

    unsigned device_;
    int rate_;
    bool waiting_;
    bool paused_ = false, hidden_ = false, running_ = false;
};

}  // namespace engine

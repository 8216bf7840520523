// SDL audio device, its callback into the mixer, and pausing.
#include "engine/platform/sdl/SdlAudio.h"

#include <SDL2/SDL.h>

namespace engine {
namespace {

void Callback(void*, Uint8* stream, int len) {
    // SDL holds the device lock here, the one the main thread takes to change the mixer.
    Audio::MixInto(reinterpret_cast<std::int16_t*>(stream), len / int(sizeof(std::int16_t)));
}

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::Open(bool waitForGesture, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 22050;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;  // about 23 ms: short enough that a pick-up sounds on its frame
    want.callback = Callback;
    // No changes allowed: SDL converts our mono stream to whatever the device takes.
    const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::unique_ptr<SdlAudio>(new SdlAudio(dev, have.freq, waitForGesture));
}

SdlAudio::SdlAudio(unsigned device, int rate, bool waitForGesture)
    : device_(device), rate_(rate), waiting_(waitForGesture) {
    Apply();
}

SdlAudio::~SdlAudio() {
    SDL_CloseAudioDevice(device_);  // waits for a callback in progress
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Lock() {
    SDL_LockAudioDevice(device_);
}

void SdlAudio::Unlock() {
    SDL_UnlockAudioDevice(device_);
}

void SdlAudio::Apply() {
    const bool run = !waiting_ && !paused_ && !hidden_;
    if (run == running_) return;
    running_ = run;
    SDL_PauseAudioDevice(device_, run ? 0 : 1);
}

void SdlAudio::SetPaused(bool paused) {
    paused_ = paused;
    Apply();
}

void SdlAudio::SetHidden(bool hidden) {
    hidden_ = hidden;
    Apply();
}

void SdlAudio::OnUserGesture() {
    if (!waiting_) return;
    waiting_ = false;
    Apply();
}

}  // namespace engine

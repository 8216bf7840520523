// The audio back end, the record of sounds started and the world's audio system.
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/audio/AudioClip.h"
#include "engine/core/Application.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Debug.h"
#include "engine/core/JsonText.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// Connects sound sources to whichever back end is installed and runs one world's audio. Building
// an audio system reads the saved switches, then registers its mixer and makes it the one MixInto
// draws on; its destructor undoes both. A play request passes the clip and channel checks, then
// takes over or starts a voice under the lock, and a newly started one is recorded once the lock
// is released. LateUpdate settles pause and output rate first, moves the voices on itself when the
// back end does not pull samples, and ends by having the mixer stop old orphans.
AudioBackend* gBackend = nullptr;
Mixer* gActive = nullptr;

std::vector<Mixer*>& Mixers() {
    static std::vector<Mixer*> m;
    return m;
}

// Made on the first call, so backend() can return a reference even when nothing is installed. It
// inherits the empty Lock and Unlock, so AudioLock does nothing while it is in use.
SilentAudio& Silent() {
    static SilentAudio s;
    return s;
}

}  // namespace

// ---------------------------------------------------------------- record

void AudioRecord::Add(const std::string& clip, AudioChannel channel, bool muted) {
    // count_ keeps growing while the slot wraps at 256, so the 257th sound overwrites slot 0.
    Entry& e = ring_[count_ % kKept];
    // A name longer than 47 bytes is cut, which keeps the 48th byte free for the terminator that
    // recent() reads up to.
    const std::size_t n = std::min(clip.size(), kNameLength);
    std::memcpy(e.clip.data(), clip.data(), n);
    e.clip[n] = '\0';
    e.frame = Time::frameCount;
    e.channel = channel;
    e.muted = muted;
    ++count_;
}

std::vector<PlayedSound> AudioRecord::recent() const {
    std::vector<PlayedSound> out;
    const std::size_t kept = std::min(count_, kKept);
    // Runs over running counts, not slots, to give oldest first: after 300 sounds it goes from 44
    // to 299, so it starts at slot 44 and ends at slot 43.
    for (std::size_t i = count_ - kept; i < count_; ++i) {
        const Entry& e = ring_[i % kKept];
        out.push_back({std::string(e.clip.data()), e.frame, e.channel, e.muted});
    }
    return out;
}

// ---------------------------------------------------------------- facade

AudioBackend& Audio::backend() {
    return gBackend ? *gBackend : Silent();
}

void Audio::SetBackend(AudioBackend* b) {
    gBackend = b;
}

AudioRecord& Audio::record() {
    static AudioRecord r;
    return r;
}

void Audio::MixInto(std::int16_t* out, int samples) {
    if (gActive) {
        gActive->Mix(out, samples);
    } else {
        std::fill(out, out + samples, std::int16_t{0});
    }
}

void Audio::SetActiveMixer(Mixer* m) {
    AudioLock lock;
    gActive = m;
}

Mixer* Audio::activeMixer() {
    return gActive;
}

void Audio::ForgetClip(const AudioClip& clip) {
    AudioLock lock;
    for (Mixer* m : Mixers()) m->StopClip(clip);
}

void Audio::AddMixer(Mixer* m) {
    Mixers().push_back(m);
}

void Audio::RemoveMixer(Mixer* m) {
    std::erase(Mixers(), m);
}

// ---------------------------------------------------------------- system

AudioSystem::AudioSystem(World& w) : world_(w), mixer_(Audio::backend().sampleRate()) {
    // Comes before the mixer is registered, while no device thread can reach it, so LoadSettings
    // takes no lock.
    LoadSettings();
    Audio::AddMixer(&mixer_);
    Audio::SetActiveMixer(&mixer_);
}

AudioSystem::~AudioSystem() {
    // A newer world may have made its own mixer active by now; clearing without this test would
    // silence that world.
    if (Audio::activeMixer() == &mixer_) Audio::SetActiveMixer(nullptr);
    Audio::RemoveMixer(&mixer_);
}

std::string AudioSystem::SettingsPath() {
    return Application::persistentDataPath() + "/" + kAudioSettingsFile;
}

void AudioSystem::LoadSettings() {
    const std::string path = SettingsPath();
    std::ifstream in(path, std::ios::binary);
    if (!in) return;  // never switched: both on
    std::stringstream ss;
    ss << in.rdbuf();
    nlohmann::json doc;
    JsonProblem problem;
    if (!ParseJsonText(ss.str(), doc, problem) || !doc.is_object()) {
        Debug::LogWarning("Audio settings " + path + " could not be read (" +
                          (problem.message.empty() ? "not an object" : problem.message) +
                          "); music and effects are on");
        return;
    }
    for (AudioChannel c : {AudioChannel::Music, AudioChannel::Effects}) {
        const char* key = c == AudioChannel::Music ? "music" : "effects";
        auto it = doc.find(key);
        // A missing key or a value that is not a boolean leaves that switch alone: {"music":
        // false, "effects": 1} turns off music only.
        if (it != doc.end() && it->is_boolean()) mixer_.SetChannelOn(c, it->get<bool>());
    }
}

// Both switches are written each time, whichever one changed. A failed write only logs a warning,
// and the switch still holds in the mixer.
void AudioSystem::SaveSettings() const {
    nlohmann::json doc = {{"music", mixer_.channelOn(AudioChannel::Music)},
                          {"effects", mixer_.channelOn(AudioChannel::Effects)}};
    const std::string text = doc.dump(2) + "\n";
    const AtomicWriteResult r = WriteFileAtomically(SettingsPath(), text.data(), text.size());
    if (!r.ok) Debug::LogWarning("Could not write the audio settings: " + r.error);
}

void AudioSystem::SetChannelOn(AudioChannel c, bool on) {
    {
        AudioLock lock;
        mixer_.SetChannelOn(c, on);
        // Effects are short: switched off they stop; music keeps its place, silent.
        if (!on && c == AudioChannel::Effects) mixer_.StopChannel(c);
    }
    // Written after the lock's scope has closed, so a device thread does not wait on the disk.
    SaveSettings();
}

int AudioSystem::Play(const AudioClip& clip, std::uint64_t owner, float volume, float pitch,
                      bool loop, AudioChannel channel) {
    if (!clip.loaded()) return -1;
    const bool on = mixer_.channelOn(channel);
    if (!on && !loop) return -1;  // a one-shot on a switched-off channel is simply not played
    int voice = -1;
    {
        AudioLock lock;
        // Returning here skips the record and the log, since a loop taken over is not a new start.
        // The volume, pitch and channel passed in are not applied to it.
        if (loop && (voice = mixer_.Adopt(clip, owner)) >= 0) return voice;
        voice = mixer_.Start(clip, owner, volume, pitch, loop, channel);
    }
    if (voice < 0) return -1;
    // With the channel off only a loop gets this far, so a muted entry is always a loop.
    Audio::record().Add(clip.name, channel, !on);
    // Without a device the log says what would have played.
    if (Audio::backend().logsSounds()) Debug::Log(SoundLine(clip, on));
    return voice;
}

void AudioSystem::StopOwner(std::uint64_t owner) {
    AudioLock lock;
    mixer_.StopOwner(owner);
}

void AudioSystem::ReleaseOwner(std::uint64_t owner) {
    AudioLock lock;
    mixer_.ReleaseOwner(owner, world_.frameCount());
}

bool AudioSystem::IsPlaying(std::uint64_t owner) const {
    AudioLock lock;  // the device thread ends voices
    return mixer_.IsPlaying(owner);
}

void AudioSystem::ApplyPause(bool paused) {
    // LateUpdate calls this every frame; the test means the lock is taken and the back end told
    // only when the state changes.
    if (paused == mixer_.paused()) return;
    {
        AudioLock lock;
        mixer_.SetPaused(paused);
    }
    Audio::backend().SetPaused(paused);
}

void AudioSystem::LateUpdate() {
    // Sound stands still with the game: while the app is paused or game time is stopped.
    ApplyPause(Application::isPaused() || Time::timeScale == 0.0f);
    AudioBackend& b = Audio::backend();
    if (mixer_.outputRate() != b.sampleRate()) {
        AudioLock lock;
        mixer_.SetOutputRate(b.sampleRate());
    }
    if (!b.pullsSamples() && !mixer_.paused()) {
        // No device: the voices keep the pace of the (virtual) clock, so which ones still
        // sound is the same on every run.
        owed_ += double(Time::unscaledDeltaTime) * double(mixer_.outputRate());
        // Only whole samples can be played, so the fraction is carried over: at 22050 Hz and 60
        // frames a second each frame owes 367.5, which advances 367, then 368. Dropping it would
        // make the voices lag behind the clock.
        const double whole = std::floor(owed_);
        owed_ -= whole;
        mixer_.Advance(static_cast<std::int64_t>(whole));
    }
    AudioLock lock;
    // Uses the same frame counter that ReleaseOwner passes on release, and runs while paused too.
    mixer_.StopOrphansBefore(static_cast<std::int64_t>(world_.frameCount()));
}

// "Sound: <clip>", in storage that is kept.
const std::string& AudioSystem::SoundLine(const AudioClip& clip, bool on) {
    // Reuses the string's storage, so the returned reference holds this line only until the next
    // call.
    logLine_.assign("Sound: ").append(clip.name);
    if (!on) logLine_.append(" (muted)");
    return logLine_;
}

}  // namespace engine

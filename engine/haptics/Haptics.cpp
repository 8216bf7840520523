// The vibration front and the recording back end.
#include "engine/haptics/Haptics.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace engine {
namespace {
// Null means the recorder is in use. An installed back end is not owned, so it must stay alive
// until SetBackend replaces it.
HapticsBackend* gBackend = nullptr;
}

void RecordingHaptics::Vibrate(int milliseconds, int amplitude) {
    // count_ is never wrapped, so the 65th call (count_ 64) overwrites slot 0, the oldest.
    ring_[count_ % kKept] = {milliseconds, amplitude, Time::frameCount};
    ++count_;
}

std::optional<Vibration> RecordingHaptics::last() const {
    if (count_ == 0) return std::nullopt;
    return ring_[(count_ - 1) % kKept];
}

std::vector<Vibration> RecordingHaptics::recent() const {
    std::vector<Vibration> out;
    const std::size_t kept = std::min(count_, kKept);
    // With count_ 70, i runs from 6 to 69: slots 6 to 63, then 0 to 5.
    for (std::size_t i = count_ - kept; i < count_; ++i) out.push_back(ring_[i % kKept]);
    return out;
}

void RecordingHaptics::Clear() {
    // Old entries stay in the ring, unreachable while count_ excludes them.
    count_ = 0;
}

RecordingHaptics& Haptics::recorder() {
    static RecordingHaptics r;
    return r;
}

HapticsBackend& Haptics::backend() {
    return gBackend ? *gBackend : recorder();
}

void Haptics::SetBackend(HapticsBackend* b) {
    gBackend = b;
}

void Haptics::Vibrate(int milliseconds, int amplitude) {
    if (milliseconds <= 0) return;
    backend().Vibrate(milliseconds, std::clamp(amplitude, 1, kMaxAmplitude));
}

}  // namespace engine

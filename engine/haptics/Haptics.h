// Device vibration behind one interface. A phone back end drives the motor; headless runs
// and the desktop use the recording back end, which keeps what was asked for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

struct Vibration {
    int milliseconds = 0;
    int amplitude = 0;  // 1 to 255
    std::int64_t frame = 0;
};

class HapticsBackend {
  public:
    virtual ~HapticsBackend() = default;
    virtual void Vibrate(int milliseconds, int amplitude) = 0;
};

// Counts every vibration and keeps the latest ones (a long session must not grow it).
class RecordingHaptics final : public HapticsBackend {
  public:
    static constexpr std::size_t kKept = 64;

    void Vibrate(int milliseconds, int amplitude) override;
    std::size_t count() const { return count_; }
    std::optional<Vibration> last() const;
    // The kept vibrations, oldest first.
    std::vector<Vibration> recent() const;
    void Clear();

  private:
    std::array<Vibration, kKept> ring_{};
    std::size_t count_ = 0;
};

class Haptics {
  public:
    static constexpr int kVibrateMilliseconds = 40;
    static constexpr int kVibrateAmplitude = 120;
    static constexpr int kMaxAmplitude = 255;

    // The plain short vibration: 40 ms at amplitude 120 of 255.
    static void Vibrate() { Vibrate(kVibrateMilliseconds, kVibrateAmplitude); }
    // Amplitude is clamped to 1 ... 255; a duration of zero or less does nothing.
    static void Vibrate(int milliseconds, int amplitude);

    // The back end in use: the recording one unless a platform installed its own.
    static HapticsBackend& backend();
    // Installs a back end (not owned); null restores the recording one.
    static void SetBackend(HapticsBackend* b);
    static RecordingHaptics& recorder();
};

}  // namespace engine

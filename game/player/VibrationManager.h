// The game's feedback: a short device vibration together with a shake of the gameplay
// camera, in a small and a medium strength that differ only in the shake.
#pragma once

#include "engine/reflect/Reflect.h"
#include "engine/render/VirtualCamera.h"
#include "tolvi/tools/CachedReferences.h"

namespace game {

class VibrationManager : public com::Tolvi::Tools::CachedReferences {
  public:
    engine::Ref<engine::VirtualCamera> virtualCamera;
    // Peak amplitude gain, frequency gain and seconds from rest to peak of each shake.
    float smallAmp = 0, medAmp = 0;
    float smallFreq = 0, medFreq = 0;
    float smallDuration = 0, medDuration = 0;
    // The camera's noise stage, taken when this component is created.
    engine::Ref<engine::CameraNoise> noise;

    void Awake() override;

    // Pick-ups and multiplier zones.
    void SmallVibrate();
    // The drain in spikes and the final break.
    void Vibrate();
    // Restarts the shake: amplitude gain from 0 up to `_amplitud` in `_time` seconds and
    // back to 0 in as long again.
    void VibrateCamera(float _amplitud, float _time);

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("virtualCamera", &T::virtualCamera)
            .Field("smallAmp", &T::smallAmp)
            .Field("medAmp", &T::medAmp)
            .Field("smallFreq", &T::smallFreq)
            .Field("medFreq", &T::medFreq)
            .Field("smallDuration", &T::smallDuration)
            .Field("medDuration", &T::medDuration)
            .Method("SmallVibrate", &T::SmallVibrate)
            .Method("Vibrate", &T::Vibrate);
    }

  private:
    // The noise stage, or null after saying once that it is missing.
    engine::CameraNoise* Noise();

    bool noiseReported_ = false;
};

}  // namespace game

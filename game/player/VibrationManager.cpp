// Haptic feedback and the camera shake.
#include "game/player/VibrationManager.h"

#include "engine/core/Debug.h"
#include "engine/haptics/Haptics.h"
#include "engine/tween/Tween.h"

namespace game {

void VibrationManager::Awake() {
    if (engine::VirtualCamera* camera = virtualCamera.get())
        noise = camera->noise();
    else {
        noiseReported_ = true;
        engine::Debug::LogError("virtualCamera was not found!");
    }
}

engine::CameraNoise* VibrationManager::Noise() {
    engine::CameraNoise* n = noise.get();
    if (!n && !noiseReported_) {
        noiseReported_ = true;
        engine::Debug::LogError("noise was not found!");
    }
    return n;
}

void VibrationManager::SmallVibrate() {
    engine::Haptics::Vibrate();
    if (engine::CameraNoise* n = Noise()) n->frequencyGain = smallFreq;
    VibrateCamera(smallAmp, smallDuration);
}

void VibrationManager::Vibrate() {
    engine::Haptics::Vibrate();
    if (engine::CameraNoise* n = Noise()) n->frequencyGain = medFreq;
    VibrateCamera(medAmp, medDuration);
}

void VibrationManager::VibrateCamera(float _amplitud, float _time) {
    engine::GameObject* self = MyGameObject();
    engine::Tween::Cancel(self);
    if (!Noise()) return;
    engine::Tween::Value(self, 0.0f, _amplitud, _time)
        .SetLoopPingPong(1)
        .SetOnUpdate([id = noise.id()](float v) {
            // The id alone keeps the callback small enough to start a shake without the
            // heap; its generation tells a noise stage that has gone.
            if (auto* n = static_cast<engine::CameraNoise*>(engine::ObjectTable::Get(id)))
                n->amplitudeGain = v;
        });
}

}  // namespace game

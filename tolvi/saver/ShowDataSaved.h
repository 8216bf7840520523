// ShowDataSaved: the component that loads the save file when it is created and writes it
// on quit, pause, focus changes, optionally on scene changes and on a game-time timer.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"

namespace com::Tolvi::Saver {

class ShowDataSaved : public engine::Behaviour {
  public:
    bool enableInsantSave = false;  // copied into SaveManager::instantSave
    bool timeSaving = false;
    bool saveOnSceneChange = false;
    float timeToSave = 10;  // seconds of game time between timed saves
    float saveTime = 0;     // game time of the next timed save

    void Awake() override;
    void Update() override;
    void OnValidate() override;
    void OnApplicationQuit() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Field("enableInsantSave", &T::enableInsantSave)
            .Field("timeSaving", &T::timeSaving)
            .Field("saveOnSceneChange", &T::saveOnSceneChange)
            .Field("timeToSave", &T::timeToSave)
            .Field("saveTime", &T::saveTime);
    }
};

}  // namespace com::Tolvi::Saver

// The services component: the one place the game reports level events to its analytics
// services and asks for a store review. It exists once and survives scene loads.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "engine/routine/Routine.h"
#include "services/sdk/ServiceSet.h"

namespace services {

class SDKManager : public engine::Behaviour {
  public:
    // The one live services component; the first one created wins.
    static inline engine::Ref<SDKManager> instance;

    void Awake() override;

    void LevelStarted(int currentLevel, int tries);
    void LevelComplete(int currentLevel, int tries);
    void LevelFailed(int currentLevel, int tries);
    void LevelRestarted(int currentLevel, int tries);
    void CustomEvent(const std::string& eventName, const sdk::EventParameters& parameters);

    void RequestStoreRating();
    engine::Routine RequestReviewAndroid();

    // The back ends in use: the desktop ones, which record every call.
    sdk::ServiceSet& Services();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Method("RequestStoreRating", &T::RequestStoreRating).StaticGetter("instance", [] {
            return instance;
        });
    }

  private:
    sdk::ServiceSet services_;
};

}  // namespace services

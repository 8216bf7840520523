// The scene's hand on the surviving services: the services object outlives scene loads,
// so bindings authored in a reloaded scene would point at its destroyed copy. This
// component is rebuilt with the scene and forwards to the live instances.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"

namespace services {

class AdsFront : public engine::Behaviour {
  public:
    void ShowInterstitial();
    void ShowBannerAd();
    void HideBannerAd();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Method("ShowInterstitial", &T::ShowInterstitial)
            .Method("ShowBannerAd", &T::ShowBannerAd)
            .Method("HideBannerAd", &T::HideBannerAd);
    }
};

}  // namespace services

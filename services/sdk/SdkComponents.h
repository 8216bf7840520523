// The components the attribution SDK and its purchase-verification module keep on their
// own scene objects ("Adjust", "AdjustPurchase"): each SDK needs its object in place before
// it starts, and the attribution SDK follows the app's pauses through its component. They
// belong to the SDKs, which live for the whole run, so their objects survive scene loads.
#pragma once

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "services/sdk/StartupServices.h"

namespace services::sdk {

class AttributionSdk : public engine::Behaviour {
  public:
    static constexpr const char* kObjectName = "Adjust";
    // The back end it reports to; set by whoever adds the component.
    std::shared_ptr<AttributionService> service;

    void Awake() override;
    void OnApplicationPause(bool paused) override;

    template <class T>
    static void Reflect(engine::TypeBuilder<T>&) {}
};

class PurchaseVerificationSdk : public engine::Behaviour {
  public:
    static constexpr const char* kObjectName = "AdjustPurchase";
    std::shared_ptr<PurchaseVerificationService> service;

    void Awake() override;

    template <class T>
    static void Reflect(engine::TypeBuilder<T>&) {}
};

// Whether the running world has the SDK's object, named as the SDK expects, with the
// SDK's component on it.
bool HasAttributionObject();
bool HasPurchaseVerificationObject();

}  // namespace services::sdk

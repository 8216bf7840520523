// The attribution and purchase-verification SDKs' components.
#include "services/sdk/SdkComponents.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace services::sdk {

namespace {

// Keeps both SDK components alive across scene loads, passes app pauses to the attribution back
// end, and tells whether the running world has the named object with its component. With no world
// the answer is false.
template <class T>
bool HasObject() {
    if (!engine::World::CurrentOrNull()) return false;
    engine::GameObject* go = engine::GameObject::Find(T::kObjectName);
    return go && go->template GetComponent<T>();
}

}  // namespace

void AttributionSdk::Awake() {
    engine::Object::DontDestroyOnLoad(&gameObject());
}

void AttributionSdk::OnApplicationPause(bool paused) {
    // Pauses that arrive before a service is assigned are dropped, not kept for later.
    if (!service) return;
    if (paused)
        service->OnPause();
    else
        service->OnResume();
}

void PurchaseVerificationSdk::Awake() {
    engine::Object::DontDestroyOnLoad(&gameObject());
}

bool HasAttributionObject() {
    return HasObject<AttributionSdk>();
}

bool HasPurchaseVerificationObject() {
    return HasObject<PurchaseVerificationSdk>();
}

}  // namespace services::sdk

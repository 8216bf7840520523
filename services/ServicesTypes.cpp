// Type registration for the services module.
#include "services/ServicesTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "services/AdsFront.h"
#include "services/AdsManager.h"
#include "services/SDKManager.h"
#include "services/sdk/SdkComponents.h"

namespace services {

// Makes the module's ad unit, managers and SDK components known to the engine's registries, each
// under a fixed dotted name. The ad type enum goes in as open, which lets a unit whose number has
// no name keep that number as authored.
void RegisterServicesTypes() {
    engine::EnumRegistry::RegisterOpen<SDKManagerAd::Type>(SDKManagerAd::kTypeNames);
    engine::TypeRegistry::Register<SDKManagerAd>("services.SDKManagerAd");
    engine::TypeRegistry::Register<SDKManager>("services.SDKManager");
    engine::TypeRegistry::Register<AdsManager>("services.AdsManager");
    engine::TypeRegistry::Register<AdsFront>("services.AdsFront");
    engine::TypeRegistry::Register<sdk::AttributionSdk>("services.sdk.AttributionSdk");
    engine::TypeRegistry::Register<sdk::PurchaseVerificationSdk>(
        "services.sdk.PurchaseVerificationSdk");
}

}  // namespace services

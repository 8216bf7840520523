// Type registration for the services module.
#include "services/Types.h"

#include "engine/reflect/TypeRegistry.h"
#include "services/SDKManager.h"

namespace services {

// Registers the ad type enum as open, then the ad unit and the manager class, under dotted names
// in the engine's registries.
void RegisterServicesTypes() {
    engine::EnumRegistry::RegisterOpen<SDKManagerAd::Type>(SDKManagerAd::kTypeNames);
    engine::TypeRegistry::Register<SDKManagerAd>("services.SDKManagerAd");
    engine::TypeRegistry::Register<SDKManager>("services.SDKManager");
}

}  // namespace services

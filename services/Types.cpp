// Type registration for the services module.
#include "services/Types.h"

#include "engine/reflect/TypeRegistry.h"
#include "services/SDKManager.h"

namespace services {

void RegisterServicesTypes() {
    engine::TypeRegistry::Register<SDKManager>("services.SDKManager");
}

}  // namespace services

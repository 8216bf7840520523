// Registers the services module's types with the type registry.
#pragma once

namespace services {
void RegisterServicesTypes();
}

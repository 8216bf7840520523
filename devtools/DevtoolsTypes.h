// Registers the developer tools' components with the type registry.
#pragma once

namespace Tolvi {
void RegisterDevtoolsTypes();
}

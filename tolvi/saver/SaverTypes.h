// Registers the save library's types with the type registry.
#pragma once

namespace com::Tolvi::Saver {
void RegisterSaverTypes();
}

// Registration of the tool library's components and records with the type registry.
#pragma once

namespace com::Tolvi::Tools {

void RegisterToolsTypes();

}  // namespace com::Tolvi::Tools

// Registers the spline facility's components, records and enumerations for content.
#pragma once

namespace engine {
void RegisterSplineTypes();
}

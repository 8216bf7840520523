// Spline registrations.
#include "engine/spline/SplineTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/spline/SplineComputer.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplineMesh.h"
#include "engine/spline/SplinePositioner.h"

namespace engine {

// Enters the spline enumerations in the enum registry with their name tables, and the records and
// components in the type registry under names starting with engine.
void RegisterSplineTypes() {
    EnumRegistry::Register<SplineType>(kSplineTypeNames);
    EnumRegistry::Register<SplineSpace>(kSplineSpaceNames);
    // The table sits beside its enum, where a static_assert stops the build if a value is added
    // without a name.
    EnumRegistry::Register<SplinePointType>(kSplinePointTypeNames);
    TypeRegistry::Register<SplinePoint>("engine.SplinePoint");
    TypeRegistry::Register<SplineMesh::Channel>("engine.SplineMeshChannel");
    TypeRegistry::Register<SplineComputer>("engine.SplineComputer");
    TypeRegistry::Register<SplineMesh>("engine.SplineMesh");
    TypeRegistry::Register<SplineFollower>("engine.SplineFollower");
    TypeRegistry::Register<SplinePositioner>("engine.SplinePositioner");
}

}  // namespace engine

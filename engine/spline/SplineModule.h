// Splines: a path of control points evaluated in world space by fraction or by travelled
// distance, the mesh extruded along it, and the components that move objects along it.
//
//   SplineComputer.h    the spline component: points, interpolation, arc-length look-ups
//   SplinePoint.h       a control point: kind, position, colour, normal, size, tangents
//   SplineMesh.h        a mesh extruded along a spline (the road)
//   SplineFollower.h    moves its object along a spline at a speed, raises an end event
//   SplinePositioner.h  puts its object at a travelled distance along a spline
//   SplineTypes.h       registers the components, records and enumerations for content
#pragma once

#include "engine/spline/SplineComputer.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplineMesh.h"
#include "engine/spline/SplinePoint.h"
#include "engine/spline/SplinePositioner.h"
#include "engine/spline/SplineTypes.h"

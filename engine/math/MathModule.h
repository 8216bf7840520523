// The engine's value types and scalar helpers, shared by every module and the game.
//
//   Vector.h      Vector2, Vector3, Vector4 and Vector2Int
//   Quaternion.h  rotations; +Y up, +Z forward, Euler angles in degrees (Z, X, Y order)
//   Matrix4x4.h   column-major 4x4 matrices for composing transforms
//   Color.h       RGBA colours of four floats, with the named colours
//   Mathf.h       clamping, interpolation, rounding
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

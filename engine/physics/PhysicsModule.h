// Trigger physics: colliders whose contacts begin and end at each physics step, rigid bodies
// that fall, take forces and explosions and come to rest on the ground plane.
//
//   Collider.h       box, sphere, capsule and mesh colliders, trigger flags
//   Rigidbody.h      gravity, velocity, forces, the explosion force, landing
//   TriggerEvents.h  a trigger's contacts as event lists for content
//   PhysicsSystem.h  the physics step: moves bodies, finds contacts, tells both objects
//   Shapes.h         world-space shapes and their overlap tests
//   PhysicsTypes.h   registers the components and force modes for content
#pragma once

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Shapes.h"
#include "engine/physics/TriggerEvents.h"

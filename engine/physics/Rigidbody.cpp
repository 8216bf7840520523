// Rigid body state and the forces applied to it; the PhysicsSystem integrates it.
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

// Gathers forces as a pending velocity change, which PhysicsSystem adds to the velocity and clears
// at its next step. Setting a velocity or adding a force also wakes a sleeping body. A copy takes
// over the settings and velocity, but starts awake, unregistered and with nothing pending.
Rigidbody::Rigidbody(const Rigidbody& o)
    : Behaviour(o),
      mass(o.mass),
      drag(o.drag),
      useGravity(o.useGravity),
      isKinematic(o.isKinematic),
      velocity_(o.velocity_) {}

void Rigidbody::SetVelocity(Vector3 v) {
    velocity_ = v;
    sleeping_ = false;
}

Vector3 Rigidbody::position() const {
    return transform().position();
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    const float dt = Time::fixedDeltaTime;
    switch (mode) {
        case ForceMode::Force:
            // A force of 10 on a mass of 2 with dt 0.02 adds 0.1. EffectiveMass keeps the divisor
            // above zero.
            pendingVelocityChange_ += force * (dt / EffectiveMass());
            break;
        case ForceMode::Acceleration:
            pendingVelocityChange_ += force * dt;
            break;
        case ForceMode::Impulse:
            pendingVelocityChange_ += force / EffectiveMass();
            break;
        case ForceMode::VelocityChange:
            pendingVelocityChange_ += force;
            break;
    }
    sleeping_ = false;
}

void Rigidbody::AddExplosionForce(float explosionForce, Vector3 explosionPosition,
                                  float explosionRadius, float upwardsModifier, ForceMode mode) {
    Vector3 at = position();
    float distance = Vector3::Distance(at, explosionPosition);
    float strength = explosionForce;
    if (explosionRadius > 0) {
        if (distance > explosionRadius) return;
        // At distance 4 of radius 10, a force of 100 leaves 60. The distance is measured from the
        // real centre, not the lowered one.
        strength *= 1.0f - distance / explosionRadius;
    }
    Vector3 centre = explosionPosition;
    centre.y -= upwardsModifier;
    Vector3 dir = (at - centre).normalized();
    // A body right at the centre has no direction away from it: it is thrown upwards.
    if (dir == Vector3::zero()) dir = Vector3::up();
    AddForce(dir * strength, mode);
}

void Rigidbody::OnEnable() {
    // Forgets the last seen version, so a body that was asleep when disabled wakes at its first
    // step.
    seenVersion_ = 0;
    PhysicsSystem::Of(gameObject().world()).Add(*this);
}

void Rigidbody::OnDisable() {
    if (auto* s = gameObject().world().FindSystem<PhysicsSystem>()) s->Remove(*this);
}

}  // namespace engine

// Rigidbody: moves its object under gravity, forces and explosions, and lets it land and
// come to rest on the ground plane. It registers with the PhysicsSystem while enabled.
#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/math/Vector.h"
#include "engine/reflect/Reflect.h"

namespace engine {

template <class T>
class TypeBuilder;
class PhysicsSystem;

enum class ForceMode {
    Force,           // continuous force: mass-scaled, over one physics step
    Acceleration,    // continuous, ignores mass
    Impulse,         // instant, mass-scaled
    VelocityChange,  // instant, ignores mass
};
inline constexpr std::string_view kForceModeNames[] = {"Force", "Acceleration", "Impulse",
                                                       "VelocityChange"};
static_assert(NamesEveryValue(kForceModeNames, ForceMode::VelocityChange),
              "one name per ForceMode");

class Rigidbody : public Behaviour {
  public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& o);
    Rigidbody& operator=(const Rigidbody&) = delete;

    float mass = 1;
    float drag = 0;  // linear damping per second
    bool useGravity = true;
    bool isKinematic = false;  // moved only by code, never by the simulation

    Vector3 velocity() const { return velocity_; }
    void SetVelocity(Vector3 v);
    Vector3 position() const;

    // Applied at the next physics step.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    // Pushes away from `explosionPosition`: along the direction from that point, lowered
    // by `upwardsModifier`, to the body; full strength at the centre, falling linearly to
    // nothing at `explosionRadius` (a radius of 0 applies full strength at any distance).
    void AddExplosionForce(float explosionForce, Vector3 explosionPosition, float explosionRadius,
                           float upwardsModifier = 0, ForceMode mode = ForceMode::Force);

    // At rest on the ground: skipped by the simulation until a force, a new velocity or a
    // move by code wakes it.
    bool IsSleeping() const { return sleeping_; }

    void OnEnable() override;
    void OnDisable() override;

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("mass", &T::mass)
            .Field("drag", &T::drag)
            .Field("useGravity", &T::useGravity)
            .Field("isKinematic", &T::isKinematic)
            .Property("velocity", &T::velocity, &T::SetVelocity);
    }

  private:
    friend class PhysicsSystem;
    float EffectiveMass() const { return mass > 1e-7f ? mass : 1e-7f; }

    Vector3 velocity_;
    Vector3 pendingVelocityChange_;
    bool sleeping_ = false;
    std::uint64_t seenVersion_ = 0;  // transform version after the last simulated move
    int slot_ = -1;
};

}  // namespace engine

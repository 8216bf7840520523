// Virtual cameras: poses with a priority, the highest of which drives the real camera
// through the camera brain (a cut, or a blend of a set time), each with an optional
// Perlin-noise shake stage.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/ScriptableObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/reflect/Reflect.h"

namespace engine {

template <class T>
class TypeBuilder;
class Camera;

// One layer of noise: per axis, a frequency (cycles per second) and an amplitude (units
// for position, degrees for rotation).
struct NoiseChannel {
    Vector3 frequency;
    Vector3 amplitude;
    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("frequency", &T::frequency).Field("amplitude", &T::amplitude);
    }
};

// The shape of a shake, shared between cameras as an asset.
class NoiseProfile final : public ScriptableObject {
  public:
    NoiseProfile() = default;
    NoiseProfile(const NoiseProfile&) = default;

    std::vector<NoiseChannel> position;
    std::vector<NoiseChannel> orientation;

    // Position offset (units) and rotation offset (Euler degrees) at noise time `t`.
    Vector3 PositionAt(float t) const;
    Vector3 OrientationAt(float t) const;

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("position", &T::position).Field("orientation", &T::orientation);
    }
};

// The noise stage of the virtual camera on the same object. Without a profile it adds
// nothing; the gains scale the profile's amplitudes and the speed of its time.
class CameraNoise final : public Behaviour {
  public:
    CameraNoise() = default;
    CameraNoise(const CameraNoise&) = default;

    Ref<NoiseProfile> profile;
    float amplitudeGain = 1.0f;
    float frequencyGain = 1.0f;

    // The time the noise has run, advanced each frame by game time × frequency gain so a
    // change of frequency never jumps.
    float noiseTime() const { return time_; }
    void Advance(float dt) { time_ += dt * frequencyGain; }
    Vector3 PositionOffset() const;
    Vector3 OrientationOffset() const;
    // Both offsets are zeros of some sign right now: no profile, or a gain of 0 on a profile
    // whose sums stay finite. Added to a pose with no zero in it they change no bit.
    bool OffsetsAreZero() const;

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("profile", &T::profile)
            .Field("amplitudeGain", &T::amplitudeGain)
            .Field("frequencyGain", &T::frequencyGain);
    }

  private:
    float time_ = 0;
};

// What a virtual camera asks of the real one.
struct CameraState {
    Vector3 position;
    Quaternion rotation;
    float fieldOfView = 60.0f;
};

class VirtualCamera final : public Behaviour {
  public:
    VirtualCamera() = default;
    VirtualCamera(const VirtualCamera&) = default;

    int priority = 10;
    float fieldOfView = 60.0f;
    // Optional: ride at `followOffset` in the followed transform's frame, and face lookAt.
    // Without them the camera's own transform is its pose.
    Ref<Transform> follow;
    Vector3 followOffset;
    Ref<Transform> lookAt;

    // The noise stage on this object, if any.
    CameraNoise* noise() const { return noise_.Get(gameObject()); }
    // The pose computed this frame, noise included.
    const CameraState& state() const { return state_; }
    // Moves the camera's transform to its follow target and computes its state.
    void UpdateState();
    std::uint64_t activation() const { return activation_; }

    void OnEnable() override;
    void OnDisable() override;

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("priority", &T::priority)
            .Field("fieldOfView", &T::fieldOfView)
            .Field("follow", &T::follow)
            .Field("followOffset", &T::followOffset)
            .Field("lookAt", &T::lookAt);
    }

  private:
    friend class RenderSystem;
    CachedComponent<CameraNoise> noise_;
    CameraState state_;
    std::uint64_t activation_ = 0;
    // The last look direction and its rotation: a camera whose target keeps its bearing
    // (a still camera on a still target) turns the same way again.
    Vector3 lookDirection_;
    Quaternion lookRotation_;
    bool looked_ = false;
};

enum class CameraBlendStyle { Linear, EaseInOut };
inline constexpr std::string_view kCameraBlendStyleNames[] = {"Linear", "EaseInOut"};
static_assert(NamesEveryValue(kCameraBlendStyleNames, CameraBlendStyle::EaseInOut),
              "one name per CameraBlendStyle");

// Sits on the real camera and puts it where the live virtual camera is.
class CameraBrain final : public Behaviour {
  public:
    CameraBrain() = default;
    CameraBrain(const CameraBrain&) = default;

    float blendTime = 0.0f;  // seconds of game time; 0 cuts
    CameraBlendStyle blendStyle = CameraBlendStyle::EaseInOut;

    VirtualCamera* activeVirtualCamera() const { return active_.get(); }
    bool isBlending() const { return blending_; }
    // One step: picks the live camera, blends if one is running, moves the camera.
    void Process(VirtualCamera* live, float dt);

    void OnEnable() override;
    void OnDisable() override;

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("blendTime", &T::blendTime).Field("blendStyle", &T::blendStyle);
    }

  private:
    void Apply(const CameraState& s);

    CachedComponent<Camera> camera_;

    Ref<VirtualCamera> active_;
    Ref<VirtualCamera> from_;   // the camera blended from, while it lives
    CameraState fromSnapshot_;  // its last pose, for when it is gone
    CameraState output_;
    float elapsed_ = 0;
    bool blending_ = false;
};

}  // namespace engine

// Virtual camera poses, their noise and the brain's cuts and blends.
#include "engine/render/VirtualCamera.h"

#include <cmath>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"

namespace engine {
namespace {

// Noise in [-1, 1] for one axis of one channel; each axis reads its own row of the
// noise field so the axes do not move together.
float Signed(float t, float frequency, int axis, std::size_t channel) {
    // The axis part reaches at most 51.93, less than the channel step of 53.7, so no two axis and
    // channel pairs share a row: channel 0 uses 17.31, 34.62 and 51.93, and channel 1 starts at
    // 71.01.
    float row = 17.31f * float(axis + 1) + 53.7f * float(channel);
    return Mathf::PerlinNoise(t * frequency, row) * 2.0f - 1.0f;
}

// Layers add up, so amplitudes of 0.5 and 0.2 on one axis can reach 0.7 together.
Vector3 Sum(const std::vector<NoiseChannel>& channels, float t) {
    Vector3 out;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const NoiseChannel& c = channels[i];
        for (int a = 0; a < 3; ++a) out[a] += c.amplitude[a] * Signed(t, c.frequency[a], a, i);
    }
    return out;
}

}  // namespace

Vector3 NoiseProfile::PositionAt(float t) const {
    return Sum(position, t);
}
Vector3 NoiseProfile::OrientationAt(float t) const {
    return Sum(orientation, t);
}

Vector3 CameraNoise::PositionOffset() const {
    const NoiseProfile* p = profile.get();
    return p ? p->PositionAt(time_) * amplitudeGain : Vector3::zero();
}

Vector3 CameraNoise::OrientationOffset() const {
    const NoiseProfile* p = profile.get();
    return p ? p->OrientationAt(time_) * amplitudeGain : Vector3::zero();
}

bool CameraNoise::OffsetsAreZero() const {
    const NoiseProfile* p = profile.get();
    if (!p) return true;
    if (amplitudeGain != 0.0f) return false;
    // Each noise value is in [-1, 1] for a finite input, so the sums stay within the
    // summed amplitudes: finite bounds mean finite sums, and a finite sum times 0 is a zero.
    for (const auto* channels : {&p->position, &p->orientation}) {
        Vector3 bound;
        for (const NoiseChannel& c : *channels) {
            for (int a = 0; a < 3; ++a) {
                if (!std::isfinite(time_ * c.frequency[a])) return false;
                bound[a] += std::fabs(c.amplitude[a]);
            }
        }
        if (!std::isfinite(bound.x) || !std::isfinite(bound.y) || !std::isfinite(bound.z))
            return false;
    }
    return true;
}

namespace {
// A zero of either sign added to these values gives them back bit for bit.
bool NoZeroIn(Vector3 v) {
    return v.x != 0.0f && v.y != 0.0f && v.z != 0.0f && std::isfinite(v.x) && std::isfinite(v.y) &&
           std::isfinite(v.z);
}
bool NoZeroIn(Quaternion q) {
    return q.x != 0.0f && q.y != 0.0f && q.z != 0.0f && q.w != 0.0f && std::isfinite(q.x) &&
           std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
}  // namespace

void VirtualCamera::UpdateState() {
    Transform& t = transform();
    if (const Transform* f = follow.get())
        t.SetPosition(f->position() + f->rotation() * followOffset);
    if (const Transform* l = lookAt.get()) {
        Vector3 d = l->position() - t.position();
        if (d.sqrMagnitude() > 1e-10f) {
            if (!looked_ || std::memcmp(&d, &lookDirection_, sizeof d) != 0) {
                lookDirection_ = d;
                lookRotation_ = Quaternion::LookRotation(d);
                looked_ = true;
            }
            t.SetRotation(lookRotation_);
        }
    }
    state_.position = t.position();
    state_.rotation = t.rotation();
    state_.fieldOfView = fieldOfView;
    if (const CameraNoise* n = noise(); n && n->isActiveAndEnabled()) {
        // A silent stage (turned down to 0) adds signed zeros: a rotation without a zero
        // turns them into zeros, and those change only values that are themselves zero.
        const bool silent = n->OffsetsAreZero() && NoZeroIn(state_.rotation);
        if (!silent || !NoZeroIn(state_.position))
            state_.position += state_.rotation * n->PositionOffset();
        if (!silent) state_.rotation = state_.rotation * Quaternion::Euler(n->OrientationOffset());
    }
}

void VirtualCamera::OnEnable() {
    // Computed before joining the render system, so the state already holds a real pose when it is
    // first read.
    UpdateState();
    gameObject().world().GetSystem<RenderSystem>().Add(this);
}
void VirtualCamera::OnDisable() {
    gameObject().world().GetSystem<RenderSystem>().Remove(this);
}

void CameraBrain::OnEnable() {
    gameObject().world().GetSystem<RenderSystem>().Add(this);
}
void CameraBrain::OnDisable() {
    gameObject().world().GetSystem<RenderSystem>().Remove(this);
}

void CameraBrain::Process(VirtualCamera* live, float dt) {
    if (live != active_.get()) {
        VirtualCamera* previous = active_.get();
        // With no previous camera and no blend running there is no pose to start from, so the
        // first live camera cuts in.
        if (live && blendTime > 0.0f && (previous || blending_)) {
            // Blend from where the camera is now: mid-blend that is the blended pose.
            from_ = blending_ ? nullptr : previous;
            // With from_ empty this pose stays frozen for the whole blend; otherwise it is
            // refreshed below while the old camera lives.
            fromSnapshot_ = output_;
            elapsed_ = 0.0f;
            blending_ = true;
        } else {
            blending_ = false;
        }
        active_ = live;
    }
    // The real camera stays where it was. As active_ is now empty, the next live camera cuts.
    if (!live) {
        blending_ = false;
        return;
    }
    CameraState target = live->state();
    if (blending_) {
        elapsed_ += dt;
        if (const VirtualCamera* f = from_.get()) fromSnapshot_ = f->state();
        float t = Mathf::Clamp01(elapsed_ / blendTime);
        // Eases both ends: a quarter of the way through, t = 0.25 becomes 0.15625, while 0.5 stays
        // 0.5.
        if (blendStyle == CameraBlendStyle::EaseInOut) t = t * t * (3.0f - 2.0f * t);
        // The last step applies the target exactly. Setting blendTime to 0 during a blend also
        // ends it here, with t unused.
        if (elapsed_ >= blendTime) {
            blending_ = false;
        } else {
            target.position = Vector3::LerpUnclamped(fromSnapshot_.position, target.position, t);
            target.rotation = Quaternion::Slerp(fromSnapshot_.rotation, target.rotation, t);
            target.fieldOfView =
                Mathf::LerpUnclamped(fromSnapshot_.fieldOfView, target.fieldOfView, t);
        }
    }
    Apply(target);
}

void CameraBrain::Apply(const CameraState& s) {
    // Kept as the starting pose for the next blend.
    output_ = s;
    transform().SetPositionAndRotation(s.position, s.rotation);
    if (Camera* c = camera_.Get(gameObject())) c->fieldOfView = s.fieldOfView;
}

}  // namespace engine

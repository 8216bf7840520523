// Cameras, lights, render settings and the render system's frame work.
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextLabel.h"
#include "engine/render/VirtualCamera.h"

namespace engine {

float Camera::aspect() const {
    // A zero height, as with no window size yet, gives 1 instead of a division by zero.
    return Screen::height() > 0 ? float(Screen::width()) / float(Screen::height()) : 1.0f;
}

float Camera::verticalFieldOfView() const {
    const float a = aspect();
    // Written as !(a > 0) so that a zero width, which would divide by zero below, and a NaN both
    // fall back to the authored angle.
    if (!(a > 0.0f) || a >= kReferenceAspect) return fieldOfView;
    // Widening the half-angle's tangent by the ratio of aspects keeps the horizontal view of 9:16.
    // For example, 60 degrees on a 9:20 screen (0.45) gives 0.577 * 1.25 = 0.722, so about 71.6
    // degrees.
    const float halfTan = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad) * (kReferenceAspect / a);
    return 2.0f * std::atan(halfTan) * Mathf::Rad2Deg;
}

Matrix4x4 Camera::projectionMatrix() const {
    return Matrix4x4::Perspective(verticalFieldOfView(), aspect(), nearClipPlane, farClipPlane);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // Our +Z forward becomes the view's -Z.
    Matrix4x4 flip = Matrix4x4::TRS(Vector3::zero(), Quaternion::identity(), {1, 1, -1});
    // The scale is left at one, so scaling the camera's object does not scale the view.
    Matrix4x4 pose = Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::one());
    return flip * pose.inverse();
}

Camera* Camera::main() {
    World* w = World::CurrentOrNull();
    RenderSystem* rs = w ? w->FindSystem<RenderSystem>() : nullptr;
    if (!rs || rs->cameras().empty()) return nullptr;
    for (Camera* c : rs->cameras())
        if (c->CompareTag("MainCamera")) return c;
    // The list is in order of enabling, so a camera disabled and enabled again moves to the back.
    return rs->cameras().front();
}

void Camera::OnEnable() {
    gameObject().world().GetSystem<RenderSystem>().Add(this);
}
void Camera::OnDisable() {
    gameObject().world().GetSystem<RenderSystem>().Remove(this);
}

void Light::OnEnable() {
    gameObject().world().GetSystem<RenderSystem>().Add(this);
}
void Light::OnDisable() {
    gameObject().world().GetSystem<RenderSystem>().Remove(this);
}

void TextLabel::OnEnable() {
    gameObject().world().GetSystem<RenderSystem>().Add(this);
}
void TextLabel::OnDisable() {
    gameObject().world().GetSystem<RenderSystem>().Remove(this);
}

void RenderSettings::Reset() {
    // These values repeat the initializers in the header; change both together, or a scene loaded
    // after an unload starts from different defaults.
    fog = false;
    fogColor = {0.5f, 0.5f, 0.5f, 1.0f};
    fogMode = FogMode::ExponentialSquared;
    fogDensity = 0.01f;
    fogStartDistance = 0.0f;
    fogEndDistance = 300.0f;
    ambientLight = {0.2f, 0.2f, 0.2f, 1.0f};
}

void SceneRenderSettings::Awake() {
    // Make sure the system exists so the values are reset when this scene unloads.
    gameObject().world().GetSystem<RenderSystem>();
    // The targets are statics, so if two of these components wake, the later one's values stand.
    RenderSettings::fog = fog;
    RenderSettings::fogColor = fogColor;
    RenderSettings::fogMode = fogMode;
    RenderSettings::fogDensity = fogDensity;
    RenderSettings::fogStartDistance = fogStartDistance;
    RenderSettings::fogEndDistance = fogEndDistance;
    RenderSettings::ambientLight = ambientLight;
}

void RenderSystem::Add(VirtualCamera* v) {
    // Re-enabling counts as a new activation, which wins ties of priority.
    v->activation_ = ++activations_;
    AddTo(vcams_, v);
}

void RenderSystem::Add(Renderer* r) {
    // The flag on the renderer itself replaces the search for duplicates that AddTo makes, which
    // would be slow with many renderers. It must change only together with the list.
    if (r->listing_.listed_) return;
    r->listing_.listed_ = true;
    renderers_.push_back(r);
}
void RenderSystem::Remove(Renderer* r) {
    if (!r->listing_.listed_) return;
    r->listing_.listed_ = false;
    std::erase(renderers_, r);
}
void RenderSystem::Add(TextLabel* l) {
    if (l->listing_.listed_) return;
    l->listing_.listed_ = true;
    labels_.push_back(l);
}
void RenderSystem::Remove(TextLabel* l) {
    if (!l->listing_.listed_) return;
    l->listing_.listed_ = false;
    std::erase(labels_, l);
}

VirtualCamera* RenderSystem::LiveVirtualCamera() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : vcams_) {
        // With priorities 10, 10, 5 and activations 1, 3, 4, the second wins: activation counts
        // only between equal priorities.
        if (!best || v->priority > best->priority ||
            (v->priority == best->priority && v->activation() > best->activation()))
            best = v;
    }
    return best;
}

void RenderSystem::LateUpdate() {
    // Without a brain, neither the noise nor the virtual cameras' states advance.
    if (brains_.empty()) return;
    const float dt = Time::deltaTime;
    for (VirtualCamera* v : vcams_) {
        if (CameraNoise* n = v->noise(); n && n->isActiveAndEnabled()) n->Advance(dt);
        v->UpdateState();
    }
    // Chosen once all states are updated, so every brain gets the same camera this frame; null
    // when no virtual camera is enabled.
    VirtualCamera* live = LiveVirtualCamera();
    for (CameraBrain* b : brains_) b->Process(live, dt);
}

}  // namespace engine

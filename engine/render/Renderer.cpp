// Renderers' material instances and property blocks, mesh filters and lines.
#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

namespace engine {

Renderer::Renderer(const Renderer& o)
    : Behaviour(o), sharedMaterial(o.sharedMaterial), block_(o.block_) {
    // A copy owns a copy of the original's own material, never the original's.
    if (o.instance_) {
        instance_ = std::make_unique<Material>(*o.instance_);
        instance_->name = o.instance_->name;
        // The copied reference still points at the original's instance and is redirected to the
        // new one. If the original has since been given another shared material, that one stays
        // shared.
        if (o.hasMaterialInstance()) sharedMaterial = instance_.get();
    }
}

// Repeated calls return the same instance until sharedMaterial is set to something else. The next
// call then replaces the old instance, ending references to it.
Material& Renderer::material() {
    if (!hasMaterialInstance()) {
        const Material* from = sharedMaterial.get();
        instance_ = from ? std::make_unique<Material>(*from) : std::make_unique<Material>();
        // "Stone" becomes "Stone (Instance)"; without a shared material the name is "Default
        // (Instance)".
        instance_->name = (from ? from->name : std::string("Default")) + " (Instance)";
        sharedMaterial = instance_.get();
    }
    return *instance_;
}

// Asks the block through FindColor because its GetColor would answer white for an unset name and
// hide the material's colour. With no material either, the result is white.
Color Renderer::EffectiveColor(std::string_view name) const {
    if (const Color* c = block_.values().FindColor(name)) return *c;
    const Material* m = sharedMaterial.get();
    return m ? m->GetColor(name) : Color::white();
}

void Renderer::OnEnable() {
    gameObject().world().GetSystem<RenderSystem>().Add(this);
}
void Renderer::OnDisable() {
    gameObject().world().GetSystem<RenderSystem>().Remove(this);
}

// Only a mesh the original owns is duplicated; any other shared mesh stays shared by both filters.
MeshFilter::MeshFilter(const MeshFilter& o) : Component(o), sharedMesh(o.sharedMesh) {
    if (o.owned_) {
        owned_ = std::make_unique<Mesh>(*o.owned_);
        owned_->name = o.owned_->name;
        if (o.sharedMesh.get() == o.owned_.get()) sharedMesh = owned_.get();
    }
}

// Destroys the mesh owned before, so pointers to it end here. Passing null leaves the filter
// without a mesh.
Mesh* MeshFilter::SetOwnedMesh(std::unique_ptr<Mesh> m) {
    owned_ = std::move(m);
    sharedMesh = owned_.get();
    return owned_.get();
}

// Looked up on each call, so a changed filter shows at once. Null means no filter or a filter
// without a mesh.
Mesh* MeshRenderer::mesh() const {
    const MeshFilter* f = GetComponent<MeshFilter>();
    return f ? f->sharedMesh.get() : nullptr;
}

// A negative count empties the line; shrinking drops points from the end.
void LineRenderer::SetPositionCount(int n) {
    positions_.resize(static_cast<std::size_t>(n < 0 ? 0 : n));
}

void LineRenderer::SetPosition(int index, Vector3 p) {
    if (index >= 0 && index < positionCount()) positions_[static_cast<std::size_t>(index)] = p;
}

// An index out of range reads as the origin, the same value as a newly added point.
Vector3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? positions_[static_cast<std::size_t>(index)]
                                                 : Vector3::zero();
}

}  // namespace engine

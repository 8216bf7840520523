// What draws a scene object: the renderers (mesh, skinned mesh, line) with their
// materials and property blocks, and the mesh filter that hands a mesh to a mesh renderer.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

template <class T>
class TypeBuilder;
class LineRenderer;

// Whether the render system lists a renderer or label, so enabling one needs no search of the
// list; a copy starts unlisted.
class RenderListing {
  public:
    RenderListing() = default;
    RenderListing(const RenderListing&) {}
    RenderListing& operator=(const RenderListing&) { return *this; }

  private:
    friend class RenderSystem;
    bool listed_ = false;
};

class Renderer : public Behaviour {
  public:
    // The material this renderer shares with others; content sets it.
    Ref<Material> sharedMaterial;

    // This renderer's own material: on first access a copy of the shared material (or of a
    // plain white one) is made and becomes the shared material, so changes to it touch no
    // other renderer. A new shared material set later gets its own copy on the next access.
    Material& material();
    bool hasMaterialInstance() const {
        return instance_ && sharedMaterial.get() == instance_.get();
    }

    void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
    bool HasPropertyBlock() const { return !block_.isEmpty(); }
    const MaterialPropertyBlock& propertyBlock() const { return block_; }

    // The colour a drawing back end uses for `name`: the property block's value if it has
    // one, else the material's.
    Color EffectiveColor(std::string_view name = Material::kMainColor) const;

    // What the draw list takes from this renderer: its mesh, or its line; neither draws nothing.
    virtual const Mesh* drawnMesh() const { return nullptr; }
    virtual const LineRenderer* drawnLine() const { return nullptr; }

    // Enabled renderers are listed by the render system for drawing.
    void OnEnable() override;
    void OnDisable() override;

    template <class T>
    static void Reflect(TypeBuilder<T>& t);

  protected:
    Renderer() = default;
    Renderer(const Renderer& o);

  private:
    friend class RenderSystem;
    std::unique_ptr<Material> instance_;
    MaterialPropertyBlock block_;
    RenderListing listing_;
};

// Holds the mesh a mesh renderer on the same object draws.
class MeshFilter final : public Component {
  public:
    MeshFilter() = default;
    MeshFilter(const MeshFilter& o);

    Ref<Mesh> sharedMesh;

    // Gives this filter a mesh of its own (a primitive built in code, a generated mesh); it
    // becomes the shared mesh and lives as long as the filter.
    Mesh* SetOwnedMesh(std::unique_ptr<Mesh> m);
    Mesh* ownedMesh() const { return owned_.get(); }

    template <class T>
    static void Reflect(TypeBuilder<T>& t);

  private:
    std::unique_ptr<Mesh> owned_;
};

class MeshRenderer final : public Renderer {
  public:
    MeshRenderer() = default;
    MeshRenderer(const MeshRenderer&) = default;
    // The mesh of the MeshFilter beside it, if any.
    Mesh* mesh() const;
    const Mesh* drawnMesh() const override { return mesh(); }
    template <class T>
    static void Reflect(TypeBuilder<T>& t);
};

class SkinnedMeshRenderer final : public Renderer {
  public:
    SkinnedMeshRenderer() = default;
    SkinnedMeshRenderer(const SkinnedMeshRenderer&) = default;
    Ref<Mesh> sharedMesh;
    const Mesh* drawnMesh() const override { return sharedMesh.get(); }
    template <class T>
    static void Reflect(TypeBuilder<T>& t);
};

// A polyline through a list of points, drawn as a strip of the given widths.
class LineRenderer final : public Renderer {
  public:
    LineRenderer() = default;
    LineRenderer(const LineRenderer&) = default;

    bool useWorldSpace = true;  // points in world space, or in the object's own space
    bool loop = false;
    float startWidth = 0.1f, endWidth = 0.1f;
    Color startColor = Color::white(), endColor = Color::white();

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Growing keeps the existing points and adds points at the origin.
    void SetPositionCount(int n);
    void SetPosition(int index, Vector3 p);  // an index out of range is ignored
    Vector3 GetPosition(int index) const;
    void SetPositions(std::vector<Vector3> points) { positions_ = std::move(points); }
    const std::vector<Vector3>& positions() const { return positions_; }
    const LineRenderer* drawnLine() const override { return this; }

    template <class T>
    static void Reflect(TypeBuilder<T>& t);

  private:
    std::vector<Vector3> positions_;
    std::vector<Vector3> positionList() const { return positions_; }
};

template <class T>
void Renderer::Reflect(TypeBuilder<T>& t) {
    t.Field("sharedMaterial", &T::sharedMaterial);
}

template <class T>
void MeshFilter::Reflect(TypeBuilder<T>& t) {
    t.Field("sharedMesh", &T::sharedMesh);
}

template <class T>
void MeshRenderer::Reflect(TypeBuilder<T>& t) {
    Renderer::Reflect(t);
}

template <class T>
void SkinnedMeshRenderer::Reflect(TypeBuilder<T>& t) {
    Renderer::Reflect(t);
    t.Field("sharedMesh", &T::sharedMesh);
}

template <class T>
void LineRenderer::Reflect(TypeBuilder<T>& t) {
    Renderer::Reflect(t);
    t.Field("useWorldSpace", &T::useWorldSpace)
        .Field("loop", &T::loop)
        .Field("startWidth", &T::startWidth)
        .Field("endWidth", &T::endWidth)
        .Field("startColor", &T::startColor)
        .Field("endColor", &T::endColor)
        .Property("positions", &T::positionList, &T::SetPositions);
}

}  // namespace engine

// Meshes: plain vertex, normal, texture-coordinate, colour and triangle-index arrays with
// their bounds, and builders for the primitive shapes and for meshes merged from them. Faces wind
// so that Cross(b - a, c - a) points out of the surface.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/ScriptableObject.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Bounds.h"

namespace engine {

template <class T>
class TypeBuilder;

enum class PrimitiveType { None, Box, Sphere, Cylinder, Capsule, Plane, Cone };
inline constexpr std::string_view kPrimitiveTypeNames[] = {"None",    "Box",   "Sphere", "Cylinder",
                                                           "Capsule", "Plane", "Cone"};
static_assert(NamesEveryValue(kPrimitiveTypeNames, PrimitiveType::Cone),
              "one name per PrimitiveType");

// One primitive of a merged mesh, placed in the mesh's space, with its own colour: a model
// with details (eyes, a belt) becomes one mesh that carries its whole look.
struct MeshPiece {
    PrimitiveType primitive = PrimitiveType::Box;
    Vector3 size = Vector3::one();
    Vector3 position;
    Quaternion rotation;
    Vector3 scale = Vector3::one();
    Color color = Color::white();

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("primitive", &T::primitive)
            .Field("size", &T::size)
            .Field("position", &T::position)
            .Field("rotation", &T::rotation)
            .Field("scale", &T::scale)
            .Field("color", &T::color);
    }
};

class Mesh final : public ScriptableObject {
  public:
    Mesh() = default;
    Mesh(const Mesh&) = default;

    // Content may ask for a primitive instead of listing vertices: `size` is the box's size,
    // the diameter (x) and height (y) of the round shapes, and the plane's width (x) and
    // depth (z). It is built on first use.
    PrimitiveType primitive = PrimitiveType::None;
    Vector3 size = Vector3::one();
    // Or a list of pieces, merged on first use; each vertex takes its piece's colour.
    std::vector<MeshPiece> pieces;

    const std::vector<Vector3>& vertices() const;
    const std::vector<Vector3>& normals() const;
    const std::vector<Vector2>& uv() const;
    // One per vertex, multiplied with the material's colour; empty for a plain mesh.
    const std::vector<Color>& colors() const;
    const std::vector<std::uint32_t>& triangles() const;  // three indices per face
    const Bounds& bounds() const;
    int vertexCount() const { return static_cast<int>(vertices().size()); }

    // Setting vertices recomputes the bounds; normals and uv are kept only when their
    // count still matches.
    // Each setter copies a list into the mesh's own storage, kept from the last build, or
    // takes over a list moved in.
    void SetVertices(const std::vector<Vector3>& v);
    void SetVertices(std::vector<Vector3>&& v);
    void SetNormals(const std::vector<Vector3>& n);
    void SetNormals(std::vector<Vector3>&& n);
    void SetUVs(const std::vector<Vector2>& uv);
    void SetUVs(std::vector<Vector2>&& uv);
    void SetColors(std::vector<Color> c);
    // Throws std::invalid_argument when the count is not a multiple of three or an index
    // is out of range.
    void SetTriangles(const std::vector<std::uint32_t>& t);
    void SetTriangles(std::vector<std::uint32_t>&& t);
    // Takes the four lists as the mesh's whole geometry (no colours) and hands back the
    // previous ones, so a mesh rebuilt often reuses the same storage without copying. The
    // indices are checked as SetTriangles checks them, before anything changes.
    void SwapGeometry(std::vector<Vector3>& vertices, std::vector<Vector3>& normals,
                      std::vector<Vector2>& uv, std::vector<std::uint32_t>& triangles);
    void Clear();
    void RecalculateBounds();
    // Smooth normals: each vertex gets the normalised sum of its faces' normals.
    void RecalculateNormals();
    // Bumped on every change, so a drawing back end knows when to upload again.
    std::uint64_t version() const { return version_; }

    static std::unique_ptr<Mesh> Box(Vector3 size = Vector3::one());
    static std::unique_ptr<Mesh> Sphere(float radius = 0.5f, int longitudeSegments = 24,
                                        int latitudeSegments = 16);
    static std::unique_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.0f,
                                          int segments = 24);
    // `height` is the whole length, caps included; below 2 × radius it is a sphere.
    static std::unique_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.0f,
                                         int segments = 24, int capRings = 8);
    // Its base at -height / 2, its point at +height / 2 (spikes, horns).
    static std::unique_ptr<Mesh> Cone(float radius = 0.5f, float height = 2.0f, int segments = 24);
    // Lies in the XZ plane facing +Y, centred on the origin.
    static std::unique_ptr<Mesh> Plane(float width = 10.0f, float depth = 10.0f,
                                       int subdivisions = 10);
    static std::unique_ptr<Mesh> Primitive(PrimitiveType type, Vector3 size = Vector3::one());
    static std::unique_ptr<Mesh> Merge(const std::vector<MeshPiece>& pieces);

    template <class T>
    static void Reflect(TypeBuilder<T>& t);

  private:
    void VerticesChanged();
    void CheckTriangles(const std::vector<std::uint32_t>& t) const;
    static void CheckTriangles(const std::vector<std::uint32_t>& t, std::size_t vertexCount);
    void EnsureBuilt() const;
    void Assign(Mesh&& built);

    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector2> uv_;
    std::vector<Color> colors_;
    std::vector<std::uint32_t> triangles_;
    Bounds bounds_;
    std::uint64_t version_ = 1;
    mutable bool built_ = false;  // the authored primitive has been made
};

template <class T>
void Mesh::Reflect(TypeBuilder<T>& t) {
    t.Field("primitive", &T::primitive).Field("size", &T::size).Field("pieces", &T::pieces);
}

}  // namespace engine

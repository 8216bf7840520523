// Mesh data and the primitive builders.
//
// In this file, in order: building on first use; reading and setting the arrays, with the
// triangle check; bounds and normals; the primitive builders (box, sphere, cylinder, capsule,
// cone, plane, by primitive type); merging pieces into one mesh.
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// Builds geometry on first read: the getters call EnsureBuilt, which generates the shape described
// by `primitive` and `size`, or merges `pieces`, and moves the result in through Assign. The
// setters mark the mesh as built, so data given by hand is not replaced by the description later.
// Changes to the arrays raise `version_`, by which a holder of derived data can tell that it is
// stale. The shape functions fill a Builder, whose Finish hands the arrays to a new mesh, vertices
// first because the triangle check needs their count. Merge takes its source shapes from a small
// cache under a lock, then transforms and joins them.
void Mesh::EnsureBuilt() const {
    if (built_) return;
    built_ = true;
    // Vertices that are already there win over the description.
    if (!vertices_.empty()) return;
    if (primitive == PrimitiveType::None && pieces.empty()) return;
    // Pieces take precedence: when there are some, the mesh's own `primitive` and `size` are not
    // used.
    auto m = pieces.empty() ? Primitive(primitive, size) : Merge(pieces);
    const_cast<Mesh*>(this)->Assign(std::move(*m));
}

// Takes over arrays and bounds but leaves the description (`primitive`, `size`, `pieces`) as it
// is. The version goes up here too, so the first read of a described mesh can change it.
void Mesh::Assign(Mesh&& built) {
    vertices_ = std::move(built.vertices_);
    normals_ = std::move(built.normals_);
    uv_ = std::move(built.uv_);
    colors_ = std::move(built.colors_);
    triangles_ = std::move(built.triangles_);
    bounds_ = built.bounds_;
    ++version_;
}

// The reference is to the mesh's own array, so a later setter changes what it shows.
const std::vector<Vector3>& Mesh::vertices() const {
    EnsureBuilt();
    return vertices_;
}
const std::vector<Vector3>& Mesh::normals() const {
    EnsureBuilt();
    return normals_;
}
const std::vector<Vector2>& Mesh::uv() const {
    EnsureBuilt();
    return uv_;
}
const std::vector<Color>& Mesh::colors() const {
    EnsureBuilt();
    return colors_;
}
const std::vector<std::uint32_t>& Mesh::triangles() const {
    EnsureBuilt();
    return triangles_;
}
const Bounds& Mesh::bounds() const {
    EnsureBuilt();
    return bounds_;
}

// Copies into the existing storage, which is reused when it is large enough; the overload below
// takes the caller's storage instead.
void Mesh::SetVertices(const std::vector<Vector3>& v) {
    vertices_.assign(v.begin(), v.end());
    VerticesChanged();
}
void Mesh::SetVertices(std::vector<Vector3>&& v) {
    vertices_ = std::move(v);
    VerticesChanged();
}

// Keeps the other arrays consistent with the new vertex count. Normals, UVs and colours survive
// only if their count still matches, so moving the points of a mesh keeps them, while going from
// 24 vertices to 8 drops all three.
void Mesh::VerticesChanged() {
    built_ = true;
    if (normals_.size() != vertices_.size()) normals_.clear();
    if (uv_.size() != vertices_.size()) uv_.clear();
    if (colors_.size() != vertices_.size()) colors_.clear();
    // Indices that now point past the end would be read out of range by every user.
    for (std::uint32_t i : triangles_) {
        // One bad index discards the whole list: with 8 vertices left, an index of 8 is enough.
        // When the vertex count grows, the triangles stay.
        if (i >= vertices_.size()) {
            triangles_.clear();
            break;
        }
    }
    // This also raises the version, so it is not raised separately here.
    RecalculateBounds();
}

// The length is not checked here. Set the vertices first, since a later change of their count
// drops normals that no longer match.
void Mesh::SetNormals(const std::vector<Vector3>& n) {
    built_ = true;
    normals_.assign(n.begin(), n.end());
    ++version_;
}
void Mesh::SetNormals(std::vector<Vector3>&& n) {
    built_ = true;
    normals_ = std::move(n);
    ++version_;
}

void Mesh::SetUVs(const std::vector<Vector2>& uv) {
    built_ = true;
    uv_.assign(uv.begin(), uv.end());
    ++version_;
}
void Mesh::SetUVs(std::vector<Vector2>&& uv) {
    built_ = true;
    uv_ = std::move(uv);
    ++version_;
}

// Builds first, because the colours are matched against the vertex count, which would still be 0
// for a described mesh nobody has read. A list of another length leaves the mesh without colours
// rather than throwing.
void Mesh::SetColors(std::vector<Color> c) {
    EnsureBuilt();
    colors_ = c.size() == vertices_.size() ? std::move(c) : std::vector<Color>{};
    ++version_;
}

void Mesh::SetTriangles(std::vector<std::uint32_t>&& t) {
    built_ = true;
    // Checked before the move, so a bad list throws with the old triangles and version still in
    // place. The vertices must be set by now: against none, any index is out of range.
    CheckTriangles(t);
    triangles_ = std::move(t);
    ++version_;
}
void Mesh::SetTriangles(const std::vector<std::uint32_t>& t) {
    built_ = true;
    CheckTriangles(t);
    triangles_.assign(t.begin(), t.end());
    ++version_;
}

void Mesh::CheckTriangles(const std::vector<std::uint32_t>& t) const {
    CheckTriangles(t, vertices_.size());
}

void Mesh::CheckTriangles(const std::vector<std::uint32_t>& t, std::size_t vertexCount) {
    if (t.size() % 3 != 0)
        throw std::invalid_argument("triangle index count " + std::to_string(t.size()) +
                                    " is not a multiple of 3");
    // The largest index first, in one plain pass; the first one out of range is named.
    std::uint32_t largest = 0;
    for (std::uint32_t i : t) largest = std::max(largest, i);
    // The empty test matters for a mesh without vertices, where `largest` is 0 and 0 < 0 fails.
    // With 8 vertices, a largest index of 7 passes and 8 goes on to the throw.
    if (t.empty() || largest < vertexCount) return;
    for (std::uint32_t i : t)
        if (i >= vertexCount)
            throw std::invalid_argument("triangle index " + std::to_string(i) +
                                        " is out of range for " + std::to_string(vertexCount) +
                                        " vertices");
}

// Exchanges the arrays with the caller's, who gets the old ones back and can reuse their storage.
void Mesh::SwapGeometry(std::vector<Vector3>& vertices, std::vector<Vector3>& normals,
                        std::vector<Vector2>& uv, std::vector<std::uint32_t>& triangles) {
    // Comes before any swap, so a throw leaves both the mesh and the caller's arrays untouched.
    CheckTriangles(triangles, vertices.size());
    built_ = true;
    vertices_.swap(vertices);
    normals_.swap(normals);
    uv_.swap(uv);
    triangles_.swap(triangles);
    // No colours come in with the swap, and the old ones belong to the old vertices.
    colors_.clear();
    RecalculateBounds();
}

void Mesh::Clear() {
    // Without this, the next read of a described mesh would generate its shape again.
    built_ = true;
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    colors_.clear();
    triangles_.clear();
    bounds_ = {};
    ++version_;
}

void Mesh::RecalculateBounds() {
    bounds_ = {};
    if (!vertices_.empty()) {
        // Starts at the first vertex, not at the origin: points at x = 5 and x = 7 give a box from
        // 5 to 7, not from 0 to 7.
        bounds_ = Bounds(vertices_[0], Vector3::zero());
        for (const Vector3& v : vertices_) bounds_.Encapsulate(v);
    }
    ++version_;
}

// Sums the face normals at each vertex and normalises at the end. Triangles that share a vertex
// are smoothed together; corners with separate vertices keep a hard edge.
void Mesh::RecalculateNormals() {
    EnsureBuilt();
    std::vector<Vector3> n(vertices_.size());
    // Written as i + 2 < size because size - 2 would wrap round for an empty list.
    for (std::size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        Vector3 a = vertices_[triangles_[i]], b = vertices_[triangles_[i + 1]],
                c = vertices_[triangles_[i + 2]];
        // Left unnormalised on purpose of weighting: its length is twice the triangle's area, so
        // large faces count for more.
        Vector3 f = Vector3::Cross(b - a, c - a);
        for (int k = 0; k < 3; ++k) n[triangles_[i + k]] += f;
    }
    for (Vector3& v : n) v = v.normalized();
    normals_ = std::move(n);
    ++version_;
}

namespace {

// Collects vertices and faces while a primitive is built.
struct Builder {
    // `v`, `n` and `uv` run in parallel, one entry per vertex, and grow together through Add; `t`
    // holds indices into them, three to a face.
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<std::uint32_t> t;

    std::uint32_t Add(Vector3 p, Vector3 normal, Vector2 tex) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(tex);
        return static_cast<std::uint32_t>(v.size() - 1);
    }
    // A face a-b-c, flipped if needed so that it faces along `outward`.
    void Face(std::uint32_t a, std::uint32_t b, std::uint32_t c, Vector3 outward) {
        Vector3 f = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
        // Swapping two corners reverses the winding. For the box's +X face the axes Z × Y give -X,
        // the dot product is negative, and a-b-c is stored as a-c-b.
        if (Vector3::Dot(f, outward) < 0) std::swap(b, c);
        t.insert(t.end(), {a, b, c});
    }
    // A grid of (cols + 1) × (rows + 1) vertices laid out by `at`, faced along the normals.
    template <class F>
    void Grid(int cols, int rows, F&& at) {
        // The builder may already hold vertices of another part, so indices count from here.
        std::uint32_t base = static_cast<std::uint32_t>(v.size());
        // Both loops include the end, so on a round shape the last column repeats the first one's
        // positions with u = 1 instead of 0, and the texture does not run backwards across the
        // seam.
        for (int r = 0; r <= rows; ++r) {
            for (int c = 0; c <= cols; ++c) {
                float u = float(c) / float(cols), w = float(r) / float(rows);
                auto [p, normal] = at(u, w);
                Add(p, normal, {u, w});
            }
        }
        const std::uint32_t stride = static_cast<std::uint32_t>(cols + 1);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                // With 4 columns the stride is 5, so row 1, column 2 has corners base + 7, 8, 12
                // and 13.
                std::uint32_t i0 = base + std::uint32_t(r) * stride + std::uint32_t(c);
                std::uint32_t i1 = i0 + 1, i2 = i0 + stride, i3 = i2 + 1;
                // Only the direction counts in Face, so the sum of the corner normals need not be
                // averaged.
                Vector3 out = n[i0] + n[i1] + n[i2] + n[i3];
                // Degenerate faces at the poles of round shapes are skipped.
                if (Vector3::Cross(v[i1] - v[i0], v[i3] - v[i0]).sqrMagnitude() > 1e-12f)
                    Face(i0, i1, i3, out);
                // Each half is tested alone: at the bottom pole i0 and i1 coincide and the first
                // half goes, at the top i2 and i3 coincide and this one goes. The limit is on the
                // squared cross product, an area of about 5e-7.
                if (Vector3::Cross(v[i3] - v[i0], v[i2] - v[i0]).sqrMagnitude() > 1e-12f)
                    Face(i0, i3, i2, out);
            }
        }
    }
    // A flat disc at height y facing `up` (+1 or -1 on Y).
    void Disc(float radius, float y, float up, int segments) {
        Vector3 normal{0, up, 0};
        // The disc has its own rim vertices even where it meets a side wall, because its normals
        // point along Y and the wall's do not.
        std::uint32_t centre = Add({0, y, 0}, normal, {0.5f, 0.5f});
        std::uint32_t first = static_cast<std::uint32_t>(v.size());
        for (int i = 0; i <= segments; ++i) {
            float a = 2.0f * Mathf::PI * float(i) / float(segments);
            Add({radius * std::cos(a), y, radius * std::sin(a)}, normal,
                {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
        for (int i = 0; i < segments; ++i)
            Face(centre, first + std::uint32_t(i), first + std::uint32_t(i) + 1, normal);
    }
    // The order matters: SetVertices drops arrays of another length, and SetTriangles checks
    // against the vertices already set. The arrays are moved out, so a builder is finished once.
    std::unique_ptr<Mesh> Finish() {
        auto m = std::make_unique<Mesh>();
        m->SetVertices(std::move(v));
        m->SetNormals(std::move(n));
        m->SetUVs(std::move(uv));
        m->SetTriangles(std::move(t));
        return m;
    }
};

// What the callbacks given to Grid return. Grid unpacks it by position, so `p` has to stay ahead
// of `n`.
struct PointNormal {
    Vector3 p, n;
};

}  // namespace

// Four vertices of its own for each face, 24 in all with 12 triangles, so edges stay sharp and
// each face shows the whole texture.
std::unique_ptr<Mesh> Mesh::Box(Vector3 s) {
    Builder b;
    Vector3 h = s * 0.5f;
    // Each face: its normal and the two in-plane axes.
    const Vector3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (auto& f : faces) {
        Vector3 n = f[0], u = f[1], w = f[2];
        Vector3 c = Vector3::Scale(n, h);
        Vector3 du = Vector3::Scale(u, h), dw = Vector3::Scale(w, h);
        std::uint32_t i0 = b.Add(c - du - dw, n, {0, 0});
        std::uint32_t i1 = b.Add(c + du - dw, n, {1, 0});
        std::uint32_t i2 = b.Add(c + du + dw, n, {1, 1});
        std::uint32_t i3 = b.Add(c - du + dw, n, {0, 1});
        // The axes do not give the same winding on opposite faces; Face turns those that point
        // inwards.
        b.Face(i0, i1, i2, n);
        b.Face(i0, i2, i3, n);
    }
    return b.Finish();
}

std::unique_ptr<Mesh> Mesh::Sphere(float radius, int lon, int lat) {
    // Fewer than 3 columns or 2 rows would enclose no volume, so smaller values are raised.
    lon = std::max(lon, 3);
    lat = std::max(lat, 2);
    Builder b;
    b.Grid(lon, lat, [&](float u, float w) {
        float theta = 2.0f * Mathf::PI * u;  // around Y
        float phi = Mathf::PI * w;           // from the bottom pole up
        // w = 0 gives (0, -1, 0) and w = 1 gives (0, 1, 0). Halfway up, u = 0 gives (-1, 0, 0), so
        // the texture seam runs down the -X side.
        Vector3 n{-std::sin(phi) * std::cos(theta), -std::cos(phi),
                  -std::sin(phi) * std::sin(theta)};
        return PointNormal{n * radius, n};
    });
    return b.Finish();
}

// The wall and the two discs do not share rim vertices: 8 segments make 18 for the wall and 10 for
// each disc, 38 in all.
std::unique_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    Builder b;
    float h = height * 0.5f;
    b.Grid(segments, 1, [&](float u, float w) {
        float a = 2.0f * Mathf::PI * u;
        Vector3 n{std::cos(a), 0, std::sin(a)};
        return PointNormal{Vector3{n.x * radius, -h + w * height, n.z * radius}, n};
    });
    b.Disc(radius, h, 1, segments);
    b.Disc(radius, -h, -1, segments);
    return b.Finish();
}

std::unique_ptr<Mesh> Mesh::Capsule(float radius, float height, int segments, int capRings) {
    segments = std::max(segments, 3);
    capRings = std::max(capRings, 1);
    // `height` includes the caps: radius 0.5 and height 2 give 0.5 here, and the top lies at 0.5 +
    // 0.5 = 1. A height below the diameter gives 0, hence a sphere of the full radius.
    float body = std::max(height - 2.0f * radius, 0.0f) * 0.5f;  // half the straight part
    Builder b;
    // One grid from the bottom pole to the top pole; the rings of each cap sit around its
    // centre and the straight part joins the two equators.
    const int rows = 2 * capRings + 1;
    b.Grid(segments, rows, [&](float u, float w) {
        float theta = 2.0f * Mathf::PI * u;
        // Recovers the row number from w; rounding is needed because the product may land just
        // below the whole number.
        int r = static_cast<int>(std::lround(w * float(rows)));
        float phi;
        float centreY;
        // With 4 rings there are 9 steps: rows 0 to 4 sweep the lower cap from pole to equator,
        // rows 5 to 9 the upper one. Rows 4 and 5 both lie on an equator and differ only in
        // `centreY`, which makes the straight wall between them.
        if (r <= capRings) {
            phi = 0.5f * Mathf::PI * float(r) / float(capRings);
            centreY = -body;
        } else {
            phi = 0.5f * Mathf::PI + 0.5f * Mathf::PI * float(r - capRings - 1) / float(capRings);
            centreY = body;
        }
        Vector3 n{std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta)};
        return PointNormal{Vector3{n.x * radius, centreY + n.y * radius, n.z * radius}, n};
    });
    return b.Finish();
}

std::unique_ptr<Mesh> Mesh::Cone(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    Builder b;
    float h = height * 0.5f;
    // The side's normals lean up by the slope; the point's row collapses to one place, and
    // its degenerate faces are left out.
    const float slope = height > 0 ? radius / height : 0.0f;
    b.Grid(segments, 1, [&](float u, float w) {
        float a = 2.0f * Mathf::PI * u;
        // Radius 0.5 and height 1 give a slope of 0.5, so at a = 0 the normal is about (0.89,
        // 0.45, 0), square to the side.
        Vector3 n = Vector3{std::cos(a), slope, std::sin(a)}.normalized();
        float r = radius * (1.0f - w);
        return PointNormal{Vector3{std::cos(a) * r, -h + w * height, std::sin(a) * r}, n};
    });
    b.Disc(radius, -h, -1, segments);
    return b.Finish();
}

std::unique_ptr<Mesh> Mesh::Plane(float width, float depth, int subdivisions) {
    subdivisions = std::max(subdivisions, 1);
    Builder b;
    b.Grid(subdivisions, subdivisions, [&](float u, float w) {
        // Centred on the origin and facing up only: a width of 10 runs from -5 to 5.
        return PointNormal{Vector3{(u - 0.5f) * width, 0, (w - 0.5f) * depth}, Vector3::up()};
    });
    return b.Finish();
}

// Round shapes read `s.x` as a diameter and, the sphere apart, `s.y` as the full height; the plane
// uses x and z. So (1, 2, 1) makes a capsule of radius 0.5 and height 2.
std::unique_ptr<Mesh> Mesh::Primitive(PrimitiveType type, Vector3 s) {
    switch (type) {
        case PrimitiveType::Box:
            return Box(s);
        case PrimitiveType::Sphere:
            return Sphere(s.x * 0.5f);
        case PrimitiveType::Cylinder:
            return Cylinder(s.x * 0.5f, s.y);
        case PrimitiveType::Capsule:
            return Capsule(s.x * 0.5f, s.y);
        case PrimitiveType::Plane:
            return Plane(s.x, s.z);
        case PrimitiveType::Cone:
            return Cone(s.x * 0.5f, s.y);
        case PrimitiveType::None:
            break;
    }
    // No shape gives an empty mesh, not null, so callers can read it without a test.
    return std::make_unique<Mesh>();
}

namespace {

// The primitives merged meshes are made of, built once a process: content repeats a few
// (a unit sphere in most of the body parts). A handful of shapes at most is kept.
std::shared_ptr<const Mesh> SharedPrimitive(PrimitiveType type, Vector3 size) {
    struct Key {
        PrimitiveType type;
        std::uint32_t x, y, z;  // the size's bits: equal sizes, equal meshes
        // Compares bits, not float values: 0 and -0 are separate keys, and a NaN matches the same
        // NaN.
        bool operator==(const Key&) const = default;
    };
    // memcpy, not std::bit_cast: the browser build's standard library has no bit_cast
    auto bits = [](float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    };
    const Key key{type, bits(size.x), bits(size.y), bits(size.z)};
    static std::mutex mutex;
    static std::vector<std::pair<Key, std::shared_ptr<const Mesh>>> built;
    // Held while building too, so two threads asking for one shape do not both make it. Primitive
    // must therefore not call back into this function, as the mutex is not recursive.
    std::lock_guard lock(mutex);
    for (const auto& [k, mesh] : built)
        if (k == key) return mesh;
    std::shared_ptr<const Mesh> mesh = Mesh::Primitive(type, size);
    // Once 32 shapes are kept, further ones are built on each request and live as long as the
    // caller holds them.
    if (built.size() < 32) built.emplace_back(key, mesh);
    return mesh;
}

}  // namespace

// Two passes: the first fetches each piece's shape and counts, the second writes the transformed
// copies. No pieces give an empty mesh.
std::unique_ptr<Mesh> Mesh::Merge(const std::vector<MeshPiece>& pieces) {
    std::vector<Vector3> vs, ns;
    std::vector<Vector2> uv;
    std::vector<Color> cs;
    std::vector<std::uint32_t> tris;
    // Sized once: a grown array would touch its memory twice over.
    std::vector<std::shared_ptr<const Mesh>> made;
    made.reserve(pieces.size());
    std::size_t vertices = 0, indices = 0;
    for (const MeshPiece& p : pieces) {
        const auto& m = made.emplace_back(SharedPrimitive(p.primitive, p.size));
        vertices += m->vertices().size();
        indices += m->triangles().size();
    }
    vs.reserve(vertices);
    ns.reserve(vertices);
    uv.reserve(vertices);
    cs.reserve(vertices);
    tris.reserve(indices);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const MeshPiece& p = pieces[k];
        const auto& m = made[k];
        // Shifts the piece's indices past the vertices already written: after a box of 24, the
        // next piece's index 0 becomes 24.
        const auto base = static_cast<std::uint32_t>(vs.size());
        const std::vector<Vector3>& pv = m->vertices();
        const std::vector<Vector3>& pn = m->normals();
        // A zero scale gives 0 here instead of dividing by zero.
        const Vector3 inv{p.scale.x != 0 ? 1 / p.scale.x : 0, p.scale.y != 0 ? 1 / p.scale.y : 0,
                          p.scale.z != 0 ? 1 / p.scale.z : 0};
        for (std::size_t i = 0; i < pv.size(); ++i) {
            // Scale first, in the piece's own axes, then rotation, then position.
            vs.push_back(p.position + p.rotation * Vector3::Scale(pv[i], p.scale));
            // Normals go by the inverse scale, so a squashed sphere still lights right.
            const Vector3 n = i < pn.size() ? pn[i] : Vector3::up();
            // Normalised again because the inverse scale changes the length: with scale (1, 0.5,
            // 1), (0.71, 0.71, 0) becomes (0.71, 1.41, 0) and then about (0.45, 0.89, 0).
            ns.push_back((p.rotation * Vector3::Scale(n, inv)).normalized());
            cs.push_back(p.color);
        }
        const std::vector<Vector2>& puv = m->uv();
        // Missing UVs are filled with a default so the array stays one entry per vertex.
        for (std::size_t i = 0; i < pv.size(); ++i)
            uv.push_back(puv.size() == pv.size() ? puv[i] : Vector2{});
        for (std::uint32_t i : m->triangles()) tris.push_back(base + i);
    }
    auto out = std::make_unique<Mesh>();
    // Vertices go first: SetColors drops a list that does not match their count, and SetTriangles
    // would throw.
    out->SetVertices(std::move(vs));
    out->SetNormals(std::move(ns));
    out->SetUVs(std::move(uv));
    out->SetColors(std::move(cs));
    out->SetTriangles(std::move(tris));
    return out;
}

}  // namespace engine

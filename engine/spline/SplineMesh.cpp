// Extrusion of channel meshes along a spline.
#include "engine/spline/SplineMesh.h"

#include <cstring>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"

namespace engine {

// Bends copies of each channel's piece along a spline and gathers them in one mesh that this
// component owns. Refresh runs on waking, on every LateUpdate and before mesh() returns, and calls
// Rebuild only when the ids, versions or settings noted by the last build no longer match. Rebuild
// notes the new ones, fills the shared buffers channel by channel and hands them to the mesh in
// this object's local space.
SplineMesh::SplineMesh() : out_(std::make_unique<Mesh>()) {}

// A copy builds its own mesh from the same settings.
SplineMesh::SplineMesh(const SplineMesh& o)
    : Behaviour(o), spline(o.spline), channels(o.channels), out_(std::make_unique<Mesh>()) {}

SplineMesh::~SplineMesh() = default;

SplineMesh::Channel& SplineMesh::GetChannel(int index) {
    if (index < 0) {
        Debug::LogError("Spline mesh channel " + std::to_string(index) + " is out of range");
        // A reference has to be returned, so a negative index falls back to channel 0.
        index = 0;
    }
    // Growing can move the list, which invalidates channel references handed out earlier.
    if (static_cast<std::size_t>(index) >= channels.size()) channels.resize(index + 1);
    return channels[index];
}

SplineComputer* SplineMesh::Source() const {
    if (SplineComputer* s = spline.get()) return s;
    return gameObject_ ? GetComponent<SplineComputer>() : nullptr;
}

bool SplineMesh::Stale() const {
    if (forced_) return true;
    SplineComputer* s = Source();
    // An empty id stands for no spline, so losing the spline also counts as a change.
    ObjectId id = s ? s->GetInstanceID() : ObjectId{};
    if (id != builtSpline_ || (s && s->version() != builtSplineVersion_)) return true;
    // The vertices are local to this object, so moving it changes them even when the spline stays
    // still.
    if (transform().version() != builtTransform_ || built_.size() != channels.size()) return true;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const Channel& c = channels[i];
        const Built& b = built_[i];
        Mesh* m = c.mesh.get();
        if ((m ? m->GetInstanceID() : ObjectId{}) != b.mesh ||
            (m && m->version() != b.meshVersion) || c.count != b.count || !(c.scale == b.scale))
            return true;
    }
    return false;
}

void SplineMesh::Refresh() {
    if (Stale()) Rebuild();
}

const Mesh& SplineMesh::mesh() {
    Refresh();
    return *out_;
}

namespace {
// toLocal.MultiplyPoint3x4(p) term for term, inlined: (column 0 x + column 1 y) +
// (column 2 z + column 3), each component rounded as the matrix product rounds it.
inline Vector3 MultiplyPoint(const Matrix4x4& m, float x, float y, float z) {
    return {(m(0, 0) * x + m(0, 1) * y) + (m(0, 2) * z + m(0, 3)),
            (m(1, 0) * x + m(1, 1) * y) + (m(1, 2) * z + m(1, 3)),
            (m(2, 0) * x + m(2, 1) * y) + (m(2, 2) * z + m(2, 3))};
}
}  // namespace

void SplineMesh::Rebuild() {
    forced_ = false;
    SplineComputer* s = Source();
    builtSpline_ = s ? s->GetInstanceID() : ObjectId{};
    builtSplineVersion_ = s ? s->version() : 0;
    built_.resize(channels.size());

    const Transform& self = transform();
    // Into this object's space, worked out once for every vertex.
    const Matrix4x4 toLocal = self.worldToLocalMatrix();
    const Quaternion toLocalRotation = Quaternion::Inverse(self.rotation());
    const double length = s && s->pointCount() > 1 ? s->CalculateLength() : 0.0;

    auto extruded = [&](const Channel& c) -> const Mesh* {
        const Mesh* piece = c.mesh.get();
        if (!piece || c.count <= 0 || length <= 0.0 || piece->vertexCount() == 0) return nullptr;
        return piece;
    };
    // The lists are sized once and written in place: a rebuild of the same size (the usual
    // case, the lists being the mesh's previous ones) writes every element and grows nothing.
    std::size_t vertexCount = 0, indexCount = 0;
    for (const Channel& c : channels) {
        if (const Mesh* piece = extruded(c)) {
            vertexCount += piece->vertices().size() * static_cast<std::size_t>(c.count);
            indexCount += piece->triangles().size() * static_cast<std::size_t>(c.count);
        }
    }
    vertices_.resize(vertexCount);
    normals_.resize(vertexCount);
    uv_.resize(vertexCount);
    triangles_.resize(indexCount);
    Vector3* outVertex = vertices_.data();
    Vector3* outNormal = normals_.data();
    Vector2* outUV = uv_.data();
    std::uint32_t* outIndex = triangles_.data();

    for (std::size_t ci = 0; ci < channels.size(); ++ci) {
        const Channel& c = channels[ci];
        Mesh* piece = c.mesh.get();
        built_[ci] = {piece ? piece->GetInstanceID() : ObjectId{}, piece ? piece->version() : 0,
                      c.count, c.scale};
        if (!extruded(c)) continue;

        const auto& pv = piece->vertices();
        const auto& pn = piece->normals();
        const auto& puv = piece->uv();
        const auto& pt = piece->triangles();
        const float zMin = piece->bounds().min().z;
        const float depth = piece->bounds().size().z;
        const bool hasNormals = pn.size() == pv.size();
        const bool hasUV = puv.size() == pv.size();

        // What does not change between repetitions, worked out once: where along one
        // repetition each vertex lies, and its scaled offsets across and up.
        along_.resize(pv.size());
        across_.resize(pv.size());
        for (std::size_t j = 0; j < pv.size(); ++j) {
            along_[j] = depth > 0.0f ? (pv[j].z - zMin) / depth : 0.0;
            across_[j] = {pv[j].x * c.scale.x, pv[j].y * c.scale.y};
        }

        // The last row of one repetition and the first of the next lie at one distance.
        double sampledDistance = -1.0;
        SplineSample smp;
        Vector3 right;
        for (int rep = 0; rep < c.count; ++rep) {
            const auto base = static_cast<std::uint32_t>(outVertex - vertices_.data());
            const auto repUV = static_cast<float>(rep);
            // A piece's vertices come in rows across the path: one sample serves a row.
            double sampledAlong = -1.0;
            // So is a normal: vertices of one row that share the piece's normal share it.
            bool turned = false;
            Vector3 lastNormal, turnedNormal;
            for (std::size_t j = 0; j < pv.size(); ++j) {
                const double along = along_[j];
                if (along != sampledAlong) {
                    const double distance = length * (rep + along) / c.count;
                    if (distance != sampledDistance) {
                        smp = s->EvaluateAtDistance(distance);
                        right = smp.right();
                        sampledDistance = distance;
                    }
                    sampledAlong = along;
                    turned = false;
                }
                const float a = across_[j].x * smp.size, b = across_[j].y * smp.size;
                *outVertex++ = MultiplyPoint(toLocal, (smp.position.x + right.x * a) + smp.up.x * b,
                                             (smp.position.y + right.y * a) + smp.up.y * b,
                                             (smp.position.z + right.z * a) + smp.up.z * b);
                const Vector3 n = hasNormals ? pn[j] : Vector3::up();
                if (!turned || std::memcmp(&n, &lastNormal, sizeof n) != 0) {
                    turnedNormal = toLocalRotation *
                                   (right * n.x + smp.up * n.y + smp.forward * n.z).normalized();
                    lastNormal = n;
                    turned = true;
                }
                *outNormal++ = turnedNormal;
                // Each repetition continues the texture along the path.
                const Vector2 uv = hasUV ? puv[j] : Vector2{0.5f, static_cast<float>(along)};
                *outUV++ = {uv.x, uv.y + repUV};
            }
            for (std::size_t k = 0; k < pt.size(); ++k) *outIndex++ = base + pt[k];
        }
    }

    out_->name = gameObject().name;
    // The mesh takes the lists and hands its previous ones back for the next build.
    out_->SwapGeometry(vertices_, normals_, uv_, triangles_);
    builtTransform_ = self.version();
    if (auto* filter = GetComponent<MeshFilter>())
        if (filter->sharedMesh.get() != out_.get()) filter->sharedMesh = out_.get();
}

}  // namespace engine

// Extrusion of channel meshes along a spline.
#include "engine/spline/SplineMesh.h"

#include <cstring>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"

namespace engine {

SplineMesh::SplineMesh() : out_(std::make_unique<Mesh>()) {}

// A copy builds its own mesh from the same settings.
SplineMesh::SplineMesh(const SplineMesh& o)
    : Behaviour(o), spline(o.spline), channels(o.channels), out_(std::make_unique<Mesh>()) {}

SplineMesh::~SplineMesh() = default;

SplineMesh::Channel& SplineMesh::GetChannel(int index) {
    if (index < 0) {
        Debug::LogError("Spline mesh channel " + std::to_string(index) + " is out of range");
        index = 0;
    }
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
    ObjectId id = s ? s->GetInstanceID() : ObjectId{};
    if (id != builtSpline_ || (s && s->version() != builtSplineVersion_)) return true;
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

void SplineMesh::Rebuild() {
    forced_ = false;
    SplineComputer* s = Source();
    builtSpline_ = s ? s->GetInstanceID() : ObjectId{};
    builtSplineVersion_ = s ? s->version() : 0;
    built_.resize(channels.size());

    vertices_.clear();
    normals_.clear();
    uv_.clear();
    triangles_.clear();
    const Transform& self = transform();
    // Into this object's space, worked out once for every vertex.
    const Matrix4x4 toLocal = self.worldToLocalMatrix();
    const Quaternion toLocalRotation = Quaternion::Inverse(self.rotation());
    const double length = s && s->pointCount() > 1 ? s->CalculateLength() : 0.0;

    for (std::size_t ci = 0; ci < channels.size(); ++ci) {
        const Channel& c = channels[ci];
        Mesh* piece = c.mesh.get();
        built_[ci] = {piece ? piece->GetInstanceID() : ObjectId{}, piece ? piece->version() : 0,
                      c.count, c.scale};
        if (!piece || c.count <= 0 || length <= 0.0 || piece->vertexCount() == 0) continue;

        const auto& pv = piece->vertices();
        const auto& pn = piece->normals();
        const auto& puv = piece->uv();
        const auto& pt = piece->triangles();
        const float zMin = piece->bounds().min().z;
        const float depth = piece->bounds().size().z;
        const bool hasNormals = pn.size() == pv.size();
        const bool hasUV = puv.size() == pv.size();

        // Where along one repetition each vertex lies: the same for every repetition.
        along_.resize(pv.size());
        for (std::size_t j = 0; j < pv.size(); ++j)
            along_[j] = depth > 0.0f ? (pv[j].z - zMin) / depth : 0.0;

        for (int rep = 0; rep < c.count; ++rep) {
            const auto base = static_cast<std::uint32_t>(vertices_.size());
            // A piece's vertices come in rows across the path: one sample serves a row.
            double sampledAlong = -1.0;
            SplineSample smp;
            Vector3 right;
            // So is a normal: vertices of one row that share the piece's normal share it.
            bool turned = false;
            Vector3 lastNormal, turnedNormal;
            for (std::size_t j = 0; j < pv.size(); ++j) {
                const Vector3 v = pv[j];
                const double along = along_[j];
                if (along != sampledAlong) {
                    smp = s->EvaluateAtDistance(length * (rep + along) / c.count);
                    right = smp.right();
                    sampledAlong = along;
                    turned = false;
                }
                const Vector3 world = smp.position + right * (v.x * c.scale.x * smp.size) +
                                      smp.up * (v.y * c.scale.y * smp.size);
                vertices_.push_back(toLocal.MultiplyPoint3x4(world));
                const Vector3 n = hasNormals ? pn[j] : Vector3::up();
                if (!turned || std::memcmp(&n, &lastNormal, sizeof n) != 0) {
                    turnedNormal = toLocalRotation *
                                   (right * n.x + smp.up * n.y + smp.forward * n.z).normalized();
                    lastNormal = n;
                    turned = true;
                }
                normals_.push_back(turnedNormal);
                // Each repetition continues the texture along the path.
                Vector2 uv = hasUV ? puv[j] : Vector2{0.5f, static_cast<float>(along)};
                uv_.push_back({uv.x, uv.y + static_cast<float>(rep)});
            }
            const std::size_t at = triangles_.size();
            triangles_.resize(at + pt.size());
            std::uint32_t* out = triangles_.data() + at;
            for (std::size_t k = 0; k < pt.size(); ++k) out[k] = base + pt[k];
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

// Building each camera's draw list: the view, the lights, culling, batching and the order.
//
//   Tests on one renderer ...... IsTransparent, OutsideView, the colours and texture
//   Lights ..................... ChooseLights
//   Batches .................... opaque (one per mesh, near first), blended (far to near)
//   The frame's lists .......... Build; per camera its view, the scene's light, the items
#include "engine/render/DrawList.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextLabel.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

// The emission colour set on the renderer's block or material; black when none is.
Color EmissionOf(const Renderer& r) {
    for (const char* name : {"_EmissionColor", "_Emission"}) {
        if (r.propertyBlock().HasProperty(name)) return r.propertyBlock().GetColor(name);
        if (const Material* m = r.sharedMaterial.get(); m && m->HasProperty(name))
            return m->GetColor(name);
    }
    return Color::black();
}

// The block's main texture, else the material's; null when it has no pixels to give, so
// such renderers draw untextured with the others.
const Texture2D* MainTextureOf(const Renderer& r) {
    const Texture2D* t = r.propertyBlock().GetTexture(Material::kMainTexture);
    if (!t)
        if (const Material* m = r.sharedMaterial.get()) t = m->mainTexture();
    if (!t || !t->isReadable || t->width() <= 0 || t->height() <= 0) return nullptr;
    return t;
}

// A model matrix whose upper 3 × 3 turns space inside out (an odd number of negative scales).
bool Mirrors(const Matrix4x4& model) {
    const auto& m = model.m;
    const float det = m[0][0] * (m[1][1] * m[2][2] - m[2][1] * m[1][2]) -
                      m[1][0] * (m[0][1] * m[2][2] - m[2][1] * m[0][2]) +
                      m[2][0] * (m[0][1] * m[1][2] - m[1][1] * m[0][2]);
    return det < 0;
}

bool Emits(const DrawItem& it) {
    return it.emission.r != 0 || it.emission.g != 0 || it.emission.b != 0;
}

bool SameBatch(const DrawBatch& b, const DrawItem& it) {
    return b.mesh == it.mesh && b.texture == it.texture && b.mirrored == it.mirrored;
}

// Opaque items: one batch per mesh, texture and facing, in the order of first use; then
// the batches near to far by their nearest item (ties keep that order).
void BatchOpaque(const std::vector<DrawItem>& in, std::vector<std::uint32_t>& batchOf,
                 DrawList& out) {
    std::vector<DrawBatch>& batches = out.opaque;
    batchOf.resize(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const DrawItem& it = in[i];
        auto b = std::find_if(batches.begin(), batches.end(),
                              [&](const DrawBatch& x) { return SameBatch(x, it); });
        if (b == batches.end()) {
            batches.push_back({it.mesh, it.texture, it.mirrored, it.distance, 0, 0});
            b = std::prev(batches.end());
        }
        b->nearest = std::min(b->nearest, it.distance);
        b->emissive = b->emissive || Emits(it);
        ++b->count;
        batchOf[i] = std::uint32_t(b - batches.begin());
    }
    // Each batch's items in a row, in the renderers' order.
    const std::uint32_t base = std::uint32_t(out.items.size());
    std::uint32_t next = base;
    for (DrawBatch& b : batches) {
        b.first = next;
        next += b.count;
        b.count = 0;
    }
    out.items.resize(next);
    for (std::size_t i = 0; i < in.size(); ++i) {
        DrawBatch& b = batches[batchOf[i]];
        out.items[b.first + b.count++] = in[i];
    }
    std::stable_sort(batches.begin(), batches.end(),
                     [](const DrawBatch& a, const DrawBatch& b) { return a.nearest < b.nearest; });
}

// Blended items far to near (ties keep the renderers' order); neighbours in that order
// with the same mesh, texture and facing still go in one batch.
void BatchTransparent(std::vector<DrawItem>& in, DrawList& out) {
    std::stable_sort(in.begin(), in.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    for (const DrawItem& it : in) {
        if (out.transparent.empty() || !SameBatch(out.transparent.back(), it)) {
            out.transparent.push_back({it.mesh, it.texture, it.mirrored, it.distance,
                                       std::uint32_t(out.items.size()), 0});
        }
        DrawBatch& b = out.transparent.back();
        b.nearest = std::min(b.nearest, it.distance);
        b.emissive = b.emissive || Emits(it);
        ++b.count;
        out.items.push_back(it);
    }
}

}  // namespace

bool IsTransparent(const Material* m) {
    if (!m) return false;
    const std::string& s = m->shader;
    return s.find("Transparent") != std::string::npos || s.find("Fade") != std::string::npos ||
           m->IsKeywordEnabled("_ALPHABLEND_ON") || m->IsKeywordEnabled("_ALPHAPREMULTIPLY_ON");
}

bool OutsideView(const Matrix4x4& model, const Bounds& b, const Matrix4x4& viewProj) {
    const Matrix4x4 m = viewProj * model;
    const float* e = m.data();  // column-major
    int outside[6] = {};
    for (int i = 0; i < 8; ++i) {
        const Vector3 p{b.center.x + ((i & 1) ? b.extents.x : -b.extents.x),
                        b.center.y + ((i & 2) ? b.extents.y : -b.extents.y),
                        b.center.z + ((i & 4) ? b.extents.z : -b.extents.z)};
        float c[4];
        for (int r = 0; r < 4; ++r) c[r] = e[r] * p.x + e[4 + r] * p.y + e[8 + r] * p.z + e[12 + r];
        for (int axis = 0; axis < 3; ++axis) {
            outside[axis * 2] += c[axis] < -c[3] ? 1 : 0;
            outside[axis * 2 + 1] += c[axis] > c[3] ? 1 : 0;
        }
    }
    return std::any_of(std::begin(outside), std::end(outside), [](int n) { return n == 8; });
}

void ChooseLights(const std::vector<Light*>& lights, DrawLighting& out) {
    // A sun and a fill light; the ambient light does the rest.
    const Light* best[2] = {nullptr, nullptr};
    for (const Light* l : lights) {
        if (l->type != LightType::Directional || !l->isActiveAndEnabled()) continue;
        if (!best[0] || l->intensity > best[0]->intensity) {
            best[1] = best[0];
            best[0] = l;
        } else if (!best[1] || l->intensity > best[1]->intensity) {
            best[1] = l;
        }
    }
    out.lights = {};
    out.lightCount = 0;
    for (const Light* l : best) {
        if (!l) break;
        DrawLight& d = out.lights[std::size_t(out.lightCount++)];
        d.direction = l->transform().forward().normalized();
        d.color = l->color * l->intensity;
    }
}

void DrawList::Clear() {
    camera = nullptr;
    opaque.clear();
    transparent.clear();
    items.clear();
    lines.clear();
    labels.clear();
}

void FrameDrawLists::Build(const RenderSystem& rs) {
    cameras_.clear();
    for (const Camera* c : rs.cameras())
        if (c->isActiveAndEnabled()) cameras_.push_back(c);
    std::stable_sort(cameras_.begin(), cameras_.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    if (lists_.size() < cameras_.size()) lists_.resize(cameras_.size());
    used_ = cameras_.size();
    for (std::size_t i = 0; i < used_; ++i) BuildFor(*cameras_[i], rs, lists_[i]);
}

void FrameDrawLists::BuildFor(const Camera& cam, const RenderSystem& rs, DrawList& out) {
    out.Clear();
    out.camera = &cam;
    out.view = ViewOf(cam);
    out.lighting = SceneLighting(rs);
    CollectItems(rs, out);
    BatchOpaque(opaque_, batchOf_, out);
    BatchTransparent(transparent_, out);
    for (const TextLabel* label : rs.labels())
        if (label->isActiveAndEnabled()) out.labels.push_back(label);
}

DrawView FrameDrawLists::ViewOf(const Camera& cam) {
    DrawView v;
    v.view = cam.worldToCameraMatrix();
    v.viewProj = cam.projectionMatrix() * v.view;
    v.eye = cam.transform().position();
    v.forward = cam.transform().forward();
    v.verticalFieldOfView = cam.verticalFieldOfView();
    v.clearFlags = cam.clearFlags;
    v.background = cam.backgroundColor;
    return v;
}

DrawLighting FrameDrawLists::SceneLighting(const RenderSystem& rs) {
    DrawLighting l;
    l.ambient = RenderSettings::ambientLight;
    l.fog = RenderSettings::fog;
    l.fogMode = RenderSettings::fogMode;
    l.fogColor = RenderSettings::fogColor;
    l.fogStart = RenderSettings::fogStartDistance;
    l.fogEnd = RenderSettings::fogEndDistance;
    l.fogDensity = RenderSettings::fogDensity;
    ChooseLights(rs.lights(), l);
    return l;
}

void FrameDrawLists::CollectItems(const RenderSystem& rs, DrawList& out) {
    opaque_.clear();
    transparent_.clear();
    const DrawView& v = out.view;
    for (const Renderer* r : rs.renderers()) {
        if (!r->isActiveAndEnabled()) continue;
        if (const LineRenderer* line = r->drawnLine()) {
            out.lines.push_back(line);
            continue;
        }
        const Mesh* mesh = r->drawnMesh();
        if (!mesh || mesh->triangles().empty()) continue;
        const Matrix4x4& model = r->transform().localToWorldMatrix();
        if (OutsideView(model, mesh->bounds(), v.viewProj)) continue;
        DrawItem it;
        it.renderer = r;
        it.mesh = mesh;
        it.texture = MainTextureOf(*r);
        it.model = model;
        it.color = r->EffectiveColor();
        it.emission = EmissionOf(*r);
        it.mirrored = Mirrors(model);
        // Blended pieces sort by their middle, solid ones by where the object stands.
        if (IsTransparent(r->sharedMaterial.get())) {
            it.distance = (model.MultiplyPoint3x4(mesh->bounds().center) - v.eye).sqrMagnitude();
            transparent_.push_back(it);
        } else {
            it.distance = (r->transform().position() - v.eye).sqrMagnitude();
            opaque_.push_back(it);
        }
    }
}

}  // namespace engine

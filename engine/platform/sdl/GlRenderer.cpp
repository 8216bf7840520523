// The OpenGL renderer of the window back end.
#include "engine/platform/sdl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/ScreenOverlay.h"
#include "engine/platform/sdl/GlUtil.h"
#include "engine/platform/sdl/TextRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextLabel.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::gl {
namespace {

constexpr std::uint64_t kKeepFrames = 120;   // GPU copies unused this long are freed
constexpr float kLabelUnitsPerPoint = 0.1f;  // a label's em is this many world units a point

// Lit meshes are drawn instanced: every renderer sharing a mesh and a texture is one draw,
// each instance bringing its model and normal matrices, colour and emission.
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec3 iEmission;
layout(location = 9) in vec3 iNormal0;
layout(location = 10) in vec3 iNormal1;
layout(location = 11) in vec3 iNormal2;
layout(location = 12) in vec4 aColor;
uniform mat4 uView;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec2 vUv;
out float vDepth;
out vec4 vColor;
out vec3 vEmission;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPos, 1.0);
    vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
    vUv = aUv;
    vColor = iColor * aColor;
    vEmission = iEmission;
    vDepth = -(uView * world).z;
    gl_Position = uViewProj * world;
}
)";

// Fog shared by both programs: linear, exponential or squared exponential on view depth.
#define RUNNER_FOG_GLSL                                                                         \
    "uniform int uFogMode;\n"                                                                   \
    "uniform vec3 uFogColor;\n"                                                                 \
    "uniform vec3 uFogParams;\n"                                                                \
    "vec3 Fog(vec3 c, float d) {\n"                                                             \
    "    float f = 1.0;\n"                                                                      \
    "    if (uFogMode == 1) f = (uFogParams.y - d) / max(uFogParams.y - uFogParams.x, 1e-4);\n" \
    "    else if (uFogMode == 2) f = exp(-uFogParams.z * d);\n"                                 \
    "    else if (uFogMode == 3) f = exp(-(uFogParams.z * d) * (uFogParams.z * d));\n"          \
    "    return mix(uFogColor, c, clamp(f, 0.0, 1.0));\n"                                       \
    "}\n"

const char* kLitFragment = "#version 330 core\n" RUNNER_FOG_GLSL R"(
in vec3 vNormal;
in vec2 vUv;
in float vDepth;
in vec4 vColor;
in vec3 vEmission;
uniform vec3 uAmbient;
uniform vec3 uLightDir[2];
uniform vec3 uLightColor[2];
uniform sampler2D uTex;
uniform bool uTextured;
out vec4 outColor;
void main() {
    // Most meshes have no texture: a sample per pixel is the software rasteriser's dearest step.
    vec4 albedo = uTextured ? vColor * texture(uTex, vUv) : vColor;
    vec3 n = normalize(vNormal);
    vec3 light = uAmbient;
    for (int i = 0; i < 2; ++i) light += uLightColor[i] * max(dot(n, -uLightDir[i]), 0.0);
    vec3 c = albedo.rgb * light + vEmission;
    outColor = vec4(Fog(c, vDepth), albedo.a);
}
)";

const char* kFlatVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uView;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vUv;
out float vDepth;
void main() {
    vColor = aColor;
    vUv = aUv;
    vDepth = -(uView * vec4(aPos, 1.0)).z;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kFlatFragment = "#version 330 core\n" RUNNER_FOG_GLSL R"(
in vec4 vColor;
in vec2 vUv;
in float vDepth;
uniform sampler2D uTex;
out vec4 outColor;
void main() {
    vec4 c = vColor * texture(uTex, vUv);
    outColor = vec4(Fog(c.rgb, vDepth), c.a);
}
)";

enum LitLoc {
    kView,
    kViewProj,
    kAmbient,
    kLightDir,
    kLightColor,
    kTex,
    kFogMode,
    kFogColor,
    kFogParams,
    kTextured,
    kLitCount
};
constexpr int kInstanceFloats = 16 + 4 + 3 + 9;  // model, colour, emission, normal matrix
enum FlatLoc { kFView, kFViewProj, kFTex, kFFogMode, kFFogColor, kFFogParams, kFlatCount };

const float* Ptr(const Matrix4x4& m) {
    return m.data();
}

bool Same(const Matrix4x4& a, const Matrix4x4& b) {
    return std::equal(a.data(), a.data() + 16, b.data());
}

glm::mat4 ToGlm(const Matrix4x4& m) {
    return glm::make_mat4(m.data());
}

// Unity-style shaders that blend rather than write depth.
bool IsTransparent(const Material* m) {
    if (!m) return false;
    const std::string& s = m->shader;
    return s.find("Transparent") != std::string::npos || s.find("Fade") != std::string::npos ||
           m->IsKeywordEnabled("_ALPHABLEND_ON") || m->IsKeywordEnabled("_ALPHAPREMULTIPLY_ON");
}

// Whether a mesh's bounds under `model` lie wholly outside one side of the view volume.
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

// The emission colour set on the renderer's block or material; black when none is.
Color EmissionOf(const Renderer& r) {
    for (const char* name : {"_EmissionColor", "_Emission"}) {
        if (r.propertyBlock().HasProperty(name)) return r.propertyBlock().GetColor(name);
        if (const Material* m = r.sharedMaterial.get(); m && m->HasProperty(name))
            return m->GetColor(name);
    }
    return Color::black();
}

const Texture2D* MainTextureOf(const Renderer& r) {
    if (Texture2D* t = r.propertyBlock().GetTexture(Material::kMainTexture)) return t;
    const Material* m = r.sharedMaterial.get();
    return m ? m->mainTexture() : nullptr;
}

// The polygon of a radial fill within the unit square: the centre, then the edge points
// from the start angle sweeping clockwise, corners included.
std::vector<Vector2> RadialFill(Vector2 centre, float startDeg, float sweepDeg) {
    auto hit = [&](float deg) {
        float a = deg * 3.14159265f / 180.0f;
        Vector2 d{std::cos(a), std::sin(a)};
        float t = 1e9f;
        for (int axis = 0; axis < 2; ++axis) {
            float dc = axis == 0 ? d.x : d.y, cc = axis == 0 ? centre.x : centre.y;
            if (std::fabs(dc) < 1e-6f) continue;
            float bound = dc > 0 ? 1.0f : 0.0f;
            float tt = (bound - cc) / dc;
            if (tt > 1e-6f) t = std::min(t, tt);
        }
        if (t > 1e8f) t = 0;
        return Vector2{centre.x + d.x * t, centre.y + d.y * t};
    };
    std::vector<float> offsets{0.0f, sweepDeg};
    for (Vector2 corner : {Vector2{0, 0}, Vector2{0, 1}, Vector2{1, 1}, Vector2{1, 0}}) {
        Vector2 d = corner - centre;
        if (d.magnitude() < 1e-6f) continue;
        float deg = std::atan2(d.y, d.x) * 180.0f / 3.14159265f;
        float k = std::fmod(startDeg - deg, 360.0f);
        if (k < 0) k += 360.0f;
        if (k > 1e-4f && k < sweepDeg - 1e-4f) offsets.push_back(k);
    }
    std::sort(offsets.begin(), offsets.end());
    std::vector<Vector2> out{centre};
    for (float k : offsets) out.push_back(hit(startDeg - k));
    return out;
}

}  // namespace

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
    text_.reset();
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
    if (white_) glDeleteTextures(1, &white_);
    if (flatVbo_) glDeleteBuffers(1, &flatVbo_);
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (flatVao_) glDeleteVertexArrays(1, &flatVao_);
    if (lit_) glDeleteProgram(lit_);
    if (flat_) glDeleteProgram(flat_);
}

bool GlRenderer::Init(std::string& error) {
    lit_ = BuildProgram(kLitVertex, kLitFragment, error);
    if (!lit_) return false;
    flat_ = BuildProgram(kFlatVertex, kFlatFragment, error);
    if (!flat_) return false;
    const char* litNames[kLitCount] = {"uView",       "uViewProj", "uAmbient", "uLightDir",
                                       "uLightColor", "uTex",      "uFogMode", "uFogColor",
                                       "uFogParams",  "uTextured"};
    for (int i = 0; i < kLitCount; ++i) litLoc_[i] = glGetUniformLocation(lit_, litNames[i]);
    const char* flatNames[kFlatCount] = {"uView",    "uViewProj", "uTex",
                                         "uFogMode", "uFogColor", "uFogParams"};
    for (int i = 0; i < kFlatCount; ++i) flatLoc_[i] = glGetUniformLocation(flat_, flatNames[i]);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    white_ = MakeTexture(1, 1, white, false);

    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(1, &flatVao_);
    glGenBuffers(1, &flatVbo_);
    glBindVertexArray(flatVao_);
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
    const GLsizei stride = sizeof(FlatVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(FlatVertex, r)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(FlatVertex, u)));
    glBindVertexArray(0);

    text_ = std::make_unique<TextRenderer>();
    ready_ = true;
    return true;
}

void GlRenderer::SetContentRoot(const std::string& root) {
    if (text_) text_->SetContentRoot(root);
}

void GlRenderer::Draw(World& world, int width, int height) {
    if (!ready_) return;
    ++frame_;
    drawCalls_ = 0;
    flatActive_ = false;
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (RenderSystem* rs = world.FindSystem<RenderSystem>()) {
        std::vector<Camera*> cams = rs->cameras();
        std::stable_sort(cams.begin(), cams.end(),
                         [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
        for (Camera* c : cams)
            if (c->isActiveAndEnabled()) DrawCamera(*c, *rs, height);
    }
    // Under a strip only the canvases not meant to cover it; the others come with it.
    const ScreenOverlays* overlays = world.FindSystem<ScreenOverlays>();
    DrawUi(world, width, height, overlays && overlays->strip() ? UiPass::UnderStrip : UiPass::All);
    DrawScreenOverlays(world, width, height);
    if (text_) text_->EndFrame();
    Evict();
}

void GlRenderer::SetFog(GLuint program, bool on) {
    const GLint* loc = program == lit_ ? &litLoc_[kFogMode] : &flatLoc_[kFFogMode];
    int mode = 0;
    if (on && RenderSettings::fog) mode = 1 + static_cast<int>(RenderSettings::fogMode);
    const Color f = RenderSettings::fogColor;
    glUniform1i(loc[0], mode);
    glUniform3f(loc[1], f.r, f.g, f.b);
    glUniform3f(loc[2], RenderSettings::fogStartDistance, RenderSettings::fogEndDistance,
                RenderSettings::fogDensity);
}

void GlRenderer::DrawCamera(Camera& cam, RenderSystem& rs, int height) {
    switch (cam.clearFlags) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor: {
            const Color bg = cam.backgroundColor;
            glClearColor(bg.r, bg.g, bg.b, 1.0f);
            glDepthMask(GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::Depth:
            glDepthMask(GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }

    View v;
    v.view = cam.worldToCameraMatrix();
    v.viewProj = cam.projectionMatrix() * v.view;
    v.eye = cam.transform().position();
    v.forward = cam.transform().forward();
    v.pixelsPerUnitAtOne =
        float(height) / (2.0f * std::tan(cam.verticalFieldOfView() * 0.5f * 3.14159265f / 180.0f));
    v.fog = true;

    // The two brightest directional lights (a sun and a fill) plus the ambient light.
    std::vector<Light*> suns;
    for (Light* l : rs.lights())
        if (l->type == LightType::Directional && l->isActiveAndEnabled()) suns.push_back(l);
    std::stable_sort(suns.begin(), suns.end(),
                     [](const Light* a, const Light* b) { return a->intensity > b->intensity; });
    float dirs[6] = {0, -1, 0, 0, -1, 0}, colours[6] = {};
    for (std::size_t i = 0; i < std::min<std::size_t>(2, suns.size()); ++i) {
        const Vector3 d = suns[i]->transform().forward().normalized();
        const Color c = suns[i]->color * suns[i]->intensity;
        dirs[i * 3] = d.x;
        dirs[i * 3 + 1] = d.y;
        dirs[i * 3 + 2] = d.z;
        colours[i * 3] = c.r;
        colours[i * 3 + 1] = c.g;
        colours[i * 3 + 2] = c.b;
    }
    glUseProgram(lit_);
    glUniformMatrix4fv(litLoc_[kView], 1, GL_FALSE, Ptr(v.view));
    glUniformMatrix4fv(litLoc_[kViewProj], 1, GL_FALSE, Ptr(v.viewProj));
    const Color amb = RenderSettings::ambientLight;
    glUniform3f(litLoc_[kAmbient], amb.r, amb.g, amb.b);
    glUniform3fv(litLoc_[kLightDir], 2, dirs);
    glUniform3fv(litLoc_[kLightColor], 2, colours);
    glUniform1i(litLoc_[kTex], 0);
    SetFog(lit_, v.fog);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);

    struct Item {
        Renderer* r;
        const Mesh* mesh;
        float distance;
    };
    std::vector<Item> transparent;
    std::vector<LineRenderer*> lines;
    for (Renderer* r : rs.renderers()) {
        if (!r->isActiveAndEnabled()) continue;
        const Mesh* mesh = nullptr;
        if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
            mesh = mr->mesh();
        } else if (auto* sr = dynamic_cast<SkinnedMeshRenderer*>(r)) {
            mesh = sr->sharedMesh.get();
        } else if (auto* lr = dynamic_cast<LineRenderer*>(r)) {
            lines.push_back(lr);
            continue;
        }
        if (!mesh || mesh->triangles().empty()) continue;
        if (OutsideView(r->transform().localToWorldMatrix(), mesh->bounds(), v.viewProj)) continue;
        if (IsTransparent(r->sharedMaterial.get())) {
            Vector3 centre = r->transform().TransformPoint(mesh->bounds().center);
            transparent.push_back({r, mesh, (centre - v.eye).sqrMagnitude()});
        } else {
            AddInstance(*r, *mesh, (r->transform().position() - v.eye).sqrMagnitude());
        }
    }
    // Near batches first, so that what they cover of the far ones (the ground under the
    // road) fails the depth test before it is shaded.
    std::stable_sort(batches_.begin(), batches_.end(),
                     [](const Batch& a, const Batch& b) { return a.nearest < b.nearest; });
    FlushInstances();

    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const Item& a, const Item& b) { return a.distance > b.distance; });
    // Far to near; neighbours in that order that share a mesh still go in one draw.
    for (const Item& it : transparent) AddInstance(*it.r, *it.mesh, it.distance, true);
    FlushInstances();

    glDisable(GL_CULL_FACE);
    for (LineRenderer* l : lines) DrawLine(*l, v);
    for (TextLabel* label : rs.labels())
        if (label->isActiveAndEnabled()) DrawLabel(*label, v);
    FlushFlat();
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GlRenderer::AddInstance(Renderer& r, const Mesh& mesh, float distance, bool inOrder) {
    GpuMesh* gm = MeshBuffers(mesh);
    if (!gm || gm->indices == 0) return;
    const Matrix4x4& model = r.transform().localToWorldMatrix();
    const glm::mat3 m3(ToGlm(model));
    const glm::mat3 normal = glm::transpose(glm::inverse(m3));
    // A mirrored object turns its faces inside out, so it goes with the other mirrored ones.
    const bool mirrored = glm::determinant(m3) < 0;
    const GLuint tex = TextureOf(MainTextureOf(r));
    Batch* batch = nullptr;
    for (Batch& b : batches_)
        if (b.mesh == gm && b.texture == tex && b.mirrored == mirrored) batch = &b;
    // Drawn in order, an instance may only join the batch drawn last.
    if (inOrder && batch && batch != &batches_.back()) batch = nullptr;
    if (!batch) {
        batches_.push_back({gm, tex, mirrored, distance, {}});
        batch = &batches_.back();
    }
    batch->nearest = std::min(batch->nearest, distance);
    const Color c = r.EffectiveColor();
    const Color e = EmissionOf(r);
    const float* m = model.data();
    batch->instances.insert(batch->instances.end(), m, m + 16);
    batch->instances.insert(batch->instances.end(), {c.r, c.g, c.b, c.a, e.r, e.g, e.b});
    const float* n = glm::value_ptr(normal);
    batch->instances.insert(batch->instances.end(), n, n + 9);
}

void GlRenderer::FlushInstances() {
    FlushFlat();
    flatActive_ = false;
    glUseProgram(lit_);
    glActiveTexture(GL_TEXTURE0);
    for (Batch& b : batches_) {
        if (b.instances.empty()) continue;
        glFrontFace(b.mirrored ? GL_CCW : GL_CW);
        glBindTexture(GL_TEXTURE_2D, b.texture ? b.texture : white_);
        glUniform1i(litLoc_[kTextured], b.texture ? 1 : 0);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.instances.size() * sizeof(float)),
                     b.instances.data(), GL_STREAM_DRAW);
        glBindVertexArray(b.mesh->vao);
        glDrawElementsInstanced(GL_TRIANGLES, b.mesh->indices, GL_UNSIGNED_INT, nullptr,
                                GLsizei(b.instances.size() / kInstanceFloats));
        ++drawCalls_;
        glBindVertexArray(0);
    }
    glFrontFace(GL_CW);
    batches_.clear();
}

void GlRenderer::UseFlat(const Matrix4x4& viewProj, const Matrix4x4& view, bool fog) {
    // Lines, labels and UI pieces drawn in the same space keep filling the same batch.
    if (flatActive_ && fog == flatFog_ && Same(viewProj, flatViewProj_) && Same(view, flatView_))
        return;
    FlushFlat();
    glUseProgram(flat_);
    glUniformMatrix4fv(flatLoc_[kFViewProj], 1, GL_FALSE, Ptr(viewProj));
    glUniformMatrix4fv(flatLoc_[kFView], 1, GL_FALSE, Ptr(view));
    glUniform1i(flatLoc_[kFTex], 0);
    SetFog(flat_, fog);
    flatActive_ = true;
    flatFog_ = fog;
    flatViewProj_ = viewProj;
    flatView_ = view;
}

void GlRenderer::DrawFlat(const std::vector<FlatVertex>& verts, GLenum mode, GLuint texture) {
    if (verts.empty()) return;
    // Untextured pieces take the text atlas's white corner, to share the text's draw.
    const GLuint atlas = text_ ? text_->atlas() : 0;
    const bool white = texture == 0 && atlas != 0;
    const GLuint t = texture ? texture : atlas ? atlas : white_;
    if (t != flatTexture_) FlushFlat();
    flatTexture_ = t;
    const std::size_t first = flatBatch_.size();
    if (mode == GL_TRIANGLE_STRIP) {
        // Strips become plain triangles so that neighbours can share the draw; nothing
        // flat is culled, so their winding does not matter.
        for (std::size_t i = 2; i < verts.size(); ++i)
            flatBatch_.insert(flatBatch_.end(), {verts[i - 2], verts[i - 1], verts[i]});
    } else {
        flatBatch_.insert(flatBatch_.end(), verts.begin(), verts.end());
    }
    if (white)
        for (std::size_t i = first; i < flatBatch_.size(); ++i) {
            flatBatch_[i].u = text_->whiteU();
            flatBatch_[i].v = text_->whiteV();
        }
}

void GlRenderer::FlushFlat() {
    if (flatBatch_.empty()) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, flatTexture_);
    glBindVertexArray(flatVao_);
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(flatBatch_.size() * sizeof(FlatVertex)),
                 flatBatch_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(flatBatch_.size()));
    ++drawCalls_;
    glBindVertexArray(0);
    flatBatch_.clear();
}

void GlRenderer::DrawLine(LineRenderer& line, const View& v) {
    std::vector<Vector3> pts;
    pts.reserve(line.positions().size() + 1);
    for (Vector3 p : line.positions())
        pts.push_back(line.useWorldSpace ? p : line.transform().TransformPoint(p));
    if (line.loop && pts.size() > 2) pts.push_back(pts.front());
    if (pts.size() < 2) return;
    float total = 0;
    std::vector<float> along(pts.size(), 0.0f);
    for (std::size_t i = 1; i < pts.size(); ++i) {
        total += (pts[i] - pts[i - 1]).magnitude();
        along[i] = total;
    }
    const Color tint = line.EffectiveColor();
    std::vector<FlatVertex> strip;
    strip.reserve(pts.size() * 2);
    for (std::size_t i = 0; i < pts.size(); ++i) {
        Vector3 prev = pts[i == 0 ? 0 : i - 1], next = pts[i + 1 < pts.size() ? i + 1 : i];
        Vector3 tangent = (next - prev).normalized();
        // The strip faces the camera.
        Vector3 side = Vector3::Cross(tangent, v.eye - pts[i]).normalized();
        float t = total > 0 ? along[i] / total : 0.0f;
        float w = line.startWidth + (line.endWidth - line.startWidth) * t;
        Color c = Color::LerpUnclamped(line.startColor, line.endColor, t) * tint;
        for (float s : {-0.5f, 0.5f}) {
            Vector3 p = pts[i] + side * (w * s);
            strip.push_back({p.x, p.y, p.z, c.r, c.g, c.b, c.a, t, s + 0.5f});
        }
    }
    UseFlat(v.viewProj, v.view, v.fog);
    DrawFlat(strip, GL_TRIANGLE_STRIP, 0);
}

void GlRenderer::DrawLabel(TextLabel& label, const View& v) {
    if (label.text.empty() || !text_ || !text_->ok()) return;
    // Drawn at about the size it takes on screen, in steps of 8 pixels so that a moving
    // label does not make a new texture every frame.
    const float lineUnits =
        kLabelUnitsPerPoint * label.fontSize * std::fabs(label.transform().lossyScale().y);
    const float distance =
        std::max(0.1f, Vector3::Dot(label.transform().position() - v.eye, v.forward));
    float px = lineUnits * v.pixelsPerUnitAtOne / distance;
    px = std::clamp(std::ceil(px / 8.0f) * 8.0f, 8.0f, 256.0f);
    TextStyle style;
    style.font = label.font.get();
    style.color = label.color;
    style.size = px;
    std::vector<TextRun> runs{{label.text, false, {}, 0}};
    TextBlock block = text_->Layout(runs, style);
    // World units a pixel of the block spans, before the label's own scale.
    const float unit = kLabelUnitsPerPoint * label.fontSize / px;
    const float align = label.alignment == TextAlignment::Left     ? 0.0f
                        : label.alignment == TextAlignment::Center ? 0.5f
                                                                   : 1.0f;
    const float left = -align * block.width, top = block.height * 0.5f;
    const Matrix4x4& m = label.transform().localToWorldMatrix();
    UseFlat(v.viewProj, v.view, v.fog);
    DrawTextPieces(block, 1.0f, [&](float qx, float qy) {
        return m.MultiplyPoint3x4({(left + qx) * unit, (top - qy) * unit, 0.0f});
    });
}

void GlRenderer::DrawUi(World& world, int width, int height, UiPass pass) {
    UiSystem* ui = world.FindSystem<UiSystem>();
    if (!ui) return;
    // Canvases listed for the other pass are left to it.
    auto inPass = [pass](const Canvas* c) {
        if (pass == UiPass::All) return true;
        const bool over = c && c->drawnOverStrip;
        return over == (pass == UiPass::OverStrip);
    };
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Overlay canvases: world space is screen pixels, origin at the bottom left.
    Matrix4x4 ortho = Matrix4x4::Ortho(0, float(width), 0, float(height), -100000.0f, 100000.0f);
    UseFlat(ortho, Matrix4x4::identity(), false);
    bool scissor = false;
    ui->ForEachGraphic([&](const UiVisit& v) {
        if (v.alpha <= 0 || !inPass(v.canvas)) return;
        // A mask above the graphic clips it; screen pixels are the framebuffer's.
        if (v.clipped) {
            if (v.clip.width <= 0 || v.clip.height <= 0) return;
            FlushFlat();  // what was queued before is not clipped, or clipped elsewhere
            if (!scissor) glEnable(GL_SCISSOR_TEST);
            scissor = true;
            const GLint x0 = GLint(std::floor(v.clip.xMin())),
                        y0 = GLint(std::floor(v.clip.yMin()));
            glScissor(x0, y0, GLsizei(std::ceil(v.clip.xMax())) - x0,
                      GLsizei(std::ceil(v.clip.yMax())) - y0);
        } else if (scissor) {
            FlushFlat();
            glDisable(GL_SCISSOR_TEST);
            scissor = false;
        }
        if (auto* img = dynamic_cast<const Image*>(v.graphic)) {
            DrawImage(*img, v);
        } else if (auto* txt = dynamic_cast<const Text*>(v.graphic)) {
            DrawText(*txt, v);
        }
    });
    FlushFlat();
    if (scissor) glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

void GlRenderer::DrawImage(const Image& img, const UiVisit& visit) {
    RectTransform* rt = img.rectTransform();
    if (!rt) return;
    Color c = img.color;
    c.a *= visit.alpha;
    if (c.a <= 0) return;
    const auto corners = rt->GetWorldCorners();  // bottom left, top left, top right, bottom right
    const Vector3 origin = corners[0], ax = corners[3] - corners[0], ay = corners[1] - corners[0];

    // The sprite's part of its texture, if it has pixels to show.
    GLuint tex = 0;
    Vector2 uv0{0, 0}, uv1{1, 1};
    float aspect = 0;
    if (const Sprite* s = img.sprite.get()) {
        const Texture2D* t = s->texture.get();
        if (t && t->width() > 0 && t->height() > 0) tex = TextureOf(t);
        if (tex) {
            Rect r = s->rect.width > 0 && s->rect.height > 0
                         ? s->rect
                         : Rect(0, 0, float(t->width()), float(t->height()));
            uv0 = {r.x / float(t->width()), r.y / float(t->height())};
            uv1 = {r.xMax() / float(t->width()), r.yMax() / float(t->height())};
            aspect = r.height > 0 ? r.width / r.height : 0;
        }
    }
    // Local coordinates in [0, 1]² of the rectangle, shrunk to the sprite's shape if asked.
    Vector2 lo{0, 0}, hi{1, 1};
    if (img.preserveAspect && aspect > 0 && ax.magnitude() > 0 && ay.magnitude() > 0) {
        float rectAspect = ax.magnitude() / ay.magnitude();
        if (rectAspect > aspect) {
            float w = aspect / rectAspect;
            lo.x = 0.5f - w * 0.5f;
            hi.x = 0.5f + w * 0.5f;
        } else {
            float h = rectAspect / aspect;
            lo.y = 0.5f - h * 0.5f;
            hi.y = 0.5f + h * 0.5f;
        }
    }
    auto vertex = [&](Vector2 q) {
        Vector3 p = origin + ax * (lo.x + (hi.x - lo.x) * q.x) + ay * (lo.y + (hi.y - lo.y) * q.y);
        float u = uv0.x + (uv1.x - uv0.x) * q.x, vv = uv0.y + (uv1.y - uv0.y) * q.y;
        return FlatVertex{p.x, p.y, p.z, c.r, c.g, c.b, c.a, u, vv};
    };

    std::vector<FlatVertex> tris;
    auto rectangle = [&](Vector2 a, Vector2 b) {
        FlatVertex v00 = vertex(a), v10 = vertex({b.x, a.y}), v01 = vertex({a.x, b.y}),
                   v11 = vertex(b);
        tris.insert(tris.end(), {v00, v10, v11, v00, v11, v01});
    };
    const float f = img.fillAmount();
    if (img.type != ImageType::Filled || f >= 1.0f) {
        rectangle({0, 0}, {1, 1});
    } else if (f <= 0.0f) {
        return;
    } else if (img.fillMethod == FillMethod::Horizontal) {
        if (img.fillOrigin == 1)
            rectangle({1 - f, 0}, {1, 1});
        else
            rectangle({0, 0}, {f, 1});
    } else if (img.fillMethod == FillMethod::Vertical) {
        if (img.fillOrigin == 1)
            rectangle({0, 1 - f}, {1, 1});
        else
            rectangle({0, 0}, {1, f});
    } else {
        // Radial fills sweep clockwise from the origin the image names.
        const int o = ((img.fillOrigin % 4) + 4) % 4;
        Vector2 centre{0.5f, 0.5f};
        float start = 0, total = 360;
        if (img.fillMethod == FillMethod::Radial90) {
            const Vector2 cs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            const float st[4] = {90, 0, -90, 180};
            centre = cs[o];
            start = st[o];
            total = 90;
        } else if (img.fillMethod == FillMethod::Radial180) {
            const Vector2 cs[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            const float st[4] = {180, 90, 0, -90};
            centre = cs[o];
            start = st[o];
            total = 180;
        } else {
            const float st[4] = {-90, 0, 90, 180};
            start = st[o];
        }
        std::vector<Vector2> poly = RadialFill(centre, start, total * f);
        for (std::size_t i = 1; i + 1 < poly.size(); ++i)
            tris.insert(tris.end(), {vertex(poly[0]), vertex(poly[i]), vertex(poly[i + 1])});
    }
    DrawFlat(tris, GL_TRIANGLES, tex);
}

void GlRenderer::DrawText(const Text& text, const UiVisit& visit) {
    RectTransform* rt = text.rectTransform();
    if (!rt || !text_ || !text_->ok() || text.text().empty()) return;
    const auto corners = rt->GetWorldCorners();
    Vector3 ax = corners[3] - corners[0], ay = corners[1] - corners[0];
    const float wPx = ax.magnitude(), hPx = ay.magnitude();
    const Rect local = rt->rect();
    if (wPx <= 0 || hPx <= 0) return;
    ax = ax * (1.0f / wPx);
    ay = ay * (1.0f / hPx);
    const int anchor = static_cast<int>(text.alignment);
    TextStyle style;
    style.font = text.font.get();
    style.color = text.color;
    style.size = float(text.fontSize);
    style.lineSpacing = text.lineSpacing;
    style.pixelsPerUnit = local.width > 0 ? wPx / local.width : 1.0f;
    style.wrapWidth = wPx;
    style.alignX = float(anchor % 3) * 0.5f;
    TextBlock block = text_->Layout(text.runs(), style);
    const float row = float(anchor / 3) * 0.5f;  // 0 upper, 0.5 middle, 1 lower
    const float top = (hPx - block.height) * row;
    const Vector3 topLeft = corners[1];
    DrawTextPieces(block, visit.alpha,
                   [&](float qx, float qy) { return topLeft + ax * qx - ay * (top + qy); });
}

void GlRenderer::DrawTextPieces(const TextBlock& block, float alpha,
                                const std::function<Vector3(float, float)>& at) {
    auto quad = [&](GLuint tex, float x, float y, float w, float h, const float* uv, Color c) {
        c.a *= alpha;
        Vector3 tl = at(x, y), tr = at(x + w, y), bl = at(x, y + h), br = at(x + w, y + h);
        std::vector<FlatVertex> q{{tl.x, tl.y, tl.z, c.r, c.g, c.b, c.a, uv[0], uv[1]},
                                  {bl.x, bl.y, bl.z, c.r, c.g, c.b, c.a, uv[0], uv[3]},
                                  {tr.x, tr.y, tr.z, c.r, c.g, c.b, c.a, uv[2], uv[1]},
                                  {br.x, br.y, br.z, c.r, c.g, c.b, c.a, uv[2], uv[3]}};
        DrawFlat(q, GL_TRIANGLE_STRIP, tex);
    };
    // Outlines first, so each piece's fill lies on top of its own outline.
    for (const PlacedText& p : block.pieces) {
        if (p.outline)
            quad(p.outline, p.outlineX, p.outlineY, p.outlineW, p.outlineH, p.outlineUv,
                 p.outlineColor);
        quad(p.texture, p.x, p.y, p.w, p.h, p.uv, p.color);
    }
}

GlRenderer::GpuMesh* GlRenderer::MeshBuffers(const Mesh& mesh) {
    const std::uint64_t key = mesh.GetInstanceID().Packed();
    GpuMesh& gm = meshes_[key];
    gm.lastUsed = frame_;
    if (gm.vao && gm.version == mesh.version()) return &gm;

    const auto& vs = mesh.vertices();
    const auto& ns = mesh.normals();
    const auto& uv = mesh.uv();
    const auto& cs = mesh.colors();
    const auto& tris = mesh.triangles();
    // Normals the mesh does not carry are made smooth here.
    std::vector<Vector3> normals;
    if (ns.size() != vs.size()) {
        normals.assign(vs.size(), Vector3::zero());
        for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
            Vector3 a = vs[tris[i]], b = vs[tris[i + 1]], c = vs[tris[i + 2]];
            Vector3 n = Vector3::Cross(b - a, c - a);
            for (int k = 0; k < 3; ++k) normals[tris[i + std::size_t(k)]] += n;
        }
        for (Vector3& n : normals) n = n.normalized();
    }
    const std::vector<Vector3>& useN = ns.size() == vs.size() ? ns : normals;
    std::vector<float> data;
    data.reserve(vs.size() * 12);
    for (std::size_t i = 0; i < vs.size(); ++i) {
        Vector2 t = i < uv.size() && uv.size() == vs.size() ? uv[i] : Vector2{};
        // A mesh without colours is white, which leaves the material's colour as it is.
        const Color c = cs.size() == vs.size() ? cs[i] : Color::white();
        data.insert(data.end(), {vs[i].x, vs[i].y, vs[i].z, useN[i].x, useN[i].y, useN[i].z, t.x,
                                 t.y, c.r, c.g, c.b, c.a});
    }
    if (!gm.vao) {
        glGenVertexArrays(1, &gm.vao);
        glGenBuffers(1, &gm.vbo);
        glGenBuffers(1, &gm.ebo);
    }
    glBindVertexArray(gm.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gm.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(tris.size() * sizeof(std::uint32_t)),
                 tris.data(), GL_STATIC_DRAW);
    const GLsizei stride = 12 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(12);
    glVertexAttribPointer(12, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(8 * sizeof(float)));
    // Per instance, from the shared instance buffer: model columns, colour, emission, normal
    // matrix columns.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const GLsizei istride = kInstanceFloats * sizeof(float);
    const struct {
        GLuint location;
        GLint size;
        int offset;
    } attributes[] = {{3, 4, 0},  {4, 4, 4},  {5, 4, 8},   {6, 4, 12}, {7, 4, 16},
                      {8, 3, 20}, {9, 3, 23}, {10, 3, 26}, {11, 3, 29}};
    for (const auto& a : attributes) {
        glEnableVertexAttribArray(a.location);
        glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, istride,
                              reinterpret_cast<void*>(std::size_t(a.offset) * sizeof(float)));
        glVertexAttribDivisor(a.location, 1);
    }
    glBindVertexArray(0);
    gm.indices = GLsizei(tris.size());
    gm.version = mesh.version();
    return &gm;
}

GLuint GlRenderer::TextureOf(const Texture2D* tex) {
    if (!tex || !tex->isReadable || tex->width() <= 0 || tex->height() <= 0) return 0;
    const std::uint64_t key = tex->GetInstanceID().Packed();
    GpuTexture& gt = textures_[key];
    gt.lastUsed = frame_;
    if (gt.id && gt.version == tex->version()) return gt.id;
    std::vector<Color> px = tex->GetPixels();
    std::vector<std::uint8_t> rgba;
    rgba.reserve(px.size() * 4);
    for (const Color& c : px)
        rgba.insert(rgba.end(), {Color::ToByte(c.r), Color::ToByte(c.g), Color::ToByte(c.b),
                                 Color::ToByte(c.a)});
    if (rgba.size() != std::size_t(tex->width()) * std::size_t(tex->height()) * 4) return 0;
    if (gt.id)
        UpdateTexture(gt.id, tex->width(), tex->height(), rgba.data());
    else
        gt.id = MakeTexture(tex->width(), tex->height(), rgba.data(), true);
    gt.version = tex->version();
    return gt.id;
}

void GlRenderer::Evict() {
    // Meshes and textures that were not drawn for a while (destroyed, or out of use).
    EvictUnused(meshes_, frame_, kKeepFrames, [](GpuMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    });
    EvictUnused(textures_, frame_, kKeepFrames, [](GpuTexture& t) {
        if (t.id) glDeleteTextures(1, &t.id);
    });
}

}  // namespace engine::gl

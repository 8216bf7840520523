// The GPU copies of meshes and textures, made when first drawn, remade when their source
// changes, and let go when not drawn for a while.
//
//   Meshes ....... MeshBuffers: vertices, smooth normals where missing, the instance layout
//   Buffers ...... PointInstances, NextFlatBuffer
//   Textures ..... TextureOf
//   Letting go ... Evict, ReleaseAll
#include <vector>

#include "engine/platform/sdl/GlRenderer.h"
#include "engine/platform/sdl/GlUtil.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine::gl {
namespace {

constexpr std::uint64_t kKeepFrames = 120;  // GPU copies unused this long are freed

}  // namespace

// ---------------------------------------------------------------- meshes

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
    PointInstances(0);
    glBindVertexArray(0);
    gm.indices = GLsizei(tris.size());
    gm.version = mesh.version();
    return &gm;
}

void GlRenderer::PointInstances(std::uint32_t first) {
    // Per instance, from the shared instance buffer: model columns, colour, emission, normal
    // matrix columns.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const GLsizei istride = kInstanceFloats * sizeof(float);
    const std::size_t base = std::size_t(first) * std::size_t(istride);
    const struct {
        GLuint location;
        GLint size;
        int offset;
    } attributes[] = {{3, 4, 0},  {4, 4, 4},  {5, 4, 8},   {6, 4, 12}, {7, 4, 16},
                      {8, 3, 20}, {9, 3, 23}, {10, 3, 26}, {11, 3, 29}};
    for (const auto& a : attributes) {
        glEnableVertexAttribArray(a.location);
        glVertexAttribPointer(
            a.location, a.size, GL_FLOAT, GL_FALSE, istride,
            reinterpret_cast<void*>(base + std::size_t(a.offset) * sizeof(float)));
        glVertexAttribDivisor(a.location, 1);
    }
}

GLuint GlRenderer::NextFlatBuffer() {
    // A buffer of its own for each flat draw of a frame: rewriting one that a draw still
    // waiting in a software GL's queue reads makes it finish that draw first.
    if (flatVbos_.size() <= flatNext_) {
        GLuint b = 0;
        glGenBuffers(1, &b);
        flatVbos_.push_back(b);
    }
    return flatVbos_[flatNext_++];
}

// ---------------------------------------------------------------- textures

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

// ---------------------------------------------------------------- letting go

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

void GlRenderer::ReleaseAll() {
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    meshes_.clear();
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
    textures_.clear();
    if (white_) glDeleteTextures(1, &white_);
    for (GLuint b : flatVbos_) glDeleteBuffers(1, &b);
    flatVbos_.clear();
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (flatVao_) glDeleteVertexArrays(1, &flatVao_);
    white_ = instanceVbo_ = flatVao_ = 0;
    lit_.Release();
    flat_.Release();
}

}  // namespace engine::gl

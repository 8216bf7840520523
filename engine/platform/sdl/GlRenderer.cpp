// The GL back end's life and its frame: the passes in order, and the flat batch that
// lines, labels, the UI and the overlays share.
//
//   Life ............ construction, Init (programs, buffers, text), release
//   The frame ....... Draw: the cameras' draw lists, the UI, the overlays, the caches
//   The flat batch .. UseFlat, DrawFlat, FlushFlat, DrawTextPieces
#include "engine/platform/sdl/GlRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/platform/ScreenOverlay.h"
#include "engine/platform/sdl/GlUtil.h"
#include "engine/platform/sdl/TextRenderer.h"
#include "engine/render/Camera.h"

namespace engine::gl {
namespace {

// An exact comparison is enough, since it only decides whether a flat batch can go on: a tiny
// difference costs one more draw call and nothing else.
bool Same(const Matrix4x4& a, const Matrix4x4& b) {
    return std::equal(a.data(), a.data() + 16, b.data());
}

// Whether the first camera of the frame paints every pixel itself.
bool FirstCameraClears(std::span<const DrawList> lists) {
    if (lists.empty()) return false;
    const CameraClearFlags f = lists.front().view.clearFlags;
    return f == CameraClearFlags::SolidColor || f == CameraClearFlags::Skybox;
}

}  // namespace

// ---------------------------------------------------------------- life

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
    text_.reset();
    ReleaseAll();
}

bool GlRenderer::Init(std::string& error) {
    if (!lit_.Build(error) || !flat_.Build(error)) return false;

    const std::uint8_t white[4] = {255, 255, 255, 255};
    white_ = MakeTexture(1, 1, white, false);

    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(1, &flatVao_);

    text_ = std::make_unique<TextRenderer>();
    ready_ = true;
    return true;
}

// Has an effect only after Init, which creates text_; a root given earlier is dropped.
void GlRenderer::SetContentRoot(const std::string& root) {
    if (text_) text_->SetContentRoot(root);
}

// ---------------------------------------------------------------- the frame

void GlRenderer::Draw(World& world, int width, int height) {
    if (!ready_) return;
    ++frame_;
    drawCalls_ = 0;
    flatNext_ = 0;
    flatActive_ = false;
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);

    if (const RenderSystem* rs = world.FindSystem<RenderSystem>())
        lists_.Build(*rs);
    else
        lists_.Clear();
    LayOutLabels(height);
    // A first camera that clears paints the whole frame; only without one is it cleared here,
    // a second full clear being most of an empty frame's cost under a software rasteriser.
    if (!FirstCameraClears(lists_.lists())) {
        if (watcher_) watcher_->Before();
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (watcher_) watcher_->After("clear");
    }
    for (const DrawList& list : lists_.lists()) DrawCamera(list);

    // Under a strip only the canvases not meant to cover it; the others come with it.
    const ScreenOverlays* overlays = world.FindSystem<ScreenOverlays>();
    DrawUi(world, width, height, overlays && overlays->strip() ? UiPass::UnderStrip : UiPass::All);
    DrawScreenOverlays(world, width, height);
    if (text_) text_->EndFrame();
    Evict();
}

// ---------------------------------------------------------------- the flat batch

void GlRenderer::UseFlat(const Matrix4x4& viewProj, const Matrix4x4& view,
                         const DrawLighting* fog) {
    // Lines, labels and UI pieces drawn in the same space keep filling the same batch.
    if (flatActive_ && fog == flatFog_ && Same(viewProj, flatViewProj_) && Same(view, flatView_))
        return;
    FlushFlat();
    flat_.Use(viewProj, view, fog);
    flatActive_ = true;
    flatFog_ = fog;
    flatViewProj_ = viewProj;
    flatView_ = view;
}

// Queues vertices for FlushFlat and draws nothing itself, except when a change of texture forces
// out the earlier ones. UseFlat must have been called for the right space. A texture of 0 means
// plain colour.
void GlRenderer::DrawFlat(const std::vector<FlatVertex>& verts, GLenum mode, GLuint texture) {
    if (verts.empty()) return;
    // Untextured pieces take the text atlas's white corner, to share the text's draw.
    const GLuint atlas = text_ ? text_->atlas() : 0;
    const bool white = texture == 0 && atlas != 0;
    const GLuint t = texture ? texture : atlas ? atlas : white_;
    // The flush binds flatTexture_, so it must run while that still names the texture of the
    // queued pieces.
    if (t != flatTexture_) FlushFlat();
    flatTexture_ = t;
    // Marks where the new vertices begin, so that only their coordinates are moved to the atlas's
    // white spot and not those of text already queued.
    const std::size_t first = flatBatch_.size();
    // Each vertex from the third on makes a triangle with the two before it: a quad of four
    // becomes (0, 1, 2) and (1, 2, 3).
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
    glBindBuffer(GL_ARRAY_BUFFER, NextFlatBuffer());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(flatBatch_.size() * sizeof(FlatVertex)),
                 flatBatch_.data(), GL_STREAM_DRAW);
    const GLsizei stride = sizeof(FlatVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(FlatVertex, r)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(FlatVertex, u)));
    if (watcher_) watcher_->Before();
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(flatBatch_.size()));
    if (watcher_) watcher_->After("flat, " + std::to_string(flatBatch_.size() / 3) + " triangles");
    ++drawCalls_;
    glBindVertexArray(0);
    flatBatch_.clear();
}

void GlRenderer::DrawTextPieces(const TextBlock& block, float alpha,
                                const std::function<Vector3(float, float)>& at) {
    // The callback places each corner on its own, which is why the same code serves flat UI and
    // labels turned in the world. Block y grows downwards, and uv holds the left, top, right and
    // bottom texture coordinates in that order.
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

}  // namespace engine::gl

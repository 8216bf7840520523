// The world pass: one camera's draw list turned into GL calls.
//
//   DrawCamera ........... the steps of a camera, in order
//   Clearing and state ... ClearFor, BeginLit
//   Instanced batches .... UploadInstances (one buffer a camera), DrawBatches
//   Lines and labels ..... strips facing the camera, text at its on-screen size
#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/sdl/GlRenderer.h"
#include "engine/platform/sdl/TextRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextLabel.h"

namespace engine::gl {
namespace {

constexpr float kLabelUnitsPerPoint = 0.1f;  // a label's em is this many world units a point

// Screen pixels one world unit spans at distance 1, for a frame `height` pixels high.
float PixelsPerUnitAtOne(const DrawView& v, int height) {
    return float(height) / (2.0f * std::tan(v.verticalFieldOfView * 0.5f * 3.14159265f / 180.0f));
}

}  // namespace

// ---------------------------------------------------------------- a camera

void GlRenderer::DrawCamera(const DrawList& list) {
    ClearFor(list.view);
    BeginLit(list);
    UploadInstances(list);
    DrawBatches(list.opaque, list.items);
    // Blended pieces over the solid ones, reading depth but not writing it.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawBatches(list.transparent, list.items);
    DrawLinesAndLabels(list);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// ---------------------------------------------------------------- clearing and state

void GlRenderer::ClearFor(const DrawView& v) {
    if (watcher_ && v.clearFlags != CameraClearFlags::Nothing) watcher_->Before();
    switch (v.clearFlags) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor:
            glClearColor(v.background.r, v.background.g, v.background.b, 1.0f);
            glDepthMask(GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Depth:
            glDepthMask(GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            return;
    }
    if (watcher_) watcher_->After("camera clear");
}

void GlRenderer::BeginLit(const DrawList& list) {
    FlushFlat();
    flatActive_ = false;  // the lit program takes its place
    lit_.Begin(list.view.view, list.view.viewProj, list.lighting);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
}

// ---------------------------------------------------------------- instanced batches

void GlRenderer::UploadInstances(const DrawList& list) {
    // One buffer for the camera: a software GL waits for the draws reading a buffer before
    // it lets it be written again, so a buffer per batch would draw one batch at a time.
    instances_.clear();
    for (const DrawItem& it : list.items) {
        const glm::mat3 normal =
            glm::transpose(glm::inverse(glm::mat3(glm::make_mat4(it.model.data()))));
        const float* m = it.model.data();
        instances_.insert(instances_.end(), m, m + 16);
        instances_.insert(instances_.end(), {it.color.r, it.color.g, it.color.b, it.color.a,
                                             it.emission.r, it.emission.g, it.emission.b});
        const float* n = glm::value_ptr(normal);
        instances_.insert(instances_.end(), n, n + 9);
    }
    if (instances_.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances_.size() * sizeof(float)), instances_.data(),
                 GL_STREAM_DRAW);
}

void GlRenderer::DrawBatches(const std::vector<DrawBatch>& batches,
                             const std::vector<DrawItem>& items) {
    if (batches.empty()) return;
    FlushFlat();
    flatActive_ = false;
    glActiveTexture(GL_TEXTURE0);
    for (const DrawBatch& b : batches) {
        GpuMesh* gm = MeshBuffers(*b.mesh);
        if (!gm || gm->indices == 0 || b.count == 0) continue;
        // A mirrored object turns its faces inside out.
        const GLuint tex = TextureOf(b.texture);
        if (!lit_.Use(tex != 0, b.emissive)) continue;
        glFrontFace(b.mirrored ? GL_CCW : GL_CW);
        glBindTexture(GL_TEXTURE_2D, tex ? tex : white_);
        glBindVertexArray(gm->vao);
        PointInstances(b.first);
        if (watcher_) watcher_->Before();
        glDrawElementsInstanced(GL_TRIANGLES, gm->indices, GL_UNSIGNED_INT, nullptr,
                                GLsizei(b.count));
        if (watcher_)
            watcher_->After(std::string(items[b.first].renderer->gameObject().name) + " x" +
                            std::to_string(b.count) + ", " + std::to_string(gm->indices / 3) +
                            " triangles" + (tex ? ", textured" : "") +
                            (b.emissive ? ", glowing" : ""));
        ++drawCalls_;
        glBindVertexArray(0);
    }
    glFrontFace(GL_CW);
}

// ---------------------------------------------------------------- lines and labels

void GlRenderer::DrawLinesAndLabels(const DrawList& list) {
    glDisable(GL_CULL_FACE);
    for (const LineRenderer* l : list.lines) DrawLine(*l, list);
    for (const TextLabel* label : list.labels) {
        if (labelNext_ >= labelBlocks_.size()) break;
        DrawLabel(*label, list, labelBlocks_[labelNext_], labelSizes_[labelNext_]);
        ++labelNext_;
    }
    FlushFlat();
}

void GlRenderer::DrawLine(const LineRenderer& line, const DrawList& list) {
    const Vector3 eye = list.view.eye;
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
        Vector3 side = Vector3::Cross(tangent, eye - pts[i]).normalized();
        float t = total > 0 ? along[i] / total : 0.0f;
        float w = line.startWidth + (line.endWidth - line.startWidth) * t;
        Color c = Color::LerpUnclamped(line.startColor, line.endColor, t) * tint;
        for (float s : {-0.5f, 0.5f}) {
            Vector3 p = pts[i] + side * (w * s);
            strip.push_back({p.x, p.y, p.z, c.r, c.g, c.b, c.a, t, s + 0.5f});
        }
    }
    UseFlat(list.view.viewProj, list.view.view, &list.lighting);
    DrawFlat(strip, GL_TRIANGLE_STRIP, 0);
}

void GlRenderer::LayOutLabels(int height) {
    labelBlocks_.clear();
    labelSizes_.clear();
    labelNext_ = 0;
    for (const DrawList& list : lists_.lists()) {
        const float ppu = PixelsPerUnitAtOne(list.view, height);
        for (const TextLabel* label : list.labels) {
            labelBlocks_.emplace_back();
            labelSizes_.push_back(0);
            if (label->text.empty() || !text_ || !text_->ok()) continue;
            // Drawn at about the size it takes on screen, in steps of 8 pixels so that a
            // moving label does not make a new texture every frame.
            const float lineUnits = kLabelUnitsPerPoint * label->fontSize *
                                    std::fabs(label->transform().lossyScale().y);
            const float distance = std::max(
                0.1f,
                Vector3::Dot(label->transform().position() - list.view.eye, list.view.forward));
            float px = lineUnits * ppu / distance;
            px = std::clamp(std::ceil(px / 8.0f) * 8.0f, 8.0f, 256.0f);
            TextStyle style;
            style.font = label->font.get();
            style.color = label->color;
            style.size = px;
            std::vector<TextRun> runs{{label->text, false, {}, 0}};
            labelBlocks_.back() = text_->Layout(runs, style);
            labelSizes_.back() = px;
        }
    }
}

void GlRenderer::DrawLabel(const TextLabel& label, const DrawList& list, const TextBlock& block,
                           float px) {
    if (px <= 0) return;  // not laid out: nothing to show
    // World units a pixel of the block spans, before the label's own scale.
    const float unit = kLabelUnitsPerPoint * label.fontSize / px;
    const float align = label.alignment == TextAlignment::Left     ? 0.0f
                        : label.alignment == TextAlignment::Center ? 0.5f
                                                                   : 1.0f;
    const float left = -align * block.width, top = block.height * 0.5f;
    const Matrix4x4& m = label.transform().localToWorldMatrix();
    UseFlat(list.view.viewProj, list.view.view, &list.lighting);
    DrawTextPieces(block, 1.0f, [&](float qx, float qy) {
        return m.MultiplyPoint3x4({(left + qx) * unit, (top - qy) * unit, 0.0f});
    });
}

}  // namespace engine::gl

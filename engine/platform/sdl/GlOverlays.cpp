// The screen overlays, drawn over everything else of the frame: the bottom strip, then the
// full-screen card with its title and countdown.
#include <algorithm>

#include "engine/core/World.h"
#include "engine/platform/ScreenOverlay.h"
#include "engine/platform/sdl/GlRenderer.h"
#include "engine/platform/sdl/TextRenderer.h"

namespace engine::gl {

void GlRenderer::DrawScreenOverlays(World& world, int width, int height) {
    const ScreenOverlays* overlays = world.FindSystem<ScreenOverlays>();
    if (!overlays || (!overlays->strip() && !overlays->card())) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Screen pixels, origin at the bottom left.
    const float w = float(width), h = float(height);
    UseFlat(Matrix4x4::Ortho(0, w, 0, h, -1.0f, 1.0f), Matrix4x4::identity(), false);

    auto box = [&](float x0, float y0, float x1, float y1, Color c) {
        const FlatVertex a{x0, y0, 0, c.r, c.g, c.b, c.a, 0, 0},
            b{x1, y0, 0, c.r, c.g, c.b, c.a, 1, 0}, d{x0, y1, 0, c.r, c.g, c.b, c.a, 0, 1},
            e{x1, y1, 0, c.r, c.g, c.b, c.a, 1, 1};
        DrawFlat({a, b, e, a, e, d}, GL_TRIANGLES, 0);
    };
    // Text centred on (cx, cy), `size` pixels high, wrapped to `wrap` pixels.
    auto text = [&](const std::string& s, float cx, float cy, float size, float wrap, Color c) {
        if (s.empty() || !text_ || !text_->ok()) return;
        TextStyle style;
        style.color = c;
        style.size = size;
        style.wrapWidth = wrap;
        style.alignX = 0.5f;
        TextBlock block = text_->Layout({TextRun{s, false, {}, 0}}, style);
        const float left = cx - wrap * 0.5f, top = cy + block.height * 0.5f;
        DrawTextPieces(block, 1.0f,
                       [&](float qx, float qy) { return Vector3(left + qx, top - qy, 0.0f); });
    };

    if (const auto& strip = overlays->strip()) {
        const float sh = std::max(1.0f, strip->height * h);
        box(0, 0, w, sh, strip->background);
        text(strip->text, w * 0.5f, sh * 0.5f, sh * 0.32f, w * 0.9f, strip->textColor);
        FlushFlat();
        glDisable(GL_BLEND);
        // The canvases meant to stay readable over the strip (the developer overlay).
        DrawUi(world, width, height, UiPass::OverStrip);
        if (!overlays->card()) return;
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        UseFlat(Matrix4x4::Ortho(0, w, 0, h, -1.0f, 1.0f), Matrix4x4::identity(), false);
    }
    if (const auto& card = overlays->card()) {
        box(0, 0, w, h, card->background);
        // A frame inset from the edges, so the card reads as an ad and not a blank screen.
        const float m = w * 0.06f, t = std::max(2.0f, w * 0.006f);
        const Color edge{card->textColor.r, card->textColor.g, card->textColor.b, 0.35f};
        box(m, m, w - m, m + t, edge);
        box(m, h - m - t, w - m, h - m, edge);
        box(m, m, m + t, h - m, edge);
        box(w - m - t, m, w - m, h - m, edge);
        text(card->title, w * 0.5f, h * 0.58f, w * 0.075f, w * 0.8f, card->textColor);
        text(card->countdown, w * 0.5f, h * 0.42f, w * 0.055f, w * 0.8f, card->textColor);
    }
    FlushFlat();  // the flat pieces are batched; nothing else comes after them to send them
    glDisable(GL_BLEND);
}

}  // namespace engine::gl

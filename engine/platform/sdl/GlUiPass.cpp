// The UI and overlay pass: the canvases in screen space (images with their fills, texts,
// clipped by their masks), then the screen overlays over everything else.
//
//   Radial fills ........ the polygon a radial fill leaves of the unit square
//   Canvases ............ DrawUi: the graphics in order, clipping
//   Images and texts .... DrawImage: the sprite's part, the fitted box, the filled part;
//                         DrawText
//   Screen overlays ..... DrawScreenOverlays: the strip, the canvases over it, the card
#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/platform/ScreenOverlay.h"
#include "engine/platform/sdl/GlRenderer.h"
#include "engine/platform/sdl/TextRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::gl {
namespace {

// ---------------------------------------------------------------- radial fills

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

// ---------------------------------------------------------------- canvases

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
    UseFlat(ortho, Matrix4x4::identity(), nullptr);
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

// ---------------------------------------------------------------- images and texts

void GlRenderer::DrawImage(const Image& img, const UiVisit& visit) {
    RectTransform* rt = img.rectTransform();
    if (!rt) return;
    Color c = img.color;
    c.a *= visit.alpha;
    if (c.a <= 0) return;
    const auto corners = rt->GetWorldCorners();  // bottom left, top left, top right, bottom right
    const Vector3 origin = corners[0], ax = corners[3] - corners[0], ay = corners[1] - corners[0];
    const SpritePart part = SpritePartOf(img);
    const ImageBox box = FittedBox(img, part.aspect, ax.magnitude(), ay.magnitude());
    // A point of the unit square to a vertex of the rectangle with its texture coordinate.
    auto vertex = [&](Vector2 q) {
        Vector3 p = origin + ax * (box.lo.x + (box.hi.x - box.lo.x) * q.x) +
                    ay * (box.lo.y + (box.hi.y - box.lo.y) * q.y);
        float u = part.uv0.x + (part.uv1.x - part.uv0.x) * q.x,
              vv = part.uv0.y + (part.uv1.y - part.uv0.y) * q.y;
        return FlatVertex{p.x, p.y, p.z, c.r, c.g, c.b, c.a, u, vv};
    };
    std::vector<FlatVertex> tris;
    for (const Vector2& q : FilledPart(img)) tris.push_back(vertex(q));
    DrawFlat(tris, GL_TRIANGLES, part.texture);
}

GlRenderer::SpritePart GlRenderer::SpritePartOf(const Image& img) {
    SpritePart part;
    const Sprite* s = img.sprite.get();
    const Texture2D* t = s ? s->texture.get() : nullptr;
    if (t && t->width() > 0 && t->height() > 0) part.texture = TextureOf(t);
    if (!part.texture) return part;
    Rect r = s->rect.width > 0 && s->rect.height > 0
                 ? s->rect
                 : Rect(0, 0, float(t->width()), float(t->height()));
    part.uv0 = {r.x / float(t->width()), r.y / float(t->height())};
    part.uv1 = {r.xMax() / float(t->width()), r.yMax() / float(t->height())};
    part.aspect = r.height > 0 ? r.width / r.height : 0;
    return part;
}

GlRenderer::ImageBox GlRenderer::FittedBox(const Image& img, float aspect, float width,
                                           float height) {
    ImageBox box;
    if (!img.preserveAspect || aspect <= 0 || width <= 0 || height <= 0) return box;
    const float rectAspect = width / height;
    if (rectAspect > aspect) {
        const float w = aspect / rectAspect;
        box.lo.x = 0.5f - w * 0.5f;
        box.hi.x = 0.5f + w * 0.5f;
    } else {
        const float h = rectAspect / aspect;
        box.lo.y = 0.5f - h * 0.5f;
        box.hi.y = 0.5f + h * 0.5f;
    }
    return box;
}

std::vector<Vector2> GlRenderer::FilledPart(const Image& img) {
    std::vector<Vector2> tris;
    auto rectangle = [&](Vector2 a, Vector2 b) {
        tris.insert(tris.end(), {a, {b.x, a.y}, b, a, b, {a.x, b.y}});
    };
    const float f = img.fillAmount();
    if (img.type != ImageType::Filled || f >= 1.0f) {
        rectangle({0, 0}, {1, 1});
    } else if (f <= 0.0f) {
        return tris;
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
            tris.insert(tris.end(), {poly[0], poly[i], poly[i + 1]});
    }
    return tris;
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

// ---------------------------------------------------------------- screen overlays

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
    UseFlat(Matrix4x4::Ortho(0, w, 0, h, -1.0f, 1.0f), Matrix4x4::identity(), nullptr);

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
        UseFlat(Matrix4x4::Ortho(0, w, 0, h, -1.0f, 1.0f), Matrix4x4::identity(), nullptr);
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

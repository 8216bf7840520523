// Texture pixels and sprites.
#include "engine/render/Texture.h"

#include <algorithm>
#include <string>

#include "engine/core/Debug.h"

namespace engine {

Texture2D::Texture2D(int width, int height, Color fill) {
    Reinitialize(width, height, fill);
}

// Negative sizes become 0, so the texture ends up empty. The old pixels are all replaced by the
// fill, and the version moves on without a call to Apply().
void Texture2D::Reinitialize(int width, int height, Color fill) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill);
    ++version_;
}

// Works on the count alone and does not re-lay rows when the width changes. A 4x4 texture given 10
// colours gains 6 white ones at the end: the last two of row 2 and all of row 3. It waits until
// pixels are needed because width, height and list arrive separately; resizing in a setter could
// cut the list against a half-set size.
void Texture2D::Normalize() const {
    std::size_t n = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    if (pixels_.size() != n) pixels_.resize(n, Color::white());
}

bool Texture2D::CanRead() const {
    if (isReadable) return true;
    Debug::LogError("Texture '" + name + "' is not readable");
    return false;
}

Color Texture2D::GetPixel(int x, int y) const {
    // The size test must come before the clamps, whose upper bound would be -1 on an empty
    // texture.
    if (!CanRead() || width_ == 0 || height_ == 0) return Color::clear();
    Normalize();
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)];
}

std::vector<Color> Texture2D::GetPixels(int x, int y, int w, int h) const {
    std::vector<Color> out;
    if (!CanRead()) return out;
    // A block of zero width or height inside the bounds passes and yields an empty list without an
    // error.
    if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > width_ || y + h > height_) {
        Debug::LogError("Texture '" + name + "': the block (" + std::to_string(x) + ", " +
                        std::to_string(y) + ", " + std::to_string(w) + ", " + std::to_string(h) +
                        ") lies outside its " + std::to_string(width_) + "x" +
                        std::to_string(height_) + " pixels");
        return out;
    }
    Normalize();
    out.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int row = y; row < y + h; ++row) {
        // Each row is one contiguous run. In a texture 4 wide, the 2x2 block at (1, 1) copies
        // indices 5-6, then 9-10.
        auto start = pixels_.begin() + static_cast<std::ptrdiff_t>(row) * width_ + x;
        out.insert(out.end(), start, start + w);
    }
    return out;
}

// Unlike GetPixel, a position outside is ignored, not clamped to the edge. The version stays as it
// is, so call Apply() after a batch of writes.
void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Normalize();
    pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
            static_cast<std::size_t>(x)] = c;
}

bool Texture2D::SetPixels(std::vector<Color> pixels) {
    if (pixels.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {
        Debug::LogError("Texture '" + name + "': " + std::to_string(pixels.size()) +
                        " pixels given for a " + std::to_string(width_) + "x" +
                        std::to_string(height_) + " texture");
        return false;
    }
    pixels_ = std::move(pixels);
    return true;
}

void Texture2D::SetAuthoredWidth(int w) {
    width_ = std::max(w, 0);
    ++version_;
}
void Texture2D::SetAuthoredHeight(int h) {
    height_ = std::max(h, 0);
    ++version_;
}
std::vector<Color> Texture2D::authoredPixels() const {
    Normalize();
    return pixels_;
}
// Takes a list of any length, since the size may not be set yet; the next Normalize() fits it.
void Texture2D::SetAuthoredPixels(std::vector<Color> p) {
    pixels_ = std::move(p);
    ++version_;
}

// The rectangle is not checked against the texture's size. The caller owns the sprite returned.
std::unique_ptr<Sprite> Sprite::Create(Texture2D* texture, Rect rect, Vector2 pivot) {
    auto s = std::make_unique<Sprite>();
    s->texture = texture;
    s->rect = rect;
    s->pivot = pivot;
    return s;
}

}  // namespace engine

// Textures with pixels the code can read, and sprites: a rectangle of a texture.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ScriptableObject.h"
#include "engine/math/Color.h"
#include "engine/render/Rect.h"

namespace engine {

template <class T>
class TypeBuilder;

// Pixels are stored row by row from the bottom row up, as texture coordinates run.
class Texture2D final : public ScriptableObject {
  public:
    Texture2D() = default;
    Texture2D(int width, int height, Color fill = Color::white());
    Texture2D(const Texture2D&) = default;

    int width() const { return width_; }
    int height() const { return height_; }
    // Reading a texture that does not allow it logs an error and yields clear pixels.
    bool isReadable = true;

    // Coordinates outside the texture are clamped to its edge.
    Color GetPixel(int x, int y) const;
    // The block of w × h pixels whose lower-left corner is (x, y), row by row; a block that
    // leaves the texture logs an error and yields nothing.
    std::vector<Color> GetPixels(int x, int y, int w, int h) const;
    std::vector<Color> GetPixels() const { return GetPixels(0, 0, width_, height_); }
    void SetPixel(int x, int y, Color c);
    // Exactly width × height colours; any other count is refused with an error.
    bool SetPixels(std::vector<Color> pixels);
    void Reinitialize(int width, int height, Color fill = Color::white());
    // Marks the pixels as changed for a drawing back end.
    void Apply() { ++version_; }
    std::uint64_t version() const { return version_; }

    template <class T>
    static void Reflect(TypeBuilder<T>& t);

  private:
    bool CanRead() const;
    void Normalize() const;  // authored pixel lists are padded or cut to the size

    int width_ = 0, height_ = 0;
    mutable std::vector<Color> pixels_;
    std::uint64_t version_ = 1;

    // Authoring access: content writes width, height and the pixel list separately.
    int authoredWidth() const { return width_; }
    void SetAuthoredWidth(int w);
    int authoredHeight() const { return height_; }
    void SetAuthoredHeight(int h);
    std::vector<Color> authoredPixels() const;
    void SetAuthoredPixels(std::vector<Color> p);
};

class Sprite final : public ScriptableObject {
  public:
    Sprite() = default;
    Sprite(const Sprite&) = default;
    static std::unique_ptr<Sprite> Create(Texture2D* texture, Rect rect,
                                          Vector2 pivot = {0.5f, 0.5f});

    Ref<Texture2D> texture;
    Rect rect;                  // in the texture's pixels
    Vector2 pivot{0.5f, 0.5f};  // normalised within the rectangle
    float pixelsPerUnit = 100.0f;

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("texture", &T::texture)
            .Property("rect", &T::rectValue, &T::SetRectValue)
            .Field("pivot", &T::pivot)
            .Field("pixelsPerUnit", &T::pixelsPerUnit);
    }

  private:
    // Content writes the rectangle as [x, y, width, height].
    Vector4 rectValue() const { return {rect.x, rect.y, rect.width, rect.height}; }
    void SetRectValue(Vector4 v) { rect = {v.x, v.y, v.z, v.w}; }
};

template <class T>
void Texture2D::Reflect(TypeBuilder<T>& t) {
    t.Property("width", &T::authoredWidth, &T::SetAuthoredWidth)
        .Property("height", &T::authoredHeight, &T::SetAuthoredHeight)
        .Property("pixels", &T::authoredPixels, &T::SetAuthoredPixels)
        .Field("isReadable", &T::isReadable);
}

}  // namespace engine

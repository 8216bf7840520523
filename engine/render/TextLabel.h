// Text labels in the scene (a floor tile's label, a pop-up text) and the font assets
// they are drawn with.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/ScriptableObject.h"
#include "engine/math/Color.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Renderer.h"

namespace engine {

template <class T>
class TypeBuilder;

// A face to draw text with: the font file (looked up in the content's fonts) and its
// outline, which is how two assets of one typeface usually differ.
class FontAsset final : public ScriptableObject {
  public:
    FontAsset() = default;
    FontAsset(const FontAsset&) = default;

    std::string fontFile = "DejaVuSans.ttf";
    Color faceColor = Color::white();  // multiplied with the label's colour
    float outlineWidth = 0.0f;         // in em, 0 for none
    Color outlineColor = Color::black();

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("fontFile", &T::fontFile)
            .Field("faceColor", &T::faceColor)
            .Field("outlineWidth", &T::outlineWidth)
            .Field("outlineColor", &T::outlineColor);
    }
};

enum class TextAlignment { Left, Center, Right };
inline constexpr std::string_view kTextAlignmentNames[] = {"Left", "Center", "Right"};
static_assert(NamesEveryValue(kTextAlignmentNames, TextAlignment::Right),
              "one name per TextAlignment");

class TextLabel final : public Behaviour {
  public:
    TextLabel() = default;
    TextLabel(const TextLabel&) = default;

    std::string text;
    Color color = Color::white();
    Ref<FontAsset> font;
    float fontSize = 36.0f;  // in points; a back end maps this to world or canvas units
    TextAlignment alignment = TextAlignment::Center;

    // Enabled labels are listed by the render system for drawing.
    void OnEnable() override;
    void OnDisable() override;

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("text", &T::text)
            .Field("color", &T::color)
            .Field("font", &T::font)
            .Field("fontSize", &T::fontSize)
            .Field("alignment", &T::alignment);
    }

  private:
    friend class RenderSystem;
    RenderListing listing_;
};

}  // namespace engine

// What the UI draws: graphics with a colour on a rectangle transform, images (a sprite,
// filled in part for bars) and texts whose colour and size tags are parsed into runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/TextLabel.h"
#include "engine/render/Texture.h"

namespace engine {

template <class T>
class TypeBuilder;
class RectTransform;
class Canvas;

class Graphic : public Behaviour {
  public:
    Color color = Color::white();
    bool raycastTarget = true;  // whether taps stop at it

    // The rectangle it covers; a graphic without one is neither drawn nor tapped.
    RectTransform* rectTransform() const;
    Canvas* canvas() const;

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("color", &T::color).Field("raycastTarget", &T::raycastTarget);
    }

  protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
inline constexpr std::string_view kImageTypeNames[] = {"Simple", "Sliced", "Tiled", "Filled"};
static_assert(NamesEveryValue(kImageTypeNames, ImageType::Filled), "one name per ImageType");
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
inline constexpr std::string_view kFillMethodNames[] = {"Horizontal", "Vertical", "Radial90",
                                                        "Radial180", "Radial360"};
static_assert(NamesEveryValue(kFillMethodNames, FillMethod::Radial360), "one name per FillMethod");

class Image final : public Graphic {
  public:
    Image() = default;
    Image(const Image&) = default;

    Ref<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;  // for linear fills: 0 from the left or bottom, 1 from the other end
    bool preserveAspect = false;

    // The drawn share of a filled image, kept within [0, 1].
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float f);

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        Graphic::Reflect(t);
        t.Field("sprite", &T::sprite)
            .Field("type", &T::type)
            .Field("fillMethod", &T::fillMethod)
            .Field("fillOrigin", &T::fillOrigin)
            .Field("preserveAspect", &T::preserveAspect)
            .Property("fillAmount", &T::fillAmount, &T::SetFillAmount);
    }

  private:
    float fillAmount_ = 1.0f;
};

// A stretch of text drawn in one colour and size.
struct TextRun {
    std::string text;  // may hold line breaks
    bool hasColor = false;
    Color color;   // when hasColor; otherwise the Text's own colour
    int size = 0;  // 0: the Text's font size
    bool operator==(const TextRun&) const = default;
};

// Splits text with <color=...>...</color> and <size=N>...</size> tags (nested, colours by
// name or as #RGB, #RGBA, #RRGGBB, #RRGGBBAA) into runs. A tag that is not one of these,
// or a closing tag with nothing open, stays in the text as written; a tag left open runs
// to the end.
std::vector<TextRun> ParseRichText(std::string_view text);
// The same into `out`, reusing its runs' storage (a label that changes often).
void ParseRichText(std::string_view text, std::vector<TextRun>& out);
// A colour value of a tag ("red", "#FF8800"); false if it names none.
bool ParseTagColor(std::string_view value, Color& out);

// Glyph metrics a window back end can supply; unset entries fall back to the estimate.
struct TextMetrics {
    float (*charWidth)(char32_t c, float size, const FontAsset* font) = nullptr;
    float (*lineHeight)(float size, const FontAsset* font) = nullptr;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
inline constexpr std::string_view kTextAnchorNames[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                        "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                        "LowerLeft",  "LowerCenter",  "LowerRight"};
static_assert(NamesEveryValue(kTextAnchorNames, TextAnchor::LowerRight), "one name per TextAnchor");

class Text final : public Graphic {
  public:
    Text() = default;
    Text(const Text&) = default;

    Ref<FontAsset> font;
    int fontSize = 14;
    float lineSpacing = 1.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;

    const std::string& text() const { return text_; }
    void SetText(std::string t);
    // As SetText, copied into the storage the text already has: a text rewritten often (a
    // console entry) allocates only when it outgrows it.
    void AssignText(std::string_view t);
    bool supportRichText() const { return rich_; }
    void SetSupportRichText(bool on);

    // The runs to draw: the parsed tags with rich text on, the text as it is otherwise.
    const std::vector<TextRun>& runs() const;
    // The text without its tags.
    std::string plainText() const;
    // Size the text needs, by an estimate of glyph metrics: a line is 1.2 × its largest
    // size high, a character half its size wide. A window back end may install real
    // metrics through `measure`.
    float preferredWidth() const;
    float preferredHeight() const;
    static inline TextMetrics measure;

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        Graphic::Reflect(t);
        t.Property("text", &T::textValue, &T::SetText)
            .Field("font", &T::font)
            .Field("fontSize", &T::fontSize)
            .Field("lineSpacing", &T::lineSpacing)
            .Field("alignment", &T::alignment)
            .Property("supportRichText", &T::supportRichText, &T::SetSupportRichText);
    }

  private:
    std::string textValue() const { return text_; }
    void Measure(float& width, float& height) const;

    std::string text_;
    bool rich_ = true;
    mutable bool parsed_ = false;
    mutable std::vector<TextRun> runs_;
};

}  // namespace engine

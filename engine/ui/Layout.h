// Automatic layout: groups that stack their children in a column or a row, a fitter that
// sizes a rectangle to what its content prefers, and the rebuilder that runs them.
#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

template <class T>
class TypeBuilder;

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("left", &T::left)
            .Field("right", &T::right)
            .Field("top", &T::top)
            .Field("bottom", &T::bottom);
    }
};

class LayoutGroup : public Behaviour {
  public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Measures what the children need along an axis (run children first).
    virtual void CalculateLayoutInputHorizontal() = 0;
    virtual void CalculateLayoutInputVertical() = 0;
    // Places and sizes the children along an axis (run parents first).
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;

    // The size the group would like, from the last calculation (0 = x, 1 = y).
    float preferredSize(int axis) const { return preferred_[axis]; }
    float preferredWidth() const { return preferred_[0]; }
    float preferredHeight() const { return preferred_[1]; }

    // The children that take part: direct children switched on.
    std::vector<RectTransform*> LayoutChildren() const;
    // The same into `out` (cleared first), keeping its storage.
    void LayoutChildren(std::vector<RectTransform*>& out) const;
    // True once when the children taking part changed since the last call.
    bool ChildrenChanged();

    void OnEnable() override;
    void OnDisable() override;

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("padding", &T::padding).Field("childAlignment", &T::childAlignment);
    }

  protected:
    LayoutGroup() = default;
    LayoutGroup(const LayoutGroup&) = default;
    float preferred_[2] = {0, 0};

  private:
    std::uint64_t childSignature_ = 0;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  public:
    float spacing = 0;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

    void CalculateLayoutInputHorizontal() override { Calculate(0); }
    void CalculateLayoutInputVertical() override { Calculate(1); }
    void SetLayoutHorizontal() override { Place(0); }
    void SetLayoutVertical() override { Place(1); }

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        LayoutGroup::Reflect(t);
        t.Field("spacing", &T::spacing)
            .Field("childControlWidth", &T::childControlWidth)
            .Field("childControlHeight", &T::childControlHeight)
            .Field("childForceExpandWidth", &T::childForceExpandWidth)
            .Field("childForceExpandHeight", &T::childForceExpandHeight);
    }

  protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}
    HorizontalOrVerticalLayoutGroup(const HorizontalOrVerticalLayoutGroup&) = default;

  private:
    void Calculate(int axis);
    void Place(int axis);
    bool vertical_;
    // Kept between passes so a rebuild does not allocate.
    std::vector<RectTransform*> children_;
    std::vector<float> sizes_;
};

// Stacks its children top to bottom.
class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
  public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
    VerticalLayoutGroup(const VerticalLayoutGroup&) = default;
};

// Lines its children up left to right.
class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
  public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
    HorizontalLayoutGroup(const HorizontalLayoutGroup&) = default;
};

// Sizes its own rectangle to the preferred size of its layout group or text.
class ContentSizeFitter final : public Behaviour {
  public:
    enum class FitMode { Unconstrained, PreferredSize };
    static constexpr std::string_view kFitModeNames[] = {"Unconstrained", "PreferredSize"};

    ContentSizeFitter() = default;
    ContentSizeFitter(const ContentSizeFitter&) = default;

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayout(int axis);

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("horizontalFit", &T::horizontalFit).Field("verticalFit", &T::verticalFit);
    }
};
static_assert(NamesEveryValue(ContentSizeFitter::kFitModeNames,
                              ContentSizeFitter::FitMode::PreferredSize),
              "one name per ContentSizeFitter::FitMode");

class LayoutRebuilder {
  public:
    // Measures and places everything under `root` now: widths first, then heights, each
    // measured from the leaves up and placed from the top down.
    static void ForceRebuildLayoutImmediate(RectTransform& root);
    // Queues a rebuild of the outermost layout that contains `rect` for the UI's next
    // refresh (before drawing, and before taps are routed).
    static void MarkLayoutForRebuild(RectTransform& rect);
    // What `child` would like to be along an axis: its layout group's or text's preferred
    // size, else its current size.
    static float PreferredSize(const RectTransform& child, int axis);
};

}  // namespace engine

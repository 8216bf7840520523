// Registration of every UI component and record.
#include "engine/ui/UiTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace engine {

// Registers the UI's enums, its padding record and its components with the reflection registries,
// so they can be found by name. Enums are registered with their tables of value names, and types
// under an "engine." string that is separate from the C++ class name. A new UI component or enum
// needs its own line here.
void RegisterUiTypes() {
    RegisterRenderTypes();  // sprites and fonts
    // Each table lists names in the order of the enum's values, so reordering one means reordering
    // the other.
    EnumRegistry::Register<ScaleMode>(kScaleModeNames);
    EnumRegistry::Register<ScreenMatchMode>(kScreenMatchModeNames);
    EnumRegistry::Register<ImageType>(kImageTypeNames);
    EnumRegistry::Register<FillMethod>(kFillMethodNames);
    EnumRegistry::Register<TextAnchor>(kTextAnchorNames);
    EnumRegistry::Register<InputField::ContentType>(InputField::kContentTypeNames);
    EnumRegistry::Register<ContentSizeFitter::FitMode>(ContentSizeFitter::kFitModeNames);

    // A plain record, not a component: it is the type of LayoutGroup's padding field.
    TypeRegistry::Register<RectOffset>("engine.RectOffset");

    TypeRegistry::Register<RectTransform>("engine.RectTransform");
    TypeRegistry::Register<Canvas>("engine.Canvas");
    TypeRegistry::Register<CanvasScaler>("engine.CanvasScaler");
    TypeRegistry::Register<CanvasGroup>("engine.CanvasGroup");
    TypeRegistry::Register<RectMask2D>("engine.RectMask2D");
    // Bases, so content can point a field of the base type at any of them.
    TypeRegistry::Register<Graphic>("engine.Graphic");
    TypeRegistry::Register<Selectable>("engine.Selectable");
    TypeRegistry::Register<LayoutGroup>("engine.LayoutGroup");
    TypeRegistry::Register<HorizontalOrVerticalLayoutGroup>(
        "engine.HorizontalOrVerticalLayoutGroup");
    // The concrete graphics, controls and layouts. Where a class has a registered base, its own
    // fields come on top of the inherited ones.
    TypeRegistry::Register<Image>("engine.Image");
    TypeRegistry::Register<Text>("engine.Text");
    TypeRegistry::Register<Button>("engine.Button");
    TypeRegistry::Register<InputField>("engine.InputField");
    TypeRegistry::Register<ScrollRect>("engine.ScrollRect");
    TypeRegistry::Register<VerticalLayoutGroup>("engine.VerticalLayoutGroup");
    TypeRegistry::Register<HorizontalLayoutGroup>("engine.HorizontalLayoutGroup");
    TypeRegistry::Register<ContentSizeFitter>("engine.ContentSizeFitter");
    TypeRegistry::Register<EventSystem>("engine.EventSystem");
}

}  // namespace engine

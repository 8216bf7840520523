// The 2D UI: rectangle transforms on a canvas fitted to the screen, graphics, controls that
// take taps and text, layout, scroll views, and the event system that routes the pointer.
//
//   RectTransform.h  a UI object's rectangle: anchors, pivot, anchored position, size
//   Canvas.h         canvas, scaler, canvas groups, masks, and the UI system
//   Graphic.h        graphics, images (sprites, fills) and texts with colour and size tags
//   Selectable.h     buttons, and input fields that take typed text
//   Layout.h         column and row groups, the content size fitter, the rebuilder
//   ScrollRect.h     scroll views
//   EventSystem.h    routes taps and typed text to the controls under the pointer
//   UiTween.h        tweens of a canvas group's alpha and a rectangle's position
//   UiTypes.h        registers the UI types for content, panels and the console
#pragma once

#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiTween.h"
#include "engine/ui/UiTypes.h"

// Screen overlays and their hold on the input.
#include "engine/platform/ScreenOverlay.h"

#include "engine/input/Input.h"

namespace engine {

ScreenOverlays::~ScreenOverlays() {
    if (card_) Input::SetCaptured(false);
}

void ScreenOverlays::SetCard(OverlayCard card) {
    card_ = std::move(card);
    Input::SetCaptured(true);
}

void ScreenOverlays::ClearCard() {
    if (!card_) return;
    card_.reset();
    Input::SetCaptured(false);
}

}  // namespace engine

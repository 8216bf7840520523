// What a layer above the engine puts over everything the world draws: a full-screen card
// (a title and a countdown) that takes the input while it shows, and a strip along the
// bottom of the screen. The upper layer publishes them; the window draws them last, after
// the UI, and the engine's input honours the card.
#pragma once

#include <optional>
#include <string>

#include "engine/core/World.h"
#include "engine/math/Color.h"

namespace engine {

struct OverlayCard {
    std::string title;
    std::string countdown;
    Color background{0.07f, 0.07f, 0.09f, 1.0f};
    Color textColor = Color::white();
    bool operator==(const OverlayCard&) const = default;
};

struct OverlayStrip {
    std::string text;
    float height = 0.08f;  // a fraction of the screen's height
    Color background = Color::black();
    Color textColor{0.8f, 0.8f, 0.8f, 1.0f};
    bool operator==(const OverlayStrip&) const = default;
};

class ScreenOverlays final : public WorldSystem {
  public:
    static constexpr SystemPhase kPhase = SystemPhase::None;  // state only
    static constexpr int kOrder = 20;

    explicit ScreenOverlays(World&) {}
    ~ScreenOverlays() override;

    // While a card is up the input of every frame is swallowed, from the next frame on:
    // the game and its UI see no pointer, touches, keys or typing, and a finger that was
    // down when the card came up counts only after it has been lifted.
    void SetCard(OverlayCard card);
    void ClearCard();
    void SetStrip(OverlayStrip strip) { strip_ = std::move(strip); }
    void ClearStrip() { strip_.reset(); }

    const std::optional<OverlayCard>& card() const { return card_; }
    const std::optional<OverlayStrip>& strip() const { return strip_; }
    bool capturesInput() const { return card_.has_value(); }

  private:
    std::optional<OverlayCard> card_;
    std::optional<OverlayStrip> strip_;
};

}  // namespace engine

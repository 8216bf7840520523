// The multiplier zone's colours, fonts and activation.
#include "game/world/Multiplier.h"

#include <string>

#include "engine/core/Debug.h"
#include "game/flow/GameManager.h"
#include "game/player/VibrationManager.h"
#include "game/ui/CenteredAnnouncement.h"
#include "game/world/ScoreManager.h"

namespace game {

namespace {
// Shared by Awake, which turns the keyword off, and ActivateMultiplier, which turns it on; both
// must use the same name.
constexpr const char* kEmission = "_EMISSION";
}

void Multiplier::Awake() {
    if (engine::MeshRenderer* r = floor.get()) {
        engine::Material& m = r->material();
        m.SetColor(multiplierColor);
        // The glow colour is prepared here while the keyword stays off, so activation has only to
        // enable the keyword.
        m.SetColor("_EmissionColor", multiplierColor);
        m.DisableKeyword(kEmission);
    } else {
        engine::Debug::LogError("floor of " + gameObject().name + " was not found!");
    }
    SetFont(0);
}

void Multiplier::SetFont(std::size_t index) {
    engine::TextLabel* label = text.get();
    if (!label) {
        engine::Debug::LogError("text of " + gameObject().name + " was not found!");
        return;
    }
    // A bad index or an empty entry leaves the label's current font in place. With a single font,
    // index 1 fails this test and the zone keeps its inactive look.
    if (index >= fontAsset.size() || !fontAsset[index]) {
        engine::Debug::LogError("fontAsset " + std::to_string(index) + " of " + gameObject().name +
                                " was not found!");
        return;
    }
    label->font = fontAsset[index];
}

// The steps are independent: a missing floor, label or font is logged and the multiplier still
// rises. Only a missing GameManager ends the call early, after the visual changes are made.
void Multiplier::ActivateMultiplier() {
    if (engine::MeshRenderer* r = floor.get())
        r->material().EnableKeyword(kEmission);
    else
        engine::Debug::LogError("floor of " + gameObject().name + " was not found!");
    SetFont(1);

    GameManager* gm = GameManager::Instance.get();
    if (!gm) {
        engine::Debug::LogError("GameManager was not found!");
        return;
    }
    ScoreManager* score = gm->ScoreManager();
    if (score) {
        // Raised before it is read, so the announcement shows the new value: "x3" when the raise
        // leaves it at 3.
        score->AddMultiplier();
        // The announcement is optional, so its absence isn't logged.
        if (CenteredAnnouncement* a = CenteredAnnouncement::Instance())
            a->Announce("x" + std::to_string(score->multiplier), 1.0f, engine::Color(1, 1, 1, 1));
    } else {
        engine::Debug::LogError("ScoreManager was not found!");
    }
    // Reached without a ScoreManager too, so the zone still vibrates.
    if (VibrationManager* v = gm->VibrationManager())
        v->SmallVibrate();
    else
        engine::Debug::LogError("VibrationManager was not found!");
}

}  // namespace game

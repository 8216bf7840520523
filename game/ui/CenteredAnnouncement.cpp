// The announcement's pop and fade.
#include "game/ui/CenteredAnnouncement.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"

namespace game {

// Shows one message at a time by tweening a text's scale and colour. Awake hides the text and
// stores the component for Instance; Announce starts the pop, whose completion starts the fade.
CenteredAnnouncement* CenteredAnnouncement::Instance() {
    if (!instance) {
        if (engine::World* w = engine::World::CurrentOrNull())
            instance = w->FindObjectOfType<CenteredAnnouncement>();
        if (!instance) engine::Debug::LogError("CenteredAnnouncement was not found!");
    }
    return instance.get();
}

void CenteredAnnouncement::Awake() {
    instance = this;
    tmp = GetComponent<engine::Text>();
    if (tmp)
        tmp->color = engine::Color(0, 0, 0, 0);
    else
        engine::Debug::LogError("tmp of " + gameObject().name + " was not found!");
}

void CenteredAnnouncement::Announce(const std::string& text, float time, engine::Color color) {
    engine::GameObject* go = &gameObject();
    engine::Tween::Cancel(go);
    // A cancelled pop can leave the object partly enlarged, so the scale is reset before the next
    // one.
    transform().SetLocalScale({1, 1, 1});
    if (!tmp) {
        engine::Debug::LogError("tmp of " + go->name + " was not found!");
        return;
    }
    tmp->SetText(text);
    tmp->color = color;
    // The callbacks run later, when the component may be gone, so they test this reference first.
    engine::Ref<CenteredAnnouncement> self(this);
    engine::Tween::Scale(go, {1.5f, 1.5f, 1.5f}, 0.15f)
        .SetEase(engine::Ease::easeOutQuad)
        .SetLoopPingPong(1)
        .SetOnComplete([self, go, time, color] {
            if (!self) return;
            // Only alpha differs between the two colours, so the text fades without changing hue.
            engine::Color clear = color;
            clear.a = 0;
            engine::Tween::Value(go, color, clear, time)
                .SetDelay(0.2f)
                .SetOnUpdate([self](engine::Color c) {
                    if (self && self->tmp) self->tmp->color = c;
                });
        });
}

}  // namespace game

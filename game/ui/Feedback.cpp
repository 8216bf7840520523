// The pop, the flash and the floating text.
#include "game/ui/Feedback.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/TextLabel.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTween.h"

namespace game {

namespace {

engine::Color Clear(engine::Color c) {
    c.a = 0;
    return c;
}

}  // namespace

void Pop::Play() {
    engine::GameObject* go = MyGameObject();
    engine::Tween::Cancel(go);
    MyTransform()->SetLocalScale({1, 1, 1});
    engine::Tween::Scale(go, {scale, scale, scale}, time)
        .SetEase(engine::Ease::easeOutQuad)
        .SetLoopPingPong(1);
}

void Flash::Awake() {
    if (auto* group = GetComponent<engine::CanvasGroup>())
        group->alpha = 0;
    else if (auto* g = GetComponent<engine::Graphic>())
        g->color = Clear(color);
}

void Flash::Play() {
    engine::Tween::Cancel(MyGameObject());
    if (auto* group = GetComponent<engine::CanvasGroup>()) {
        group->alpha = color.a;
        engine::UiTween::Alpha(group, 0, time).SetEase(engine::Ease::easeInQuad);
        return;
    }
    auto* g = GetComponent<engine::Graphic>();
    if (!g) {
        engine::Debug::LogError("Graphic of " + MyGameObject()->name + " was not found!");
        return;
    }
    g->color = color;
    engine::Tween::To(g, &engine::Graphic::color, Clear(color), time)
        .SetEase(engine::Ease::easeInQuad);
}

void FloatingText::Awake() {
    if (auto* l = GetComponent<engine::TextLabel>()) l->color = Clear(color);
}

void FloatingText::Play() {
    auto* label = GetComponent<engine::TextLabel>();
    if (!label) {
        engine::Debug::LogError("TextLabel of " + MyGameObject()->name + " was not found!");
        return;
    }
    engine::GameObject* go = MyGameObject();
    engine::Tween::Cancel(go);
    const engine::Transform* from = at.get();
    const engine::Vector3 start = (from ? from->position() : MyTransform()->position()) + offset;
    MyTransform()->SetPosition(start);
    label->color = color;
    engine::Tween::Move(go, start + engine::Vector3{0, rise, 0}, time)
        .SetEase(engine::Ease::easeOutQuad);
    engine::Tween::To(label, &engine::TextLabel::color, Clear(color), time)
        .SetEase(engine::Ease::easeInQuad);
}

void BarTrail::Start() {
    engine::Image* self = image_.Get(gameObject());
    if (const engine::Image* bar = source.get(); self && bar)
        self->SetFillAmount(bar->fillAmount());
}

void BarTrail::Update() {
    engine::Image* self = image_.Get(gameObject());
    const engine::Image* bar = source.get();
    if (!self || !bar) return;
    const float target = bar->fillAmount(), shown = self->fillAmount();
    if (target >= shown) {
        self->SetFillAmount(target);
        held_ = 0;
        return;
    }
    held_ += engine::Time::deltaTime;
    if (held_ < hold) return;
    self->SetFillAmount(std::max(target, shown - speed * engine::Time::deltaTime));
}

}  // namespace game

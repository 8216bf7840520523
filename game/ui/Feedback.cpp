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

namespace game {

namespace {

// Runs short visual effects in two ways: the pop hands a there-and-back scale to the tween engine,
// while the flash and the floating text count time in their own Update and switch themselves off
// at the end. For those two, Play rewinds the clock, sets the first look and enables Update, so a
// call midway starts over. The bar trail has no Play and compares two fills each frame.
engine::Color Clear(engine::Color c) {
    c.a = 0;
    return c;
}

}  // namespace

void Pop::Play() {
    engine::GameObject* go = MyGameObject();
    engine::Tween::Cancel(go);
    // A cancelled pop can leave the object partly scaled, and the next one would start from that
    // size without this reset.
    MyTransform()->SetLocalScale({1, 1, 1});
    engine::Tween::Scale(go, {scale, scale, scale}, time)
        .SetEase(engine::Ease::easeOutQuad)
        .SetLoopPingPong(1);
}

void Flash::Awake() {
    elapsed_ = time;
    Show(0);
    SetEnabled(false);
}

void Flash::Show(float k) {
    if (auto* group = group_.Get(gameObject())) {
        group->alpha = color.a * k;
    } else if (auto* g = graphic_.Get(gameObject())) {
        // Starts from the full colour on each call, so `k` scales the set alpha and not the last
        // frame's faded one: alpha 0.6 at `k` 0.75 gives 0.45.
        g->color = color;
        g->color.a *= k;
    } else if (k > 0) {
        engine::Debug::LogError("Graphic of " + MyGameObject()->name + " was not found!");
    }
}

void Flash::Play() {
    elapsed_ = 0;
    Show(1);
    SetEnabled(true);
}

void Flash::Update() {
    elapsed_ += engine::Time::deltaTime;
    // A `time` of 0 or less counts as finished, which also avoids dividing by zero.
    const float u = time > 0 ? std::min(elapsed_ / time, 1.0f) : 1.0f;
    Show(1 - u * u);  // fades slowly at first, then quickly
    if (u >= 1) SetEnabled(false);
}

void FloatingText::Awake() {
    if (auto* l = label_.Get(gameObject())) l->color = Clear(color);
    SetEnabled(false);
}

void FloatingText::Play() {
    engine::TextLabel* label = label_.Get(gameObject());
    if (!label) {
        engine::Debug::LogError("TextLabel of " + MyGameObject()->name + " was not found!");
        return;
    }
    const engine::Transform* from = at.get();
    // The start is fixed here, so the text does not follow `at` if that moves later.
    start_ = (from ? from->position() : MyTransform()->position()) + offset;
    elapsed_ = 0;
    MyTransform()->SetPosition(start_);
    label->color = color;
    SetEnabled(true);
}

void FloatingText::Update() {
    engine::TextLabel* label = label_.Get(gameObject());
    if (!label) return;
    elapsed_ += engine::Time::deltaTime;
    const float u = time > 0 ? std::min(elapsed_ / time, 1.0f) : 1.0f;
    // Halfway, `u` 0.5 gives 0.75: with a `rise` of 1.5 the text is already 1.125 up.
    const float up = 1 - (1 - u) * (1 - u);  // rises quickly, then settles
    MyTransform()->SetPosition(start_ + engine::Vector3{0, rise * up, 0});
    label->color = color;
    label->color.a *= 1 - u * u;
    if (u >= 1) SetEnabled(false);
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
    // Only catching up with the bar clears this, so a further loss while the trail shrinks does
    // not hold it again.
    held_ += engine::Time::deltaTime;
    if (held_ < hold) return;
    // The larger value wins, so a long frame cannot take the trail below the bar.
    self->SetFillAmount(std::max(target, shown - speed * engine::Time::deltaTime));
}

}  // namespace game

// Small answers to game events, bound from content to the events of the world's
// components: a quick scale pop, a colour flash that fades out, a floating text that rises
// from a point in the world and fades, and a bar's trail that shows what it just lost.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "tolvi/tools/CachedReferences.h"

namespace game {

// Scales its object from 1 to `scale` and back over 2 × `time`; a new pop starts over.
// Give it an object of its own: a screen element cancels the tweens of the object it is on.
class Pop : public com::Tolvi::Tools::CachedReferences {
  public:
    float scale = 1.3f;
    float time = 0.08f;

    void Play();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("scale", &T::scale).Field("time", &T::time).Method("Play", &T::Play);
    }
};

// Shows its object's graphic (an image or a text) in `color` at once and fades it to
// transparent over `time`; on an object with a canvas group, its alpha goes to `color`'s
// alpha and fades instead, so a group of images flashes as one. Transparent until the
// first flash. The fade runs in its own frames while it lasts (it is switched off
// otherwise), so a flash costs no allocation and an idle one no frame work.
class Flash : public com::Tolvi::Tools::CachedReferences {
  public:
    engine::Color color = engine::Color(1, 0, 0, 0.6f);
    float time = 0.35f;

    void Awake() override;
    void Update() override;
    void Play();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("color", &T::color).Field("time", &T::time).Method("Play", &T::Play);
    }

  private:
    void Show(float k);  // k of the flash's strength, 1 at its start
    engine::CachedComponent<engine::CanvasGroup> group_;
    engine::CachedComponent<engine::Graphic> graphic_;
    float elapsed_ = 0;
};

// A label in the world ("+10") that appears at `at` + `offset`, rises by `rise` and fades
// out over `time`. Its object may sit outside `at`, so it outlives a pick-up that is
// switched off. Like the flash, it works in its own frames only while it shows.
class FloatingText : public com::Tolvi::Tools::CachedReferences {
  public:
    engine::Ref<engine::Transform> at;
    engine::Vector3 offset{0, 2.5f, 0};
    float rise = 1.5f;
    float time = 0.6f;
    engine::Color color = engine::Color::white();

    void Awake() override;
    void Update() override;
    void Play();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("at", &T::at)
            .Field("offset", &T::offset)
            .Field("rise", &T::rise)
            .Field("time", &T::time)
            .Field("color", &T::color)
            .Method("Play", &T::Play);
    }

  private:
    engine::CachedComponent<engine::TextLabel> label_;
    engine::Vector3 start_;
    float elapsed_ = 0;
};

// A filled image behind a bar's fill that follows it down late: a loss shows as a strip
// that holds for `hold` seconds, then shrinks at `speed` (fill per second). A gain is
// followed at once.
class BarTrail : public com::Tolvi::Tools::CachedReferences {
  public:
    engine::Ref<engine::Image> source;
    float hold = 0.25f;
    float speed = 0.6f;

    // Starts level with the bar: nothing was lost yet.
    void Start() override;
    void Update() override;

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("source", &T::source).Field("hold", &T::hold).Field("speed", &T::speed);
    }

  private:
    engine::CachedComponent<engine::Image> image_;
    float held_ = 0;
};

}  // namespace game

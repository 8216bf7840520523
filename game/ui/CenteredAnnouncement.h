// A short text that pops up in the middle of the screen and fades away ("x3").
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Graphic.h"

namespace game {

class CenteredAnnouncement : public engine::Behaviour {
  public:
    // The last one created.
    static inline engine::Ref<CenteredAnnouncement> instance;
    // The text of this scene object, taken when it is created.
    engine::Ref<engine::Text> tmp;

    // The stored announcement, or the scene's one when none is stored; none (said in the
    // log) when the scene has none, so callers check.
    static CenteredAnnouncement* Instance();

    void Awake() override;
    // Pops the text up (scale 1 to 1.5 and back, 0.15 s each way), holds it 0.2 s, then
    // fades it out over `time` seconds. A new announcement cancels a running one.
    void Announce(const std::string& text, float time, engine::Color color);

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Field("tmp", &T::tmp).StaticGetter("Instance", [] { return instance; });
    }
};

}  // namespace game

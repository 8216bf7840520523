// Makes its camera render a depth texture, which the mobile shaders sample.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"

namespace game {

class FixMobileDepth : public engine::Behaviour {
  public:
    void Awake() override;

    template <class T>
    static void Reflect(engine::TypeBuilder<T>&) {}
};

}  // namespace game

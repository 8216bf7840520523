// SimpleColorChanger: sets colour, emission, metallic, smoothness and main texture overrides
// on a list of renderers through one property block, when created and when edited.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace com::Tolvi::Tools {

class SimpleColorChanger : public engine::Behaviour {
  public:
    std::vector<engine::Ref<engine::Renderer>> rend;
    std::vector<engine::Color> color;
    std::vector<engine::Color> emission;
    std::vector<float> metallic;
    std::vector<float> smoothness;
    std::vector<engine::Ref<engine::Texture2D>> texture;
    // Created on first use and shared by all renderers of this component.
    std::unique_ptr<engine::MaterialPropertyBlock> propertyBlock;

    SimpleColorChanger() = default;
    // A copy makes its own block on first use.
    SimpleColorChanger(const SimpleColorChanger& o)
        : Behaviour(o),
          rend(o.rend),
          color(o.color),
          emission(o.emission),
          metallic(o.metallic),
          smoothness(o.smoothness),
          texture(o.texture) {}

    // The block is not cleared between renderers: one past the end of a shorter list gets the
    // value last set for that property.
    void ChangeMaterialProperties();

    void Awake() override { ChangeMaterialProperties(); }
    void OnValidate() override { ChangeMaterialProperties(); }

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Field("rend", &T::rend)
            .Field("color", &T::color)
            .Field("emission", &T::emission)
            .Field("metallic", &T::metallic)
            .Field("smoothness", &T::smoothness)
            .Field("texture", &T::texture)
            .Method("ChangeMaterialProperties", &T::ChangeMaterialProperties);
    }
};

}  // namespace com::Tolvi::Tools

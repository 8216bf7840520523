// SimpleColorChanger: writing the listed values into the block and applying it.
#include "tolvi/tools/SimpleColorChanger.h"

namespace com::Tolvi::Tools {

// Uses the index of each renderer to pick its values from the other lists, writes them into the
// one block and applies it. The renderer list sets the number of passes, so surplus values are
// ignored. An empty renderer slot still writes its values, which later renderers can inherit.
void SimpleColorChanger::ChangeMaterialProperties() {
    if (!propertyBlock) propertyBlock = std::make_unique<engine::MaterialPropertyBlock>();
    for (std::size_t i = 0; i < rend.size(); ++i) {
        if (i < color.size()) propertyBlock->SetColor("_Color", color[i]);
        if (i < emission.size()) propertyBlock->SetColor("_Emission", emission[i]);
        if (i < metallic.size()) propertyBlock->SetFloat("_Metallic", metallic[i]);
        if (i < smoothness.size()) propertyBlock->SetFloat("_Smoothness", smoothness[i]);
        if (i < texture.size()) propertyBlock->SetTexture("_MainTex", texture[i].get());
        if (engine::Renderer* r = rend[i].get()) r->SetPropertyBlock(*propertyBlock);
    }
}

}  // namespace com::Tolvi::Tools

// Materials: a shader name with named colour, float and texture properties and keywords,
// and property blocks: per-renderer overrides of those properties that leave the shared
// material alone.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ScriptableObject.h"
#include "engine/math/Color.h"
#include "engine/render/Texture.h"

namespace engine {

template <class T>
class TypeBuilder;

struct ColorProperty {
    std::string name;
    Color value;
    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("name", &T::name).Field("value", &T::value);
    }
};

struct FloatProperty {
    std::string name;
    float value = 0;
    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("name", &T::name).Field("value", &T::value);
    }
};

struct TextureProperty {
    std::string name;
    Ref<Texture2D> value;
    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("name", &T::name).Field("value", &T::value);
    }
};

// The property set shared by materials and property blocks. Few properties per material,
// so a short list beats a hash map.
class MaterialProperties {
  public:
    void SetColor(std::string_view name, Color c);
    void SetFloat(std::string_view name, float f);
    void SetTexture(std::string_view name, Texture2D* t);
    const Color* FindColor(std::string_view name) const;
    const float* FindFloat(std::string_view name) const;
    const Ref<Texture2D>* FindTexture(std::string_view name) const;
    bool Has(std::string_view name) const {
        return FindColor(name) || FindFloat(name) || FindTexture(name);
    }
    bool empty() const { return colors.empty() && floats.empty() && textures.empty(); }
    void Clear() {
        colors.clear();
        floats.clear();
        textures.clear();
    }

    std::vector<ColorProperty> colors;
    std::vector<FloatProperty> floats;
    std::vector<TextureProperty> textures;
};

class Material final : public ScriptableObject {
  public:
    static constexpr const char* kMainColor = "_Color";
    static constexpr const char* kMainTexture = "_MainTex";

    Material() = default;
    explicit Material(std::string shaderName) : shader(std::move(shaderName)) {}
    Material(const Material&) = default;

    std::string shader = "Standard";
    MaterialProperties properties;
    std::vector<std::string> keywords;  // enabled keywords, each once

    // The main colour "_Color"; white when unset.
    Color color() const { return GetColor(kMainColor); }
    void SetColor(Color c) { SetColor(kMainColor, c); }
    Texture2D* mainTexture() const { return GetTexture(kMainTexture); }
    void SetMainTexture(Texture2D* t) { SetTexture(kMainTexture, t); }

    void SetColor(std::string_view name, Color c) { properties.SetColor(name, c); }
    // Unset properties read white, 0 and no texture.
    Color GetColor(std::string_view name) const;
    void SetFloat(std::string_view name, float f) { properties.SetFloat(name, f); }
    float GetFloat(std::string_view name) const;
    void SetTexture(std::string_view name, Texture2D* t) { properties.SetTexture(name, t); }
    Texture2D* GetTexture(std::string_view name) const;
    bool HasProperty(std::string_view name) const { return properties.Has(name); }

    void EnableKeyword(std::string_view k);
    void DisableKeyword(std::string_view k);
    bool IsKeywordEnabled(std::string_view k) const;

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("shader", &T::shader)
            .Property("colors", &T::colorList, &T::SetColorList)
            .Property("floats", &T::floatList, &T::SetFloatList)
            .Property("textures", &T::textureList, &T::SetTextureList)
            .Field("keywords", &T::keywords)
            .Method("EnableKeyword", &T::EnableKeywordText)
            .Method("DisableKeyword", &T::DisableKeywordText);
    }

  private:
    std::vector<ColorProperty> colorList() const { return properties.colors; }
    void SetColorList(std::vector<ColorProperty> v) { properties.colors = std::move(v); }
    std::vector<FloatProperty> floatList() const { return properties.floats; }
    void SetFloatList(std::vector<FloatProperty> v) { properties.floats = std::move(v); }
    std::vector<TextureProperty> textureList() const { return properties.textures; }
    void SetTextureList(std::vector<TextureProperty> v) { properties.textures = std::move(v); }
    void EnableKeywordText(std::string k) { EnableKeyword(k); }
    void DisableKeywordText(std::string k) { DisableKeyword(k); }
};

// Overrides applied to one renderer on top of its material; copied in and out of the
// renderer like a value.
class MaterialPropertyBlock {
  public:
    void SetColor(std::string_view name, Color c) { values_.SetColor(name, c); }
    void SetFloat(std::string_view name, float f) { values_.SetFloat(name, f); }
    void SetTexture(std::string_view name, Texture2D* t) { values_.SetTexture(name, t); }
    // Unset properties read white, 0 and no texture, as on a material.
    Color GetColor(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    Texture2D* GetTexture(std::string_view name) const;
    bool HasProperty(std::string_view name) const { return values_.Has(name); }
    bool isEmpty() const { return values_.empty(); }
    void Clear() { values_.Clear(); }
    const MaterialProperties& values() const { return values_; }

  private:
    MaterialProperties values_;
};

}  // namespace engine

// Material properties, keywords and property blocks.
#include "engine/render/Material.h"

#include <algorithm>

namespace engine {
namespace {

// Linear search that the setters and finders of all three lists share. A const list yields a
// pointer to const, a mutable one a pointer the setters write through. The first match wins.
template <class List>
auto* FindIn(List& list, std::string_view name) {
    for (auto& p : list)
        if (p.name == name) return &p;
    // The `list[0]` here only names the pointer type and is never evaluated, so an empty list is
    // fine.
    return static_cast<decltype(&list[0])>(nullptr);
}

}  // namespace

// Overwriting in place keeps one entry per name. A new name appends, which may move the list and
// leave pointers from an earlier FindColor dangling.
void MaterialProperties::SetColor(std::string_view name, Color c) {
    if (auto* p = FindIn(colors, name))
        p->value = c;
    else
        colors.push_back({std::string(name), c});
}
void MaterialProperties::SetFloat(std::string_view name, float f) {
    if (auto* p = FindIn(floats, name))
        p->value = f;
    else
        floats.push_back({std::string(name), f});
}
// Setting null keeps the entry with an empty reference, so Has still reports the name although
// GetTexture returns null.
void MaterialProperties::SetTexture(std::string_view name, Texture2D* t) {
    if (auto* p = FindIn(textures, name))
        p->value = t;
    else
        textures.push_back({std::string(name), Ref<Texture2D>(t)});
}
const Color* MaterialProperties::FindColor(std::string_view name) const {
    auto* p = FindIn(colors, name);
    return p ? &p->value : nullptr;
}
const float* MaterialProperties::FindFloat(std::string_view name) const {
    auto* p = FindIn(floats, name);
    return p ? &p->value : nullptr;
}
const Ref<Texture2D>* MaterialProperties::FindTexture(std::string_view name) const {
    auto* p = FindIn(textures, name);
    return p ? &p->value : nullptr;
}

Color Material::GetColor(std::string_view name) const {
    const Color* c = properties.FindColor(name);
    return c ? *c : Color::white();
}
float Material::GetFloat(std::string_view name) const {
    const float* f = properties.FindFloat(name);
    return f ? *f : 0.0f;
}
Texture2D* Material::GetTexture(std::string_view name) const {
    const Ref<Texture2D>* t = properties.FindTexture(name);
    return t ? t->get() : nullptr;
}

void Material::EnableKeyword(std::string_view k) {
    if (!IsKeywordEnabled(k)) keywords.emplace_back(k);
}
// Removes every match, so a keyword listed twice by directly filling the public list is fully
// disabled too.
void Material::DisableKeyword(std::string_view k) {
    std::erase_if(keywords, [&](const std::string& s) { return s == k; });
}
bool Material::IsKeywordEnabled(std::string_view k) const {
    return std::find(keywords.begin(), keywords.end(), k) != keywords.end();
}

// An unset colour and one set to white look the same here; use HasProperty or values() to tell
// them apart.
Color MaterialPropertyBlock::GetColor(std::string_view name) const {
    const Color* c = values_.FindColor(name);
    return c ? *c : Color::white();
}
float MaterialPropertyBlock::GetFloat(std::string_view name) const {
    const float* f = values_.FindFloat(name);
    return f ? *f : 0.0f;
}
Texture2D* MaterialPropertyBlock::GetTexture(std::string_view name) const {
    const Ref<Texture2D>* t = values_.FindTexture(name);
    return t ? t->get() : nullptr;
}

}  // namespace engine

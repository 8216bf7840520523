// Templates that derive from a base: the base's description with the template's own laid
// over it (components by type and rank, children by name, fields one by one).
#include "engine/content/TemplateBase.h"

#include <algorithm>
#include <filesystem>

#include "engine/reflect/TypeRegistry.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

bool SameType(const Json& a, const Json& b) {
    if (!a.is_string() || !b.is_string()) return false;
    const TypeInfo* ta = TypeRegistry::Find(a.get<std::string>());
    const TypeInfo* tb = TypeRegistry::Find(b.get<std::string>());
    return ta && tb ? ta == tb : a == b;
}

// The overlays take what they lay over the base from `over`, which the template's own
// document gives up: its values are moved, not copied.

// A component laid over the base's: its fields one by one, its other keys whole.
void OverlayComponent(Json& base, Json& over, const std::string& file, const std::string& path) {
    for (auto& [k, v] : over.items()) {
        if (k != "fields" || !base.contains("fields")) {
            base[k] = std::move(v);
            continue;
        }
        if (!v.is_object() || !base["fields"].is_object())
            throw ContentError(file, path + ".fields", "expected an object of field values");
        for (auto& [field, value] : v.items()) base["fields"][field] = std::move(value);
    }
}

void OverlayObject(Json& base, Json& over, const std::string& file, const std::string& path);

// The n-th component of a type laid over the base's n-th of that type; one the base does
// not have is added after the base's.
void OverlayComponents(Json& base, Json& over, const std::string& file, const std::string& path) {
    if (!over.is_array()) throw ContentError(file, path, "expected a list of components");
    if (!base.is_array()) throw ContentError(file, path, "the base's components are not a list");
    const std::size_t inBase = base.size();
    // Read before any component is moved away.
    std::vector<Json> types(over.size());
    for (std::size_t i = 0; i < over.size(); ++i)
        if (over[i].is_object()) types[i] = over[i].value("type", Json());
    for (std::size_t i = 0; i < over.size(); ++i) {
        Json& c = over[i];
        const std::string at = path + "[" + std::to_string(i) + "]";
        if (!c.is_object() || !c.contains("type"))
            throw ContentError(file, at, "a component needs a \"type\"");
        std::size_t nth = 0;
        for (std::size_t j = 0; j < i; ++j)
            if (SameType(types[j], types[i])) ++nth;
        std::size_t match = inBase;
        for (std::size_t j = 0; j < inBase && match == inBase; ++j)
            if (base[j].is_object() && SameType(base[j].value("type", Json()), types[i]) &&
                nth-- == 0)
                match = j;
        if (match == inBase)
            base.push_back(std::move(c));
        else
            OverlayComponent(base[match], c, file, at);
    }
}

// A child laid over the base's child of the same name; one of a new name is added after
// the base's children.
void OverlayChildren(Json& base, Json& over, const std::string& file, const std::string& path) {
    if (!over.is_array()) throw ContentError(file, path, "expected a list of objects");
    if (!base.is_array()) throw ContentError(file, path, "the base's children are not a list");
    const std::size_t inBase = base.size();
    std::vector<bool> taken(inBase, false);
    for (std::size_t i = 0; i < over.size(); ++i) {
        Json& c = over[i];
        const std::string at = path + "[" + std::to_string(i) + "]";
        if (!c.is_object()) throw ContentError(file, at, "expected an object description");
        std::size_t match = inBase;
        if (auto n = c.find("name"); n != c.end())
            for (std::size_t j = 0; j < inBase && match == inBase; ++j)
                if (!taken[j] && base[j].is_object() && base[j].value("name", Json()) == *n)
                    match = j;
        if (match == inBase) {
            base.push_back(std::move(c));
        } else {
            taken[match] = true;
            OverlayObject(base[match], c, file, at);
        }
    }
}

void OverlayObject(Json& base, Json& over, const std::string& file, const std::string& path) {
    if (!over.is_object()) throw ContentError(file, path, "expected an object description");
    for (auto& [k, v] : over.items()) {
        if (k == "components" && base.contains(k))
            OverlayComponents(base[k], v, file, path + "." + k);
        else if (k == "children" && base.contains(k))
            OverlayChildren(base[k], v, file, path + "." + k);
        else
            base[k] = std::move(v);
    }
}

// `chain`: the templates being derived, to refuse a cycle.
TemplateDescription Describe(ContentStore& store, Json doc, const std::string& file,
                             std::vector<std::string>& chain) {
    TemplateDescription out;
    if (!doc.is_object()) {
        out.object = std::move(doc);
        return out;
    }
    Json own = Json::array();
    if (auto it = doc.find("assets"); it != doc.end()) {
        own = std::move(*it);
        doc.erase(it);
    }
    auto it = doc.find("base");
    if (it == doc.end()) {
        out.object = std::move(doc);
        out.assets.emplace_back(file, std::move(own));
        return out;
    }
    if (!it->is_string()) throw ContentError(file, "$.base", "expected a template's name");
    const std::string name = it->get<std::string>();
    if (std::find(chain.begin(), chain.end(), name) != chain.end())
        throw ContentError(file, "$.base",
                           "the template \"" + name + "\" derives from itself through its bases");
    if (chain.size() >= kMaxObjectDepth)
        throw ContentError(file, "$.base",
                           "templates derive from templates deeper than the limit of " +
                               std::to_string(kMaxObjectDepth) + " levels");
    const std::string baseFile = store.BaseFile(name);
    if (baseFile.empty())
        throw ContentError(file, "$.base", "no template named \"" + name + "\" to derive from");
    doc.erase(it);
    chain.push_back(name);
    out = Describe(store, store.FileDescription(baseFile), baseFile, chain);
    chain.pop_back();
    if (!out.object.is_object())
        throw ContentError(baseFile, "$", "expected an object description");
    OverlayObject(out.object, doc, file, "$");
    out.assets.emplace_back(file, std::move(own));
    return out;
}

}  // namespace

TemplateDescription DescribeTemplate(ContentStore& store, Json doc, const std::string& file) {
    std::vector<std::string> chain = {fs::path(file).stem().string()};
    return Describe(store, std::move(doc), file, chain);
}

}  // namespace engine

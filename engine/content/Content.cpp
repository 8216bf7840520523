// The content loader: two passes over a file (build objects, then set fields), so
// references may point forward; a ResolveContext turns paths into live objects.
//
// In this file, in order: reading and parsing files (kept parsed when asked); the Loader (its
// two passes, the references it resolves, the event lists it binds); the store (the asset
// library, templates, assets, scene and file descriptions); scene building (templates that
// derive from a base are laid over it in TemplateBase.cpp); the loader's entry points; field
// overrides; the settings check, installing the content, and the registration of its types.
#include "engine/content/Content.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/content/Baked.h"
#include "engine/content/TemplateBase.h"
#include "engine/core/FileAccess.h"
#include "engine/core/JsonText.h"
#include "engine/core/Settings.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A failed is_directory query counts as "not a directory", so the read below reports the problem
// instead. Errors here carry the path "$", the whole document, because no place inside the file is
// known yet. The `why` text is filled by ReadWholeFile and ends the message of the final throw.
std::string ReadText(const std::string& file) {
    std::error_code ec;
    if (fs::is_directory(file, ec))
        throw ContentError(file, "$", "is a directory, not a JSON file");
    std::string text, why;
    switch (ReadWholeFile(file, text, why)) {
        case ReadOutcome::Read:
            return text;
        case ReadOutcome::Missing:
            throw ContentError(file, "$", "cannot open the file");
        case ReadOutcome::Unreadable:
            break;
    }
    throw ContentError(file, "$", "the file " + why);
}

Json Parse(const std::string& text, const std::string& file) {
    Json doc;
    JsonProblem problem;
    if (!ParseJsonText(text, doc, problem)) throw ContentError(file, problem.path, problem.message);
    return doc;
}

// Off by default and shared by every world of the process. KeepParsedContent switches it, and
// ParsedOnce and ParsedForChange read it at each call.
bool gKeepParsed = false;
// Each T gets a map of its own, living until the process ends. KeepParsedContent(false) clears the
// Json map alone, so a second kept type would need its own clear there.
template <class T>
std::unordered_map<std::string, std::shared_ptr<const T>>& KeptParsed() {
    static std::unordered_map<std::string, std::shared_ptr<const T>> kept;
    return kept;
}

// `make(file)` parses the file; its result is kept for later worlds when the process asks.
template <class T, class Make>
std::shared_ptr<const T> ParsedOnce(const std::string& file, Make&& make) {
    // While nothing is kept, each call parses anew and the caller owns the result. While documents
    // are kept, the path as spelt is the key, and a file changed on disk is not read again until
    // the map is cleared.
    if (!gKeepParsed) return std::make_shared<const T>(make(file));
    auto& kept = KeptParsed<T>();
    auto it = kept.find(file);
    // make(file) runs before emplace is entered, so a file that fails to parse leaves no entry
    // behind and the next call tries it again.
    if (it == kept.end()) it = kept.emplace(file, std::make_shared<const T>(make(file))).first;
    return it->second;
}

// The same for a caller that changes what it is given: a document not kept for later worlds
// is handed over as parsed, not copied.
template <class Make>
Json ParsedForChange(const std::string& file, Make&& make) {
    if (!gKeepParsed) return make(file);
    // The dereferenced document is copied into the result, so the caller's changes never reach the
    // kept one that later worlds will read.
    return *ParsedOnce<Json>(file, std::forward<Make>(make));
}

// A document of the content folder `root`: baked when it can be, else read and parsed.
Json ReadDocument(const std::string& root, const std::string& file) {
    // Both steps may give nothing: no baked file for this root, or no usable document for this
    // file. Either way the text is read below, and its errors are the ones reported.
    if (const BakedContent* baked = BakedContent::For(root))
        if (std::optional<Json> doc = baked->Document(file)) return std::move(*doc);
    return Parse(ReadText(file), file);
}

// Levels and objects of a built hierarchy (a template's), without recursion.
struct Shape {
    std::size_t depth = 0, objects = 0;
};
// The root counts as level 1. A root with two children, one of which has a child, gives depth 3
// and 4 objects. BuildObject uses both numbers before it makes a copy: depth for the nesting
// limit, objects for the creation limit.
Shape ShapeOf(GameObject& root) {
    Shape s;
    std::vector<std::pair<Transform*, std::size_t>> todo = {{&root.transform(), 1}};
    while (!todo.empty()) {
        auto [t, d] = todo.back();
        todo.pop_back();
        ++s.objects;
        s.depth = std::max(s.depth, d);
        for (int i = 0; i < t->childCount(); ++i) todo.push_back({t->GetChild(i), d + 1});
    }
    return s;
}

// The keys a description may have: a handful each, so a scan beats a tree of strings.
class KeySet {
  public:
    // The views are copied but not the characters they point at, so the keys must outlive the set;
    // string literals do.
    KeySet(std::initializer_list<std::string_view> keys) : keys_(keys) {}
    bool Has(std::string_view key) const {
        return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
    }

  private:
    std::vector<std::string_view> keys_;
};

const KeySet kObjectKeys = {"name",     "tag",   "layer",      "active",   "position",
                            "rotation", "scale", "components", "children", "template"};
// An instance takes no "components" or "children": beyond naming its template it can change only
// the identity, the active flag and the pose of the copy's root. Anything else belongs in the
// template's own file.
const KeySet kInstanceKeys = {"template", "name",     "tag",      "layer",
                              "active",   "position", "rotation", "scale"};
const KeySet kComponentKeys = {"type", "enabled", "fields"};
const KeySet kAssetKeys = {"name", "type", "fields"};
const KeySet kBindingKeys = {"target", "component", "method", "arg"};
const KeySet kSceneKeys = {"name", "assets", "objects"};

// Where a description sits in its file ("$.objects[2].components[0]"): a chain of steps that
// lives as long as the load, spelt out only for a message, so a load that succeeds builds
// no path text.
struct JsonPath {
    static constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);
    // Left implicit so that a plain "$" can be passed where a path is expected. The new step keeps
    // a pointer to `parent`, which must therefore outlive it; Loader::Step guarantees that for the
    // steps it makes.
    JsonPath(const char* step, const JsonPath* parent = nullptr, std::size_t index = kNoIndex)
        : parent(parent), step(step), index(index) {}

    // The parents are spelt first, then this step, then the index if it has one: ".children" with
    // index 1, below ".objects" with index 0, below "$", gives "$.objects[0].children[1]".
    std::string Text() const {
        std::string out = parent ? parent->Text() : std::string();
        out += step;
        if (index != kNoIndex) out += "[" + std::to_string(index) + "]";
        return out;
    }
    // Lets a path go straight to Fail or to the local fail lambdas, which take a std::string, so
    // the text is built at the moment of failure and not before.
    operator std::string() const { return Text(); }

    const JsonPath* parent;
    const char* step;  // "$", ".objects", ".fields", ...
    std::size_t index;
};
std::string operator+(const JsonPath& p, const char* more) {
    return p.Text() + more;
}

// A reference fixed at load time, handed to an operation when the event list runs.
class FixedResolve final : public ResolveContext {
  public:
    // Only a reference is stored, so the RefBase must outlive this context. In BindOne it is the
    // argRef captured by the bound call, which stays alive while that call runs.
    explicit FixedResolve(const RefBase& r) : ref_(r) {}
    // The JSON and the wanted type are ignored: the object was looked up and checked when the
    // binding was made, and the paths of the description are not searched a second time.
    Object* Resolve(const Json&, const std::type_info&) override { return ref_.object(); }
    void Bind(const Json&, EventList&) override {}

  private:
    const RefBase& ref_;
};

// Templates loading templates past the nesting limit; turned into an error at the place
// that asked for the template.
struct TemplateNesting : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How deep the parent of the template being loaded sits in the hierarchy its copy is
// first placed in (0 for a scene): nesting is counted across templates loading templates.
std::size_t gDepthBase = 0;

// Sets the base for the template loads it surrounds.
class DepthBase {
  public:
    // saved_ takes the old value before the body overwrites it, and the destructor puts it back,
    // also when the template load throws. Without that, one failed load would shift the depth
    // count of the loads after it.
    explicit DepthBase(std::size_t base) : saved_(gDepthBase) { gDepthBase = base; }
    ~DepthBase() { gDepthBase = saved_; }
    DepthBase(const DepthBase&) = delete;
    DepthBase& operator=(const DepthBase&) = delete;

  private:
    std::size_t saved_;
};

// One load of one file. BuildObject and BuildAsset create things and queue their "fields" in
// pending_; SetFields then applies the queue, when every object a path may name exists; Commit
// makes the result stay. A throw anywhere before Commit lets the destructor undo the load. The
// description must stay alive and unchanged until SetFields is done, because pending_ points into
// it.
class Loader final : public ResolveContext {
  public:
    Loader(World& w, ContentStore& store, std::string file, bool templateMode)
        : world_(w),
          store_(store),
          file_(std::move(file)),
          templateMode_(templateMode),
          base_(templateMode ? gDepthBase : 0) {}

    // This is the undo path for every error: ContentError leaves the entry point, the loader is
    // unwound, and whatever it had created goes with it.
    ~Loader() override {
        if (!committed_) Rollback();
    }

    // Must come after the last step that can fail, since nothing is undone from here on.
    void Commit() { committed_ = true; }

    [[noreturn]] void Fail(const std::string& path, const std::string& problem) const {
        throw ContentError(file_, path, problem);
    }

    void CheckKeys(const Json& desc, const KeySet& allowed, const JsonPath& path,
                   const char* what) const {
        for (auto& [k, v] : desc.items())
            if (!allowed.Has(k)) Fail(path + "." + k, std::string("unknown key of ") + what);
    }

    // A key that is absent gives `def`. A value the codec refuses becomes a ContentError at that
    // key, so a bad "layer" of the first object is reported at "$.objects[0].layer".
    template <class V>
    V Value(const Json& desc, const char* key, const JsonPath& path, V def) const {
        auto it = desc.find(key);
        if (it == desc.end()) return def;
        V v{};
        try {
            Codec<V>::From(*it, v, nullptr);
        } catch (const FieldError& e) {
            Fail(path + "." + key, e.what());
        }
        return v;
    }

    void ApplyPose(GameObject& go, const Json& desc, const JsonPath& path) {
        Transform& t = go.transform();
        // Only the keys present are set. For a copy of a template this matters: a description with
        // just a "position" keeps the rotation and scale the template gave it.
        if (desc.contains("position"))
            t.SetLocalPosition(Value<Vector3>(desc, "position", path, {}));
        if (desc.contains("rotation"))
            t.SetLocalRotation(Value<Quaternion>(desc, "rotation", path, {}));
        if (desc.contains("scale")) t.SetLocalScale(Value<Vector3>(desc, "scale", path, {}));
    }

    // `named`: the object was created with the description's name already.
    void ApplyIdentity(GameObject& go, const Json& desc, const JsonPath& path, bool named = false) {
        if (!named && desc.contains("name")) go.name = Value<std::string>(desc, "name", path, "");
        if (desc.contains("tag")) go.tag = Value<std::string>(desc, "tag", path, "Untagged");
        if (desc.contains("layer")) go.layer = Value<int>(desc, "layer", path, 0);
    }

    // `depth`: 1 for a root object, one more for each level of children.
    GameObject* BuildObject(const Json& desc, Transform* parent, const JsonPath& path,
                            std::size_t depth = 1) {
        if (!desc.is_object()) Fail(path, "expected an object description");
        // Counts the levels above this loader's root too. With base_ 3, the root of a template
        // (depth 1) sits at level 4. The check also bounds the recursion through "children".
        if (base_ + depth > kMaxObjectDepth)
            Fail(path, "objects are nested deeper than the limit of " +
                           std::to_string(kMaxObjectDepth) + " levels" + Around());
        GameObject* go;
        // The key "template" decides the kind of description: with it the object is a copy and
        // follows the instance rules; without it the object is built from its own components and
        // children.
        if (desc.contains("template")) {
            CheckKeys(desc, kInstanceKeys, path, "a template instance");
            std::string name = Value<std::string>(desc, "template", path, "");
            // ContentStore::Template tests for a cycle too, but would report it at "$" of the
            // template's file. Asking first puts the error at the place in this file that closes
            // the cycle.
            if (std::string cycle = store_.CycleThrough(name, false); !cycle.empty())
                Fail(path + ".template", cycle);
            GameObject* proto;
            try {
                // The base is the number of levels above the copy. For a scene object at depth 3
                // it is 0 + 3 - 1 = 2, so the template's own root is counted as level 3 while it
                // loads.
                DepthBase placed(base_ + depth - 1);
                proto = store_.Template(name);
            } catch (const TemplateNesting& e) {
                Fail(path + ".template", e.what());
            }
            if (!proto) Fail(path + ".template", "no template named \"" + name + "\"");
            // A template loaded earlier for a shallower place comes back without being built
            // again, so its own load did not check this depth. Here it is measured: at depth 3 in
            // a scene, a template 2 levels deep reaches 0 + 3 - 1 + 2 = 4 levels.
            const Shape shape = ShapeOf(*proto);
            if (base_ + depth - 1 + shape.depth > kMaxObjectDepth)
                Fail(path + ".template",
                     "a copy of \"" + name + "\" (" + std::to_string(shape.depth) +
                         " levels) here nests objects deeper than the limit of " +
                         std::to_string(kMaxObjectDepth) + " levels" + Around());
            // Counted before the copy is made, so a load over the limit stops without creating
            // these objects.
            Count(shape.objects, path);
            // Inside a template file the copy must itself be a template and no live object; only a
            // scene load instantiates.
            go = templateMode_ ? world_.CopyAsTemplate(*proto, parent)
                               : world_.Instantiate(*proto, parent);
            // Done at once after creation, so that an error in the lines below still finds the
            // object in Rollback.
            Track(go, parent);
            ApplyIdentity(*go, desc, path);
            // Only when given: a copy without "active" keeps the template's own flag, unlike a
            // plain object, which is active unless told otherwise.
            if (desc.contains("active")) go->SetActive(Value<bool>(desc, "active", path, true));
            ApplyPose(*go, desc, path);
            return go;
        }
        CheckKeys(desc, kObjectKeys, path, "an object");
        Count(1, path);
        std::string name = Value<std::string>(desc, "name", path, "GameObject");
        go = templateMode_ ? world_.CreateTemplate(std::move(name), parent)
                           : world_.CreateGameObject(std::move(name), parent);
        // Before the components and children are built, since each of them may fail and the root
        // must be known to Rollback by then.
        Track(go, parent);
        ApplyIdentity(*go, desc, path, true);
        go->SetActive(Value<bool>(desc, "active", path, true));
        ApplyPose(*go, desc, path);

        if (auto it = desc.find("components"); it != desc.end()) {
            if (!it->is_array()) Fail(path + ".components", "expected a list of components");
            // The list's order is the order in which components are added, and lookups that take
            // the first match (PickComponent, TargetOnObject, ApplyOverride) go through them in
            // the order the object holds them.
            for (std::size_t i = 0; i < it->size(); ++i)
                BuildComponent(*go, (*it)[i], Step(".components", path, i));
        }
        if (auto it = desc.find("children"); it != desc.end()) {
            if (!it->is_array()) Fail(path + ".children", "expected a list of objects");
            for (std::size_t i = 0; i < it->size(); ++i)
                BuildObject((*it)[i], &go->transform(), Step(".children", path, i), depth + 1);
        }
        return go;
    }

    // Explains a nesting error that looks wrong from the template's file alone: the file may be
    // shallow, and the levels come from the place its copy is going to. With a base of 0 there is
    // nothing to add.
    std::string Around() const {
        if (base_ == 0) return "";
        return " (this template is loaded for a copy placed under " + std::to_string(base_) +
               " levels of objects)";
    }

    // Refuses the load once it would create more objects than the limit.
    void Count(std::size_t objects, const JsonPath& path) {
        // The count belongs to this loader. A copy adds all its objects each time it is placed, so
        // a template of 40 objects used three times adds 120, while building the template itself
        // was counted by its own loader.
        created_ += objects;
        if (created_ > kMaxObjectsPerLoad)
            Fail(path, "the load would create more than the limit of " +
                           std::to_string(kMaxObjectsPerLoad) + " objects");
    }

    void BuildComponent(GameObject& go, const Json& desc, const JsonPath& path) {
        if (!desc.is_object()) Fail(path, "expected a component description");
        CheckKeys(desc, kComponentKeys, path, "a component");
        if (!desc.contains("type")) Fail(path, "a component needs a \"type\"");
        std::string typeName = Value<std::string>(desc, "type", path, "");
        const TypeInfo* info = TypeRegistry::Find(typeName);
        if (!info) Fail(path + ".type", "unknown type \"" + typeName + "\"");
        // The kind check is what makes the static_cast to Component below valid, so it has to stay
        // ahead of the creation.
        if (info->kind != TypeKind::Component)
            Fail(path + ".type", "\"" + typeName + "\" is not a component type");
        if (!info->create) Fail(path + ".type", "\"" + typeName + "\" cannot be created");
        std::unique_ptr<Object> made = info->create();
        auto* raw = static_cast<Component*>(made.release());
        Component* c = go.AddComponent(std::unique_ptr<Component>(raw), info->traits);
        // "enabled": true is accepted on any component, as it changes nothing for one without the
        // flag. Only false is refused there, because it could not be obeyed.
        if (desc.contains("enabled")) {
            bool on = Value<bool>(desc, "enabled", path, true);
            if (auto* b = dynamic_cast<Behaviour*>(c)) {
                b->SetEnabled(on);
            } else if (!on) {
                Fail(path + ".enabled", "\"" + typeName + "\" has no enabled flag");
            }
        }
        // The fields are queued, not set: a reference among them may name an object that has not
        // been built yet. The entry points at the JSON itself and at a path kept in paths_.
        if (auto it = desc.find("fields"); it != desc.end())
            pending_.push_back({RefBase(c), info, &*it, &Step(".fields", path), {}});
    }

    // `from`: the file the description is in, when not this loader's (a template's base).
    // `owner`: the document `desc` lies in, when it is shared (the asset's source keeps it,
    // not a copy).
    void BuildAsset(const Json& desc, const JsonPath& path, const std::string& from = {},
                    const std::shared_ptr<const Json>& owner = nullptr) {
        // A definition may come from a template's base file, so errors, the asset's source and the
        // queued fields use that file. This is also why the lambda below replaces Fail, which
        // names the loader's own file.
        const std::string& file = from.empty() ? file_ : from;
        auto fail = [&](const std::string& at, const std::string& problem) {
            throw ContentError(file, at, problem);
        };
        if (!desc.is_object()) fail(path, "expected an asset description");
        for (auto& [k, v] : desc.items())
            if (!kAssetKeys.Has(k)) fail(path + "." + k, "unknown key of an asset");
        if (!desc.contains("name")) fail(path, "an asset needs a \"name\"");
        if (!desc.contains("type")) fail(path, "an asset needs a \"type\"");
        // Does the work of Value<std::string>, with the error naming `file`. Both keys are known
        // to be present here, which the const operator[] requires.
        auto text = [&](const char* key) {
            std::string v;
            try {
                Codec<std::string>::From(desc[key], v, nullptr);
            } catch (const FieldError& e) {
                fail(path + "." + key, e.what());
            }
            return v;
        };
        const std::string name = text("name");
        const std::string typeName = text("type");
        const TypeInfo* info = TypeRegistry::Find(typeName);
        if (!info) fail(path + ".type", "unknown type \"" + typeName + "\"");
        if (info->kind != TypeKind::Asset)
            fail(path + ".type", "\"" + typeName + "\" is not an asset type");
        // Another file's definition is checked against the library's, built for it.
        ScriptableObject* existing =
            file == store_.LibraryFile() ? store_.BuiltAsset(name) : store_.Asset(name);
        // For the library's own file only BuiltAsset was asked. Asset would find the name in the
        // index and start LoadAssets for the same entry, which would come back here without end.
        if (existing) {
            if (TypeRegistry::Of(*existing) != info)
                fail(path + ".name", "an asset named \"" + name + "\" of another type exists");
            // The same definition again (a scene loaded again, a copy in a second file) is
            // the asset that is there; another one would be ignored without a word.
            const ContentStore::AssetSource* first = store_.SourceOf(name);
            // The address is compared first: a kept scene description that is loaded again is the
            // very same JSON, and the deep comparison is skipped. An existing asset without a
            // recorded description is accepted on its type alone.
            if (first && first->description && first->description.get() != &desc &&
                *first->description != desc)
                fail(path, "the asset \"" + name + "\" is defined in " + first->file +
                               " with other fields; an asset has one definition (shared ones "
                               "in assets.json): change that one, or give this one its own name");
            // Nothing is queued, so the fields of the existing asset are not set again and
            // references to it keep the same object.
            return;
        }
        if (!info->create) fail(path + ".type", "\"" + typeName + "\" cannot be created");
        std::unique_ptr<Object> made = info->create();
        auto* asset = static_cast<ScriptableObject*>(made.release());
        asset->name = name;
        // The asset enters the store before its fields are set. Assets that refer to each other
        // rely on this: the second finds the first through BuiltAsset and does not load it again.
        store_.AddAsset(std::unique_ptr<ScriptableObject>(asset), file, &desc, owner);
        // Remembered for Rollback. Only assets made by this loader are listed, so undoing a failed
        // load leaves the ones it merely found.
        newAssets_.push_back(name);
        if (auto it = desc.find("fields"); it != desc.end())
            pending_.push_back({RefBase(asset), info, &*it, &Step(".fields", path), file});
    }

    // `kept`: the lists decoded from this loader's description before, when the description
    // is kept unchanged between builds.
    void SetFields(DecodedLists* kept = nullptr) {
        // Only the description's own values: an override's value is no place in it.
        kept_ = kept;
        // Clears kept_ on return and on a throw alike, so the overrides applied afterwards decode
        // their values without the kept lists.
        struct Done {
            Loader& l;
            ~Done() { l.kept_ = nullptr; }
        } done{*this};
        // Resolving a reference may load templates or library assets on the way, but each such
        // load has its own Loader, so pending_ does not grow while this loop walks it.
        for (auto& p : pending_) {
            auto fail = [&](const std::string& at, const std::string& problem) {
                throw ContentError(p.file.empty() ? file_ : p.file, at, problem);
            };
            if (!p.fields->is_object()) fail(*p.path, "expected an object of field values");
            Object* target = p.target.object();
            if (!target) continue;
            // Setters take a void* of the registered type, so the Object pointer must go through
            // that type's fromObject and not be passed as it is.
            void* self = p.type->fromObject(target);
            for (auto& [key, value] : p.fields->items()) {
                const std::string& name = key;  // a lambda cannot capture a binding here
                // A lambda, so the text of the path is built only when a field fails.
                auto path = [&] { return *p.path + "." + name; };
                const FieldInfo* f = p.type->Field(key);
                if (!f) fail(path(), "unknown field \"" + key + "\" of " + p.type->name);
                if (!f->set) fail(path(), "field \"" + key + "\" cannot be set");
                try {
                    // Passing this loader gives the setter Resolve and Bind, which turn references
                    // and event lists into live objects. Errors of the codec and of the JSON
                    // library both become a ContentError at the field's path.
                    f->set(self, value, this);
                } catch (const FieldError& e) {
                    fail(path(), e.what());
                } catch (const Json::exception& e) {
                    fail(path(), e.what());
                }
            }
        }
    }

    // After SetFields: the object, its component and the field must all be there, and the
    // value is set as an authored one would be.
    void ApplyOverride(const FieldOverride& o) {
        auto fail = [&](const std::string& problem) {
            throw FieldOverrideError(file_, o, problem);
        };
        GameObject* go = FindPath(o.object);
        if (!go) fail("no object at \"" + o.object + "\" in the scene");
        const TypeInfo* info = TypeRegistry::Find(o.type);
        if (!info || info->kind != TypeKind::Component)
            fail("no component type named \"" + o.type + "\"");
        // Find may also accept a name other than the full one. An override must spell the full
        // name, and the message tells which one to use.
        if (info->fullName != o.type)
            fail("\"" + o.type + "\" is not a full type name; use \"" + info->fullName + "\"");
        void* self = nullptr;
        // The first component that converts to the type takes the value; if the object has several
        // of the type, the later ones are left alone.
        for (auto& c : go->components())
            if ((self = info->fromObject(c.get()))) break;
        if (!self) fail("\"" + o.object + "\" has no " + info->fullName);
        const FieldInfo* f = info->Field(o.field);
        if (!f || !f->set) {
            // Only fields with a setter are listed. With settable fields speed and height the
            // message ends in "(its fields: speed, height)".
            std::string names;
            for (const FieldInfo& each : info->fields)
                if (each.set) names += (names.empty() ? "" : ", ") + each.name;
            fail(info->fullName + " has no field \"" + o.field + "\" that content sets" +
                 (names.empty() ? "" : " (its fields: " + names + ")"));
        }
        try {
            // Goes through the same setter and context as an authored field, so an override may
            // hold a reference as well as a plain value.
            f->set(self, o.Value(), this);
        } catch (const FieldError& e) {
            fail("the value " + o.value + " does not fit " + info->fullName + "." + o.field + " (" +
                 f->typeName + "): " + e.what());
        } catch (const Json::exception& e) {
            fail("the value " + o.value + " does not fit " + info->fullName + "." + o.field + " (" +
                 f->typeName + "): " + e.what());
        }
    }

    // ---- ResolveContext

    GameObject* FindPath(const std::string& raw) const {
        // In template mode paths start at the template's root: "." and "" are the root itself, and
        // "./Arm/Hand" and "Arm/Hand" name the same object. Before SetRoot, and in a load of
        // assets alone, there is no root and the result is null, which the callers report as a
        // missing object.
        std::string p = raw;
        if (templateMode_) {
            if (p == "." || p.empty()) return root_;
            if (p.rfind("./", 0) == 0) p = p.substr(2);
            Transform* t = root_ ? root_->transform().Find(p) : nullptr;
            return t ? &t->gameObject() : nullptr;
        }
        // In a scene the first part names a root object and the rest is searched below it:
        // "Level/Door/Handle" splits into "Level" and "Door/Handle". A path without a slash is the
        // root itself.
        auto slash = p.find('/');
        std::string first = p.substr(0, slash);
        std::string rest = slash == std::string::npos ? "" : p.substr(slash + 1);
        auto descend = [&](GameObject* r) -> GameObject* {
            if (rest.empty()) return r;
            Transform* t = r->transform().Find(rest);
            return t ? &t->gameObject() : nullptr;
        };
        // Roots of this load come before the other roots of the world, so an object of the same
        // name already in the world does not take the reference. If a root has the right name but
        // lacks the rest of the path, the search goes on to the next.
        for (auto& r : roots_)
            if (GameObject* g = r.get(); g && g->name == first)
                if (GameObject* found = descend(g)) return found;
        for (GameObject* g : world_.RootObjects())
            if (g->name == first)
                if (GameObject* found = descend(g)) return found;
        return nullptr;
    }

    Object* PickComponent(GameObject* go, const std::type_info& wanted, const Json& ref) {
        // ref may be a plain string, on which find cannot be used to look up a key; the iterator
        // is then just a placeholder and the second condition skips the block. A "component" given
        // by name takes precedence over the type of the field.
        if (auto it = ref.is_object() ? ref.find("component") : ref.end();
            ref.is_object() && it != ref.end()) {
            if (!it->is_string()) throw FieldError("\"component\" must be a type name");
            const TypeInfo* info = TypeRegistry::Find(it->get<std::string>());
            if (!info || !info->fromObject)
                throw FieldError("unknown component type \"" + it->get<std::string>() + "\"");
            for (auto& c : go->components())
                if (info->fromObject(c.get())) return c.get();
            throw FieldError("\"" + go->name + "\" has no " + info->name);
        }
        // A field of type GameObject or Object takes the object itself. The other types below name
        // something on it: its transform, or the first component that converts to the wanted type.
        if (wanted == typeid(GameObject) || wanted == typeid(Object)) return go;
        if (wanted == typeid(Transform)) return &go->transform();
        const TypeInfo* info = TypeRegistry::Of(wanted);
        if (!info || !info->fromObject)
            throw FieldError(
                "the field's type is not registered: name the component with "
                "\"component\"");
        for (auto& c : go->components())
            if (info->fromObject(c.get())) return c.get();
        throw FieldError("\"" + go->name + "\" has no " + info->name);
    }

    // Null except while SetFields runs for a description that is kept between builds.
    DecodedLists* Decoded() override { return kept_; }
    // Grows with each Resolve and each Bind, failed ones included. Equal counts before and after
    // decoding a value mean that the value asked this context for no live object.
    std::uint64_t ResolveCount() const override { return resolved_; }

    Object* Resolve(const Json& ref, const std::type_info& wanted) override {
        ++resolved_;
        GameObject* go = nullptr;
        if (ref.is_string()) {
            go = FindPath(ref.get<std::string>());
            if (!go) throw FieldError("no object at \"" + ref.get<std::string>() + "\"");
        } else if (ref.is_object()) {
            // Keys are checked before any of them is used, so a misspelt "componnent" is an error
            // and not a reference to the wrong thing.
            for (auto& [k, v] : ref.items())
                if (k != "path" && k != "template" && k != "asset" && k != "component")
                    throw FieldError("unknown key \"" + k + "\" of a reference");
            // The forms are tried in the order asset, template, path, and the first one present
            // decides. An asset is returned directly, since it has no components to pick from.
            if (auto it = ref.find("asset"); it != ref.end()) {
                if (!it->is_string()) throw FieldError("\"asset\" must be a name");
                ScriptableObject* a = store_.Asset(it->get<std::string>());
                if (!a) throw FieldError("no asset named \"" + it->get<std::string>() + "\"");
                return a;
            }
            if (auto it = ref.find("template"); it != ref.end()) {
                if (!it->is_string()) throw FieldError("\"template\" must be a name");
                // Asked before the template is loaded, with true for "by a field", so the message
                // says that the templates refer to each other and does not speak of a copy.
                if (std::string cycle = store_.CycleThrough(it->get<std::string>(), true);
                    !cycle.empty())
                    throw FieldError(cycle);
                try {
                    // A template named in a field is not placed below the referring object. Its
                    // levels therefore start from this load's own base, not from the depth of that
                    // object.
                    DepthBase referred(base_);
                    go = store_.Template(it->get<std::string>(), true);
                } catch (const TemplateNesting& e) {
                    throw FieldError(e.what());
                }
                if (!go) throw FieldError("no template named \"" + it->get<std::string>() + "\"");
            } else if (auto pit = ref.find("path"); pit != ref.end()) {
                if (!pit->is_string()) throw FieldError("\"path\" must be a text");
                go = FindPath(pit->get<std::string>());
                if (!go) throw FieldError("no object at \"" + pit->get<std::string>() + "\"");
            } else {
                throw FieldError("a reference needs \"path\", \"template\" or \"asset\"");
            }
        } else {
            Mismatch("a reference", ref);
        }
        return PickComponent(go, wanted, ref);
    }

    static void Mismatch(const char* what, const Json& j) { detail::Mismatch(what, j); }

    void Bind(const Json& bindings, EventList& list) override {
        // Counted even for an empty list, because an event list as such belongs to live objects.
        ++resolved_;
        if (!bindings.is_array()) Mismatch("a list of bindings", bindings);
        for (std::size_t i = 0; i < bindings.size(); ++i) {
            try {
                BindOne(bindings[i], list);
            } catch (const FieldError& e) {
                // Adds the position in the list, and SetFields adds the field's path in front: the
                // second binding of a field fails with "[1]: " before its problem.
                throw FieldError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
    }

    // What a binding calls: the object, its registered type and the operation.
    struct BoundTarget {
        Object* obj = nullptr;
        // The type whose fromObject yields the pointer that `method` is invoked on, so the two
        // must always come from the same TypeInfo.
        const TypeInfo* info = nullptr;
        const MethodInfo* method = nullptr;
    };

    // The binding's own keys: a method name and a target, nothing unknown.
    static void CheckBinding(const Json& b) {
        if (!b.is_object()) Mismatch("a binding object", b);
        for (auto& [k, v] : b.items())
            if (!kBindingKeys.Has(k)) throw FieldError("unknown key \"" + k + "\" of a binding");
        // Presence is tested before the value is read: the const operator[] of nlohmann::json must
        // not be used with a key that is absent. BindOne and ResolveTarget rely on these checks
        // when they read "method" and "target".
        if (!b.contains("method") || !b["method"].is_string())
            throw FieldError("a binding needs a \"method\" name");
        if (!b.contains("target")) throw FieldError("a binding needs a \"target\"");
    }

    // "component" names the type: that component of the target object.
    BoundTarget TargetComponent(const Json& b, const std::string& method, bool hasArg) {
        if (!b["component"].is_string()) throw FieldError("\"component\" must be a type name");
        const std::string tn = b["component"].get<std::string>();
        BoundTarget t;
        t.info = TypeRegistry::Find(tn);
        if (!t.info || !t.info->fromObject)
            throw FieldError("unknown component type \"" + tn + "\"");
        const Json& target = b["target"];
        // A target given as a plain path is wrapped as {"path": ...} so that the component's name
        // can be added to it. It is a copy, so the description stays unchanged. Resolve then finds
        // the object and picks the component in one go.
        Json ref = target.is_string() ? Json{{"path", target}} : target;
        ref["component"] = tn;
        t.obj = Resolve(ref, typeid(Object));
        // May be null when the type has no such operation; ResolveTarget turns that into an error
        // for this form and for assets.
        t.method = t.info->Method(method, hasArg);
        return t;
    }

    BoundTarget TargetAsset(const Json& target, const std::string& method, bool hasArg) {
        BoundTarget t;
        t.obj = Resolve(target, typeid(Object));
        // The type is taken from the asset itself, since the binding names only the asset and not
        // its type.
        t.info = TypeRegistry::Of(*t.obj);
        if (!t.info) throw FieldError("the asset's type is not registered");
        t.method = t.info->Method(method, hasArg);
        return t;
    }

    // No type named: the object itself (SetActive), or the first of its components that
    // has the operation.
    BoundTarget TargetOnObject(const Json& target, const std::string& method, bool hasArg) {
        auto* go = static_cast<GameObject*>(Resolve(target, typeid(GameObject)));
        BoundTarget t;
        t.info = TypeRegistry::Of<GameObject>();
        // The object's own operations come first, so a component with a SetActive of its own is
        // reached only by naming it with "component". hasArg is part of the lookup: the same name
        // with and without an argument is two different questions.
        if (t.info && (t.method = t.info->Method(method, hasArg))) {
            t.obj = go;
            return t;
        }
        for (auto& c : go->components()) {
            const TypeInfo* ci = TypeRegistry::Of(*c);
            if (ci && (t.method = ci->Method(method, hasArg))) {
                t.obj = c.get();
                t.info = ci;
                return t;
            }
        }
        throw FieldError("no component of \"" + go->name + "\" has an operation \"" + method +
                         "\"" + (hasArg ? " taking an argument" : ""));
    }

    BoundTarget ResolveTarget(const Json& b, const std::string& method, bool hasArg) {
        const Json& target = b["target"];
        BoundTarget t = b.contains("component") ? TargetComponent(b, method, hasArg)
                        : target.is_object() && target.contains("asset")
                            ? TargetAsset(target, method, hasArg)
                            : TargetOnObject(target, method, hasArg);
        if (!t.method)
            throw FieldError(t.info->name + " has no operation \"" + method + "\"" +
                             (hasArg ? " taking an argument" : " without an argument"));
        return t;
    }

    // The argument fits the operation's; an object argument is resolved now.
    Ref<Object> CheckArgument(const MethodInfo& m, const Json& arg) {
        Ref<Object> argRef;
        switch (m.arg) {
            case ArgKind::None:
                break;
            case ArgKind::Bool:
                if (!arg.is_boolean()) Mismatch("a boolean argument", arg);
                break;
            case ArgKind::Int:
                // A text is let through as well, because an enumeration's name arrives as one; the
                // operation's own check below decides whether the name or number is valid.
                if (!arg.is_number_integer() && !arg.is_string())
                    Mismatch("a whole-number argument", arg);
                break;
            case ArgKind::Float:
                if (!arg.is_number()) Mismatch("a number argument", arg);
                break;
            case ArgKind::String:
                if (!arg.is_string()) Mismatch("a text argument", arg);
                break;
            case ArgKind::Object:
                argRef = Resolve(arg, typeid(Object));
                break;
        }
        // The value itself (an enumeration's name or number, a number's range) is checked
        // now, so a binding that could only fail when it runs is refused here.
        if (m.check) m.check(arg);
        return argRef;
    }

    void BindOne(const Json& b, EventList& list) {
        CheckBinding(b);
        const std::string method = b["method"].get<std::string>();
        const bool hasArg = b.contains("arg");
        const BoundTarget t = ResolveTarget(b, method, hasArg);
        // Copied out of the description, because the bound call keeps it and may run long after
        // the document is gone.
        Json arg = hasArg ? b["arg"] : Json();
        Ref<Object> argRef = CheckArgument(*t.method, arg);
        // The two functions are copied out so that the call captures no part of `t`, which ends
        // with this method.
        auto invoke = t.method->invoke;
        auto fromObject = t.info->fromObject;
        // A label for the binding: an object "Door", a type "Switch" and the method "Open" give
        // "Door/Switch.Open".
        std::string desc = std::string(t.obj->Name()) + "/" + t.info->name + "." + method;
        list.AddBound(
            t.obj,
            [invoke, fromObject, arg, argRef](Object* target) {
                void* self = fromObject(target);
                // If the object handed in does not convert to the registered type, the call does
                // nothing.
                if (!self) return;
                FixedResolve ctx(argRef);
                invoke(self, arg, &ctx);
            },
            desc);
    }

    // ---- bookkeeping

    void Track(GameObject* go, Transform* parent) {
        // Only roots are remembered: children are destroyed together with the root above them, so
        // listing them would destroy them twice.
        if (!parent) roots_.push_back(Ref<GameObject>(go));
    }

    // Objects go first, while the assets they may point to still exist. A root that is already
    // gone gives null and is skipped. Templates and library assets that other loaders committed on
    // the way are not listed here and stay in the store.
    void Rollback() {
        for (auto& r : roots_)
            if (GameObject* g = r.get()) world_.DestroyImmediate(g);
        for (auto& n : newAssets_) store_.RemoveAsset(n);
    }

    // Needed before SetFields in a template load, as FindPath starts from this object there.
    void SetRoot(GameObject* r) { root_ = r; }

    // A step below `parent` (itself from Step, or the root), kept until the load ends.
    const JsonPath& Step(const char* step, const JsonPath& parent,
                         std::size_t index = JsonPath::kNoIndex) {
        // A deque does not move its elements when it grows at the end, so the reference returned
        // here, and the parent pointers of later steps, stay valid. A vector would break both.
        return paths_.emplace_back(step, &parent, index);
    }
    const JsonPath& Root() const { return rootPath_; }
    const std::vector<Ref<GameObject>>& roots() const { return roots_; }

    struct Pending {
        // Held as a RefBase and not as a bare pointer, so SetFields can see that an object has
        // gone in the meantime and pass over it.
        RefBase target;
        const TypeInfo* type;
        const Json* fields;
        const JsonPath* path;
        std::string file;  // empty: this loader's
    };

    World& world_;
    ContentStore& store_;
    std::string file_;
    bool templateMode_;
    bool committed_ = false;
    GameObject* root_ = nullptr;
    std::vector<Ref<GameObject>> roots_;
    std::vector<std::string> newAssets_;
    std::vector<Pending> pending_;
    const JsonPath rootPath_{"$"};
    std::deque<JsonPath> paths_;  // stable: pending fields point into it
    // Levels of objects above this load's root, taken from gDepthBase when the loader is made; 0
    // for a scene.
    std::size_t base_;
    std::size_t created_ = 0;
    DecodedLists* kept_ = nullptr;  // while SetFields sets a kept description's fields
    std::uint64_t resolved_ = 0;
};

}  // namespace

// ---------------------------------------------------------------- store

void ContentStore::SetRoot(const std::string& root) {
    // The index holds positions in the old root's library, so it is dropped and built again at the
    // next use. Templates and assets already built are left as they are.
    root_ = root;
    library_.reset();
}

// Maps an asset's name to its position in the "assets" list, without building anything. A root
// without a library gives an empty index. It is stored only at the end, so a library with an error
// is reported again at the next call.
const std::unordered_map<std::string, std::size_t>& ContentStore::LibraryIndex() {
    if (library_) return *library_;
    std::unordered_map<std::string, std::size_t> index;
    const std::string file = LibraryFile();
    std::error_code ec;
    if (!file.empty() && fs::exists(file, ec)) {
        const Json& doc = FileDescription(file);
        if (!doc.is_object())
            throw ContentError(file, "$", "an asset library holds one JSON object");
        for (auto& [k, v] : doc.items())
            if (k != "assets")
                throw ContentError(file, "$." + k, "unknown key of an asset library");
        // Named so that `assets` can refer to either list without copying the library's.
        const Json empty = Json::array();
        const Json& assets = doc.contains("assets") ? doc["assets"] : empty;
        if (!assets.is_array()) throw ContentError(file, "$.assets", "expected a list of assets");
        for (std::size_t i = 0; i < assets.size(); ++i) {
            const std::string path = "$.assets[" + std::to_string(i) + "]";
            const Json& a = assets[i];
            if (!a.is_object() || !a.contains("name") || !a["name"].is_string())
                throw ContentError(file, path, "an asset needs a \"name\"");
            const std::string name = a["name"].get<std::string>();
            // emplace keeps the first position. Two equal entries named "Red" at 0 and 3 are
            // accepted and the index says 0; if any value in them differs, the load fails.
            auto [at, added] = index.emplace(name, i);
            if (!added && assets[at->second] != a)
                throw ContentError(file, path,
                                   "the asset \"" + name + "\" is defined in " + file +
                                       " with other fields; an asset has one definition");
        }
    }
    library_ = std::move(index);
    return *library_;
}

void ContentStore::LoadLibrary() {
    std::vector<std::size_t> missing;
    // Assets that were built earlier, on demand by a template, are left out and not built twice.
    // The index is unordered, which is why the positions are sorted below.
    for (const auto& [name, i] : LibraryIndex())
        if (!BuiltAsset(name)) missing.push_back(i);
    std::sort(missing.begin(), missing.end());  // in the file's order
    if (!missing.empty()) ContentLoader::LoadAssets(world_, LibraryFile(), missing);
}

// templates/ is looked at before templates/bases/, so for a name found in both the first folder
// wins. An empty result means that there is no such file.
std::string ContentStore::BaseFile(const std::string& name) const {
    if (root_.empty() || name.empty()) return "";
    std::error_code ec;
    for (const char* folder : {"/templates/", "/templates/bases/"}) {
        std::string file = root_ + folder + name + ".json";
        if (fs::is_regular_file(file, ec)) return file;
    }
    return "";
}

GameObject* ContentStore::Template(const std::string& name, bool byReference) {
    auto it = templates_.find(name);
    // A reference whose object has been destroyed tests false, and the template is then loaded
    // again.
    if (it != templates_.end() && it->second) return it->second.get();
    std::string file = root_ + "/templates/" + name + ".json";
    if (root_.empty()) return nullptr;
    // A package may hold the template only in baked form. Without a JSON file and without a baked
    // document standing for it the template does not exist, which is null here and not an error.
    if (!fs::exists(file)) {
        const BakedContent* baked = BakedContent::For(root_);
        if (!baked || !baked->Stands(file)) return nullptr;
    }
    // For callers that did not ask CycleThrough themselves. A name still in loading_ has no
    // finished object to give, and loading it again would never end.
    if (std::string cycle = CycleThrough(name, byReference); !cycle.empty())
        throw ContentError(file, "$", cycle);
    // loading_ is the chain of templates waiting for one another, by copy or by field. References
    // add no object depth, so this bound is what stops a long chain of them.
    if (loading_.size() >= kMaxObjectDepth)
        throw TemplateNesting("templates load templates nested deeper than the limit of " +
                              std::to_string(kMaxObjectDepth) + " levels");
    loading_.push_back({name, byReference});
    GameObject* t;
    try {
        t = ContentLoader::LoadTemplate(world_, file);
    } catch (...) {
        // Without this the name would stay in the chain after a failure, and the next request for
        // the template would be reported as a cycle.
        loading_.pop_back();
        throw;
    }
    loading_.pop_back();
    // Looked up by name again, since templates loaded on the way may have changed the map and `it`
    // may no longer be valid.
    templates_[name] = Ref<GameObject>(t);
    return t;
}

std::string ContentStore::CycleThrough(const std::string& name, bool byReference) const {
    std::size_t first = 0;
    while (first < loading_.size() && loading_[first].name != name) ++first;
    // Not in the chain means no cycle. Otherwise the cycle runs from `first` to the end of
    // loading_ and back to `name`; templates before `first` only led to it and are not named.
    if (first == loading_.size()) return "";
    auto quoted = [](const std::string& n) { return "\"" + n + "\""; };
    const std::size_t n = loading_.size() - first;
    if (n == 1)
        return byReference ? "the template " + quoted(name) + " refers to itself in a field"
                           : "the template " + quoted(name) + " contains itself";
    // Each step of the cycle: how the template before asked for the next one.
    std::string names, steps;
    // Each entry records how the one before it asked for it, so a step takes byReference from the
    // next entry, and the last step from the pending request. With A copying B, and B now naming A
    // in a field, the steps read: "A" contains a copy of "B"; "B" refers to "A" in a field.
    for (std::size_t i = first; i < loading_.size(); ++i) {
        const std::string& from = loading_[i].name;
        const bool last = i + 1 == loading_.size();
        const std::string& to = last ? name : loading_[i + 1].name;
        const bool ref = last ? byReference : loading_[i + 1].byReference;
        names += (i == first ? "" : last ? " and " : ", ") + quoted(from);
        steps += (i == first ? "" : "; ") + quoted(from) +
                 (ref ? " refers to " + quoted(to) + " in a field"
                      : " contains a copy of " + quoted(to));
    }
    return "the templates " + names + " need each other in a cycle (" + steps +
           "), so none of them can be loaded first";
}

void ContentStore::LoadAllTemplates() {
    for (const auto& n : TemplateNames()) Template(n);
    LoadLibrary();  // checked whole at the start, what no template uses too
}

std::vector<std::string> ContentStore::TemplateNames() const {
    std::vector<std::string> out;
    // With an error code a missing folder gives no entries and no exception. Subfolders are not
    // entered, so the files in templates/bases are not listed as templates.
    std::error_code ec;
    for (auto& e : fs::directory_iterator(root_ + "/templates", ec))
        if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
    // A package may hold its templates baked only.
    if (const BakedContent* baked = root_.empty() ? nullptr : BakedContent::For(root_))
        for (auto& n : baked->Names("templates")) out.push_back(std::move(n));
    // Gives the same order on every system, whatever order the folder is listed in. It also puts a
    // name found both on disk and in the baked file next to its double, which unique needs to
    // remove it.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Never loads anything, so it can be used in the middle of building an asset, where Asset would
// start another load.
ScriptableObject* ContentStore::BuiltAsset(const std::string& name) const {
    auto it = assets_.find(name);
    return it == assets_.end() ? nullptr : it->second.get();
}

ScriptableObject* ContentStore::Asset(const std::string& name) {
    if (ScriptableObject* a = BuiltAsset(name)) return a;
    const auto& index = LibraryIndex();
    auto it = index.find(name);
    if (it == index.end()) return nullptr;
    // Builds just this entry, plus whatever its fields refer to. If A names B and B names A, the
    // load of B finds A already in the store, perhaps with its fields not all set yet, and the
    // chain ends.
    ContentLoader::LoadAssets(world_, LibraryFile(), {it->second});
    return BuiltAsset(name);
}

ScriptableObject* ContentStore::AddAsset(std::unique_ptr<ScriptableObject> a,
                                         const std::string& file, const Json* description,
                                         std::shared_ptr<const Json> owner) {
    auto* raw = a.get();
    // With an owner, the stored pointer aims at the description but shares ownership of the whole
    // document, so nothing is copied and the document lives as long as the source. Without one the
    // description is copied, as the caller's may be gone soon. Without a description, an older
    // source of that name is erased so that it cannot be compared by mistake.
    if (description && owner)
        sources_[a->name] = {file, std::shared_ptr<const Json>(std::move(owner), description)};
    else if (description)
        sources_[a->name] = {file, std::make_shared<const Json>(*description)};
    else
        sources_.erase(a->name);
    assets_[a->name] = std::move(a);
    return raw;
}

void ContentStore::LeaveDocumentsToExit() {
    // Reachable from here to the end, so a leak checker does not count them.
    static auto* left = new std::vector<std::shared_ptr<const Json>>();
    // Moving leaves null pointers in the maps, so they must be cleared below: KeptDocument would
    // otherwise take such an entry for a kept document.
    for (auto* kept : {&scenes_, &files_})
        for (auto& [file, doc] : *kept) left->push_back(std::move(doc));
    for (auto& [name, source] : sources_) left->push_back(std::move(source.description));
    decoded_.clear();
    scenes_.clear();
    files_.clear();
    sources_.clear();
}

const ContentStore::AssetSource* ContentStore::SourceOf(const std::string& name) const {
    auto it = sources_.find(name);
    return it == sources_.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- loader

const Json& ContentStore::SceneDescription(const std::string& file) {
    return *SharedSceneDescription(file);
}

namespace {

// A file's description from `kept`, read and parsed the first time it is asked for.
std::shared_ptr<const Json> KeptDocument(
    std::unordered_map<std::string, std::shared_ptr<const Json>>& kept, const std::string& root,
    const std::string& file) {
    // Two levels of keeping: `kept` belongs to one store, and ParsedOnce may share the same
    // document between the stores of the process. A read that throws inserts nothing, so the next
    // request tries again.
    auto it = kept.find(file);
    if (it == kept.end())
        it =
            kept.emplace(file,
                         ParsedOnce<Json>(
                             file, [&root](const std::string& f) { return ReadDocument(root, f); }))
                .first;
    return it->second;
}

}  // namespace

std::shared_ptr<const Json> ContentStore::SharedSceneDescription(const std::string& file) {
    return KeptDocument(scenes_, root_, file);
}

DecodedLists& ContentStore::DecodedListsOf(const std::string& file) {
    // The first request for a file makes an empty entry, which the builds of that scene then fill
    // and use again.
    return decoded_[file];
}

const Json& ContentStore::FileDescription(const std::string& file) {
    return *SharedFileDescription(file);
}

std::shared_ptr<const Json> ContentStore::SharedFileDescription(const std::string& file) {
    return KeptDocument(files_, root_, file);
}

namespace {

// Builds a scene from its parsed description (which it only reads).
// `kept`: the lists decoded from `doc` before, when `doc` is kept unchanged between builds.
// `owner`: `doc` when it is shared.
void BuildScene(World& world, const Json& doc, const std::string& file, Scene* scene,
                DecodedLists* kept = nullptr, const std::shared_ptr<const Json>& owner = nullptr) {
    auto& store = world.GetSystem<ContentStore>();
    // Declared before the loader and so destroyed after it: when a load fails, the rollback still
    // happens inside the batch.
    WorldBatch batch(world);
    Loader l(world, store, file, false);
    if (!doc.is_object()) l.Fail("$", "a scene file holds one JSON object");
    l.CheckKeys(doc, kSceneKeys, "$", "a scene");
    if (auto it = doc.find("assets"); it != doc.end()) {
        if (!it->is_array()) l.Fail("$.assets", "expected a list of assets");
        // Assets come before objects. Fields wait for SetFields in any case, but a conflict with
        // an existing asset is then found before a single object has been created.
        for (std::size_t i = 0; i < it->size(); ++i)
            l.BuildAsset((*it)[i], l.Step(".assets", l.Root(), i), {}, owner);
    }
    if (auto it = doc.find("objects"); it != doc.end()) {
        if (!it->is_array()) l.Fail("$.objects", "expected a list of objects");
        for (std::size_t i = 0; i < it->size(); ++i)
            l.BuildObject((*it)[i], nullptr, l.Step(".objects", l.Root(), i));
    }
    // Called once everything is built, so an object early in the file can refer to one further
    // down.
    l.SetFields(kept);
    // After the authored fields, so that an override wins over the file's value. One that does not
    // fit fails the whole load, and the scene is undone.
    for (const FieldOverride& o : store.overrides()) l.ApplyOverride(o);
    if (scene && doc.contains("name")) scene->name = l.Value<std::string>(doc, "name", "$", "");
    if (scene) scene->file = file;  // before the commit, so components see it when they wake
    l.Commit();
}

}  // namespace

void ContentLoader::LoadScene(World& world, const std::string& file, Scene* scene) {
    RegisterContentTypes();
    auto& store = world.GetSystem<ContentStore>();
    // Held here through the build, because the loader's queue points into it. It is passed on as
    // the owner too, so the sources of the scene's assets share it instead of copying.
    const std::shared_ptr<const Json> doc = store.SharedSceneDescription(file);
    BuildScene(world, *doc, file, scene, &store.DecodedListsOf(file), doc);
}

void ContentLoader::LoadSceneText(World& world, const std::string& text, const std::string& file,
                                  Scene* scene) {
    RegisterContentTypes();
    // The parsed text lives only for this call. No kept lists and no owner are passed, so the
    // store copies the description of each asset it defines.
    BuildScene(world, Parse(text, file), file, scene);
}

GameObject* ContentLoader::LoadTemplate(World& world, const std::string& file) {
    RegisterContentTypes();
    auto& store = world.GetSystem<ContentStore>();
    // Outlives the loader, which reads the assets' fields from it.
    TemplateDescription desc = DescribeTemplate(
        store,
        ParsedForChange(file, [&](const std::string& f) { return ReadDocument(store.root(), f); }),
        file);
    Json& doc = desc.object;
    // Made with the template flag: objects become templates, paths start at the template's root,
    // and the base set by the caller counts towards the nesting limit.
    Loader l(world, store, file, true);
    // A template may bring the assets its objects use (meshes, materials): templates load
    // before any scene, so they cannot lean on a scene's. An asset already there by the
    // same name, type and fields is shared. A base's assets come first, named by its file.
    // Each list is held where the sources of the assets it defines can share it.
    std::vector<std::shared_ptr<const Json>> held;
    for (auto& [from, assets] : desc.assets) {
        if (!assets.is_array()) throw ContentError(from, "$.assets", "expected a list of assets");
        // Moved into shared ownership before the assets are built, so the store can keep parts of
        // the list as sources, and the queued fields can point into it until SetFields has run.
        const auto& list = held.emplace_back(std::make_shared<const Json>(std::move(assets)));
        for (std::size_t i = 0; i < list->size(); ++i)
            l.BuildAsset((*list)[i], l.Step(".assets", l.Root(), i), from, list);
    }
    GameObject* root = l.BuildObject(doc, nullptr, l.Root());
    // Has to stand between building and setting fields: paths in the fields are looked up from
    // this root.
    l.SetRoot(root);
    l.SetFields();
    l.Commit();
    return root;
}

void ContentLoader::LoadAssets(World& world, const std::string& file,
                               const std::vector<std::size_t>& which) {
    RegisterContentTypes();
    auto& store = world.GetSystem<ContentStore>();
    const std::shared_ptr<const Json> doc = store.SharedFileDescription(file);
    // The const operator[] needs the key to exist. The positions in `which` come from
    // LibraryIndex, which has checked that "assets" is a list with entries at them.
    const Json& assets = (*doc)["assets"];  // checked by its index
    // Template mode without a root: a field that names an object by path finds nothing and fails,
    // so a library asset can refer to assets and templates only.
    Loader l(world, store, file, true);
    for (std::size_t i : which) l.BuildAsset(assets[i], l.Step(".assets", l.Root(), i), {}, doc);
    l.SetFields();
    l.Commit();
}

namespace {

// The scene files of the settings, checked; empty when "scenes" is absent.
std::vector<std::string> SceneFiles(const std::string& root) {
    const std::string settingsFile = Settings::FilePath();
    const Json& s = Settings::Get();
    auto it = s.find("scenes");
    // An absent key is allowed and gives an empty list; a key that is present must hold at least
    // one name. InstallContent is stricter and refuses the empty result.
    if (it == s.end()) return {};
    if (!it->is_array() || it->empty())
        throw ContentError(settingsFile, "$.scenes", "expected a list of scene files");
    std::vector<std::string> scenes;
    for (std::size_t i = 0; i < it->size(); ++i) {
        if (!(*it)[i].is_string())
            throw ContentError(settingsFile, "$.scenes[" + std::to_string(i) + "]",
                               "expected a scene file name");
        // Names are relative to the content folder: root "content" and "scenes/Start.json" give
        // "content/scenes/Start.json". Whether the file exists shows only when the scene is
        // loaded.
        scenes.push_back(root + "/" + (*it)[i].get<std::string>());
    }
    return scenes;
}

}  // namespace

std::optional<FieldOverride> FieldOverride::Parse(const std::string& text, std::string& error) {
    // The first colon ends the object, the first '=' after it starts the value, and the last dot
    // before that '=' parts type from field. "Player/Gun:game.Weapon.damage=2.5" has them at 10,
    // 29 and 22, giving "Player/Gun", "game.Weapon", "damage" and "2.5". Dots in the type and in
    // the value do no harm this way.
    const std::size_t colon = text.find(':');
    const std::size_t equals = text.find('=', colon == std::string::npos ? 0 : colon);
    const std::size_t dot =
        equals == std::string::npos ? std::string::npos : text.rfind('.', equals);
    // Refuses a missing separator and an empty object, type or field. An empty value is allowed
    // and becomes an empty text.
    if (colon == std::string::npos || equals == std::string::npos || dot == std::string::npos ||
        dot <= colon + 1 || colon == 0 || dot + 1 == equals) {
        error = "needs OBJECT:TYPE.FIELD=VALUE, not \"" + text + "\"";
        return std::nullopt;
    }
    FieldOverride o;
    o.object = text.substr(0, colon);
    o.type = text.substr(colon + 1, dot - colon - 1);
    o.field = text.substr(dot + 1, equals - dot - 1);
    o.value = text.substr(equals + 1);
    o.text = text;
    return o;
}

Json FieldOverride::Value() const {
    // Parsed without exceptions; what is not JSON is taken as text. So 3 is a number, true a
    // boolean, Red the text "Red", and a 3 inside double quotes the text "3".
    Json v = Json::parse(value, nullptr, false);
    return v.is_discarded() ? Json(value) : v;
}

void CheckContentSettings() {
    Settings::DeclareKey("scenes");
    // Called for its errors alone: a malformed "scenes" throws, and the list itself is dropped.
    SceneFiles(Settings::ContentRoot());
}

void InstallContent(World& world, const std::string& root, const std::string& sceneOverride) {
    RegisterContentTypes();
    auto& store = world.GetSystem<ContentStore>();
    // Must come before LoadAllTemplates, which reads the folders and the library below this root.
    store.SetRoot(root);
    std::vector<std::string> scenes;
    // The override is used as given, without the root in front, and it becomes the only scene, at
    // index 0. The "scenes" setting is not read then.
    if (!sceneOverride.empty()) {
        scenes.push_back(sceneOverride);
    } else {
        scenes = SceneFiles(root);
        if (scenes.empty())
            throw ContentError(Settings::FilePath(), "$.scenes", "expected a list of scene files");
    }
    // Done before any scene is built, so a broken template or library stops the installation even
    // if no scene uses it.
    store.LoadAllTemplates();
    const std::string settingsFile = Settings::FilePath();
    // The list and the file name are captured by value, since the builder runs after this function
    // has returned.
    world.SetSceneBuilder([scenes, settingsFile](World& w, int index, Scene& scene) {
        if (index < 0 || static_cast<std::size_t>(index) >= scenes.size())
            throw ContentError(settingsFile, "$.scenes",
                               "no scene with build index " + std::to_string(index));
        ContentLoader::LoadScene(w, scenes[static_cast<std::size_t>(index)], &scene);
    });
}

void KeepParsedContent(bool keep) {
    gKeepParsed = keep;
    if (!keep) {
        // Frees only the process's own hold on the documents: a store that shares one keeps it
        // alive for as long as it needs it.
        KeptParsed<Json>().clear();
    }
}

// Each load entry point calls this first, so registration happens many times in a process and must
// stay harmless to repeat. Bindings depend on it: TargetOnObject finds SetActive through this
// entry.
void RegisterContentTypes() {
    // GameObject sits below the registry, so its operations are named here.
    TypeRegistry::Register<GameObject>("engine.GameObject", [](TypeBuilder<GameObject>& t) {
        t.Method("SetActive", &GameObject::SetActive);
    });
}

}  // namespace engine

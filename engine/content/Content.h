// Loading what an editor would author: scenes, templates and assets from JSON files.
// Every problem is a ContentError naming the file, the JSON path and what is wrong, and a
// load that fails leaves nothing half-built behind.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/ScriptableObject.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeInfo.h"

namespace engine {

// What one load may build: objects nested deeper than this (templates within templates
// included) or more objects than this in one file's load are refused.
inline constexpr std::size_t kMaxObjectDepth = 100;
inline constexpr std::size_t kMaxObjectsPerLoad = 100000;

struct ContentError : std::runtime_error {
    ContentError(const std::string& file, const std::string& jsonPath, const std::string& problem)
        : std::runtime_error(file + ": " + jsonPath + ": " + problem),
          file(file),
          jsonPath(jsonPath),
          problem(problem) {}
    std::string file, jsonPath, problem;
};

// A value given for one run in place of an authored one (a designer trying a change):
// "OBJECT:TYPE.FIELD=VALUE", the object's path in the scene, the component's full type
// name, the field and its value as JSON (a value that is not JSON is a text).
struct FieldOverride {
    std::string object, type, field, value;
    std::string text;  // as given

    // Nothing, with `error`, when `text` does not have that form.
    static std::optional<FieldOverride> Parse(const std::string& text, std::string& error);
    nlohmann::json Value() const;
};

// An override that names what the scene does not have or gives a value that does not fit.
struct FieldOverrideError : ContentError {
    FieldOverrideError(const std::string& file, const FieldOverride& o, const std::string& problem)
        : ContentError(file, "override \"" + o.text + "\"", problem), overrideText(o.text) {}
    std::string overrideText;  // as given
};

// Templates and assets of one world; they outlive scene loads.
class ContentStore final : public WorldSystem {
  public:
    static constexpr SystemPhase kPhase = SystemPhase::None;  // state only
    static constexpr int kOrder = 10;

    explicit ContentStore(World& w) : world_(w) {}

    // The content folder and its scene list (settings.json "scenes"); templates are every
    // file in <root>/templates, loaded on first use and checked by LoadAllTemplates.
    void SetRoot(const std::string& root);
    const std::string& root() const { return root_; }

    // Loads it if needed; throws ContentError. `byReference`: asked for by a field that
    // refers to it, not to place a copy (told apart in the message for a cycle).
    GameObject* Template(const std::string& name, bool byReference = false);
    // Non-empty when asking for `name` now would close a cycle of templates being loaded:
    // the message naming them.
    std::string CycleThrough(const std::string& name, bool byReference) const;
    void LoadAllTemplates();
    std::vector<std::string> TemplateNames() const;

    // The parsed description of a scene file, read and parsed on its first load only: a
    // restart builds from it again without touching the file. Throws ContentError.
    const nlohmann::json& SceneDescription(const std::string& file);
    std::shared_ptr<const nlohmann::json> SharedSceneDescription(const std::string& file);
    // The same for any content file (a template's base, the asset library).
    const nlohmann::json& FileDescription(const std::string& file);
    std::shared_ptr<const nlohmann::json> SharedFileDescription(const std::string& file);
    // The lists decoded from the scene file's kept description, for its next build.
    DecodedLists& DecodedListsOf(const std::string& file);

    // The template file a "base" names: templates/NAME.json, or templates/bases/NAME.json
    // for one that is only a base (never copied, not loaded on its own). Empty if neither.
    std::string BaseFile(const std::string& name) const;

    // The asset library, <root>/assets.json: its assets are built when first asked for by
    // name (so a load builds only what it uses); this builds every one not built yet.
    void LoadLibrary();
    std::string LibraryFile() const { return root_.empty() ? "" : root_ + "/assets.json"; }

    // Set on every scene load after the scene's own fields, before any Awake, through the
    // loader's field setting; a load they do not fit fails with FieldOverrideError.
    void SetOverrides(std::vector<FieldOverride> overrides) { overrides_ = std::move(overrides); }
    const std::vector<FieldOverride>& overrides() const { return overrides_; }

    // Builds it from the asset library on first use.
    ScriptableObject* Asset(const std::string& name);
    // Only one already built.
    ScriptableObject* BuiltAsset(const std::string& name) const;
    // `file` and `description`: where and how content defined it, so that a second
    // definition is checked against the first. `owner`: the document `description` lies
    // in, kept by sharing it; without it the description is copied.
    ScriptableObject* AddAsset(std::unique_ptr<ScriptableObject> a, const std::string& file = {},
                               const nlohmann::json* description = nullptr,
                               std::shared_ptr<const nlohmann::json> owner = nullptr);
    struct AssetSource {
        std::string file;
        std::shared_ptr<const nlohmann::json> description;
    };
    // Nothing for an asset made in code.
    const AssetSource* SourceOf(const std::string& name) const;
    // At the end of a process: the parsed scene, file and asset descriptions are handed to
    // the process, whose exit returns their memory at once instead of node by node. The
    // store reads the files again if asked after this.
    void LeaveDocumentsToExit();
    void RemoveAsset(const std::string& name) {
        assets_.erase(name);
        sources_.erase(name);
    }
    template <class T>
    T* FindAsset(const std::string& name) {
        return dynamic_cast<T*>(Asset(name));
    }

  private:
    World& world_;
    std::string root_;
    std::unordered_map<std::string, Ref<GameObject>> templates_;
    struct Loading {
        std::string name;
        bool byReference;  // how the template before it asked for it
    };
    std::vector<Loading> loading_;  // templates being loaded, to catch cycles
    std::unordered_map<std::string, std::unique_ptr<ScriptableObject>> assets_;
    std::unordered_map<std::string, AssetSource> sources_;
    std::unordered_map<std::string, std::shared_ptr<const nlohmann::json>> scenes_;
    std::unordered_map<std::string, DecodedLists> decoded_;  // by scene file
    std::unordered_map<std::string, std::shared_ptr<const nlohmann::json>> files_;
    // The library's assets by name: their place in its "assets", read on first use.
    const std::unordered_map<std::string, std::size_t>& LibraryIndex();
    std::optional<std::unordered_map<std::string, std::size_t>> library_;
    std::vector<FieldOverride> overrides_;
};

class ContentLoader {
  public:
    // Builds the scene file's assets and objects into the world (inside one batch, so Awake
    // runs after every field is set). Throws ContentError; on error nothing of it stays.
    static void LoadScene(World& world, const std::string& file, Scene* scene = nullptr);
    // The same from text already in memory (tests); `file` names it in errors.
    static void LoadSceneText(World& world, const std::string& text, const std::string& file,
                              Scene* scene = nullptr);
    // A template file: one object description, built as an inert prototype. A template
    // with a "base" is that template's description with its own laid over it.
    static GameObject* LoadTemplate(World& world, const std::string& file);
    // Builds the assets at these places of an asset library file ({"assets": [...]}).
    static void LoadAssets(World& world, const std::string& file,
                           const std::vector<std::size_t>& which);
};

// Makes `world` load its scenes from the content folder: scene i is settings "scenes"[i]
// (or `sceneOverride` as scene 0 when given). Registers the engine's own content types.
void InstallContent(World& world, const std::string& root, const std::string& sceneOverride = "");

// A process that builds many worlds from the same files (the runner's jobs, a world per level)
// keeps each scene and template file's parsed form for the next world, so a file is read and
// parsed once. Off by default: a file changed between two worlds is then read again.
void KeepParsedContent(bool keep);

// The start-up check of the settings' "scenes" (a list of scene file names, when given);
// declares the key. Throws ContentError.
void CheckContentSettings();

// GameObject's operations callable from event lists ("SetActive").
void RegisterContentTypes();

}  // namespace engine

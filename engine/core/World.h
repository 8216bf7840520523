// The running engine: owns the scene's objects, calls the life-cycle hooks in frame order,
// runs routines and the facilities' systems, destroys at frame end and loads scenes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/routine/Routine.h"

namespace engine {

// Where a system's frame work runs, in frame order. A system overrides the one hook of its
// phase (checked when it is created); one with no frame work is in no frame list at all.
enum class SystemPhase : std::uint8_t {
    None,           // no frame work: state kept for the world (the content store)
    FixedStep,      // in each physics step, after every FixedUpdate
    Update,         // after every Update, before routines resume
    AfterRoutines,  // after routines resume, before every LateUpdate
    LateUpdate,     // after every LateUpdate, before drawing
};
inline constexpr int kSystemPhaseCount = 5;

// A facility that takes part in the frame (physics, tweens, animators...), created on first
// use through World::GetSystem<T>(). Each system class names its place in the frame, so the
// frame runs the same whatever order the systems were created in:
//   static constexpr SystemPhase kPhase = SystemPhase::LateUpdate;
//   static constexpr int kOrder = 20;  // within the phase, lower first; one system per place
// The engine's own places:
//   FixedStep      10 physics: bodies move, trigger contacts begin and end
//   Update         10 animators: the parameters set in this frame's Update take effect now
//   AfterRoutines  10 tweens
//   LateUpdate      5 audio: follows the game's pause; without a device moves the voices on
//                  10 cameras: virtual cameras, their noise, the brains
//                  20 UI: canvases fitted and layouts rebuilt, last before drawing
// Layers above the engine take orders from 100 (after the engine's own work in a phase).
// OnSceneUnloaded reaches every system in that order, phase by phase (no frame work first).
class WorldSystem {
  public:
    virtual ~WorldSystem() = default;
    virtual void FixedStep() {}        // SystemPhase::FixedStep
    virtual void Update() {}           // SystemPhase::Update
    virtual void AfterRoutines() {}    // SystemPhase::AfterRoutines
    virtual void LateUpdate() {}       // SystemPhase::LateUpdate
    virtual void OnSceneUnloaded() {}  // the old scene's objects are gone
};

namespace detail {
// Whether T overrides exactly the hook of its declared phase: a hook of another phase
// would never be called.
template <class T>
constexpr bool SystemHooksFitPhase() {
    using Hook = void (WorldSystem::*)();
    constexpr bool fixed = !std::is_same_v<decltype(&T::FixedStep), Hook>;
    constexpr bool update = !std::is_same_v<decltype(&T::Update), Hook>;
    constexpr bool after = !std::is_same_v<decltype(&T::AfterRoutines), Hook>;
    constexpr bool late = !std::is_same_v<decltype(&T::LateUpdate), Hook>;
    return fixed == (T::kPhase == SystemPhase::FixedStep) &&
           update == (T::kPhase == SystemPhase::Update) &&
           after == (T::kPhase == SystemPhase::AfterRoutines) &&
           late == (T::kPhase == SystemPhase::LateUpdate);
}

// A small number per system class, so a world finds its system by index: systems are
// asked for whenever a component wakes, and hashing a type's name each time adds up.
std::size_t NewSystemSlot();
template <class T>
std::size_t SystemSlotOf() {
    static const std::size_t slot = NewSystemSlot();
    return slot;
}
}  // namespace detail

struct Scene {
    int buildIndex = -1;
    std::string name;
    std::string file;  // the content file it was built from; empty for a scene built in code
    bool IsValid() const { return buildIndex >= 0; }
};

enum class LoadSceneMode { Single };

class World {
  public:
    explicit World(std::uint64_t seed = 0);  // 0 seeds the shared random source from the clock
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static World* CurrentOrNull();

    // --- objects ---
    GameObject* CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);
    // An inert prototype for Instantiate: never awake, never found by queries.
    GameObject* CreateTemplate(std::string name, Transform* parent = nullptr);
    // Deep copy of a hierarchy; references inside it are re-pointed to the copy. The copy's
    // local pose is the original's, under `parent`. Awake and OnEnable run before it returns.
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject* Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                            Transform* parent = nullptr);
    // An inert copy of a hierarchy (a template made of other templates).
    GameObject* CopyAsTemplate(const GameObject& original, Transform* parent = nullptr);
    void Destroy(Object* o);
    // Now, not at frame end: for undoing a failed content load (templates too).
    void DestroyImmediate(GameObject* go);
    void DontDestroyOnLoad(GameObject* go);

    // Live scene objects in creation order (templates excluded).
    template <class F>
    void ForEachObject(F&& f) const {
        for (std::size_t i = 0; i < objects_.size(); ++i)
            if (objects_[i]) f(*objects_[i]);
    }
    std::vector<GameObject*> RootObjects() const;
    std::size_t ObjectCount() const;

    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& o : objects_) {
            if (!o || (!includeInactive && !o->activeInHierarchy())) continue;
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects_) {
            if (!o || (!includeInactive && !o->activeInHierarchy())) continue;
            for (auto& c : o->components())
                if (T* t = ComponentAs<T>(c.get())) out.push_back(t);
        }
        return out;
    }

    // While a batch is open, new components wait: Awake and OnEnable run for all of them
    // when the outermost batch closes, after their fields and references are set.
    void BeginBatch();
    void EndBatch();

    // --- frames ---
    void SetInput(const InputFrame& frame) { input_ = frame; }
    InputFrame& input() { return input_; }
    // One frame of `realDelta` seconds, in the engine's frame order; `draw` is its draw step
    // (a window back end's), between LateUpdate and the end-of-frame work.
    void Frame(double realDelta, const std::function<void()>& draw = nullptr);
    std::uint64_t frameCount() const { return frame_; }
    double gameTime() const { return time_; }
    double realTime() const { return realTime_; }
    int physicsStepsLastFrame() const { return stepsLastFrame_; }
    // Called as each frame begins, before anything reads them, with the frame's number,
    // input and length as the frame takes them (a recording of the run listens here).
    std::function<void(std::uint64_t frame, const InputFrame& input, double realDelta)>
        onFrameBegin;
    // Called with each pause and focus notification as it is sent, before the behaviours.
    std::function<void(AppNotice notice, bool value)> onApplicationNotice;

    // --- scenes ---
    using SceneBuilder = std::function<void(World&, int buildIndex, Scene& scene)>;
    void SetSceneBuilder(SceneBuilder b) { builder_ = std::move(b); }
    void LoadSceneNow(int buildIndex);  // throws what the builder throws
    void RequestSceneLoad(int buildIndex) { pendingScene_ = buildIndex; }
    const Scene& activeScene() const { return scene_; }
    Event<Scene, LoadSceneMode>& sceneLoaded() { return sceneLoaded_; }
    Event<Scene>& sceneUnloaded() { return sceneUnloaded_; }

    // Brings poses with held-back work up to date when they are read (see Transform).
    void SetPoseSettler(Transform::Settler* s) { poseSettler_ = s; }
    Transform::Settler* poseSettler() const { return poseSettler_; }

    // --- systems ---
    template <class T>
    T& GetSystem() {
        static_assert(std::is_base_of_v<WorldSystem, T>);
        static_assert(std::is_same_v<decltype(T::kPhase), const SystemPhase> &&
                          std::is_same_v<decltype(T::kOrder), const int>,
                      "a system names its place in the frame: kPhase and kOrder");
        static_assert(detail::SystemHooksFitPhase<T>(),
                      "a system overrides the hook of its kPhase and no other");
        const std::size_t slot = detail::SystemSlotOf<T>();
        if (slot < systemBySlot_.size() && systemBySlot_[slot])
            return static_cast<T&>(*systemBySlot_[slot]);
        auto owned = std::make_unique<T>(*this);
        T& system = *owned;
        AddSystem(std::move(owned), typeid(T), T::kPhase, T::kOrder);
        if (systemBySlot_.size() <= slot) systemBySlot_.resize(slot + 1);
        systemBySlot_[slot] = &system;
        return system;
    }
    template <class T>
    T* FindSystem() const {
        const std::size_t slot = detail::SystemSlotOf<T>();
        return slot < systemBySlot_.size() ? static_cast<T*>(systemBySlot_[slot]) : nullptr;
    }
    // The systems of one phase in the order the frame runs them.
    std::vector<const WorldSystem*> SystemsOf(SystemPhase phase) const;

    RoutineScheduler& routines() { return routines_; }

    // --- notifications sent to behaviours ---
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);
    void SendApplicationQuit();
    void SendTriggerEnter(GameObject& self, Collider& other);
    void SendTriggerExit(GameObject& self, Collider& other);
    void SendValidate(Component& c);

    // Runs f, logging an exception that escapes it as an Exception message.
    template <class F>
    static void Guard(F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            LogEscaped(&e);
        } catch (...) {
            LogEscaped(nullptr);
        }
    }

  private:
    friend class GameObject;
    friend class Behaviour;
    enum ListKind { kFixed = 0, kUpdate = 1, kLate = 2 };

    GameObject* NewObject(std::string name, Transform* parent, bool isTemplate,
                          std::size_t componentRoom = 4);
    Component* Attach(GameObject& go, std::unique_ptr<Component> c, const ComponentTraits& t);
    void Wake(Component& c);
    void Sleep(Component& c);
    void SetActiveInHierarchy(GameObject& go, bool parentActive);
    void OnBehaviourEnabledChanged(Behaviour& b);
    void QueueStart(Behaviour& b);
    void RunStartQueue();
    void RunList(ListKind k, void (Behaviour::*fn)());
    void Register(Behaviour& b);
    void Unregister(Behaviour& b);
    void CompactLists();
    GameObject* CloneTree(const GameObject& src, Transform* parent, class CloneScope& scope,
                          bool asTemplate);
    GameObject* CopyTree(const GameObject& original, Transform* parent, bool asTemplate);
    void ProcessDestroyQueue();
    void DestroyObjectNow(GameObject& go);
    void DestroyComponentNow(Component& c);
    void CollectSubtree(GameObject& go, std::vector<GameObject*>& out);
    void FreeObjects(const std::vector<GameObject*>& subtree);
    void CompactObjects();
    void EndOfFrame();
    void AddSystem(std::unique_ptr<WorldSystem> system, std::type_index type, SystemPhase phase,
                   int order);
    void RunSystems(SystemPhase phase);
    template <class F>
    void ForEachBehaviour(std::uint32_t hook, F&& f);
    static void LogEscaped(const std::exception* e);

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<GameObject>> templates_;
    std::size_t liveObjects_ = 0;
    bool objectsDirty_ = false;
    std::vector<Behaviour*> lists_[3];
    bool listDirty_[3] = {false, false, false};
    std::vector<ObjectId> startQueue_;
    std::vector<ObjectId> destroyQueue_;
    std::vector<ObjectId> batch_;
    std::vector<ObjectId> batchSpare_;  // the storage of the last batch woken, for the next
    std::vector<Transform*> activationStack_;
    Transform::Settler* poseSettler_ =
        nullptr;  // children being switched, see SetActiveInHierarchy
    int batchDepth_ = 0;

    struct PlacedSystem {
        WorldSystem* system;
        int order;
    };
    std::vector<std::unique_ptr<WorldSystem>> systems_;  // owned, in creation order
    std::unordered_map<std::type_index, WorldSystem*> systemIndex_;
    std::vector<WorldSystem*> systemBySlot_;               // by detail::SystemSlotOf
    std::vector<PlacedSystem> phases_[kSystemPhaseCount];  // each sorted by order
    std::uint64_t systemsAdded_ = 0;
    RoutineScheduler routines_;
    InputFrame input_;

    double time_ = 0, realTime_ = 0, fixedTime_ = 0;
    std::uint64_t frame_ = 0;
    int stepsLastFrame_ = 0;

    SceneBuilder builder_;
    Scene scene_;
    int pendingScene_ = -1;
    Event<Scene, LoadSceneMode> sceneLoaded_;
    Event<Scene> sceneUnloaded_;
    World* previous_ = nullptr;
};

// Shorthands on the current world, as game code writes them.
inline GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr) {
    return World::Current().Instantiate(original, parent);
}
inline GameObject* Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                               Transform* parent = nullptr) {
    return World::Current().Instantiate(original, position, rotation, parent);
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return World::Current().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return World::Current().FindObjectsOfType<T>(includeInactive);
}

// Opens a batch for its lifetime (content loading, copies).
class WorldBatch {
  public:
    explicit WorldBatch(World& w) : w_(w) { w_.BeginBatch(); }
    ~WorldBatch() { w_.EndBatch(); }
    WorldBatch(const WorldBatch&) = delete;
    WorldBatch& operator=(const WorldBatch&) = delete;

  private:
    World& w_;
};

}  // namespace engine

// The frame loop and the object life cycle.
//
// Sections: objects (creating and attaching, waking and sleeping, activation, the start queue
// and the hook lists, batches, copies and templates, destruction), systems, frames (Frame, its
// end, scene loads), notifications (pause, focus, quit, trigger contacts, validation).
#include "engine/core/World.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Application.h"
#include "engine/core/Assert.h"
#include "engine/core/Debug.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
// Drives the frame and takes objects through creation, waking, starting, sleeping and destruction.
// A new component wakes at once, or at the close of the outermost batch; waking queues its Start,
// and the Start pass enters it in the hook lists that RunList walks each frame. Destroy only
// queues an id, and EndOfFrame does the freeing, closes the gaps this leaves and then loads a
// pending scene. The queues hold ids, so an entry whose object has gone is skipped. gCurrent is
// the running world, saved and restored around nested ones.
World* gCurrent = nullptr;

// The cast is not checked: pass only ids that were stored for a T.
template <class T>
T* Lookup(ObjectId id) {
    return static_cast<T*>(ObjectTable::Get(id));
}
}  // namespace

World::World(std::uint64_t seed) : previous_(gCurrent) {
    gCurrent = this;
    activationStack_.reserve(256);
    Time::Reset();
    Input::Reset();
    // Seed 0 asks for one from the clock, so a run that must repeat needs a nonzero seed.
    Random::InitState(seed ? seed : Random::SeedFromClock());
    Debug::SetMainThread();
    Application::SetPlaying(true);
    Application::ResetQuit();
    // Rethrowing recovers the exception's type, so a failed routine is logged with its message
    // where it has one.
    routines_.SetErrorHandler([](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            LogEscaped(&ex);
        } catch (...) {
            LogEscaped(nullptr);
        }
    });
}

World::~World() {
    // Every object gets its OnDisable and OnDestroy, as at the end of a run.
    for (GameObject* root : RootObjects()) DestroyObjectNow(*root);
    // The OnDestroy hooks above may still have started routines.
    routines_.StopAll();
    // The phases and the index hold plain pointers into systems_, so they are emptied before the
    // owners go.
    for (auto& phase : phases_) phase.clear();
    systemIndex_.clear();
    systemBySlot_.clear();
    systems_.clear();
    objects_.clear();
    templates_.clear();
    Application::SetPlaying(false);
    // The run is over: its quit subscribers go with it.
    if (!previous_) Application::quitting().Clear();
    gCurrent = previous_;
}

World& World::Current() {
    if (!gCurrent) {
        Debug::LogError("No engine world is running");
        // The caller is promised a reference, so there is nothing to return without a world. Code
        // that can run without one uses CurrentOrNull.
        std::terminate();
    }
    return *gCurrent;
}

World* World::CurrentOrNull() {
    return gCurrent;
}

void World::LogEscaped(const std::exception* e) {
    if (e) {
        Debug::LogException(*e);
    } else {
        Debug::LogException(std::string_view("Exception: unknown exception"));
    }
}

// ---------------------------------------------------------------- objects

GameObject* World::NewObject(std::string name, Transform* parent, bool isTemplate,
                             std::size_t componentRoom) {
    std::unique_ptr<GameObject> go(
        new GameObject(*this, std::move(name), isTemplate, componentRoom));
    GameObject* raw = go.get();
    if (isTemplate) {
        templates_.push_back(std::move(go));
    } else {
        // The index the push below gives it: with 5 entries, slot 5. FreeObjects finds the object
        // by it. Templates have no slot and do not count as live.
        raw->slot_ = objects_.size();
        objects_.push_back(std::move(go));
        ++liveObjects_;
    }
    if (parent) {
        // The local pose stays as it is and becomes relative to the parent.
        raw->transform().SetParent(parent, false);
    }
    return raw;
}

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
    return NewObject(std::move(name), parent, false);
}

GameObject* World::CreateTemplate(std::string name, Transform* parent) {
    return NewObject(std::move(name), parent, true);
}

Component* World::Attach(GameObject& go, std::unique_ptr<Component> c, const ComponentTraits& t) {
    Component* raw = c.get();
    // Owner and traits are set before anything else, since Wake reads both.
    raw->gameObject_ = &go;
    raw->traits_ = t;
    go.components_.push_back(std::move(c));
    go.ComponentsChanged();
    // Components of a template never wake. On an inactive object nothing happens here either:
    // SetActiveInHierarchy wakes them when it is switched on.
    if (go.template_) return raw;
    if (batchDepth_ > 0) {
        batch_.push_back(raw->GetInstanceID());
    } else if (go.activeInHierarchy_) {
        Wake(*raw);
    }
    return raw;
}

// Awake runs once in a component's life, even when the behaviour is disabled; OnEnable runs on
// each change to enabled and active. A repeated call does nothing, because awoken_ and
// enableNotified_ remember what was sent.
void World::Wake(Component& c) {
    GameObject& go = *c.gameObject_;
    if (!go.activeInHierarchy_ || c.destroyRequested_) return;
    auto* b = c.traits_.isBehaviour ? static_cast<Behaviour*>(&c) : nullptr;
    if (!c.awoken_) {
        // Set before the hook, so an Awake that switches the object off and on does not run again.
        c.awoken_ = true;
        if (b && (c.traits_.hooks & kHookAwake)) Guard([b] { b->Awake(); });
    }
    // Awake may have switched the object off.
    if (b && b->enabled_ && !b->enableNotified_ && go.activeInHierarchy_) {
        // Set before the hook, so an OnEnable that disables its own behaviour is answered with
        // OnDisable.
        b->enableNotified_ = true;
        if (c.traits_.hooks & kHookOnEnable) Guard([b] { b->OnEnable(); });
        QueueStart(*b);
    }
}

void World::Sleep(Component& c) {
    if (!c.traits_.isBehaviour) return;
    auto* b = static_cast<Behaviour*>(&c);
    // Routines end when the object goes inactive or is destroyed, whether or not the behaviour was
    // enabled.
    routines_.StopOwner(b->GetInstanceID().Packed());
    // OnDisable is sent only to answer an earlier OnEnable.
    if (b->enableNotified_) {
        b->enableNotified_ = false;
        if (c.traits_.hooks & kHookOnDisable) Guard([b] { b->OnDisable(); });
    }
}

// Brings this object in line with its parent's state, its own components first and then its
// children. An object with activeSelf_ off stays inactive under an active parent.
void World::SetActiveInHierarchy(GameObject& go, bool parentActive) {
    bool now = parentActive && go.activeSelf_;
    if (now != go.activeInHierarchy_) {
        go.activeInHierarchy_ = now;
        // Index loop: hooks may add components to this object.
        for (std::size_t i = 0; i < go.components_.size(); ++i) {
            Component& c = *go.components_[i];
            if (now) {
                // Only a first waking waits for the batch; components that woke before are enabled
                // again at once.
                if (batchDepth_ > 0 && !c.awoken_) {
                    batch_.push_back(c.GetInstanceID());
                } else {
                    Wake(c);
                }
            } else {
                Sleep(c);
            }
            // Going on would push the remaining components towards a state that no longer holds.
            if (go.activeInHierarchy_ != now) return;  // a hook flipped it back
        }
    }
    const auto& kids = go.transform_->children();
    if (kids.empty()) return;
    // The children as they are now (a hook may re-parent), kept on one shared stack so a
    // part change allocates nothing once the stack has grown; nested calls stack above.
    const std::size_t base = activationStack_.size();
    activationStack_.insert(activationStack_.end(), kids.begin(), kids.end());
    const std::size_t end = activationStack_.size();
    // Indices, because a nested call may grow and move the stack. With base 3 and two children,
    // this call owns entries 3 and 4; a nested call starts at 5 and cuts the stack back to 5.
    for (std::size_t i = base; i < end; ++i)
        SetActiveInHierarchy(activationStack_[i]->gameObject(), go.activeInHierarchy_);
    activationStack_.resize(base);
}

// Disabling a behaviour sends OnDisable but, unlike Sleep, leaves its routines running.
void World::OnBehaviourEnabledChanged(Behaviour& b) {
    if (!b.gameObject_->activeInHierarchy_) return;
    if (b.enabled_) {
        if (batchDepth_ > 0 && !b.awoken_) return;  // the batch wakes it
        Wake(b);
    } else if (b.enableNotified_) {
        b.enableNotified_ = false;
        if (b.traits_.hooks & kHookOnDisable) Guard([&b] { b.OnDisable(); });
    }
}

void World::QueueStart(Behaviour& b) {
    // A behaviour switched off and on before its Start keeps one entry in the queue.
    if (b.started_ || b.startQueued_) return;
    b.startQueued_ = true;
    startQueue_.push_back(b.GetInstanceID());
}

void World::RunStartQueue() {
    // Starts may create objects whose Start runs in this same pass.
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        // Null when the behaviour was destroyed after it was queued.
        Behaviour* b = Lookup<Behaviour>(startQueue_[i]);
        if (!b) continue;
        // Cleared even when the entry is then skipped: a behaviour disabled before its Start is
        // dropped here, and Wake can queue it again when it is next enabled.
        b->startQueued_ = false;
        if (b->started_ || !b->isActiveAndEnabled() || b->destroyRequested_) continue;
        b->started_ = true;
        if (b->traits_.hooks & kHookStart) Guard([b] { b->Start(); });
        // Only after Start, so no update hook runs before it. The physics steps come earlier in
        // the frame, so the first FixedUpdate comes in a later frame at the soonest.
        Register(*b);
    }
    startQueue_.clear();
}

void World::Register(Behaviour& b) {
    // The order must match the ListKind values, since RunList picks its list with the same index.
    constexpr std::uint32_t bits[3] = {kHookFixedUpdate, kHookUpdate, kHookLateUpdate};
    for (int k = 0; k < 3; ++k) {
        // slots_[k] is the behaviour's index in list k, or -1 when it is not in it.
        if ((b.traits_.hooks & bits[k]) && b.slots_[k] < 0) {
            // Grown with room to spare while a level is built, so the few behaviours that
            // start during play (a part's model) find room without allocating.
            if (lists_[k].size() == lists_[k].capacity())
                lists_[k].reserve(lists_[k].size() * 2 + 64);
            b.slots_[k] = static_cast<int>(lists_[k].size());
            lists_[k].push_back(&b);
        }
    }
}

void World::Unregister(Behaviour& b) {
    for (int k = 0; k < 3; ++k) {
        if (b.slots_[k] >= 0) {
            ENGINE_ASSERT(static_cast<std::size_t>(b.slots_[k]) < lists_[k].size() &&
                              lists_[k][static_cast<std::size_t>(b.slots_[k])] == &b,
                          "a behaviour's place in a hook list holds another behaviour");
            // Blanked, not erased: RunList may be walking this list, and the slots of the others
            // must stay true. CompactLists closes the gap later.
            lists_[k][static_cast<std::size_t>(b.slots_[k])] = nullptr;
            b.slots_[k] = -1;
            listDirty_[k] = true;
        }
    }
}

void World::CompactLists() {
    for (int k = 0; k < 3; ++k) {
        if (!listDirty_[k]) continue;
        auto& l = lists_[k];
        std::size_t w = 0;
        // Keeps the order: [A, null, B] becomes [A, B], and B's slot goes from 2 to 1. It must not
        // run while RunList walks the list.
        for (std::size_t r = 0; r < l.size(); ++r) {
            if (!l[r]) continue;
            l[r]->slots_[k] = static_cast<int>(w);
            l[w++] = l[r];
        }
        l.resize(w);
        listDirty_[k] = false;
    }
}

void World::RunList(ListKind k, void (Behaviour::*fn)()) {
    auto& l = lists_[k];
    const std::size_t n = l.size();  // behaviours join the lists only in the Start pass
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = l[i];
        // Null means destroyed earlier in this pass. Disabled or inactive behaviours keep their
        // place, so switching them on again does not change the order.
        if (!b || !b->enabled_ || !b->gameObject_->activeInHierarchy_) continue;
        // Caught for each behaviour, so one that throws loses only its own call.
        try {
            (b->*fn)();
        } catch (const std::exception& e) {
            LogEscaped(&e);
        } catch (...) {
            LogEscaped(nullptr);
        }
    }
}

void World::BeginBatch() {
    ++batchDepth_;
}

void World::EndBatch() {
    ENGINE_ASSERT(batchDepth_ > 0, "a batch was closed that was never opened");
    // Only the outermost close wakes anything.
    if (--batchDepth_ > 0) return;
    // Waking may open and close nested batches (a copy made in Awake); take the list first.
    // The two lists trade places, so their storage serves every batch after the first.
    std::vector<ObjectId> pending;
    pending.swap(batchSpare_);
    // Now pending holds the ids and batch_ has the spare's emptied storage, ready for what the
    // hooks add.
    pending.swap(batch_);
    // Looked up one by one, since an earlier hook may have destroyed a later component.
    for (ObjectId id : pending)
        if (Component* c = Lookup<Component>(id)) Wake(*c);
    pending.clear();
    // A nested batch may have left its own storage as the spare; the larger one is kept.
    if (pending.capacity() > batchSpare_.capacity()) batchSpare_.swap(pending);
}

// Copies src and everything below it without running a hook. The caller must have a batch open
// unless it makes a template, because the new components go straight into batch_.
GameObject* World::CloneTree(const GameObject& src, Transform* parent, CloneScope& scope,
                             bool asTemplate) {
    GameObject* go = NewObject(src.name, nullptr, asTemplate, src.components_.size());
    go->tag = src.tag;
    go->layer = src.layer;
    go->activeSelf_ = src.activeSelf_;
    // Inactive for now; Instantiate works out the real flags once the tree is complete.
    go->activeInHierarchy_ = false;
    Transform& t = go->transform();
    const Transform& st = src.transform();
    // The fields are read directly below, so work held back on the source has to be applied first.
    st.Settle();
    t.localPosition_ = st.localPosition_;
    t.localRotation_ = st.localRotation_;
    t.localScale_ = st.localScale_;
    t.MarkDirty();
    // Old and new ids are paired so that Remap can turn references inside the tree towards the
    // copy.
    scope.Map(src.GetInstanceID(), go->GetInstanceID());
    scope.Map(st.GetInstanceID(), t.GetInstanceID());
    t.children_.reserve(st.children_.size());
    // Starts at 1, as entry 0 is the transform, which NewObject made and the lines above filled.
    for (std::size_t i = 1; i < src.components_.size(); ++i) {
        const Component& sc = *src.components_[i];
        Component* c = sc.traits_.clone ? sc.traits_.clone(sc) : nullptr;
        if (!c) {
            Debug::LogWarning(std::string("A component of '") + src.name +
                              "' cannot be copied and was left out of the copy");
            continue;
        }
        c->gameObject_ = go;
        c->traits_ = sc.traits_;
        go->components_.emplace_back(c);
        if (!asTemplate) batch_.push_back(c->GetInstanceID());
        scope.Map(sc.GetInstanceID(), c->GetInstanceID());
    }
    // Nothing reads the list while it is copied: one new stamp for all of it.
    if (go->components_.size() > 1) go->ComponentsChanged();
    // Children come after this object's components, so the batch wakes a parent before its
    // children.
    for (Transform* child : st.children_) CloneTree(child->gameObject(), &t, scope, asTemplate);
    // Attached only now: `parent` may lie inside `src`, whose child list must not grow
    // while it is being copied.
    if (parent) {
        // Linked by hand, without SetParent: the local pose is kept, now relative to the new
        // parent, and no parent change is reported.
        t.parent_ = parent;
        parent->children_.push_back(&t);
        t.MarkDirty();
    }
    return go;
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent) {
    GameObject* root;
    {
        // Holds back every Awake until the closing brace, when references and active flags are
        // final.
        WorldBatch batch(*this);
        root = CopyTree(original, parent, false);
        // Active flags of the copy follow its new place in the hierarchy.
        struct Flags {
            static void Set(GameObject& go, bool parentActive) {
                go.activeInHierarchy_ = go.activeSelf_ && parentActive;
                for (Transform* c : go.transform().children())
                    Set(c->gameObject(), go.activeInHierarchy_);
            }
        };
        Transform* p = root->transform().parent();
        // Under an inactive parent the whole copy is inactive whatever its activeSelf_ says, and
        // the batch then wakes none of it.
        Flags::Set(*root, !p || p->gameObject().activeInHierarchy_);
    }
    return root;
}

GameObject* World::Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                               Transform* parent) {
    GameObject* root;
    {
        // The outer batch keeps the inner Instantiate from waking the copy, so Awake already sees
        // the given pose.
        WorldBatch batch(*this);
        root = Instantiate(original, parent);
        root->transform().SetPositionAndRotation(position, rotation);
    }
    return root;
}

GameObject* World::CopyAsTemplate(const GameObject& original, Transform* parent) {
    return CopyTree(original, parent, true);
}

GameObject* World::CopyTree(const GameObject& original, Transform* parent, bool asTemplate) {
    GameObject* root;
    std::size_t asked;
    {
        // The first copy of a hierarchy learns what its pieces take; later copies get them
        // in one block of that size.
        GameObjectBlock block(original.copyBytes_);
        CloneScope scope;
        root = CloneTree(original, parent, scope, asTemplate);
        // Only after the whole tree is copied, since a component may refer to a piece that is
        // copied later.
        scope.Remap();
        asked = block.bytesAsked();
    }
    original.copyBytes_ = asked;
    return root;
}

void World::DestroyImmediate(GameObject* go) {
    if (go) DestroyObjectNow(*go);
}

// Marks and queues; the object lives until the queue is processed. RunList does not look at the
// mark, so updates go on until then unless the object is also switched off.
void World::Destroy(Object* o) {
    if (!o) return;
    if (auto* go = dynamic_cast<GameObject*>(o)) {
        if (go->destroyRequested_) return;
        go->destroyRequested_ = true;
    } else if (auto* c = dynamic_cast<Component*>(o)) {
        if (c->destroyRequested_) return;
        if (dynamic_cast<Transform*>(c)) {
            Debug::LogError("A Transform cannot be destroyed; destroy its GameObject instead");
            return;
        }
        c->destroyRequested_ = true;
    }
    destroyQueue_.push_back(o->GetInstanceID());
}

void World::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    // The mark goes on the root because a scene load tests only roots; the whole tree around `go`
    // survives with it.
    go->transform().root()->gameObject().survivesLoad_ = true;
}

std::vector<GameObject*> World::RootObjects() const {
    std::vector<GameObject*> out;
    // Freed objects leave null entries until CompactObjects runs.
    for (auto& o : objects_)
        if (o && !o->transform().parent()) out.push_back(o.get());
    return out;
}

std::size_t World::ObjectCount() const {
    return liveObjects_;
}

void World::CollectSubtree(GameObject& go, std::vector<GameObject*>& out) {
    // Parents before children: hooks run in this order, and FreeObjects walks it backwards.
    out.push_back(&go);
    for (Transform* c : go.transform().children()) CollectSubtree(c->gameObject(), out);
}

void World::DestroyObjectNow(GameObject& root) {
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
    // All hooks of the subtree run before anything is freed, so an OnDestroy can still reach its
    // children and parent.
    for (GameObject* go : subtree) {
        go->destroyRequested_ = true;
        for (std::size_t i = 0; i < go->components_.size(); ++i) {
            Component& c = *go->components_[i];
            c.destroyRequested_ = true;
            Sleep(c);
            if (c.traits_.isBehaviour) {
                auto* b = static_cast<Behaviour*>(&c);
                Unregister(*b);
                // A component gets OnDisable from Sleep first, then OnDestroy; one that never woke
                // gets neither.
                if (c.awoken_ && (c.traits_.hooks & kHookDestroy)) Guard([b] { b->OnDestroy(); });
            }
        }
    }
    // The hooks above see the hierarchy still active and may have started routines on
    // it: none may outlive it.
    for (GameObject* go : subtree)
        for (auto& c : go->components_)
            if (c->traits_.isBehaviour) routines_.StopOwner(c->GetInstanceID().Packed());
    // Takes the root out of its parent's child list before the memory goes.
    root.transform().DetachFromParent();
    FreeObjects(subtree);
}

void World::FreeObjects(const std::vector<GameObject*>& subtree) {
    // Prototypes are freed in one pass over their list, so a large one (a failed template
    // load rolled back) is not quadratic to free.
    std::unordered_set<const GameObject*> prototypes;
    // Backwards, so children go before parents: [root, a, b] is freed as b, a, root.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* go = *it;
        if (go->template_) {
            prototypes.insert(go);
            continue;
        }
        // Each object knows its place in the list: freeing a scene stays linear.
        ENGINE_ASSERT(go->slot_ < objects_.size() && objects_[go->slot_].get() == go,
                      "a scene object is not at its place in the object list");
        if (go->slot_ < objects_.size() && objects_[go->slot_].get() == go) {
            // Told while the transform still exists and its held mark can be read.
            if (poseSettler_ && go->transform().heldWork()) poseSettler_->Forget(go->transform());
            // Leaves a gap instead of shifting the list, so the slots of the other objects stay
            // true until CompactObjects.
            objects_[go->slot_].reset();
            --liveObjects_;
            objectsDirty_ = true;
        }
    }
    if (prototypes.empty()) return;
    std::unordered_map<const GameObject*, std::unique_ptr<GameObject>> taken;
    // Ownership is moved out first, so the emptied entries go in one pass and the objects can then
    // be freed in subtree order.
    for (auto& t : templates_)
        if (prototypes.count(t.get())) taken[t.get()] = std::move(t);
    std::erase_if(templates_, [](const std::unique_ptr<GameObject>& t) { return !t; });
    // Freed deepest first, as scene objects are.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)
        if (auto found = taken.find(*it); found != taken.end()) found->second.reset();
}

void World::CompactObjects() {
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return !o; });
    // Removing the gaps moved objects forward, so every slot is written anew.
    for (std::size_t i = 0; i < objects_.size(); ++i) objects_[i]->slot_ = i;
    ENGINE_ASSERT(objects_.size() == liveObjects_, "the live object count drifted from the list");
    objectsDirty_ = false;
}

void World::DestroyComponentNow(Component& c) {
    // Fetched now, because erasing the list entry frees `c` and its object is still needed after
    // that.
    GameObject& go = *c.gameObject_;
    Sleep(c);
    if (c.traits_.isBehaviour) {
        auto* b = static_cast<Behaviour*>(&c);
        Unregister(*b);
        if (c.awoken_ && (c.traits_.hooks & kHookDestroy)) Guard([b] { b->OnDestroy(); });
        routines_.StopOwner(b->GetInstanceID().Packed());  // started from its own hooks
    }
    auto& list = go.components_;
    auto it = std::find_if(list.begin(), list.end(),
                           [&c](const std::unique_ptr<Component>& p) { return p.get() == &c; });
    ENGINE_ASSERT(it != list.end(), "a destroyed component is missing from its object's list");
    if (it != list.end()) list.erase(it);
    go.ComponentsChanged();
}

void World::ProcessDestroyQueue() {
    // OnDestroy may destroy more: keep going until nothing is left.
    while (!destroyQueue_.empty()) {
        std::vector<ObjectId> q;
        // Taken aside, since hooks add to destroyQueue_ while this list is walked; the outer loop
        // picks those up.
        q.swap(destroyQueue_);
        for (ObjectId id : q) {
            Object* o = ObjectTable::Get(id);
            // When a parent and its child are both queued, destroying the parent frees the child,
            // whose id then finds nothing.
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o)) {
                if (go->template_) {
                    continue;  // prototypes live as long as the content
                }
                DestroyObjectNow(*go);
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                DestroyComponentNow(*c);
            }
        }
    }
}

// ---------------------------------------------------------------- systems

namespace detail {
std::size_t NewSystemSlot() {
    static std::atomic<std::size_t> next{0};
    // Each call gets its own number, counting from 0. Relaxed order is enough, as only uniqueness
    // matters.
    return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

void World::AddSystem(std::unique_ptr<WorldSystem> system, std::type_index type, SystemPhase phase,
                      int order) {
    auto& list = phases_[static_cast<int>(phase)];
    // The list stays sorted by order: with 10 and 30 present, 20 goes in before 30.
    auto at = std::upper_bound(list.begin(), list.end(), order,
                               [](int o, const PlacedSystem& p) { return o < p.order; });
    ENGINE_ASSERT(at == list.begin() || std::prev(at)->order != order,
                  "two systems claim one place in the frame (same phase and order)");
    list.insert(at, PlacedSystem{system.get(), order});
    systemIndex_[type] = system.get();
    systems_.push_back(std::move(system));
    // Lets RunSystems notice that a list may have shifted under it.
    ++systemsAdded_;
}

void World::RunSystems(SystemPhase phase) {
    auto& list = phases_[static_cast<int>(phase)];
    for (std::size_t i = 0; i < list.size(); ++i) {
        WorldSystem* s = list[i].system;
        const std::uint64_t added = systemsAdded_;
        switch (phase) {
            case SystemPhase::FixedStep:
                s->FixedStep();
                break;
            case SystemPhase::Update:
                s->Update();
                break;
            case SystemPhase::AfterRoutines:
                s->AfterRoutines();
                break;
            case SystemPhase::LateUpdate:
                s->LateUpdate();
                break;
            // Systems in this phase have no call in the frame, but LoadSceneNow still tells them
            // of an unload.
            case SystemPhase::None:
                break;
        }
        // A system created meanwhile takes its place: it runs in this pass when it comes
        // after the current one, from the next frame when before.
        if (systemsAdded_ != added) {
            // If A and C are listed, C runs at index 1 and adds B before itself, C moves to 2.
            // Moving i there keeps C from running twice.
            auto found = std::find_if(list.begin(), list.end(),
                                      [s](const PlacedSystem& p) { return p.system == s; });
            i = static_cast<std::size_t>(found - list.begin());
        }
    }
}

std::vector<const WorldSystem*> World::SystemsOf(SystemPhase phase) const {
    std::vector<const WorldSystem*> out;
    for (const PlacedSystem& p : phases_[static_cast<int>(phase)]) out.push_back(p.system);
    return out;
}

// ---------------------------------------------------------------- frames

template <class F>
void World::ForEachBehaviour(std::uint32_t hook, F&& f) {
    // Indices with the size read anew each time, since a hook may create objects; those are
    // reached as well.
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        GameObject* go = objects_[i].get();
        if (!go || !go->activeInHierarchy_) continue;
        for (std::size_t j = 0; j < go->components_.size(); ++j) {
            Component& c = *go->components_[j];
            if (!c.traits_.isBehaviour || !(c.traits_.hooks & hook)) continue;
            auto* b = static_cast<Behaviour*>(&c);
            if (b->enabled_) Guard([&] { f(*b); });
        }
    }
}

void World::Frame(double realDelta, const std::function<void()>& draw) {
    World* saved = gCurrent;
    gCurrent = this;
    ++frame_;
    // Comes before the clock advances and before Input::BeginFrame takes input_.
    if (onFrameBegin) onFrameBegin(frame_, input_, realDelta);
    realTime_ += realDelta;
    // Clamped before scaling: a hitch of 1 s at timeScale 2 gives 1/3 * 2, about 0.67 s of game
    // time, while unscaledDeltaTime still shows 1.
    double dt = std::min(realDelta, static_cast<double>(Time::maximumDeltaTime)) * Time::timeScale;
    time_ += dt;

    Time::frameCount = static_cast<std::int64_t>(frame_);
    Time::unscaledDeltaTime = static_cast<float>(realDelta);
    Time::unscaledTime = static_cast<float>(realTime_);
    Time::realtimeSinceStartup = static_cast<float>(realTime_);
    Time::deltaTime = static_cast<float>(dt);
    Time::time = static_cast<float>(time_);
    Time::timeAsDouble = time_;
    // Waits started anywhere in this frame measure from this frame's clock.
    routines_.SetClock(time_, realTime_, frame_);

    Debug::DispatchPending();
    Input::BeginFrame(input_);

    // Physics steps: as many as the game time calls for.
    const double step = Time::fixedDeltaTime;
    stepsLastFrame_ = 0;
    // With a step of zero the loop below would never end.
    if (step > 0) {
        // From fixedTime_ 0.02 with time_ at 0.07, steps of 0.02 run at 0.04 and 0.06; the
        // remaining 0.01 carries over to the next frame. The 1e-9 keeps rounding from putting off
        // a step that is just due.
        while (fixedTime_ + step <= time_ + 1e-9) {
            fixedTime_ += step;
            ++stepsLastFrame_;
            Time::inFixedTimeStep = true;
            Time::time = Time::fixedTime = static_cast<float>(fixedTime_);
            Time::deltaTime = static_cast<float>(step);
            RunList(kFixed, &Behaviour::FixedUpdate);
            RunSystems(SystemPhase::FixedStep);
        }
        Time::inFixedTimeStep = false;
        Time::time = static_cast<float>(time_);
        Time::deltaTime = static_cast<float>(dt);
    }

    // Before Update, so a behaviour started here gets its first Update in this same frame.
    RunStartQueue();
    RunList(kUpdate, &Behaviour::Update);
    RunSystems(SystemPhase::Update);
    routines_.Tick();
    RunSystems(SystemPhase::AfterRoutines);
    RunList(kLate, &Behaviour::LateUpdate);
    RunSystems(SystemPhase::LateUpdate);
    // After every LateUpdate, and before EndOfFrame frees anything, so objects marked for
    // destruction can still be drawn.
    if (draw) draw();
    EndOfFrame();
    gCurrent = saved;
}

void World::EndOfFrame() {
    // Destruction comes first because it leaves the gaps that the next two steps close; no hook
    // list is being walked at this point.
    ProcessDestroyQueue();
    CompactLists();
    if (objectsDirty_) CompactObjects();
    PlayerPrefs::SaveIfDirty();
    if (pendingScene_ >= 0) {
        int index = pendingScene_;
        // Cleared before the load, so a scene requested during it stays pending for the next
        // frame's end.
        pendingScene_ = -1;
        LoadSceneNow(index);
    }
    // Routines started this frame measure their waits from this frame's clock.
    routines_.SetClock(time_, realTime_, frame_);
}

void World::LoadSceneNow(int buildIndex) {
    World* saved = gCurrent;
    gCurrent = this;
    // The first load has nothing to take down.
    if (scene_.IsValid()) {
        Scene old = scene_;
        for (GameObject* root : RootObjects())
            if (!root->survivesLoad_) DestroyObjectNow(*root);
        // The hooks just run may have queued more destruction, which must not reach into the new
        // scene.
        ProcessDestroyQueue();
        CompactLists();
        CompactObjects();
        // Systems outlive the scene. They are told after its objects are freed, so they must drop
        // what they hold without reading it.
        for (auto& phase : phases_)
            for (std::size_t i = 0; i < phase.size(); ++i) phase[i].system->OnSceneUnloaded();
        sceneUnloaded_.Invoke(old);
    }
    scene_ = Scene{buildIndex, "Scene" + std::to_string(buildIndex), ""};
    if (builder_) {
        // What the builder makes wakes together at the closing brace, when the whole scene exists.
        WorldBatch batch(*this);
        builder_(*this, buildIndex, scene_);
    }
    // By now Awake and OnEnable have run on the scene's active objects, but their Start waits for
    // the next frame's Start pass.
    sceneLoaded_.Invoke(scene_, LoadSceneMode::Single);
    gCurrent = saved;
}

// ---------------------------------------------------------------- notifications

void World::SendApplicationPause(bool paused) {
    if (onApplicationNotice) onApplicationNotice(AppNotice::Pause, paused);
    // Set before the hooks, so they read the new state.
    Application::SetPausedFlag(paused);
    ForEachBehaviour(kHookAppPause, [paused](Behaviour& b) { b.OnApplicationPause(paused); });
    // A mobile system may end a paused application without a quit notice, so the values are
    // written now.
    if (paused) PlayerPrefs::Save();
}

void World::SendApplicationFocus(bool focused) {
    if (onApplicationNotice) onApplicationNotice(AppNotice::Focus, focused);
    Application::SetFocusedFlag(focused);
    ForEachBehaviour(kHookAppFocus, [focused](Behaviour& b) { b.OnApplicationFocus(focused); });
}

void World::SendApplicationQuit() {
    Application::quitting().Invoke();
    ForEachBehaviour(kHookAppQuit, [](Behaviour& b) { b.OnApplicationQuit(); });
    // Last, so that what the subscribers and hooks wrote is saved too.
    PlayerPrefs::Save();
}

void World::SendTriggerEnter(GameObject& self, Collider& other) {
    if (!self.activeInHierarchy_) return;
    for (std::size_t j = 0; j < self.components_.size(); ++j) {
        Component& c = *self.components_[j];
        // enabled_ is not asked: a disabled behaviour on an active object still hears of contacts.
        if (c.traits_.isBehaviour && (c.traits_.hooks & kHookTriggerEnter) && !c.destroyRequested_)
            Guard([&] { static_cast<Behaviour&>(c).OnTriggerEnter(other); });
    }
}

void World::SendTriggerExit(GameObject& self, Collider& other) {
    // An object switched off during a contact gets no exit through here.
    if (!self.activeInHierarchy_) return;
    for (std::size_t j = 0; j < self.components_.size(); ++j) {
        Component& c = *self.components_[j];
        if (c.traits_.isBehaviour && (c.traits_.hooks & kHookTriggerExit) && !c.destroyRequested_)
            Guard([&] { static_cast<Behaviour&>(c).OnTriggerExit(other); });
    }
}

void World::SendValidate(Component& c) {
    // Does not ask whether the component is awake, enabled or active, so it works on template
    // components too.
    if (c.traits_.isBehaviour && (c.traits_.hooks & kHookValidate))
        Guard([&] { static_cast<Behaviour&>(c).OnValidate(); });
}

}  // namespace engine

// GameObject, Component and Behaviour operations that go through the world.
#include "engine/core/GameObject.h"

#include <atomic>

#include "engine/core/Debug.h"
#include "engine/core/World.h"

namespace engine {

namespace detail {
// Carries GameObject, Component and Behaviour calls to the world that owns the object, keeping
// only local flags and the component list here. Attaching, activation, coroutines and destruction
// all go through World. SetActive and OnParentChanged share one path: each reads the parent's
// state and hands it to World::SetActiveInHierarchy. Static queries and Destroy use
// World::Current() instead of an object's own world.
ComponentTypeId NewComponentTypeId() {
    static std::atomic<ComponentTypeId> next{1};  // 0 is "none known"
    return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

GameObject::GameObject(World& w, std::string n, bool isTemplate, std::size_t componentRoom)
    : name(std::move(n)), world_(&w), template_(isTemplate) {
    // The Transform is wired by hand and bypasses World::Attach, so the fields are filled in here.
    // The raw pointer is taken first because the later move empties `t`.
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->gameObject_ = this;
    t->traits_ = TraitsOf<Transform>();
    t->awoken_ = true;
    // The transform and the few components most objects carry, in one allocation.
    components_.reserve(componentRoom);
    components_.push_back(std::move(t));
    // SetActive and OnParentChanged return early for a template, so neither of them turns this on.
    activeInHierarchy_ = !isTemplate;
    ComponentsChanged();
}

void GameObject::ComponentsChanged() {
    // One counter for every object and world, so a stamp is never seen twice.
    static std::atomic<std::uint64_t> next{0};
    // fetch_add returns the old value, so the first stamp is 1 and 0 stays free for
    // CachedComponent's "not looked up yet". Relaxed order is enough because only uniqueness
    // matters.
    componentsStamp_ = next.fetch_add(1, std::memory_order_relaxed) + 1;
}

GameObject::~GameObject() {
    // Components go first, newest first, so none outlives the object it points at.
    while (!components_.empty()) components_.pop_back();
}

Component* GameObject::AddComponent(std::unique_ptr<Component> c, const ComponentTraits& traits) {
    // Type queries are tabled by the concrete class: traits of another class than the
    // component's own would make them answer for that class, so such a component is asked
    // with dynamic_cast instead.
    const Component* self = c.get();
    if (self && traits.typeId != 0 && (!traits.type || typeid(*self) != *traits.type)) {
        // Only the copy loses its id; the caller's traits stay as they were.
        ComponentTraits own = traits;
        own.typeId = 0;
        return world_->Attach(*this, std::move(c), own);
    }
    return world_->Attach(*this, std::move(c), traits);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (template_) return;
    Transform* p = transform_->parent();
    // The flag passed is the parent's state, true for a root, not this object's own; activeSelf_
    // is already stored by now.
    world_->SetActiveInHierarchy(*this, p ? p->gameObject().activeInHierarchy() : true);
}

// The argument is ignored and the state is read from the current parent, so the transform must
// already point at the new one.
void GameObject::OnParentChanged(bool) {
    if (template_) return;
    Transform* p = transform_->parent();
    world_->SetActiveInHierarchy(*this, p ? p->gameObject().activeInHierarchy() : true);
}

int GameObject::RootIndex() const {
    int i = 0;
    for (GameObject* r : world_->RootObjects()) {
        if (r == this) return i;
        ++i;
    }
    // An object not among the roots gives 0 as well, the same answer as the first root.
    return 0;
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return World::Current().CreateGameObject(std::move(name), parent);
}

GameObject* GameObject::Find(std::string_view n) {
    GameObject* found = nullptr;
    World::Current().ForEachObject([&](GameObject& go) {
        // Testing `found` first keeps the earliest match and spares the name comparison for
        // objects visited after it.
        if (!found && go.activeInHierarchy() && go.name == n) found = &go;
    });
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view t) {
    GameObject* found = nullptr;
    World::Current().ForEachObject([&](GameObject& go) {
        if (!found && go.activeInHierarchy() && go.tag == t) found = &go;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view t) {
    std::vector<GameObject*> out;
    World::Current().ForEachObject([&](GameObject& go) {
        if (go.activeInHierarchy() && go.tag == t) out.push_back(&go);
    });
    return out;
}

Transform& Component::transform() const {
    return gameObject_->transform();
}
// Unlike transform() and tag(), this accepts a component without an object and gives an empty
// name.
std::string_view Component::Name() const {
    return gameObject_ ? gameObject_->Name() : "";
}
const std::string& Component::tag() const {
    return gameObject_->tag;
}
bool Component::CompareTag(std::string_view t) const {
    return gameObject_->tag == t;
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Behaviour::SetEnabled(bool e) {
    if (enabled_ == e) return;
    // Stored before the world is told, so isActiveAndEnabled() already gives the new answer during
    // the call. Without an object, or on a template, only the flag changes.
    enabled_ = e;
    if (gameObject_ && !gameObject_->isTemplate())
        gameObject_->world().OnBehaviourEnabledChanged(*this);
}

RoutineHandle Behaviour::StartCoroutine(Routine r) {
    // A disabled behaviour is refused too, and this check also rules out a null gameObject_ for
    // the start below.
    if (!isActiveAndEnabled()) {
        Debug::LogError(std::string("Coroutine couldn't be started because the game object '") +
                        std::string(Name()) + "' is inactive!");
        return {};
    }
    // The packed instance id marks the owner; StopAllCoroutines passes the same value to find
    // these routines.
    return gameObject_->world().routines().Start(std::move(r), GetInstanceID().Packed());
}

void Behaviour::StopCoroutine(RoutineHandle h) {
    if (gameObject_) gameObject_->world().routines().Stop(h);
}

void Behaviour::StopAllCoroutines() {
    if (gameObject_) gameObject_->world().routines().StopOwner(GetInstanceID().Packed());
}

void Object::Destroy(Object* o) {
    if (o) World::Current().Destroy(o);
}

void Object::DontDestroyOnLoad(Object* o) {
    if (!o) return;
    if (auto* go = dynamic_cast<GameObject*>(o)) {
        go->world().DontDestroyOnLoad(go);
    } else if (auto* c = dynamic_cast<Component*>(o)) {
        // A component keeps its whole object; an Object of neither kind is ignored.
        c->gameObject().world().DontDestroyOnLoad(&c->gameObject());
    }
}

}  // namespace engine

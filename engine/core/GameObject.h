// GameObject: a named, tagged scene object with a transform and ordered components.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/GameObjectBlock.h"
#include "engine/core/Transform.h"

namespace engine {

class World;

class GameObject final : public Object {
  public:
    // In the object's own block when it is a copy (see GameObjectBlock).
    using ComponentList =
        std::vector<std::unique_ptr<Component>, detail::PieceAllocator<std::unique_ptr<Component>>>;

    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    std::string_view Name() const override { return name; }
    Transform& transform() const { return *transform_; }
    World& world() const { return *world_; }
    bool CompareTag(std::string_view t) const { return tag == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool isTemplate() const { return template_; }

    // Adds a component; on an active object its Awake and OnEnable run at once.
    template <class T>
    T* AddComponent() {
        static_assert(std::is_base_of_v<Component, T>);
        static_assert(!std::is_same_v<T, Transform>, "every object has exactly one Transform");
        return static_cast<T*>(AddComponent(std::make_unique<T>(), TraitsOf<T>()));
    }
    Component* AddComponent(std::unique_ptr<Component> c, const ComponentTraits& traits);

    // Type queries find a class and every class derived from it, in component order.
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (T* t = ComponentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (T* t = ComponentAs<T>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* c : transform_->children())
            if (T* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (T* t = ComponentAs<T>(c.get())) out.push_back(t);
        for (Transform* c : transform_->children())
            c->gameObject().GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = transform_; t; t = t->parent())
            if (T* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }
    const ComponentList& components() const { return components_; }
    // Changes whenever a component is added to or removed from this object; no two objects
    // (and no two states of one) ever share a value, so it names the list as it stands.
    std::uint64_t componentsStamp() const { return componentsStamp_; }

    // A new object in the current world's scene (active, at the origin).
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    // Scene queries over active objects, in creation order.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

  private:
    friend class World;
    friend class Transform;
    GameObject(World& w, std::string name, bool isTemplate, std::size_t componentRoom = 4);
    void OnParentChanged(bool wasActiveInHierarchy);
    int RootIndex() const;
    void ComponentsChanged();

    World* world_;
    Transform* transform_;
    ComponentList components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool template_ = false;
    bool destroyRequested_ = false;
    bool survivesLoad_ = false;
    std::size_t slot_ = 0;  // position in the world's object list (scene objects)
    std::uint64_t componentsStamp_ = 0;
    // What the last copy of this hierarchy took of its block: the size of the next one's.
    mutable std::size_t copyBytes_ = 0;
};

// The component of type T on an object, searched for only when that object's component
// list has changed since the last read: per-frame code reads its siblings through one of
// these instead of searching every frame. It may be asked about another object at any
// time (a new parent's), and a copy looks again.
template <class T>
class CachedComponent {
  public:
    CachedComponent() = default;
    CachedComponent(const CachedComponent&) {}
    CachedComponent& operator=(const CachedComponent&) {
        stamp_ = 0;
        return *this;
    }

    T* Get(const GameObject& go) const {
        if (stamp_ != go.componentsStamp()) {
            found_ = go.GetComponent<T>();
            stamp_ = go.componentsStamp();
        }
        return found_;
    }

  private:
    mutable T* found_ = nullptr;
    mutable std::uint64_t stamp_ = 0;  // 0 is never an object's stamp
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace engine

// Object identity and weak references. Every scene object, component and asset is an
// Object with an id in one slot table; Ref<T> holds the id and reads empty once the
// object is gone, so "empty or destroyed" is a single test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Object;

struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 is never used by a live object
    explicit operator bool() const { return generation != 0; }
    bool operator==(const ObjectId&) const = default;
    std::uint64_t Packed() const { return (std::uint64_t(generation) << 32) | index; }
};

class ObjectTable {
  public:
    static ObjectId Add(Object* o);
    static void Remove(ObjectId id);
    static Object* Get(ObjectId id) {
        if (id.index < size_ && table_[id.index].generation == id.generation && id.generation)
            return table_[id.index].object;
        return nullptr;
    }
    static std::size_t LiveCount();

  private:
    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 1;
    };
    static std::vector<Slot>& Slots();
    // Where Slots() keeps its slots, renewed whenever it grows: the hot look-up above reads
    // two plain values, with no call and no guard of a function's static.
    static inline const Slot* table_ = nullptr;
    static inline std::uint32_t size_ = 0;
};

// Type-erased reference; the base of Ref<T>. While an Instantiate copies a hierarchy,
// every reference copied into the new objects is recorded so it can be re-pointed at
// the copy (see CloneScope).
class RefBase {
  public:
    RefBase() = default;
    explicit RefBase(const Object* o);
    RefBase(const RefBase& o) : id_(o.id_) { Track(); }
    RefBase(RefBase&& o) noexcept : id_(o.id_) { Track(); }
    RefBase& operator=(const RefBase& o) {
        id_ = o.id_;
        Track();
        return *this;
    }
    RefBase& operator=(RefBase&& o) noexcept {
        id_ = o.id_;
        Track();
        return *this;
    }
    ~RefBase() { Untrack(); }

    Object* object() const { return ObjectTable::Get(id_); }
    ObjectId id() const { return id_; }
    void SetId(ObjectId id) { id_ = id; }
    bool IsSet() const { return static_cast<bool>(id_); }

  protected:
    ObjectId id_;

  private:
    void Track();
    void Untrack();
};

template <class T>
class Ref : public RefBase {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : RefBase(p) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o)
        : RefBase(static_cast<const RefBase&>(o)) {}

    T* get() const { return static_cast<T*>(object()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return object() != nullptr; }
    operator T*() const { return get(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
};

class Object {
  public:
    Object();
    Object(const Object& other);
    Object& operator=(const Object&) { return *this; }  // identity is never copied
    virtual ~Object();

    ObjectId GetInstanceID() const { return id_; }
    virtual std::string_view Name() const { return {}; }

    // Objects come from the piece allocator (GameObjectBlock.h), so a copied hierarchy can
    // share one block.
    static void* operator new(std::size_t size);
    static void operator delete(void* p) noexcept;
    static void* operator new(std::size_t size, std::align_val_t align);
    static void operator delete(void* p, std::align_val_t align) noexcept;
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}

    // Deferred to the end of the current frame (GameObject or Component).
    static void Destroy(Object* o);
    // Keeps a scene object (and its hierarchy) alive across scene loads.
    static void DontDestroyOnLoad(Object* o);

  private:
    ObjectId id_;
};

// Alive and not destroyed: the null test used throughout.
inline bool IsAlive(const Object* o) {
    return o != nullptr;
}

// Active during Instantiate: collects references copied into the new hierarchy.
class CloneScope {
  public:
    CloneScope();
    ~CloneScope();
    CloneScope(const CloneScope&) = delete;
    CloneScope& operator=(const CloneScope&) = delete;
    void Map(ObjectId from, ObjectId to) { map_.push_back({from, to}); }
    // Re-points every recorded reference whose target was copied.
    void Remap();

  private:
    friend class RefBase;
    std::vector<RefBase*> refs_;
    std::vector<std::pair<ObjectId, ObjectId>> map_;
    CloneScope* previous_;
};

}  // namespace engine

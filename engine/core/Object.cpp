// The object slot table, reference tracking during copies, and object lifetime.
#include "engine/core/Object.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/Assert.h"
#include "engine/core/Debug.h"

namespace engine {
namespace {
std::vector<std::uint32_t>& FreeSlots() {
    static std::vector<std::uint32_t> f;
    return f;
}
std::size_t& Live() {
    static std::size_t n = 0;
    return n;
}
thread_local CloneScope* tClone = nullptr;
}  // namespace

std::vector<ObjectTable::Slot>& ObjectTable::Slots() {
    static std::vector<Slot> s(1);  // slot 0 stays unused so a zero id is never live
    return s;
}

ObjectId ObjectTable::Add(Object* o) {
    auto& s = Slots();
    auto& freeList = FreeSlots();
    std::uint32_t index;
    if (!freeList.empty()) {
        index = freeList.back();
        freeList.pop_back();
        ENGINE_ASSERT(index != 0 && index < s.size() && !s[index].object,
                      "a free object slot is out of the table or still holds an object");
    } else {
        index = static_cast<std::uint32_t>(s.size());
        s.push_back({});
        table_ = s.data();
        size_ = static_cast<std::uint32_t>(s.size());
    }
    s[index].object = o;
    ++Live();
    return {index, s[index].generation};
}

void ObjectTable::Remove(ObjectId id) {
    auto& s = Slots();
    // Only an object's own destructor removes it, exactly once, so its id always matches.
    ENGINE_ASSERT(id.index != 0 && id.index < s.size() && s[id.index].generation == id.generation,
                  "an object left a slot that is no longer its own (removed twice?)");
    if (id.index >= s.size() || s[id.index].generation != id.generation) return;
    ENGINE_ASSERT(Live() > 0, "more objects removed than were added");
    s[id.index].object = nullptr;
    if (++s[id.index].generation == 0) s[id.index].generation = 1;
    FreeSlots().push_back(id.index);
    --Live();
}

std::size_t ObjectTable::LiveCount() {
    return Live();
}

RefBase::RefBase(const Object* o) : id_(o ? o->GetInstanceID() : ObjectId{}) {
    Track();
}

void RefBase::Track() {
    if (tClone) tClone->refs_.push_back(this);
}

void RefBase::Untrack() {
    if (tClone) {
        auto& r = tClone->refs_;
        // Recently tracked references are the likeliest to go: search from the back.
        for (auto it = r.rbegin(); it != r.rend(); ++it) {
            if (*it == this) {
                *it = nullptr;
                break;
            }
        }
    }
}

Object::Object() : id_(ObjectTable::Add(this)) {}
Object::Object(const Object&) : id_(ObjectTable::Add(this)) {}
Object::~Object() {
    ObjectTable::Remove(id_);
}

CloneScope::CloneScope() : previous_(tClone) {
    tClone = this;
}
CloneScope::~CloneScope() {
    tClone = previous_;
}

void CloneScope::Map(ObjectId from, ObjectId to) {
    map_.push_back({from, to});
}

void CloneScope::Remap() {
    std::unordered_map<std::uint64_t, ObjectId> m;
    m.reserve(map_.size());
    for (auto& [from, to] : map_) m[from.Packed()] = to;
    // Stop tracking before writing, so the writes below record nothing.
    std::vector<RefBase*> refs;
    refs.swap(refs_);
    for (RefBase* r : refs) {
        if (!r) continue;
        auto it = m.find(r->id().Packed());
        if (it != m.end()) r->SetId(it->second);
    }
}

}  // namespace engine

// The object slot table, reference tracking during copies, and object lifetime.
#include "engine/core/Object.h"

#include <algorithm>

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

namespace {
// The lists of finished scopes, kept so that a copy made after the first few allocates none.
struct CloneLists {
    std::vector<RefBase*> refs;
    std::vector<std::pair<ObjectId, ObjectId>> map;
};
thread_local std::vector<CloneLists> tSpareLists;
}  // namespace

CloneScope::CloneScope() : previous_(tClone) {
    if (!tSpareLists.empty()) {
        refs_.swap(tSpareLists.back().refs);
        map_.swap(tSpareLists.back().map);
        tSpareLists.pop_back();
    }
    tClone = this;
}
CloneScope::~CloneScope() {
    tClone = previous_;
    refs_.clear();
    map_.clear();
    tSpareLists.push_back({std::move(refs_), std::move(map_)});
}

namespace {
// The copy of each original, by the original's slot in the object table: filled for one
// remap and emptied after it (generation 0 is never a live object's), so a look-up is one
// read instead of a search.
thread_local std::vector<std::pair<std::uint32_t, ObjectId>> tCopyOf;
}  // namespace

void CloneScope::Remap() {
    auto& copyOf = tCopyOf;
    std::uint32_t last = 0;
    for (const auto& [from, to] : map_) last = std::max(last, from.index);
    if (copyOf.size() <= last) copyOf.resize(std::size_t{last} + 1);
    for (const auto& [from, to] : map_) copyOf[from.index] = {from.generation, to};
    // Stop tracking before writing, so the writes below record nothing.
    std::vector<RefBase*> refs;
    refs.swap(refs_);
    for (RefBase* r : refs) {
        if (!r) continue;
        const ObjectId id = r->id();
        if (id.generation != 0 && id.index < copyOf.size() &&
            copyOf[id.index].first == id.generation)
            r->SetId(copyOf[id.index].second);
    }
    for (const auto& [from, to] : map_) copyOf[from.index].first = 0;
    refs.clear();
    refs_.swap(refs);
}

}  // namespace engine

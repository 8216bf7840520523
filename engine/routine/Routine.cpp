// The routine scheduler: starts, resumes and stops coroutines owned by behaviours.
#include "engine/routine/Routine.h"

namespace engine {
namespace {

// Routine frames by size, in steps of kFrameStep bytes up to kKeptFrameSize; larger ones
// go straight to the heap. Per thread, as the frames are made and ended on one thread.
constexpr std::size_t kFrameStep = 64;
constexpr std::size_t kKeptFrameSize = 2048;
struct FreeFrame {
    FreeFrame* next;
};
struct FramePool {
    FreeFrame* heads[kKeptFrameSize / kFrameStep] = {};
    ~FramePool() {
        gone = true;
        for (FreeFrame*& head : heads)
            while (FreeFrame* f = head) {
                head = f->next;
                ::operator delete(f);
            }
    }
    static thread_local bool gone;  // frames ended after the pool went are simply freed
};
thread_local bool FramePool::gone = false;
thread_local FramePool tFramePool;

std::size_t FrameClass(std::size_t size) {
    return (size + kFrameStep - 1) / kFrameStep - 1;
}
thread_local RoutineScheduler* tCurrent = nullptr;

struct CurrentScope {
    RoutineScheduler* saved;
    explicit CurrentScope(RoutineScheduler* s) : saved(tCurrent) { tCurrent = s; }
    ~CurrentScope() { tCurrent = saved; }
};

RoutineScheduler& Require() {
    if (!tCurrent) std::terminate();  // a wait awaited outside any running routine
    return *tCurrent;
}
}  // namespace

namespace detail {
RoutineScheduler* CurrentScheduler() {
    return tCurrent;
}

template <RoutineWait::Kind K>
void TimedWait<K>::await_suspend(Routine::Handle h) const {
    auto& s = Require();
    auto& w = h.promise().wait;
    w.kind = K;
    w.until = (K == RoutineWait::Kind::GameTime ? s.gameTime() : s.realTime()) + seconds;
    w.minFrame = s.frame() + 1;
    w.predicate = nullptr;
}
template struct TimedWait<RoutineWait::Kind::GameTime>;
template struct TimedWait<RoutineWait::Kind::RealTime>;
}  // namespace detail

void NextFrame::await_suspend(Routine::Handle h) const {
    auto& w = h.promise().wait;
    w.kind = RoutineWait::Kind::Frame;
    w.minFrame = Require().frame() + 1;
    w.predicate = nullptr;
}

void WaitUntil::await_suspend(Routine::Handle h) {
    auto& w = h.promise().wait;
    w.kind = RoutineWait::Kind::Predicate;
    w.minFrame = Require().frame() + 1;
    w.predicate = std::move(predicate);
}

bool Routine::ChildAwaiter::await_suspend(Handle parent) {
    return Require().StartChild(child->Release(), parent);
}

RoutineScheduler::RoutineScheduler() = default;

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_)
        if (e.handle) e.handle.destroy();
}

void RoutineScheduler::SetClock(double gameTime, double realTime, std::uint64_t frame) {
    gameTime_ = gameTime;
    realTime_ = realTime;
    frame_ = frame;
}

RoutineHandle RoutineScheduler::Start(Routine routine, std::uint64_t owner) {
    if (!routine) return {};
    std::uint64_t id = nextId_++;
    entries_.push_back({id, owner, routine.Release()});
    Resume(entries_.size() - 1);
    const bool running = IsRunning({id});
    MaybeCompact();
    return running ? RoutineHandle{id} : RoutineHandle{};
}

bool RoutineScheduler::StartChild(Routine::Handle child, Routine::Handle parent) {
    if (!child) return false;
    const std::uint64_t parentId = running_;
    const Entry* p = Find(parentId);
    std::uint64_t id = nextId_++;
    entries_.push_back({id, p ? p->owner : 0, child, parentId});
    Resume(entries_.size() - 1);
    // The child may have stopped its caller (by switching the object off): suspend, so
    // the caller's own Resume destroys it instead of running it on.
    p = Find(parentId);
    if (p && p->dead) return true;
    if (!IsRunning({id})) return false;  // finished at once: carry on without suspending
    auto& w = parent.promise().wait;
    w.kind = RoutineWait::Kind::Child;
    w.child = id;
    w.minFrame = 0;
    w.predicate = nullptr;
    return true;
}

void RoutineScheduler::Resume(std::size_t index) {
    CurrentScope scope(this);
    std::uint64_t id = entries_[index].id;
    Routine::Handle h = entries_[index].handle;
    std::uint64_t saved = running_;
    running_ = id;
    entries_[index].resuming = true;
    h.resume();
    running_ = saved;
    // The list may have grown while it ran, but is never compacted under a resume.
    Entry* e = index < entries_.size() && entries_[index].id == id ? &entries_[index] : Find(id);
    if (!e) return;
    e->resuming = false;
    if (e->dead) {
        // Stopped while it ran (from its own body or a nested one): destroy it now that
        // it is suspended.
        e->handle = {};
        h.destroy();
        return;
    }
    if (h.done()) {
        std::exception_ptr err = h.promise().error;
        const std::uint64_t parent = e->parent;
        Kill(*e);
        if (err && onError_) onError_(err);
        ResumeWaiting(parent, id);
    }
}

void RoutineScheduler::ResumeWaiting(std::uint64_t parent, std::uint64_t child) {
    // The caller of a nested routine goes on in the same frame the nested one ends.
    Entry* p = Find(parent);
    if (!p || p->dead || p->resuming || !p->handle) return;
    const RoutineWait& w = p->handle.promise().wait;
    if (w.kind != RoutineWait::Kind::Child || w.child != child) return;
    Resume(static_cast<std::size_t>(p - entries_.data()));
}

bool RoutineScheduler::Ready(const Entry& e) const {
    const RoutineWait& w = e.handle.promise().wait;
    if (frame_ < w.minFrame) return false;
    switch (w.kind) {
        case RoutineWait::Kind::None:
        case RoutineWait::Kind::Frame:
            return true;
        case RoutineWait::Kind::GameTime:
            return gameTime_ + 1e-9 >= w.until;
        case RoutineWait::Kind::RealTime:
            return realTime_ + 1e-9 >= w.until;
        case RoutineWait::Kind::Predicate:
            return !w.predicate || w.predicate();
        case RoutineWait::Kind::Child:
            return !IsRunning({w.child});
    }
    return true;
}

void RoutineScheduler::Tick() {
    CurrentScope scope(this);
    ++tickDepth_;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].dead || entries_[i].resuming) continue;
        bool ready;
        try {
            ready = Ready(entries_[i]);
        } catch (...) {
            // A throwing predicate ends its routine, like an exception in the body.
            auto err = std::current_exception();
            Kill(entries_[i]);
            if (onError_) onError_(err);
            continue;
        }
        if (ready) Resume(i);
    }
    --tickDepth_;
    MaybeCompact();
}

RoutineScheduler::Entry* RoutineScheduler::Find(std::uint64_t id) {
    for (auto& e : entries_)
        if (e.id == id) return &e;
    return nullptr;
}

const RoutineScheduler::Entry* RoutineScheduler::Find(std::uint64_t id) const {
    for (auto& e : entries_)
        if (e.id == id) return &e;
    return nullptr;
}

// Marks the routine and its nested routines dead. Entries are never erased here, so
// callers may go on walking the list by index; a routine that is running somewhere up
// the stack is destroyed by its Resume once it suspends.
void RoutineScheduler::Kill(Entry& e) {
    if (e.dead) return;
    e.dead = true;
    needCompact_ = true;
    const std::uint64_t id = e.id;
    if (!e.resuming && e.handle) {
        Routine::Handle h = std::exchange(e.handle, {});
        h.destroy();  // may run destructors that touch the scheduler: `e` is not used after
    }
    // Nested routines end with the routine that waits on them.
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].dead && entries_[i].parent == id) Kill(entries_[i]);
}

void RoutineScheduler::MaybeCompact() {
    if (needCompact_ && tickDepth_ == 0 && running_ == 0) Compact();
}

void RoutineScheduler::Compact() {
    std::erase_if(entries_, [](const Entry& e) { return e.dead && !e.handle; });
    needCompact_ = false;
}

void RoutineScheduler::Stop(RoutineHandle h) {
    if (Entry* e = Find(h.id)) Kill(*e);
    MaybeCompact();
}

void RoutineScheduler::StopOwner(std::uint64_t owner) {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].dead && entries_[i].owner == owner) Kill(entries_[i]);
    MaybeCompact();
}

void RoutineScheduler::StopAll() {
    for (std::size_t i = 0; i < entries_.size(); ++i) Kill(entries_[i]);
    MaybeCompact();
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const {
    const Entry* e = Find(h.id);
    return e && !e->dead;
}

std::size_t RoutineScheduler::Count() const {
    std::size_t n = 0;
    for (auto& e : entries_)
        if (!e.dead) ++n;
    return n;
}

void* Routine::promise_type::operator new(std::size_t size) {
    if (size == 0 || size > kKeptFrameSize || FramePool::gone) return ::operator new(size);
    FreeFrame*& head = tFramePool.heads[FrameClass(size)];
    if (FreeFrame* f = head) {
        head = f->next;
        return f;
    }
    // The whole step, so the frame can serve any size of its class later.
    return ::operator new((FrameClass(size) + 1) * kFrameStep);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (size == 0 || size > kKeptFrameSize || FramePool::gone) return ::operator delete(p);
    auto* f = static_cast<FreeFrame*>(p);
    FreeFrame*& head = tFramePool.heads[FrameClass(size)];
    f->next = head;
    head = f;
}

}  // namespace engine

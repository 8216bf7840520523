// Routines: C++20 coroutines that wait on game time, real time, frames, predicates,
// asynchronous operations or other routines, resumed once per frame by a scheduler.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class RoutineScheduler;

// What a suspended routine waits for; checked by the scheduler each frame.
struct RoutineWait {
    enum class Kind : std::uint8_t { None, Frame, GameTime, RealTime, Predicate, Child };
    Kind kind = Kind::None;
    double until = 0;            // GameTime / RealTime
    std::uint64_t minFrame = 0;  // never resumes before this frame
    std::function<bool()> predicate;
    std::uint64_t child = 0;  // Child: id of the routine waited on
};

class Routine {
  public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        // Frames of finished routines are kept for the next ones of their size, so a routine
        // started during play (a drain in spikes) takes no memory from the heap.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    Handle Release() { return std::exchange(h_, {}); }
    explicit operator bool() const { return static_cast<bool>(h_); }

    // `co_await Other();` starts Other as a nested routine of the same owner and resumes
    // when it has finished.
    struct ChildAwaiter {
        Routine* child;
        bool await_ready() const noexcept { return false; }
        bool await_suspend(Handle parent);
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{this}; }

  private:
    Handle h_;
};

// A routine's identity, returned by StartCoroutine; 0 is "none".
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// An operation that completes later (a service request, a load); routines can wait on it.
class AsyncOperation {
  public:
    AsyncOperation() : state_(std::make_shared<State>()) {}
    bool isDone() const { return state_->done; }
    float progress() const { return state_->done ? 1.0f : state_->progress; }
    void SetProgress(float p) { state_->progress = p; }
    void Complete() { state_->done = true; }
    std::function<bool()> DonePredicate() const {
        auto s = state_;
        return [s] { return s->done; };
    }

  private:
    struct State {
        bool done = false;
        float progress = 0;
    };
    std::shared_ptr<State> state_;
};

namespace detail {
RoutineScheduler* CurrentScheduler();
template <RoutineWait::Kind K>
struct TimedWait {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes once `seconds` of game time have passed (stands still while the time scale is 0).
struct WaitForSeconds : detail::TimedWait<RoutineWait::Kind::GameTime> {
    explicit WaitForSeconds(double s) : TimedWait{s} {}
};
// Resumes once `seconds` of real time have passed, whatever the time scale.
struct WaitForSecondsRealtime : detail::TimedWait<RoutineWait::Kind::RealTime> {
    explicit WaitForSecondsRealtime(double s) : TimedWait{s} {}
};

// Resumes on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes on the first frame (after this one) on which the predicate holds.
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    explicit WaitUntil(const AsyncOperation& op) : predicate(op.DonePredicate()) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Runs routines for their owners. The engine's world owns one; the owner key is the
// owning behaviour's id, so stopping an owner stops all of its routines.
class RoutineScheduler {
  public:
    using ErrorHandler = std::function<void(std::exception_ptr)>;

    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    void SetErrorHandler(ErrorHandler h) { onError_ = std::move(h); }

    // Runs the routine at once up to its first wait; the handle is empty if it finished.
    RoutineHandle Start(Routine routine, std::uint64_t owner);
    void Stop(RoutineHandle h);
    void StopOwner(std::uint64_t owner);
    void StopAll();
    bool IsRunning(RoutineHandle h) const;
    std::size_t Count() const;

    // Sets the clocks that new waits measure from; the world calls it at frame start.
    void SetClock(double gameTime, double realTime, std::uint64_t frame);
    // Resumes every routine whose wait has ended.
    void Tick();

    double gameTime() const { return gameTime_; }
    double realTime() const { return realTime_; }
    std::uint64_t frame() const { return frame_; }

  private:
    friend struct Routine::ChildAwaiter;
    struct Entry {
        std::uint64_t id;
        std::uint64_t owner;
        Routine::Handle handle;
        std::uint64_t parent = 0;  // routine resumed when this one ends
        bool dead = false;
        bool resuming = false;  // on the stack now: never destroyed from below
    };
    bool Ready(const Entry& e) const;
    void Resume(std::size_t index);
    void Finish(std::size_t index);
    Entry* Find(std::uint64_t id);
    const Entry* Find(std::uint64_t id) const;
    void Kill(Entry& e);
    void MaybeCompact();
    void Compact();
    // Runs a nested routine for the running one; true when the caller must suspend.
    bool StartChild(Routine::Handle child, Routine::Handle parent);
    void ResumeWaiting(std::uint64_t parent, std::uint64_t child);

    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
    std::uint64_t running_ = 0;
    int tickDepth_ = 0;
    bool needCompact_ = false;
    double gameTime_ = 0, realTime_ = 0;
    std::uint64_t frame_ = 0;
    ErrorHandler onError_;
    RoutineScheduler* previous_ = nullptr;
};

}  // namespace engine

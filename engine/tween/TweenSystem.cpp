// Tween records: start, advance, complete and cancel, without allocating once the pool
// has grown to the game's working set.
//
// In this file, in order: the steps of one tween (FrameStep, Capture, Proceed, ValueAt,
// Apply); the system's life and scene unloads; starting, finding and cancelling; the pool
// (Kill, Recycle, Compact); advancing a frame; tweens held until their target settles
// (Holdable, HoldCandidates, Settle, Forget); the log; Step, which runs one tween's steps.
#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/Assert.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// Frame times are summed in double; this absorbs the rounding of float frame lengths so a
// 0.2-second tween at 30 frames per second ends on its sixth frame.
constexpr double kTimeSlack = 1e-6;

// std::fmod(x, d) for x >= 0 and d > 0, without the library call in the usual case: for
// d <= x < 2d the remainder x - d is exact (the two differ by at most a factor of two), so
// the result has the same bits as fmod's.
double Wrap(double x, double d) {
    if (x >= 0 && x < d) return x;
    if (x >= d && x < 2.0 * d) return x - d;
    return std::fmod(x, d);
}

// t is not clamped, because back and elastic easings need to pass the ends: from 0 to 10, a t of
// 1.1 gives 11.
TweenValue Lerp(const TweenValue& a, const TweenValue& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
            a.w + (b.w - a.w) * t};
}

// Not "Record": a unity build also sees the reflection codec's concept of that name.
using TweenRecord = TweenSystem::Record;
using Kind = TweenSystem::Kind;

// The seconds this frame moves the tween on, once its delay has run out (the part of the
// frame after it); nothing while it is still waiting.
std::optional<double> FrameStep(TweenRecord& r, double dt, double unscaledDt, std::uint64_t frame) {
    // A tween started during this frame starts at this frame's time; its first update
    // shows the start value.
    double step = r.createdFrame == frame ? 0.0 : r.unscaled ? unscaledDt : dt;
    if (r.delay > 0) {
        r.delay -= step;
        if (r.delay > kTimeSlack) return std::nullopt;
        step = -r.delay > kTimeSlack ? -r.delay : 0.0;
        r.delay = 0;
    }
    return step;
}

// On the first step: the start value of a tween from the current one, and the rotation a
// rotation about an axis turns from.
void Capture(TweenRecord& r, const Transform& t) {
    if (r.begun) return;
    r.begun = true;
    if (r.fromCurrent) {
        switch (r.kind) {
            case Kind::Position:
                r.from = TweenValue(t.position(), 0);
                break;
            case Kind::LocalPosition:
                r.from = TweenValue(t.localPosition(), 0);
                break;
            case Kind::LocalAxis:
                r.from.x = t.localPosition()[r.axis];
                break;
            case Kind::LocalScale:
                r.from = TweenValue(t.localScale(), 0);
                break;
            case Kind::ScaleAxis:
                r.from.x = t.localScale()[r.axis];
                break;
            case Kind::Property:
                if (r.read) r.from = r.read();
                break;
            case Kind::Value:
            case Kind::RotateAround:
                break;
        }
    }
    if (r.kind == Kind::RotateAround) {
        r.startRotation = t.localRotation();
        r.rotationUnit = r.rotationAxis.normalized();
    }
}

struct Progress {
    bool finished = false;
    double ratio = 1.0;  // along the curve, before easing
};

// Where the tween stands after `step` more seconds, by its loop mode.
Progress Proceed(TweenRecord& r, double step) {
    r.elapsed += step;
    const double d = r.duration;
    const bool finite = r.loops > 0;
    Progress p;
    switch (r.loop) {
        case TweenLoop::Once:
            p.finished = r.elapsed >= d - kTimeSlack;
            p.ratio = p.finished ? 1.0 : r.elapsed / d;
            break;
        case TweenLoop::Clamp:
            if (d <= 0) {
                p = {finite, 1.0};
            } else if (finite && r.elapsed >= d * r.loops - kTimeSlack) {
                p = {true, 1.0};
            } else {
                if (!finite) r.elapsed = Wrap(r.elapsed, d);  // keeps precision forever
                p.ratio = Wrap(r.elapsed, d) / d;
            }
            break;
        case TweenLoop::PingPong: {
            const double period = 2.0 * d;
            if (d <= 0) {
                p = {finite, 0.0};
            } else if (finite && r.elapsed >= period * r.loops - kTimeSlack) {
                p = {true, 0.0};
            } else {
                if (!finite) r.elapsed = Wrap(r.elapsed, period);
                double phase = Wrap(r.elapsed, period);
                p.ratio = phase < d ? phase / d : 2.0 - phase / d;
            }
            break;
        }
    }
    return p;
}

TweenValue ValueAt(const TweenRecord& r, const Progress& p) {
    if (p.finished) return r.loop == TweenLoop::PingPong ? r.from : r.to;  // exactly
    return Lerp(r.from, r.to, EaseValue(r.ease, static_cast<float>(p.ratio)));
}

// Puts the value where the tween's kind says.
void Apply(TweenRecord& r, Transform& t, const TweenValue& value) {
    switch (r.kind) {
        case Kind::Value:
            break;
        case Kind::Position:
            t.SetPosition(Vector3(value));
            break;
        case Kind::LocalPosition:
            t.SetLocalPosition(Vector3(value));
            break;
        case Kind::LocalAxis: {
            Vector3 p = t.localPosition();
            p[r.axis] = value.x;
            t.SetLocalPosition(p);
            break;
        }
        case Kind::LocalScale:
            t.SetLocalScale(Vector3(value));
            break;
        case Kind::ScaleAxis: {
            Vector3 s = t.localScale();
            s[r.axis] = value.x;
            t.SetLocalScale(s);
            break;
        }
        case Kind::RotateAround:
            t.SetLocalRotation(r.startRotation *
                               Quaternion::AngleAxisNormalized(value.x, r.rotationUnit));
            break;
        case Kind::Property:
            if (r.write) World::Guard([&] { r.write(value); });
            break;
    }
}

}  // namespace

// Held records' missed frames are caught up and the log restarted past this many frames.
constexpr std::size_t kLogLimit = 4096;

TweenSystem::TweenSystem(World& world) : world_(world) {
    log_.reserve(kLogLimit + 1);
    candidates_.reserve(256);
    world_.SetPoseSettler(this);
}
TweenSystem::~TweenSystem() {
    if (world_.poseSettler() == this) world_.SetPoseSettler(nullptr);
}

void TweenSystem::AfterRoutines() {
    Advance(Time::deltaTime, Time::unscaledDeltaTime);
}

void TweenSystem::OnSceneUnloaded() {
    if (held_ > 0) {
        for (std::uint32_t index = 0; index < capacity_; ++index) {
            Record& r = At(index);
            if (r.state == Record::State::Held && !ObjectTable::Get(r.target)) DropHeld(r, index);
        }
    }
    for (std::uint32_t index : active_) {
        Record& r = At(index);
        if (r.state == Record::State::Live && !ObjectTable::Get(r.target)) Kill(r);
    }
    if (!advancing_) Compact();
}

TweenId TweenSystem::Start(const GameObject& target, Kind kind, float duration) {
    SettleTarget(target);  // a new tween is stepped after the ones already on the object
    if (free_.empty() && dead_ > 0 && !advancing_) Compact();
    if (free_.empty()) {
        chunks_.push_back(std::make_unique<Record[]>(kChunk));
        for (std::uint32_t i = kChunk; i > 0; --i) free_.push_back(capacity_ + i - 1);
        capacity_ += kChunk;
    }
    std::uint32_t index = free_.back();
    free_.pop_back();
    Record& r = At(index);
    ENGINE_ASSERT(r.state == Record::State::Free, "a tween record on the free list is in use");
    std::uint32_t generation = r.generation;
    r = Record{};
    r.generation = generation;
    r.state = Record::State::Live;
    r.kind = kind;
    r.target = target.GetInstanceID();
    r.createdFrame = world_.frameCount();
    r.order = nextOrder_++;
    r.duration = duration > 0 ? duration : 0;
    active_.push_back(index);
    ++live_;
    return {index, generation};
}

TweenSystem::Record* TweenSystem::Find(TweenId id) {
    if (id.generation == 0 || id.index >= capacity_) return nullptr;
    Record& r = At(id.index);
    if (r.generation != id.generation) return nullptr;
    if (r.state == Record::State::Held) {
        // Whoever asks may change it: it goes back to being stepped.
        if (auto* go = static_cast<GameObject*>(ObjectTable::Get(r.target)))
            Settle(go->transform());
        else
            DropHeld(r, id.index);
    }
    return r.state == Record::State::Live ? &r : nullptr;
}

const TweenSystem::Record* TweenSystem::Find(TweenId id) const {
    return const_cast<TweenSystem*>(this)->Find(id);
}

void TweenSystem::Cancel(TweenId id) {
    if (Record* r = Find(id)) Kill(*r);
}

void TweenSystem::Cancel(const GameObject& target) {
    SettleTarget(target);  // stopped where stepping every frame would have left them
    const ObjectId id = target.GetInstanceID();
    for (std::size_t i = 0; i < active_.size(); ++i) {
        Record& r = At(active_[i]);
        if (r.state == Record::State::Live && r.target == id) Kill(r);
    }
}

bool TweenSystem::IsTweening(const GameObject& target) const {
    if (target.transform().heldWork()) return true;
    const ObjectId id = target.GetInstanceID();
    for (std::uint32_t index : active_) {
        const Record& r = At(index);
        if (r.state == Record::State::Live && r.target == id) return true;
    }
    return false;
}

// Raising the generation invalidates all handles at once, skipping 0 on wrap-around because 0
// means no tween. The callbacks are left in place: the tween may be stopped from inside its own
// onUpdate, and clearing that function would destroy it while it runs.
void TweenSystem::Kill(Record& r) {
    ENGINE_ASSERT(r.state == Record::State::Live && live_ > 0, "a tween was stopped twice");
    r.state = Record::State::Dead;
    if (++r.generation == 0) r.generation = 1;
    --live_;
    ++dead_;
}

void TweenSystem::Recycle(Record& r, std::uint32_t index) {
    // Releasing the callbacks frees whatever they captured; the record itself stays.
    r.onUpdate = nullptr;
    r.onComplete = nullptr;
    r.read = nullptr;
    r.write = nullptr;
    r.state = Record::State::Free;
    free_.push_back(index);
}

void TweenSystem::Compact() {
    if (dead_ == 0) return;
    std::size_t out = 0;
    for (std::size_t i = 0; i < active_.size(); ++i) {
        std::uint32_t index = active_[i];
        Record& r = At(index);
        if (r.state == Record::State::Dead) {
            Recycle(r, index);
        } else if (r.state == Record::State::Held) {
            // on its object's list now, not stepped
        } else {
            active_[out++] = index;
        }
    }
    active_.resize(out);
    dead_ = 0;
}

void TweenSystem::Advance(float dt, float unscaledDt) {
    const std::uint64_t frame = world_.frameCount();
    TrimLog();
    if (held_ > 0) log_.push_back({dt, unscaledDt});
    advancing_ = true;
    // Tweens started by callbacks are appended and get their first update in this pass;
    // held records settled meanwhile are put back in start order (stepPos_ follows).
    for (stepPos_ = 0; stepPos_ < active_.size(); ++stepPos_) {
        const std::uint32_t index = active_[stepPos_];
        stepOrder_ = At(index).order;
        Step(index, dt, unscaledDt, frame);
    }
    advancing_ = false;
    HoldCandidates();
    Compact();
}

bool TweenSystem::Holdable(const Record& r) {
    if (r.state != Record::State::Live || r.noHold || !r.begun || r.delay > 0 || r.loops > 0 ||
        !(r.duration > 0) || r.loop == TweenLoop::Once || r.onUpdate || r.onComplete ||
        r.owner.generation != 0)
        return false;
    // Kinds whose result depends only on the tween's own time and the object's own values.
    switch (r.kind) {
        case Kind::LocalPosition:
        case Kind::LocalAxis:
        case Kind::LocalScale:
        case Kind::ScaleAxis:
        case Kind::RotateAround:
            return true;
        case Kind::Value:
        case Kind::Position:
        case Kind::Property:
            return false;
    }
    return false;
}

void TweenSystem::HoldCandidates() {
    // All at the end of the pass, so no step of this frame writes to an object already held.
    for (std::uint32_t index : candidates_) {
        Record& r = At(index);
        if (!Holdable(r)) continue;
        auto* go = static_cast<GameObject*>(ObjectTable::Get(r.target));
        if (!go) continue;
        Transform& t = go->transform();
        if (held_ == 0) log_.clear();
        r.state = Record::State::Held;
        r.heldFrom = static_cast<std::uint32_t>(log_.size());
        // The object's list stays in start order.
        std::uint32_t* link = nullptr;
        std::uint32_t head = t.heldWork();
        if (head == 0 || At(head - 1).order > r.order) {
            r.nextHeld = head;
            t.SetHeldWork(index + 1);
        } else {
            link = &At(head - 1).nextHeld;
            while (*link && At(*link - 1).order < r.order) link = &At(*link - 1).nextHeld;
            r.nextHeld = *link;
            *link = index + 1;
        }
        ++held_;
        ++dead_;  // leaves active_ at the compaction below, without being recycled
    }
    candidates_.clear();
}

void TweenSystem::SettleTarget(const GameObject& target) {
    if (target.transform().heldWork()) Settle(const_cast<GameObject&>(target).transform());
}

void TweenSystem::CatchUp(Record& r, std::size_t end) {
    // Exactly what Step does to the time of an endless loop on each frame it missed.
    const double d = r.duration;
    const double period = r.loop == TweenLoop::PingPong ? 2.0 * d : d;
    for (std::size_t i = r.heldFrom; i < end; ++i) {
        r.elapsed += r.unscaled ? log_[i].unscaledDt : log_[i].dt;
        r.elapsed = Wrap(r.elapsed, period);
    }
    r.heldFrom = static_cast<std::uint32_t>(end);
}

void TweenSystem::Settle(Transform& t) {
    std::uint32_t link = t.heldWork();
    t.SetHeldWork(0);
    const std::uint64_t frame = world_.frameCount();
    while (link) {
        const std::uint32_t index = link - 1;
        Record& r = At(index);
        link = r.nextHeld;
        r.nextHeld = 0;
        // In the middle of a pass, a record after the one being stepped has not had this
        // frame yet: it gets it from the pass itself.
        const auto pos = static_cast<std::size_t>(
            std::lower_bound(active_.begin(), active_.end(), r.order,
                             [this](std::uint32_t i, std::uint64_t o) { return At(i).order < o; }) -
            active_.begin());
        const bool pending = advancing_ && pos > stepPos_;
        CatchUp(r, log_.size() - (pending && !log_.empty() ? 1 : 0));
        r.state = Record::State::Live;
        r.noHold = true;
        --held_;
        active_.insert(active_.begin() + static_cast<std::ptrdiff_t>(pos), index);
        if (advancing_ && pos <= stepPos_) ++stepPos_;
        Step(index, 0.0, 0.0, frame);  // shows the value of its last stepped frame
    }
}

void TweenSystem::Forget(Transform& t) {
    std::uint32_t link = t.heldWork();
    t.SetHeldWork(0);
    while (link) {
        Record& r = At(link - 1);
        const std::uint32_t index = link - 1;
        link = r.nextHeld;
        DropHeld(r, index);
    }
}

void TweenSystem::DropHeld(Record& r, std::uint32_t index) {
    // Its object is gone (and with it the list it was on).
    r.state = Record::State::Free;
    r.nextHeld = 0;
    if (++r.generation == 0) r.generation = 1;
    r.onUpdate = nullptr;
    r.onComplete = nullptr;
    r.read = nullptr;
    r.write = nullptr;
    free_.push_back(index);
    --held_;
    --live_;
}

void TweenSystem::TrimLog() {
    if (held_ == 0) {
        log_.clear();
        return;
    }
    if (log_.size() < kLogLimit) return;
    for (std::uint32_t index = 0; index < capacity_; ++index) {
        Record& r = At(index);
        if (r.state != Record::State::Held) continue;
        CatchUp(r, log_.size());
        r.heldFrom = 0;
    }
    log_.clear();
}

void TweenSystem::Step(std::uint32_t index, double dt, double unscaledDt, std::uint64_t frame) {
    Record& r = At(index);
    if (r.state != Record::State::Live) return;
    auto* go = static_cast<GameObject*>(ObjectTable::Get(r.target));
    if (!go || (r.owner.generation != 0 && !ObjectTable::Get(r.owner))) {
        Kill(r);  // the object went away: stop without a word
        return;
    }
    const std::optional<double> step = FrameStep(r, dt, unscaledDt, frame);
    if (!step) return;

    Transform& t = go->transform();
    Capture(r, t);
    const Progress progress = Proceed(r, *step);
    const TweenValue value = ValueAt(r, progress);
    Apply(r, t, value);

    if (!progress.finished && advancing_ && Holdable(r)) candidates_.push_back(index);
    const std::uint32_t generation = r.generation;
    if (r.onUpdate) World::Guard([&] { r.onUpdate(value); });
    // The callback may have cancelled this tween (records never move, so r stays valid).
    if (r.state != Record::State::Live || r.generation != generation) return;
    if (progress.finished) {
        std::function<void()> done = std::move(r.onComplete);
        r.onComplete = nullptr;
        Kill(r);
        if (done) World::Guard(done);
    }
}

}  // namespace engine

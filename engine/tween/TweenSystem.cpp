// Tween records: start, advance, complete and cancel, without allocating once the pool
// has grown to the game's working set.
#include "engine/tween/TweenSystem.h"

#include <cmath>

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

TweenValue Lerp(const TweenValue& a, const TweenValue& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
            a.w + (b.w - a.w) * t};
}

}  // namespace

TweenSystem::TweenSystem(World& world) : world_(world) {}
TweenSystem::~TweenSystem() = default;

void TweenSystem::AfterRoutines() {
    Advance(Time::deltaTime, Time::unscaledDeltaTime);
}

void TweenSystem::OnSceneUnloaded() {
    for (std::uint32_t index : active_) {
        Record& r = At(index);
        if (r.state == Record::State::Live && !ObjectTable::Get(r.target)) Kill(r);
    }
    if (!advancing_) Compact();
}

TweenId TweenSystem::Start(const GameObject& target, Kind kind, float duration) {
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
    r.duration = duration > 0 ? duration : 0;
    active_.push_back(index);
    ++live_;
    return {index, generation};
}

TweenSystem::Record* TweenSystem::Find(TweenId id) {
    if (id.generation == 0 || id.index >= capacity_) return nullptr;
    Record& r = At(id.index);
    return r.state == Record::State::Live && r.generation == id.generation ? &r : nullptr;
}

const TweenSystem::Record* TweenSystem::Find(TweenId id) const {
    return const_cast<TweenSystem*>(this)->Find(id);
}

void TweenSystem::Cancel(TweenId id) {
    if (Record* r = Find(id)) Kill(*r);
}

void TweenSystem::Cancel(const GameObject& target) {
    const ObjectId id = target.GetInstanceID();
    for (std::size_t i = 0; i < active_.size(); ++i) {
        Record& r = At(active_[i]);
        if (r.state == Record::State::Live && r.target == id) Kill(r);
    }
}

bool TweenSystem::IsTweening(const GameObject& target) const {
    const ObjectId id = target.GetInstanceID();
    for (std::uint32_t index : active_) {
        const Record& r = At(index);
        if (r.state == Record::State::Live && r.target == id) return true;
    }
    return false;
}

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
        } else {
            active_[out++] = index;
        }
    }
    active_.resize(out);
    dead_ = 0;
}

void TweenSystem::Advance(float dt, float unscaledDt) {
    const std::uint64_t frame = world_.frameCount();
    advancing_ = true;
    // Tweens started by callbacks are appended and get their first update in this pass.
    for (std::size_t i = 0; i < active_.size(); ++i) Step(active_[i], dt, unscaledDt, frame);
    advancing_ = false;
    Compact();
}

void TweenSystem::Step(std::uint32_t index, double dt, double unscaledDt, std::uint64_t frame) {
    Record& r = At(index);
    if (r.state != Record::State::Live) return;
    auto* go = static_cast<GameObject*>(ObjectTable::Get(r.target));
    if (!go || (r.owner.generation != 0 && !ObjectTable::Get(r.owner))) {
        Kill(r);  // the object went away: stop without a word
        return;
    }

    // A tween started during this frame starts at this frame's time; its first update
    // shows the start value.
    double step = r.createdFrame == frame ? 0.0 : r.unscaled ? unscaledDt : dt;
    if (r.delay > 0) {
        r.delay -= step;
        if (r.delay > kTimeSlack) return;
        step = -r.delay > kTimeSlack ? -r.delay : 0.0;  // the part of this frame after it
        r.delay = 0;
    }

    Transform& t = go->transform();
    if (!r.begun) {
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

    r.elapsed += step;
    const double d = r.duration;
    const bool finite = r.loops > 0;
    bool finished = false;
    double ratio = 1.0;
    switch (r.loop) {
        case TweenLoop::Once:
            finished = r.elapsed >= d - kTimeSlack;
            ratio = finished ? 1.0 : r.elapsed / d;
            break;
        case TweenLoop::Clamp:
            if (d <= 0) {
                finished = finite;
                ratio = 1.0;
            } else if (finite && r.elapsed >= d * r.loops - kTimeSlack) {
                finished = true;
                ratio = 1.0;
            } else {
                if (!finite) r.elapsed = Wrap(r.elapsed, d);  // keeps precision forever
                ratio = Wrap(r.elapsed, d) / d;
            }
            break;
        case TweenLoop::PingPong: {
            const double period = 2.0 * d;
            if (d <= 0) {
                finished = finite;
                ratio = 0.0;
            } else if (finite && r.elapsed >= period * r.loops - kTimeSlack) {
                finished = true;
                ratio = 0.0;
            } else {
                if (!finite) r.elapsed = Wrap(r.elapsed, period);
                double phase = Wrap(r.elapsed, period);
                ratio = phase < d ? phase / d : 2.0 - phase / d;
            }
            break;
        }
    }

    TweenValue value;
    if (finished) {
        value = r.loop == TweenLoop::PingPong ? r.from : r.to;  // exactly, not via the curve
    } else {
        value = Lerp(r.from, r.to, EaseValue(r.ease, static_cast<float>(ratio)));
    }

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

    const std::uint32_t generation = r.generation;
    if (r.onUpdate) World::Guard([&] { r.onUpdate(value); });
    // The callback may have cancelled this tween (records never move, so r stays valid).
    if (r.state != Record::State::Live || r.generation != generation) return;
    if (finished) {
        std::function<void()> done = std::move(r.onComplete);
        r.onComplete = nullptr;
        Kill(r);
        if (done) World::Guard(done);
    }
}

}  // namespace engine

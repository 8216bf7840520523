// The tween system: pooled tween records attached to scene objects, advanced once per
// frame after routines resume, on game time or (per tween) on real time. Game code starts
// tweens through Tween.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/tween/Ease.h"

namespace engine {

// Every tweened value fits in four floats: float, Vector2, Vector3 and Color.
using TweenValue = Vector4;

enum class TweenLoop : std::uint8_t {
    Once,      // start to end, then complete
    Clamp,     // start to end, then again from the start value
    PingPong,  // start to end and back
};

struct TweenId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a tween
};

// Endless loops (a pick-up's hover and spin) on objects that nothing reads are held back:
// they are not stepped each frame, and when their object's pose is next read or written,
// or one of its tweens is started, found or cancelled, their time is brought up to date
// over the frames they missed, with the same arithmetic, and applied once. The object then
// shows exactly what stepping every frame would have shown.
class TweenSystem final : public WorldSystem, private Transform::Settler {
  public:
    enum class Kind : std::uint8_t {
        Value,          // only the update callback sees the value
        Position,       // world position
        LocalPosition,  // local position
        LocalAxis,      // one axis of the local position
        LocalScale,     // local scale
        ScaleAxis,      // one axis of the local scale
        RotateAround,   // an angle about a local axis, from the rotation at the start
        Property,       // a value read and written through a component's accessors
    };

    struct Record {
        enum class State : std::uint8_t { Free, Live, Dead, Held };
        std::uint32_t generation = 1;
        State state = State::Free;
        Kind kind = Kind::Value;
        Ease ease = Ease::linear;
        TweenLoop loop = TweenLoop::Once;
        std::uint8_t axis = 0;
        bool begun = false;        // the start value has been taken
        bool fromCurrent = false;  // the start value is read when the tween begins
        bool unscaled = false;     // runs on real time, whatever the time scale
        bool noHold = false;       // its object is read: stepped every frame from now on
        int loops = 1;             // cycles (clamp) or round trips (ping-pong); <= 0 forever
        ObjectId target;           // the scene object the tween is attached to
        ObjectId owner;            // the component of a property tween
        std::uint64_t createdFrame = 0;
        std::uint64_t order = 0;     // start order; the order in which records are stepped
        std::uint32_t nextHeld = 0;  // held: the next held record of its object, index + 1
        std::uint32_t heldFrom = 0;  // held: the first frame in the time log it missed
        double delay = 0;
        double elapsed = 0;
        float duration = 0;
        TweenValue from, to;
        Vector3 rotationAxis;
        Vector3 rotationUnit;  // rotationAxis normalized as AngleAxis would, once
        Quaternion startRotation;
        std::function<void(const TweenValue&)> onUpdate;
        std::function<void()> onComplete;
        std::function<TweenValue()> read;
        std::function<void(const TweenValue&)> write;
    };

    static constexpr SystemPhase kPhase = SystemPhase::AfterRoutines;
    static constexpr int kOrder = 10;

    explicit TweenSystem(World& world);
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    void AfterRoutines() override;
    void OnSceneUnloaded() override;

    // Moves every tween on by dt seconds of game time, or by unscaledDt seconds of real
    // time for tweens set to run unscaled; the frame calls this once.
    void Advance(float dt, float unscaledDt);
    void Advance(float dt) { Advance(dt, dt); }

    // A new live record attached to `target`; the caller fills in what it animates.
    TweenId Start(const GameObject& target, Kind kind, float duration);
    // The live record of `id`, or null once it has completed or been cancelled.
    Record* Find(TweenId id);
    const Record* Find(TweenId id) const;

    // Stops without completion callbacks.
    void Cancel(TweenId id);
    void Cancel(const GameObject& target);
    bool IsTweening(const GameObject& target) const;

    std::size_t ActiveCount() const { return live_; }
    // Of those, the ones held back, not stepped each frame.
    std::size_t HeldCount() const { return held_; }
    // Records allocated so far (live or waiting for reuse).
    std::size_t PoolSize() const { return capacity_; }

  private:
    static constexpr std::uint32_t kChunk = 64;  // records never move once allocated
    Record& At(std::uint32_t i) { return chunks_[i / kChunk][i % kChunk]; }
    const Record& At(std::uint32_t i) const { return chunks_[i / kChunk][i % kChunk]; }
    void Step(std::uint32_t index, double dt, double unscaledDt, std::uint64_t frame);
    static bool Holdable(const Record& r);
    void HoldCandidates();
    void Settle(Transform& t) override;
    void Forget(Transform& t) override;
    void SettleTarget(const GameObject& target);
    void CatchUp(Record& r, std::size_t end);
    void DropHeld(Record& r, std::uint32_t index);
    void TrimLog();
    void Kill(Record& r);
    void Recycle(Record& r, std::uint32_t index);
    void Compact();

    World& world_;
    std::vector<std::unique_ptr<Record[]>> chunks_;
    std::uint32_t capacity_ = 0;
    std::vector<std::uint32_t> free_;
    std::vector<std::uint32_t>
        active_;  // started records in start order, dead ones until compacted
    std::size_t live_ = 0;
    std::size_t dead_ = 0;
    bool advancing_ = false;

    struct FrameTime {
        double dt, unscaledDt;
    };
    std::vector<FrameTime> log_;  // the frames' times since the oldest held record was held
    std::vector<std::uint32_t> candidates_;  // stepped this frame and could be held
    std::size_t held_ = 0;
    std::size_t stepPos_ = 0;  // the place in active_ being stepped
    std::uint64_t stepOrder_ = 0;
    std::uint64_t nextOrder_ = 1;
};

}  // namespace engine

// Moves its object along a spline at a speed in world units per second of arc, placing
// and turning it along the path every frame, and raises an event on each arrival at the end.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/spline/SplineComputer.h"

namespace engine {

class SplineFollower final : public Behaviour {
  public:
    Ref<SplineComputer> spline;
    float followSpeed = 1.0f;  // units of arc per second of game time
    // Moving along the spline (it is placed either way); off until someone starts it.
    bool follow = false;
    double startPercent = 0.0;  // where it stands when created
    EventList onEndReached;     // once per arrival at the end

    void Awake() override;
    void Update() override;

    // Puts the object at a fraction of the spline at once. Moving it back from the end
    // allows the next arrival to raise the end event again.
    void SetPercent(double percent);
    // Follows another spline, keeping its percent: content sends the follower on to a
    // final stretch with SetSpline, then SetPercent(0).
    void SetSpline(SplineComputer* s) { spline = s; }
    // Starts or stops the ride where it stands (content stops riders when a level ends).
    void SetFollow(bool on) { follow = on; }
    double GetPercent() const { return percent_; }
    // Where the object was last put.
    const SplineSample& result() const { return result_; }

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("spline", &T::spline)
            .Field("followSpeed", &T::followSpeed)
            .Field("follow", &T::follow)
            .Field("startPercent", &T::startPercent)
            .Field("onEndReached", &T::onEndReached)
            .Method("SetPercent", &T::SetPercent)
            .Method("SetSpline", &T::SetSpline)
            .Method("SetFollow", &T::SetFollow);
    }

  private:
    void Place(const SplineComputer& s, bool still);

    double percent_ = 0.0;
    bool arrived_ = false;
    SplineSample result_;
    // What the last placing read: while none of it changes, placing again would write the
    // same pose, so a follower standing still costs a few comparisons a frame.
    struct Placed {
        ObjectId spline;
        std::uint64_t shape = 0;  // the spline's version
        std::uint64_t pose = 0;   // the transform's version right after the write
        double percent = 0.0;
    } placed_;
};

}  // namespace engine
